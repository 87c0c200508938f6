// Collection bonuses and equipment totals: gear sets, the rune bond, cards and `bonuses`.
#include <algorithm>

#include "core/rng.h"
#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;
using detail::format;
using detail::text_of;

namespace {

bool has_card(const json& cards, std::string_view type) {
  return std::any_of(cards.begin(), cards.end(), [type](const json& c) {
    return c.is_string() && c.get_ref<const std::string&>() == type;
  });
}

}  // namespace

namespace detail {

// The entries are pointers into `equip`, not copies, so a Worn may be used only while that json
// lives and stays unmodified. A value that is not an object gives all null entries.
Worn worn_items(const json& equip) {
  Worn worn{};
  if (!equip.is_object() || equip.empty()) return worn;
  // One pass over the equipment's keys instead of nine searches.
  for (auto it = equip.begin(); it != equip.end(); ++it) {
    // A key that names no slot gives a negative index and is skipped, as is a value that is_item
    // rejects, so a null entry means "nothing usable worn here".
    int s = slot_index(it.key());
    if (s >= 0 && is_item(*it)) worn[size_t(s)] = &*it;
  }
  return worn;
}

// Only the slots in SET_SLOTS count towards a set; a set item worn elsewhere adds nothing.
SetCounts set_counts(const Worn& worn) {
  SetCounts counts{};
  for (int s : SET_SLOTS) {
    const json* item = worn[size_t(s)];
    int set = item ? set_index_of(view_of(*item)) : -1;
    if (set >= 0) ++counts[size_t(set)];
  }
  return counts;
}

// Steps add up: each threshold reached pays its bonus, so a set with steps at 2 and 4 pays both at
// four pieces and only the first at three.
StatBonus set_bonus(const SetCounts& counts) {
  StatBonus total;
  for (size_t i = 0; i < GEAR_SETS.size(); ++i)
    for (const SetStep& step : GEAR_SETS[i].steps)
      if (counts[i] >= step.count) total += step.bonus;
  return total;
}

namespace {

// Gives the shared rune kind only if each bond slot has a resonance and all agree: 2, 2, 2 gives
// 2, while 2, 2, -1 or 2, 2, 0 gives -1.
int bond_of(const std::array<int, SLOT_COUNT>& resonance) {
  int kind = -1;
  for (int s : BOND_SLOTS) {
    int k = resonance[size_t(s)];
    if (k < 0 || (kind >= 0 && k != kind)) return -1;
    kind = k;
  }
  return kind;
}

}  // namespace

int bond_index(const Worn& worn) {
  std::array<int, SLOT_COUNT> resonance;
  // Kind 0 is a real rune kind, so empty slots have to start at -1 or they would pass for a
  // resonance.
  resonance.fill(-1);
  for (int s : BOND_SLOTS)
    if (worn[size_t(s)]) resonance[size_t(s)] = resonance_of(view_of(*worn[size_t(s)]));
  return bond_of(resonance);
}

// Gathers everything in one pass over the worn items and applies the bonuses that depend on the
// whole gear afterwards. An empty `cls` leaves out the attribute bonus, but `attrs`, when given,
// still receives the attribute sums.
StatBonus totals(const Worn& worn, std::string_view cls, Attributes* attrs) {
  StatBonus total;
  Attributes sum{};
  SetCounts counts{};
  std::array<int, SLOT_COUNT> resonance;
  resonance.fill(-1);
  for (size_t s = 0; s < worn.size(); ++s) {
    if (!worn[s]) continue;
    const ItemFacts f = facts_of(view_of(*worn[s]));
    total += f.stats;
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += f.attrs[i];
    resonance[s] = f.resonance;
    // The slot test guards the set count alone; the item's stats and attributes have already been
    // added whatever its slot.
    if (f.set >= 0 && is_set_slot(int(s))) ++counts[size_t(f.set)];
  }
  // The conversion runs once on the summed attributes, so it has to wait until the loop has seen
  // all items.
  if (!cls.empty()) total += attr_bonus(sum, cls);
  int bond = bond_of(resonance);
  if (bond >= 0) total += RUNE_BOND[size_t(bond)];
  total += set_bonus(counts);
  if (attrs) *attrs = sum;
  return total;
}

// Loops over the card tables rather than the owned cards, so a duplicate card adds nothing. A
// completed collection pays its bonus on top of those of its single cards.
StatBonus card_totals(const json& cards) {
  StatBonus total;
  if (!cards.is_array()) return total;
  for (const Card& c : CARDS)
    if (has_card(cards, c.type)) total += c.bonus;
  for (const CardSet& set : CARD_SETS)
    if (set_done(set, cards)) total += set.bonus;
  return total;
}

}  // namespace detail

