#pragma once
// The item tables of GameData: rarities, extra attributes, equipment slots, item bases, drops,
// runes and sockets, gear sets, the rune bond, cards, upgrades, the trader's offers, the smith's
// recipes, materials and potions. The rules that read them are in rules/loot.h. Tables keep the
// order in which the game lists them; lookups by key return a pointer (nullptr when unknown) or
// an index (-1 when unknown).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/game_data.h"

namespace wz {

// Damage percent points, flat life and flat mana: what an item, a set step, the rune bond, a card
// or the whole equipment adds.
struct StatBonus {
  int atk = 0;
  int hp = 0;
  int mp = 0;

  constexpr StatBonus& operator+=(const StatBonus& o) {
    atk += o.atk;
    hp += o.hp;
    mp += o.mp;
    return *this;
  }
  constexpr bool operator==(const StatBonus&) const = default;
  constexpr bool any() const { return atk != 0 || hp != 0 || mp != 0; }
};

// Points of the five extra attributes, in EXTRA_STATS order.
using Attributes = std::array<int, 5>;

namespace GameData {

// Key comparison for the small tables: keys are a few letters long and most differ in length or
// first letter, so a plain loop beats a library compare.
constexpr bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// ---- Rarities ------------------------------------------------------------------------------

struct Rarity {
  std::string_view name;
  Rgb color;
  double mult;  // scales offer items and the sell price
  int weight;   // rarity roll weight
  int sockets;  // rune sockets of a piece of this rarity
  std::span<const std::string_view> suffixes;
};

inline constexpr int RARITY_COUNT = 5;
extern const std::array<Rarity, RARITY_COUNT> RARITIES;
inline constexpr int RARITY_LEGENDARY = 4;
// Every monster drop and chest piece is capped here: rarity 4 comes only from offers and grants.
inline constexpr int MAX_DROP_RARITY = 3;
inline constexpr int OPEN_WORLD_MAX_RARITY = 2;
inline constexpr int OPEN_WORLD_TRASH_MAX_RARITY = 1;
inline constexpr int DUNGEON_MAX_RARITY = 2;
inline constexpr int DUNGEON_TRASH_MAX_RARITY = 2;
inline constexpr int CHEST_MIN_RARITY = 2;

// ---- Extra attributes ----------------------------------------------------------------------

struct ExtraStat {
  std::string_view key;
  std::string_view name;
  std::string_view format;  // one %d: the points
};

inline constexpr int EXTRA_STAT_COUNT = 5;
// Display order, and the order of Attributes.
extern const std::array<ExtraStat, EXTRA_STAT_COUNT> EXTRA_STATS;
inline constexpr int ATTR_STR = 0, ATTR_DEX = 1, ATTR_INT = 2, ATTR_STA = 3, ATTR_WIS = 4;
int extra_stat_index(std::string_view key);

struct IntRange {
  int min;
  int max;
};
struct RealRange {
  double min;
  double max;
};

// Per rarity: how many attributes, the budget factor band and the base-stat factor band.
extern const std::array<IntRange, RARITY_COUNT> EXTRA_COUNT;
extern const std::array<RealRange, RARITY_COUNT> EXTRA_BUDGET;
extern const std::array<RealRange, RARITY_COUNT> STAT_MULT;
inline constexpr double EXTRA_BASE_BUDGET = 2.0;
inline constexpr double EXTRA_PER_LEVEL = 0.08;
inline constexpr double EXTRA_PREF_CHANCE = 0.7;

struct ClassPref {
  std::string_view cls;
  std::array<int, 2> attrs;  // indices into EXTRA_STATS
};
extern const std::array<ClassPref, 3> EXTRA_CLASS_PREF;
// The preferred attributes of a class; empty for a class without an entry.
std::span<const int> class_pref(std::string_view cls);

// ---- Equipment slots -----------------------------------------------------------------------

struct Slot {
  std::string_view key;
  std::string_view label;
};

inline constexpr int SLOT_COUNT = 9;
extern const std::array<Slot, SLOT_COUNT> SLOTS;
inline constexpr int SLOT_WEAPON = 0, SLOT_ARMOR = 1, SLOT_TRINKET = 2, SLOT_HEAD = 3,
                     SLOT_SHOULDERS = 4, SLOT_HANDS = 5, SLOT_WAIST = 6, SLOT_LEGS = 7,
                     SLOT_FEET = 8;
int slot_index(std::string_view key);

// The slots whose rarity shows on the figure, in gear-look order.
inline constexpr std::array<int, 6> LOOK_SLOTS = {SLOT_HEAD,  SLOT_SHOULDERS, SLOT_HANDS,
                                                  SLOT_WAIST, SLOT_LEGS,      SLOT_FEET};
// The three slots that must resonate alike for the rune bond.
inline constexpr std::array<int, 3> BOND_SLOTS = {SLOT_WEAPON, SLOT_ARMOR, SLOT_TRINKET};
// The only slots that can carry a gear set; six is therefore the largest set count.
inline constexpr std::array<int, 6> SET_SLOTS = {SLOT_HEAD,  SLOT_SHOULDERS, SLOT_ARMOR,
                                                 SLOT_HANDS, SLOT_LEGS,      SLOT_FEET};
constexpr bool is_set_slot(int slot) {
  return slot == SLOT_HEAD || slot == SLOT_SHOULDERS || slot == SLOT_ARMOR || slot == SLOT_HANDS ||
         slot == SLOT_LEGS || slot == SLOT_FEET;
}

// ---- Item bases ----------------------------------------------------------------------------

struct ItemBase {
  std::string_view key;
  std::string_view name;
  int slot;              // index into SLOTS
  std::string_view cls;  // empty: every class may wear it
  int atk;
  int hp;
  int mp;
};

inline constexpr int ITEM_BASE_COUNT = 34;
// The order matters: offers without a base take the first match.
extern const std::array<ItemBase, ITEM_BASE_COUNT> ITEM_BASES;
int item_base_index(std::string_view key);
const ItemBase* item_base(std::string_view key);

// ---- Drops ---------------------------------------------------------------------------------

struct DropRow {
  std::string_view type;  // monster type
  double chance;          // gear drop per kill and hero
  int gold_min;           // inclusive gold range
  int gold_max;
  int min_rarity;    // floor of the rolled rarity
  double legendary;  // chance that forces rarity 4 before the cap (no row sets it)
};

extern const std::array<DropRow, 19> DROPS;
// nullptr for a type that gives neither gear nor gold (the boss's ice crystals).
const DropRow* drop_row(std::string_view type);
inline constexpr double OWN_CLASS_DROP = 0.7;

inline constexpr int BAG_SIZE = 30;
inline constexpr double LOOT_PICKUP_RADIUS = 1.8;
inline constexpr double LOOT_SCATTER = 1.8;
inline constexpr double LOOT_SCATTER_MIN = 0.6;
inline constexpr double LOOT_GROUND_TIME = 180.0;
inline constexpr int LOOT_GROUND_MAX = 30;
inline constexpr int LOOT_BEAM_FROM = 2;
inline constexpr std::array<double, RARITY_COUNT> LOOT_BEAM_HEIGHT = {0, 0, 6, 8, 12};

// ---- Runes and sockets ---------------------------------------------------------------------

inline constexpr int STAT_ATK = 0, STAT_HP = 1, STAT_MP = 2;

struct RuneKind {
  std::string_view key;
  std::string_view name;
  int stat;                   // STAT_ATK, STAT_HP or STAT_MP
  std::array<int, 3> values;  // per tier
  Rgb color;
};

// The order is the shift cycle: might -> life -> mind -> might.
extern const std::array<RuneKind, 3> RUNES;
int rune_index(std::string_view kind);

inline constexpr std::array<std::string_view, 3> RUNE_TIER_NAMES = {"", " II", " III"};
inline constexpr int RUNE_MAX_TIER = int(RUNE_TIER_NAMES.size()) - 1;
inline constexpr int RUNE_FUSE_COUNT = 3;
inline constexpr std::array<int, 3> RUNE_SELL = {4, 15, 50};
inline constexpr std::array<int, 3> UNSOCKET_COST = {8, 25, 70};
inline constexpr std::array<int, 3> RUNE_SHIFT_COST = {20, 60, 180};
// Gold for the first, second and third socket the smith adds to one item.
inline constexpr std::array<int, 3> EXTRA_SOCKET_COST = {40, 120, 300};
inline constexpr int MAX_SOCKETS = 3;
inline constexpr int RESONANCE_MIN = 2;
inline constexpr double RESONANCE_BONUS = 0.25;

struct RuneDrop {
  std::string_view type;
  double chance;  // RUNE_DROP: per kill and hero
  int tier;       // RUNE_DROP_TIER
};
extern const std::array<RuneDrop, 19> RUNE_DROP;
const RuneDrop* rune_drop(std::string_view type);
// The tier a type's runes drop at (also the dungeon chest's rune); 0 when the type has none.
int rune_drop_tier(std::string_view type);

// ---- Gear sets and the rune bond -----------------------------------------------------------

struct SetStep {
  int count;
  StatBonus bonus;
};

struct GearSet {
  std::string_view key;
  std::string_view name;
  std::string_view dungeon;  // dungeon kind whose drops may carry the set
  int min_rarity;
  Rgb color;
  std::array<SetStep, 3> steps;  // cumulative
};

extern const std::array<GearSet, 5> GEAR_SETS;
inline constexpr std::string_view SET_LABEL = "Set";
inline constexpr double SET_CHANCE = 0.5;
inline constexpr int SET_MAX_PIECES = 6;
int gear_set_index(std::string_view key);
const GearSet* gear_set(std::string_view key);
// The set whose dungeon is this kind, or "".
std::string_view set_for_dungeon(std::string_view kind);

inline constexpr std::string_view RUNE_BOND_NAME = "Runenbund";
// Per rune kind, in RUNES order.
extern const std::array<StatBonus, 3> RUNE_BOND;

// ---- Cards ---------------------------------------------------------------------------------

// While off, cards and complete collections serve the bestiary alone.
inline constexpr bool CARD_STAT_BONUS = false;
inline constexpr double CARD_CHANCE = 0.03;
inline constexpr double CARD_CHANCE_BOSS = 0.3;
inline constexpr int CARD_DUP_GOLD = 15;

struct Card {
  std::string_view type;
  StatBonus bonus;
  std::string_view lore;
};

struct CardSet {
  std::string_view name;
  std::span<const std::string_view> cards;
  StatBonus bonus;
};

extern const std::array<Card, 19> CARDS;
extern const std::array<CardSet, 6> CARD_SETS;
const Card* card(std::string_view type);

// ---- Upgrades ------------------------------------------------------------------------------

// Indexed by the current upgrade level 0..9.
inline constexpr std::array<int, 10> UPGRADE_COST = {20, 35, 55, 80, 120, 170, 240, 330, 450, 600};
inline constexpr std::array<double, 10> UPGRADE_CHANCE = {1.0, 1.0, 1.0, 0.8, 0.7,
                                                          0.6, 0.5, 0.4, 0.3, 0.25};
inline constexpr int UPGRADE_MAX = 10;
inline constexpr double UPGRADE_STAT = 0.08;
// A failure from this level on costs a level.
inline constexpr int UPGRADE_SAFE_BELOW = 7;
inline constexpr double UPGRADE_EMBER = 0.1;
inline constexpr int UPGRADE_GLOW_FROM = 6;

// ---- Trader offers, recipes and materials --------------------------------------------------

struct MatCount {
  std::string_view mat;
  int count;
};

// One row of SHOP or RECIPES, addressed by its index.
struct Offer {
  std::string_view kind;  // "rune", "gear" or (recipes only) "potion"
  std::string_view rune = {};
  std::string_view slot = {};
  std::string_view base = {};  // empty: chosen from slot and class
  int r = 0;
  int lvl = 0;
  int price = 0;
  bool off = false;              // withdrawn: hidden in the panel, refused by the trader
  std::string_view suffix = {};  // empty: OFFER_SUFFIX
  std::span<const MatCount> mats = {};
  int count = 0;  // potions made
};

inline constexpr std::string_view OFFER_SUFFIX = " vom Händlerwagen";
inline constexpr std::string_view CRAFT_SUFFIX = " aus eigener Hand";
extern const std::array<Offer, 12> SHOP;
extern const std::array<Offer, 24> RECIPES;

struct Material {
  std::string_view key;
  std::string_view name;
  std::string_view verb;  // label of the interact button at a spot
  std::string_view base;  // the spot's look: herb, ore or wood
  int skill;              // gathering level needed
  Rgb color;
};

extern const std::array<Material, 12> MATERIALS;
int material_index(std::string_view key);
const Material* material(std::string_view key);

inline constexpr std::string_view POTION_NAME = "Silberblatt-Trank";
inline constexpr double POTION_HEAL = 0.4;
inline constexpr double POTION_COOLDOWN = 20.0;
inline constexpr int POTION_MAX = 20;

}  // namespace GameData
}  // namespace wz
