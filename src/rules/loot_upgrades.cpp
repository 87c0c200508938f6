// Upgrades, prices and comparisons: the smith's upgrade, sell prices and junk, the improvement
// test and comparison texts, and the two looks the snapshot carries per hero.
#include <algorithm>
#include <cmath>

#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;
using detail::format;
using detail::text_of;

namespace {

// The clamp happens in 64 bits before the cast, so a huge stored number cannot wrap to a negative
// int and a negative one reads as 0.
int ember_of(const json& item) {
  return int(std::clamp<int64_t>(get_int(item, "ember"), 0, 1000000));
}

// "+" for a gain, the minus sign for a loss.
std::string signed_part(const char* fmt_tail, int diff, std::string_view name = {}) {
  // Zero would get the minus sign, so callers pass only differences that are not zero. std::abs
  // drops the number's own sign because this one replaces it, and `fmt_tail` is appended as plain
  // text, so its percent sign needs no escaping.
  std::string sign = diff > 0 ? "+" : "\u2212";
  std::string out = sign + std::to_string(std::abs(diff)) + fmt_tail;
  out += name;
  return out;
}

void add_stat_diffs(std::string& out, const StatBonus& before, const StatBonus& after) {
  auto add = [&out](const std::string& part) {
    if (!out.empty()) out += ", ";
    out += part;
  };
  if (after.atk != before.atk) add(signed_part(" % Schaden", after.atk - before.atk));
  if (after.hp != before.hp) add(signed_part(" Leben", after.hp - before.hp));
  if (after.mp != before.mp) add(signed_part(" Mana", after.mp - before.mp));
}

// `worn` is the item being replaced and points into the equipment json, so a Comparison must not
// outlive it.
struct Comparison {
  StatBonus before, after;
  Attributes attrs_before{}, attrs_after{};
  const json* worn = nullptr;
};

// Swaps the item into a local array of pointers and totals the whole gear twice, so a set step or
// rune bond won or lost by the change counts too. The equipment itself is untouched. `slot` is
// used as an index without a check and must not be negative.
Comparison compare(const json& item, int slot, const json& equip, std::string_view cls) {
  Comparison c;
  detail::Worn worn = detail::worn_items(equip);
  // Has to be read before the entry is overwritten with the new item below.
  c.worn = worn[size_t(slot)];
  c.before = detail::totals(worn, cls, &c.attrs_before);
  worn[size_t(slot)] = &item;
  c.after = detail::totals(worn, cls, &c.attrs_after);
  return c;
}

}  // namespace

// -1 means that no upgrade is possible: not an item, a rune, or already at UPGRADE_MAX. A negative
// stored level costs the same as level 0.
int upgrade_cost(const json& item) {
  if (!is_item(item) || is_rune(item)) return -1;
  int64_t up = std::max<int64_t>(0, get_int(item, "up"));
  if (up >= UPGRADE_MAX) return -1;
  return UPGRADE_COST[size_t(up)];
}

double upgrade_chance(const json& item) {
  if (!is_item(item) || is_rune(item)) return 0.0;
  // A level past the end of the table uses the last chance in it.
  int up = std::min(detail::upgrade_level(item), int(UPGRADE_CHANCE.size()) - 1);
  // Each ember adds UPGRADE_EMBER to the base chance, up to certainty.
  return std::min(1.0, UPGRADE_CHANCE[size_t(up)] + UPGRADE_EMBER * ember_of(item));
}

// One attempt, with the outcome as a word. Success raises the level and clears the embers; a
// failure adds an ember, so the next try at the same level has a better chance until it reaches 1.
// With a chance of 1, any roll below 1 succeeds.
std::string_view upgrade(json& item, double roll) {
  if (upgrade_cost(item) < 0) return "max";
  const int up = detail::upgrade_level(item);
  if (roll < upgrade_chance(item)) {
    item["up"] = up + 1;
    item["ember"] = 0;
    return "ok";
  }
  item["ember"] = ember_of(item) + 1;
  // From this level on a failure also costs one level; the ember gained above is kept in both
  // cases.
  if (up >= UPGRADE_SAFE_BELOW) {
    item["up"] = up - 1;
    return "drop";
  }
  item["up"] = up;
  return "fail";
}

// Runes are priced by tier alone, other items by level and rarity, rounded down: level 7 at a
// multiplier of 1.5 gives 31.5 and sells for 31.
int sell_price(const json& item) {
  if (!is_item(item)) return 0;
  if (is_rune(item)) return RUNE_SELL[size_t(detail::tier_of(item))];
  int64_t lvl = std::clamp<int64_t>(get_int(item, "lvl"), 0, 1000000);
  // The small nudge keeps products such as 3 x 5 x 1.35 from landing a hair below the integer.
  double price = 3.0 * double(lvl) * RARITIES[size_t(detail::rarity_of(item))].mult + 1e-9;
  return int(std::floor(price));
}

// Junk is an item of the lowest rarity with nothing set into it and no gear set; a `runes` field
// that is not an array counts as empty.
bool is_junk(const json& item) {
  if (!is_item(item) || is_rune(item) || detail::rarity_of(item) != 0) return false;
  const json& runes = get_field(item, "runes");
  if (runes.is_array() && !runes.empty()) return false;
  return set_key(item).empty();
}

// 1 needs at least one of the three values to rise and none to fall, -1 the reverse. Changes of
// +5, 0, 0 give 1, while +5, 0, -2 is mixed and gives 0, as do no change and an item that cannot
// be equipped.
int upgrade_dir(const json& item, const json& equip, std::string_view cls) {
  if (!can_equip(item, cls)) return 0;
  Comparison c = compare(item, slot_of(item), equip, cls);
  const int d[3] = {c.after.atk - c.before.atk, c.after.hp - c.before.hp, c.after.mp - c.before.mp};
  bool up = false, down = false;
  for (int x : d) {
    up |= x > 0;
    down |= x < 0;
  }
  return up && !down ? 1 : down && !up ? -1 : 0;
}

