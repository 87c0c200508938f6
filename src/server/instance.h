#pragma once
// A dungeon instance: a private copy of one dungeon kind in one slot of the dungeon strip, owned
// by a party (its id) or by one hero (minus his peer id).
#include <cstdint>
#include <string>
#include <vector>

namespace wz {

struct Instance {
  int64_t id = 0;
  int slot = 0;
  int64_t key = 0;
  std::string kind;
  std::vector<int64_t> mobs;
  double empty_since = 0.0;
  bool chest = false;
  std::vector<std::string> opened;
};

}  // namespace wz
