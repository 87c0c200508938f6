// Item tables of the fixed catalogues: the trader's offers, the smith's recipes and materials.
#include "rules/game_data_items.h"

namespace wz::GameData {

namespace {

// Being constexpr, the builders let the constinit tables be filled at compile time. Fields not
// assigned here keep whatever Offer initialises them to. The span owns nothing, so the list passed
// as mats has to outlive the offer; the M_ arrays at namespace scope do.
constexpr Offer rune_offer(std::string_view kind, int price, bool off,
                           std::span<const MatCount> mats = {}) {
  Offer o{"rune"};
  o.rune = kind;
  o.price = price;
  o.off = off;
  o.mats = mats;
  return o;
}

// Leaves the off flag at its default. In the tables below base is empty except for trinkets, where
// it separates ring from amulet. r, lvl and price are three neighbouring ints, so a swapped pair
// still compiles.
constexpr Offer gear_offer(std::string_view slot, std::string_view base, int r, int lvl, int price,
                           std::span<const MatCount> mats = {}) {
  Offer o{"gear"};
  o.slot = slot;
  o.base = base;
  o.r = r;
  o.lvl = lvl;
  o.price = price;
  o.mats = mats;
  return o;
}

// Unlike in the other two builders mats has no default, so a potion cannot be listed without a
// material cost. Count comes before price: potion_offer(2, 5, M_POTION) means two potions for a
// price of 5 and three herbs.
constexpr Offer potion_offer(int count, int price, std::span<const MatCount> mats) {
  Offer o{"potion"};
  o.count = count;
  o.price = price;
  o.mats = mats;
  return o;
}

// The keys here must be spelled as in MATERIALS, since nothing checks them at compile time. A
// numeric suffix repeats the lvl argument of the recipe that uses the list, as with M_RING_7 in
// the level 7 ring.
constexpr MatCount M_MIGHT[] = {{"ore", 3}, {"wood", 1}};
constexpr MatCount M_LIFE[] = {{"herb", 3}, {"wood", 1}};
constexpr MatCount M_MIND[] = {{"herb", 2}, {"ore", 2}};
constexpr MatCount M_WEAPON_7[] = {{"ore", 6}, {"wood", 4}};
constexpr MatCount M_ARMOR_7[] = {{"ore", 8}, {"herb", 3}};
constexpr MatCount M_RING_7[] = {{"ore", 4}, {"herb", 4}};
constexpr MatCount M_POTION[] = {{"herb", 3}};
// From level 8 on, weapon, armor and trinket lists mix two material tiers: M_WEAPON_8 takes
// glimmer and ashwood of tier 2 plus ore of tier 1.
constexpr MatCount M_WEAPON_8[] = {{"glimmer", 6}, {"ashwood", 5}, {"ore", 4}};
constexpr MatCount M_ARMOR_8[] = {{"glimmer", 8}, {"emberleaf", 4}, {"ore", 4}};
constexpr MatCount M_AMULET_8[] = {{"glimmer", 4}, {"emberleaf", 6}, {"herb", 4}};
constexpr MatCount M_WEAPON_13[] = {{"rimeiron", 7}, {"rimepine", 5}, {"glimmer", 4}};
constexpr MatCount M_ARMOR_13[] = {{"rimeiron", 9}, {"frostbloom", 4}, {"glimmer", 4}};
constexpr MatCount M_RING_13[] = {{"rimeiron", 4}, {"frostbloom", 6}, {"emberleaf", 4}};
constexpr MatCount M_HEAD_7[] = {{"ore", 5}, {"herb", 2}};
constexpr MatCount M_SHOULDERS_7[] = {{"ore", 5}, {"wood", 2}};
constexpr MatCount M_HANDS_7[] = {{"herb", 4}, {"ore", 2}};
constexpr MatCount M_WAIST_7[] = {{"wood", 3}, {"herb", 3}};
constexpr MatCount M_LEGS_7[] = {{"ore", 5}, {"herb", 3}};
constexpr MatCount M_FEET_7[] = {{"wood", 4}, {"ore", 2}};
constexpr MatCount M_WEAPON_18[] = {{"moonsilver", 8}, {"duskwood", 6}, {"rimeiron", 4}};
constexpr MatCount M_ARMOR_18[] = {{"moonsilver", 10}, {"glowcap", 5}, {"rimeiron", 4}};
constexpr MatCount M_AMULET_18[] = {{"moonsilver", 5}, {"glowcap", 7}, {"frostbloom", 4}};
// The head and legs lists for level 18 stay within tier 4 and need nothing from the tier below.
constexpr MatCount M_HEAD_18[] = {{"moonsilver", 6}, {"glowcap", 4}};
constexpr MatCount M_LEGS_18[] = {{"moonsilver", 6}, {"duskwood", 4}};

}  // namespace

// The rune offers are withdrawn but keep their indices: clients address offers by position.
constinit const std::array<Offer, 12> SHOP = {{
    rune_offer("might", 35, true),
    rune_offer("life", 35, true),
    rune_offer("mind", 35, true),
    gear_offer("weapon", "", 1, 3, 70),
    gear_offer("armor", "", 1, 3, 70),
    gear_offer("trinket", "ring", 1, 3, 55),
    gear_offer("head", "", 1, 3, 45),
    gear_offer("shoulders", "", 1, 3, 45),
    gear_offer("hands", "", 1, 3, 40),
    gear_offer("waist", "", 1, 3, 40),
    gear_offer("legs", "", 1, 3, 45),
    gear_offer("feet", "", 1, 3, 40),
}};

// Rows are not sorted by level: the level 7 pieces from head to feet sit at indices 13 to 18,
// behind the level 13 rows at 10 to 12. Sorting them or inserting in the middle would renumber the
// recipes that follow.
constinit const std::array<Offer, 24> RECIPES = {{
    rune_offer("might", 10, false, M_MIGHT),
    rune_offer("life", 10, false, M_LIFE),
    rune_offer("mind", 10, false, M_MIND),
    gear_offer("weapon", "", 2, 7, 80, M_WEAPON_7),
    gear_offer("armor", "", 2, 7, 80, M_ARMOR_7),
    gear_offer("trinket", "ring", 2, 7, 60, M_RING_7),
    potion_offer(2, 5, M_POTION),
    gear_offer("weapon", "", 2, 8, 250, M_WEAPON_8),
    gear_offer("armor", "", 2, 8, 250, M_ARMOR_8),
    gear_offer("trinket", "amulet", 2, 8, 200, M_AMULET_8),
    gear_offer("weapon", "", 2, 13, 600, M_WEAPON_13),
    gear_offer("armor", "", 2, 13, 600, M_ARMOR_13),
    gear_offer("trinket", "ring", 2, 13, 500, M_RING_13),
    gear_offer("head", "", 2, 7, 60, M_HEAD_7),
    gear_offer("shoulders", "", 2, 7, 60, M_SHOULDERS_7),
    gear_offer("hands", "", 2, 7, 50, M_HANDS_7),
    gear_offer("waist", "", 2, 7, 50, M_WAIST_7),
    gear_offer("legs", "", 2, 7, 60, M_LEGS_7),
    gear_offer("feet", "", 2, 7, 50, M_FEET_7),
    gear_offer("weapon", "", 2, 18, 1200, M_WEAPON_18),
    gear_offer("armor", "", 2, 18, 1200, M_ARMOR_18),
    gear_offer("trinket", "amulet", 2, 18, 1000, M_AMULET_18),
    gear_offer("head", "", 2, 18, 900, M_HEAD_18),
    gear_offer("legs", "", 2, 18, 900, M_LEGS_18),
}};

// Rows come in threes per tier, in the order herb, ore, wood, so a row's index is 3 * (tier - 1)
// plus 0, 1 or 2. Moonsilver, the ore of tier 4, lands at 3 * 3 + 1 = 10.
const std::array<Material, 12> MATERIALS = {{
    {"herb", "Silberblatt", "Pflücken", "herb", 1, {0.6, 0.95, 0.75}},
    {"ore", "Eisenerz", "Abbauen", "ore", 1, {0.95, 0.55, 0.3}},
    {"wood", "Eichenholz", "Holzen", "wood", 1, {0.8, 0.6, 0.35}},
    {"emberleaf", "Glutblatt", "Pflücken", "herb", 2, {1.0, 0.45, 0.3}},
    {"glimmer", "Glimmererz", "Abbauen", "ore", 2, {0.45, 0.85, 1.0}},
    {"ashwood", "Aschholz", "Holzen", "wood", 2, {0.7, 0.7, 0.75}},
    {"frostbloom", "Frostblüte", "Pflücken", "herb", 3, {0.45, 0.8, 1.0}},
    {"rimeiron", "Reifeisen", "Abbauen", "ore", 3, {0.55, 0.7, 1.0}},
    {"rimepine", "Reiftanne", "Holzen", "wood", 3, {0.95, 0.85, 0.55}},
    {"glowcap", "Glimmkappe", "Pflücken", "herb", 4, {0.7, 0.5, 1.0}},
    {"moonsilver", "Mondsilber", "Abbauen", "ore", 4, {0.8, 0.85, 1.0}},
    {"duskwood", "Dämmerholz", "Holzen", "wood", 4, {0.55, 0.45, 0.7}},
}};

// Linear search whose result is the row position in MATERIALS, so it changes meaning when rows are
// reordered. An unknown key gives -1, which callers must rule out before indexing.
int material_index(std::string_view key) {
  for (size_t i = 0; i < MATERIALS.size(); ++i)
    if (same_key(MATERIALS[i].key, key)) return int(i);
  return -1;
}

// Shares the search with material_index, so both agree on which keys exist. The pointer refers to
// the static table and must not be freed.
const Material* material(std::string_view key) {
  int i = material_index(key);
  // The sign test has to come first, because -1 cast to size_t would become a huge index.
  return i < 0 ? nullptr : &MATERIALS[size_t(i)];
}

}  // namespace wz::GameData
