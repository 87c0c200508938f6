// Item tables of generation, sockets and runes: rarities, attributes, slots, bases, drops, runes.
#include "rules/game_data_items.h"

#include <string>
#include <unordered_map>

namespace wz::GameData {

namespace {

// One empty suffix instead of an empty list, so each rarity has at least one entry to pick from.
constexpr std::string_view SUFFIXES_0[] = {""};
constexpr std::string_view SUFFIXES_1[] = {" des Wanderers", " der Wacht", " des Waldes"};
constexpr std::string_view SUFFIXES_2[] = {" der Lindqueller Garde", " des Mondlichts",
                                           " der alten Runen"};
constexpr std::string_view SUFFIXES_3[] = {" der Sternenglut", " des gefallenen Fürsten"};
constexpr std::string_view SUFFIXES_4[] = {" der Ersten Glut", " des Runenkönigs",
                                           " der Weltenwacht"};

// Works on any table with size(), an index operator and rows that have a key. The first match
// wins, and the position is the index that the constants in the header refer to.
template <typename Table>
int linear_index(const Table& table, std::string_view key) {
  for (size_t i = 0; i < table.size(); ++i)
    if (same_key(table[i].key, key)) return int(i);
  return -1;
}

}  // namespace

// The row number is the rarity itself, 0 to 4. The weights are relative and add up to 101, so they
// are not exact percentages: weight 10 is a share of 10/101. The suffix spans view the static
// arrays above.
const std::array<Rarity, RARITY_COUNT> RARITIES = {{
    {"Gewöhnlich", {0.88, 0.88, 0.88}, 1.0, 60, 0, SUFFIXES_0},
    {"Ungewöhnlich", {0.35, 0.88, 0.35}, 1.35, 28, 1, SUFFIXES_1},
    {"Selten", {0.35, 0.6, 1.0}, 1.8, 10, 2, SUFFIXES_2},
    {"Episch", {0.75, 0.4, 1.0}, 2.5, 2, 3, SUFFIXES_3},
    {"Legendär", {1.0, 0.55, 0.12}, 3.2, 1, 3, SUFFIXES_4},
}};

// Rows must stay in the order of ATTR_STR to ATTR_WIS, since class preferences and Attributes
// address them by position.
const std::array<ExtraStat, EXTRA_STAT_COUNT> EXTRA_STATS = {{
    {"str", "Stärke", "+%d Stärke"},
    {"dex", "Geschick", "+%d Geschick"},
    {"int", "Intelligenz", "+%d Intelligenz"},
    {"sta", "Ausdauer", "+%d Ausdauer"},
    {"wis", "Weisheit", "+%d Weisheit"},
}};

// Indexed by rarity, like the two tables below. Rarity 0 has the range 0 to 0 and a zero budget,
// so it carries no extra attributes.
const std::array<IntRange, RARITY_COUNT> EXTRA_COUNT = {{{0, 0}, {1, 2}, {1, 3}, {2, 4}, {3, 5}}};
const std::array<RealRange, RARITY_COUNT> EXTRA_BUDGET = {
    {{0.0, 0.0}, {0.9, 1.8}, {2.6, 4.6}, {5.6, 9.4}, {9.8, 12.5}}};
// The bands do not overlap: rarity 1 ends at 1.55 and rarity 2 starts at 1.62. The factor of a
// higher rarity is thus above that of a lower one, however the roll falls. EXTRA_BUDGET has the
// same property.
const std::array<RealRange, RARITY_COUNT> STAT_MULT = {
    {{0.88, 1.12}, {1.18, 1.55}, {1.62, 2.05}, {2.15, 2.85}, {2.95, 3.6}}};

const std::array<ClassPref, 3> EXTRA_CLASS_PREF = {{
    {"warrior", {ATTR_STR, ATTR_STA}},
    {"ranger", {ATTR_DEX, ATTR_STA}},
    {"mage", {ATTR_INT, ATTR_WIS}},
}};

int extra_stat_index(std::string_view key) {
  return linear_index(EXTRA_STATS, key);
}

// The span views the array inside the table row, so the loop must bind by reference; with a copy
// the result would dangle after the return.
std::span<const int> class_pref(std::string_view cls) {
  for (const ClassPref& p : EXTRA_CLASS_PREF)
    if (p.cls == cls) return p.attrs;
  return {};
}

// Positions must match SLOT_WEAPON to SLOT_FEET, because item bases store the slot as an index
// into this table.
const std::array<Slot, SLOT_COUNT> SLOTS = {{
    {"weapon", "Waffe"},
    {"armor", "Brust"},
    {"trinket", "Schmuck"},
    {"head", "Kopf"},
    {"shoulders", "Schultern"},
    {"hands", "Hände"},
    {"waist", "Gürtel"},
    {"legs", "Beine"},
    {"feet", "Füße"},
}};

int slot_index(std::string_view key) {
  return linear_index(SLOTS, key);
}

// The last three numbers are attack, life and mana. Since the first match counts for offers
// without a base, a row put in front of another can change what they yield: sword comes first
// among the warrior's weapons and ring among the trinkets. The belt is the only base for the waist
// and fits every class.
const std::array<ItemBase, ITEM_BASE_COUNT> ITEM_BASES = {{
    {"sword", "Schwert", SLOT_WEAPON, "warrior", 6, 0, 0},
    {"axe", "Streitaxt", SLOT_WEAPON, "warrior", 7, 0, 0},
    {"staff", "Runenstab", SLOT_WEAPON, "mage", 7, 0, 0},
    {"wand", "Zauberstab", SLOT_WEAPON, "mage", 6, 0, 0},
    {"crossbow", "Armbrust", SLOT_WEAPON, "ranger", 7, 0, 0},
    {"bow", "Jagdbogen", SLOT_WEAPON, "ranger", 6, 0, 0},
    {"plate", "Plattenharnisch", SLOT_ARMOR, "warrior", 0, 20, 0},
    {"robe", "Runenrobe", SLOT_ARMOR, "mage", 0, 12, 16},
    {"leather", "Lederwams", SLOT_ARMOR, "ranger", 0, 16, 6},
    {"ring", "Ring", SLOT_TRINKET, "", 3, 6, 0},
    {"amulet", "Amulett", SLOT_TRINKET, "", 4, 0, 10},
    {"mace", "Streitkolben", SLOT_WEAPON, "warrior", 6, 4, 0},
    {"orb", "Runenkugel", SLOT_WEAPON, "mage", 5, 0, 8},
    {"longbow", "Langbogen", SLOT_WEAPON, "ranger", 8, 0, 0},
    {"chain", "Kettenhemd", SLOT_ARMOR, "warrior", 1, 16, 0},
    {"mantle", "Sternenmantel", SLOT_ARMOR, "mage", 0, 10, 20},
    {"scale", "Schuppenweste", SLOT_ARMOR, "ranger", 1, 18, 0},
    {"talisman", "Talisman", SLOT_TRINKET, "", 2, 5, 5},
    {"helm", "Eisenhelm", SLOT_HEAD, "warrior", 0, 10, 0},
    {"hood", "Runenhaube", SLOT_HEAD, "mage", 0, 5, 8},
    {"cowl", "Jagdkapuze", SLOT_HEAD, "ranger", 1, 7, 0},
    {"pauldrons", "Schulterplatten", SLOT_SHOULDERS, "warrior", 0, 8, 0},
    {"shawl", "Schulterumhang", SLOT_SHOULDERS, "mage", 0, 4, 6},
    {"spaulders", "Lederschultern", SLOT_SHOULDERS, "ranger", 1, 6, 0},
    {"gauntlets", "Panzerhandschuhe", SLOT_HANDS, "warrior", 1, 6, 0},
    {"gloves", "Seidenhandschuhe", SLOT_HANDS, "mage", 1, 0, 6},
    {"bracers", "Schützenhandschuhe", SLOT_HANDS, "ranger", 2, 3, 0},
    {"greaves", "Beinschienen", SLOT_LEGS, "warrior", 0, 12, 0},
    {"leggings", "Runenbeinkleid", SLOT_LEGS, "mage", 0, 6, 8},
    {"breeches", "Wildlederhose", SLOT_LEGS, "ranger", 0, 9, 3},
    {"sabatons", "Eisenstiefel", SLOT_FEET, "warrior", 0, 8, 0},
    {"slippers", "Wanderschuhe", SLOT_FEET, "mage", 0, 4, 5},
    {"boots", "Pirschstiefel", SLOT_FEET, "ranger", 1, 5, 0},
    {"belt", "Gürtel", SLOT_WAIST, "", 0, 6, 4},
}};

// The map is built once, on the first call, and only read afterwards; the language makes that
// first initialisation thread-safe. Its keys view the literals in ITEM_BASES and therefore stay
// valid.
int item_base_index(std::string_view key) {
  // Every worn item is looked up on each gear change and kill, so a hash beats a walk over 34.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    // emplace keeps the first entry for a repeated key, the same result a walk from the front
    // would give.
    for (size_t i = 0; i < ITEM_BASES.size(); ++i) m.emplace(ITEM_BASES[i].key, int(i));
    return m;
  }();
  auto it = index.find(key);
  return it == index.end() ? -1 : it->second;
}

