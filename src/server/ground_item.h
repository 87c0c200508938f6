#pragma once
// One item lying on the ground for one hero; only its owner sees it and picks it up.
#include <cstdint>
#include <string>

#include "core/record.h"
#include "core/vec2.h"

namespace wz {

struct GroundItem {
  int64_t gid = 0;
  json item;
  Vec2 pos;
  double expire = 0.0;
  bool warned = false;
  // The item as snapshots carry it, encoded on first use: an item on the ground never changes.
  mutable std::string wire;
};

}  // namespace wz
