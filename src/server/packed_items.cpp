#include "server/packed_items.h"

#include "net/call_decoder.h"
#include "net/wire_writer.h"

namespace wz {

std::string pack_record(const json& record) {
  WireWriter w;
  w.value(record);
  // A copy holds exactly the bytes; the writer's own buffer grew in steps.
  return std::string(w.bytes());
}

json unpack_record(std::string_view bytes) {
  json out;
  if (decode_value(bytes, out) != DecodeError::none) return json();
  return out;
}

void PackedList::assign(const json& list) {
  if (!list.is_array() || list.empty()) {
    std::string().swap(bytes_);
    count_ = 0;
    return;
  }
  bytes_ = pack_record(list);
  count_ = int(list.size());
}

json PackedList::list() const {
  if (bytes_.empty()) return json::array();
  json out = unpack_record(bytes_);
  return out.is_array() ? out : json::array();
}

}  // namespace wz
