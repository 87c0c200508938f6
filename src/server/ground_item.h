#pragma once
// One item lying on the ground for one hero; only its owner sees it and picks it up.
#include <cstdint>

#include "core/record.h"
#include "core/vec2.h"

namespace wz {

struct GroundItem {
  int64_t gid = 0;
  json item;
  Vec2 pos;
  double expire = 0.0;
  bool warned = false;
};

}  // namespace wz
