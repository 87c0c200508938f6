/*
 * Encodes an item to wire bytes and decodes it back, giving null when the bytes cannot be read.
 */
#include "server/ground_item.h"

#include "net/call_decoder.h"
#include "net/wire_writer.h"

namespace wz {

void GroundItem::set_item(const json& item) {
  WireWriter w;
  w.value(item);
  wire = w.bytes();
  wire.shrink_to_fit();
}

json GroundItem::item() const {
  json out;
  if (decode_value(wire, out) != DecodeError::none) return json();
  return out;
}

}  // namespace wz
