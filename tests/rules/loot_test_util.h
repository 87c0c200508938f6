#pragma once
// Small builders for item records in the Loot tests.
#include <string_view>

#include "core/record.h"
#include "rules/loot.h"

namespace wz::loot_test {

inline json gear(std::string_view base, int r, int lvl = 5, int atk = 0, int hp = 0, int mp = 0) {
  return {{"id", 1},    {"base", base}, {"r", r},
          {"lvl", lvl}, {"suffix", ""}, {"runes", json::array()},
          {"atk", atk}, {"hp", hp},     {"mp", mp}};
}

inline json socketed(std::string_view kind, int tier) {
  return {{"base", "rune"}, {"rune", kind}, {"tier", tier}};
}

// The item with these socketed runes ({kind, tier} pairs).
inline json with_runes(json item, std::initializer_list<std::pair<std::string_view, int>> runes) {
  for (auto [kind, tier] : runes) item["runes"].push_back(socketed(kind, tier));
  return item;
}

inline json rune(std::string_view kind, int tier, int64_t id) {
  return Loot::make_rune(kind, tier, id);
}

}  // namespace wz::loot_test