std::string compare_text(const json& item, const json& equip, std::string_view cls) {
  if (!is_item(item) || is_rune(item)) return {};
  const int slot = slot_of(item);
  if (slot < 0) return {};
  Comparison c = compare(item, slot, equip, cls);
  std::string parts;
  add_stat_diffs(parts, c.before, c.after);
  // EXTRA_STATS and Attributes are read with the same index, so both must keep the same order.
  for (size_t i = 0; i < EXTRA_STATS.size(); ++i) {
    int diff = c.attrs_after[i] - c.attrs_before[i];
    if (diff == 0) continue;
    if (!parts.empty()) parts += ", ";
    parts += signed_part(" ", diff, EXTRA_STATS[i].name);
  }
  if (parts.empty()) return "keine Änderung";
  std::string head = c.worn ? "Statt " + item_name(*c.worn) : "Platz frei";
  return head + ": " + parts;
}

// Sets only the two items' own item_stats against each other, so effects of the whole gear, such
// as set steps and the rune bond, do not appear here as they do in compare_text.
std::string compare_base_text(const json& item, const json& equip) {
  if (!is_item(item) || is_rune(item)) return {};
  const int slot = slot_of(item);
  // The temporary array is gone after this line, but the pointer taken from it leads into `equip`
  // and stays valid.
  const json* worn = slot < 0 ? nullptr : detail::worn_items(equip)[size_t(slot)];
  StatBonus mine = item_stats(item);
  StatBonus theirs = worn ? item_stats(*worn) : StatBonus{};
  std::string parts;
  add_stat_diffs(parts, theirs, mine);
  if (parts.empty()) return "gleich";
  std::string head = worn ? "Grundwerte statt " + item_name(*worn) : "Platz frei";
  return head + ": " + parts;
}

namespace {

// One entry for each of LOOK_SLOTS in their order; -1 marks an empty slot, since 0 is already the
// lowest rarity.
json look_slots_of(const detail::Worn& worn) {
  json out = json::array();
  for (int s : LOOK_SLOTS) {
    const json* item = worn[size_t(s)];
    out.push_back(item ? detail::rarity_of(*item) : -1);
  }
  return out;
}

}  // namespace

json look_slots(const json& equip) {
  return look_slots_of(detail::worn_items(equip));
}

// The result is read by position, so entries may not be moved. Without equipment it is an empty
// string, -1, -1, an empty string, the list of slots all at -1, and an empty string.
json gear_look(const json& equip) {
  const detail::Worn worn = detail::worn_items(equip);
  const json* weapon = worn[SLOT_WEAPON];
  const json* armor = worn[SLOT_ARMOR];
  json look = json::array();
  look.push_back(weapon ? text_of(*weapon, "base") : std::string_view());
  look.push_back(weapon ? detail::rarity_of(*weapon) : -1);
  look.push_back(armor ? detail::rarity_of(*armor) : -1);
  int bond = detail::bond_index(worn);
  look.push_back(bond < 0 ? std::string_view() : RUNES[size_t(bond)].key);
  look.push_back(look_slots_of(worn));
  const SetCounts counts = detail::set_counts(worn);
  std::string_view full;
  // Gives the same answer as full_set but reuses `worn`, so the equipment is walked only once; the
  // loop ends at the first complete set.
  for (size_t i = 0; i < GEAR_SETS.size() && full.empty(); ++i)
    if (counts[i] >= GEAR_SETS[i].steps.back().count) full = GEAR_SETS[i].key;
  look.push_back(full);
  return look;
}

WeaponGlow weapon_glow(const json& equip) {
  const json* weapon = detail::worn_items(equip)[SLOT_WEAPON];
  if (!weapon) return {};
  int strength = 0;
  std::array<int, 3> per_kind{};
  std::array<int, 3> order{};
  int seen = 0;
  const json& runes = get_field(*weapon, "runes");
  if (runes.is_array()) {
    for (const json& r : runes) {
      int k = detail::rune_kind_of(r);
      if (k < 0) continue;
      int add = detail::tier_of(r) + 1;
      strength += add;
      // Notes a kind the first time it appears, so this test must come before its sum grows.
      if (per_kind[size_t(k)] == 0) order[size_t(seen++)] = k;
      per_kind[size_t(k)] += add;
    }
  }
  int kind = -1;
  // Picks the kind with the largest sum; the strict comparison leaves a tie to the kind that came
  // first on the weapon. A rune of tier 0 and one of tier 2 weigh 1 and 3, so the second decides
  // the colour.
  for (int i = 0; i < seen; ++i)
    if (kind < 0 || per_kind[size_t(order[size_t(i)])] > per_kind[size_t(kind)])
      kind = order[size_t(i)];
  if (detail::resonance_index(*weapon) >= 0) ++strength;
  // The upgrade level UPGRADE_GLOW_FROM counts as 2, the level below it as 1, and lower ones do
  // not glow.
  const int forge = detail::upgrade_level(*weapon) - UPGRADE_GLOW_FROM + 2;
  // The forge glow wins ties, and rune strength is compared at its cap of 6: forge 7 against
  // strength 9 shows the forge glow at 6.
  if (forge > 0 && forge >= std::min(strength, 6)) return {std::min(forge, 6), "forge"};
  if (strength <= 0) return {};
  return {std::min(strength, 6), RUNES[size_t(kind)].key};
}

}  // namespace wz::Loot