namespace {

std::string step_text(const SetStep& step, int worn) {
  std::string out = worn >= step.count ? "✓ " : "";
  out += format("%d: ", step.count);
  out += detail::bonus_text(step.bonus);
  return out;
}

}  // namespace

// Eligibility is settled before the draw, so an item that cannot carry the set takes no number
// from the global generator. A given `roll` replaces that draw, which makes the outcome
// repeatable.
void maybe_set(json& item, std::string_view dungeon_kind, std::optional<double> roll) {
  const GearSet* set = gear_set(set_for_dungeon(dungeon_kind));
  if (!set || !is_item(item) || is_rune(item)) return;
  if (detail::rarity_of(item) < set->min_rarity || !is_set_slot(slot_of(item))) return;
  double draw = roll ? *roll : global_rng().randf();
  // The comparison is strict: a draw equal to SET_CHANCE leaves the item as it was.
  if (draw < SET_CHANCE) item["set"] = set->key;
}

// The returned view comes from the GEAR_SETS table, not from the item's own text, and is empty for
// an item without a set.
std::string_view set_key(const json& item) {
  int set = detail::set_index_of(detail::view_of(item));
  return set < 0 ? std::string_view() : GEAR_SETS[size_t(set)].key;
}

SetCounts set_counts(const json& equip) {
  return detail::set_counts(detail::worn_items(equip));
}

StatBonus set_bonus(const json& equip) {
  return detail::set_bonus(set_counts(equip));
}

std::string set_text(const json& item, const json& equip) {
  int index = gear_set_index(set_key(item));
  if (index < 0) return {};
  const GearSet& set = GEAR_SETS[size_t(index)];
  // The last step serves as the size of the set, so the steps must be non-empty and in ascending
  // order. Wearing 5 pieces of a set that ends at 4 shows as 4/4.
  const int last = set.steps.back().count;
  const int n = std::min(set_counts(equip)[size_t(index)], last);
  std::string steps;
  for (const SetStep& step : set.steps) {
    if (!steps.empty()) steps += " · ";
    steps += step_text(step, n);
  }
  std::string label(SET_LABEL), name(set.name);
  return format("%s %s %d/%d: ", label.c_str(), name.c_str(), n, last) + steps;
}

std::string sets_line(const json& equip) {
  const SetCounts counts = set_counts(equip);
  std::string out;
  for (size_t i = 0; i < GEAR_SETS.size(); ++i) {
    if (counts[i] <= 0) continue;
    const GearSet& set = GEAR_SETS[i];
    const int last = set.steps.back().count;
    // Counts with all other sets at zero make set_bonus return what this one set contributes.
    SetCounts only{};
    only[i] = counts[i];
    std::string reached = detail::bonus_text(detail::set_bonus(only));
    if (!out.empty()) out += " · ";
    std::string name(set.name);
    out += format("%s %d/%d", name.c_str(), std::min(counts[i], last), last);
    if (!reached.empty()) out += ": " + reached;
  }
  return out;
}

// If two sets are complete at once, the one earlier in GEAR_SETS wins.
std::string_view full_set(const json& equip) {
  const SetCounts counts = set_counts(equip);
  for (size_t i = 0; i < GEAR_SETS.size(); ++i)
    if (counts[i] >= GEAR_SETS[i].steps.back().count) return GEAR_SETS[i].key;
  return {};
}

std::string_view rune_bond(const json& equip) {
  int k = detail::bond_index(detail::worn_items(equip));
  return k < 0 ? std::string_view() : RUNES[size_t(k)].key;
}

std::string bond_text(const json& equip) {
  int k = detail::bond_index(detail::worn_items(equip));
  if (k < 0) return {};
  std::string name(RUNE_BOND_NAME), kind(RUNES[size_t(k)].name);
  return format("%s (%s): ", name.c_str(), kind.c_str()) + detail::bonus_text(RUNE_BOND[size_t(k)]);
}

StatBonus bonuses(const json& equip, std::string_view cls) {
  return detail::totals(detail::worn_items(equip), cls);
}

StatBonus card_bonus(const json& cards) {
  // The function is not a template, so the branch not taken must still compile.
  if constexpr (!CARD_STAT_BONUS) {
    (void)cards;
    return {};
  } else {
    return detail::card_totals(cards);
  }
}

// Copies do not matter, as each listed type is only looked up once; anything but an array counts
// as not done.
bool set_done(const CardSet& collection, const json& cards) {
  if (!cards.is_array()) return false;
  for (std::string_view type : collection.cards)
    if (!has_card(cards, type)) return false;
  return true;
}

// The pointer leads into the CARD_SETS table; a type listed in several collections yields the
// first, and one listed in none yields null.
const CardSet* card_set(std::string_view type) {
  for (const CardSet& set : CARD_SETS)
    if (std::find(set.cards.begin(), set.cards.end(), type) != set.cards.end()) return &set;
  return nullptr;
}

}  // namespace wz::Loot
