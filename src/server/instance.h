#pragma once
// A dungeon instance: a private copy of one dungeon kind in one slot of the dungeon strip, owned
// by a party (key: its id) or by one hero (owner: his name; key: minus his peer id at creation).
// A peer id lasts one connection, so a hero is found again by his name.
#include <cstdint>
#include <string>
#include <vector>

namespace wz {

struct Instance {
  int64_t id = 0;
  int slot = 0;
  int64_t key = 0;
  std::string owner;  // the hero of a solo instance or home, lower case; empty for a party's
  std::string kind;
  std::vector<int64_t> mobs;
  double empty_since = 0.0;
  bool chest = false;
  std::vector<std::string> opened;
  // Heroes (lower case) whose connection ended while they were inside: they find the instance
  // again on their next entry of its kind while it is open, whether in a party or not.
  std::vector<std::string> dropped;
};

}  // namespace wz