// The pointer leads into the static table and needs no release; an unknown key gives nullptr.
const ItemBase* item_base(std::string_view key) {
  int i = item_base_index(key);
  return i < 0 ? nullptr : &ITEM_BASES[size_t(i)];
}

// Rows with chance 1.0 also have a floor of rarity 2 or, for veil_queen, 3; the other rows have
// chances of at most 0.5 and no floor.
const std::array<DropRow, 19> DROPS = {{
    {"wolf", 0.22, 1, 4, 0, 0.0},           {"boar", 0.28, 2, 6, 0, 0.0},
    {"kobold", 0.35, 3, 9, 0, 0.0},         {"troll", 1.0, 40, 80, 2, 0.0},
    {"crypt_guard", 0.4, 5, 12, 0, 0.0},    {"ashwolf", 0.35, 6, 14, 0, 0.0},
    {"ashwalker", 0.45, 8, 18, 0, 0.0},     {"frostwolf", 0.4, 12, 24, 0, 0.0},
    {"shadowlynx", 0.4, 16, 30, 0, 0.0},    {"duskstalker", 0.45, 18, 34, 0, 0.0},
    {"thornwarden", 0.5, 20, 38, 0, 0.0},   {"night_weaver", 1.0, 250, 400, 2, 0.0},
    {"veil_wraith", 0.5, 30, 55, 0, 0.0},   {"veil_queen", 1.0, 300, 500, 3, 0.0},
    {"icewight", 0.5, 15, 30, 0, 0.0},      {"frost_lord", 1.0, 150, 250, 2, 0.0},
    {"crypt_lord", 1.0, 90, 160, 2, 0.0},   {"ember_mother", 1.0, 110, 190, 2, 0.0},
    {"rime_keeper", 1.0, 140, 240, 2, 0.0},
}};

