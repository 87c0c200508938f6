#pragma once
// One item lying on the ground for one hero; only its owner sees it and picks it up.
#include <cstdint>
#include <string>

#include "core/record.h"
#include "core/vec2.h"
#include "server/packed_items.h"

namespace wz {

struct GroundItem {
  int64_t gid = 0;
  Vec2 pos;
  double expire = 0.0;
  bool warned = false;
  // The item in its wire encoding, as snapshots carry it: an item on the ground never changes,
  // and heroes who fight leave two or three pieces each on the ground.
  std::string wire;

  void set_item(const json& item) { wire = pack_record(item); }
  // The record back (null when the encoding cannot be read; set_item never writes such).
  json item() const { return unpack_record(wire); }
};

}  // namespace wz