const DropRow* drop_row(std::string_view type) {
  for (const DropRow& row : DROPS)
    if (same_key(row.type, type)) return &row;
  return nullptr;
}

// Values are indexed by tier from 0, so a might rune of tier 2 adds 12. A row's position is what
// rune_index returns and also the order of RUNE_BOND, so moving a row shifts both.
const std::array<RuneKind, 3> RUNES = {{
    {"might", "Kraftrune", STAT_ATK, {3, 7, 12}, {1.0, 0.5, 0.25}},
    {"life", "Lebensrune", STAT_HP, {10, 24, 45}, {0.4, 0.95, 0.45}},
    {"mind", "Geistrune", STAT_MP, {8, 18, 34}, {0.45, 0.7, 1.0}},
}};

int rune_index(std::string_view kind) {
  return linear_index(RUNES, kind);
}

// Covers the same 19 types as DROPS but in another order, so an index from one table must not be
// used in the other; look rows up by type.
const std::array<RuneDrop, 19> RUNE_DROP = {{
    {"wolf", 0.08, 0},        {"boar", 0.1, 0},         {"kobold", 0.14, 0},
    {"troll", 1.0, 1},        {"crypt_guard", 0.18, 0}, {"ashwolf", 0.12, 0},
    {"ashwalker", 0.16, 0},   {"crypt_lord", 1.0, 1},   {"ember_mother", 1.0, 1},
    {"rime_keeper", 1.0, 2},  {"frostwolf", 0.14, 0},   {"icewight", 0.18, 1},
    {"frost_lord", 1.0, 2},   {"shadowlynx", 0.14, 0},  {"duskstalker", 0.16, 0},
    {"thornwarden", 0.18, 1}, {"night_weaver", 1.0, 2}, {"veil_wraith", 0.2, 1},
    {"veil_queen", 1.0, 2},
}};

const RuneDrop* rune_drop(std::string_view type) {
  for (const RuneDrop& row : RUNE_DROP)
    if (same_key(row.type, type)) return &row;
  return nullptr;
}

// Tier 0 is also a real tier, so the result can't tell an unknown type from one with tier 0;
// rune_drop can, through its nullptr.
int rune_drop_tier(std::string_view type) {
  const RuneDrop* row = rune_drop(type);
  return row ? row->tier : 0;
}

}  // namespace wz::GameData
