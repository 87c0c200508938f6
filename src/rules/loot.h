#pragma once
// Loot: every rule about item records, shared by server and client. The server creates and
// judges items with it, the client names, colours, compares and previews them.
//
// An item record is a JSON object: gear has `id`, `base`, `r` (rarity 0-4), `lvl`, `suffix`,
// `runes` (socketed runes, oldest first), `atk`, `hp`, `mp` and optionally `ex` (attribute ->
// points), `set`, `xs` (added sockets), `up` (upgrade level) and `ember` (failed upgrades since
// the last success); a rune has `id`, `base` = "rune", `rune` (kind) and `tier` (0-2), and a
// socketed rune the last three only. Every number is read through core/record.h, so a record
// that comes back from a file or the wire with reals, missing or junk fields is read with the
// defaults (0, rarity clamped to 0-4, tier to 0-2, upgrade level to 0-10) and never breaks a rule.
// An empty object stands for "no item". The equipment is an object from slot key to item.
//
// No state: apart from the caches of the tables, the functions only draw from wz::global_rng().
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/record.h"
#include "rules/game_data_items.h"

namespace wz::Loot {

// ---- Generation -------------------------------------------------------------------------------

// Rarity index by weight: 60, 28, 10, 2, 1 out of 101.
int roll_rarity();
// Gear drop for one hero's kill, or an empty object. The rarity is capped by `cap` and
// MAX_DROP_RARITY; a row's floor is applied first, so a cap below it wins.
json roll(std::string_view type, std::string_view cls, int64_t next_id, int cap = 99);
// The gear piece of a dungeon chest: rarity at least CHEST_MIN_RARITY, always own-class.
json chest_item(std::string_view boss, std::string_view cls, int64_t next_id,
                int cap = GameData::DUNGEON_MAX_RARITY);
// One random piece at the monster type's level (1 for a type without a level).
json make_gear(std::string_view type, std::string_view cls, int64_t next_id, int rarity,
               bool own_class);
// Rolls the extra attributes of an item for a class (replacing any it had).
void add_extras(json& item, std::string_view cls);
int extra_budget(int rarity, int level);
// Splits `total` points over the keys: each at least 1, all of the total handed out.
json split_points(int total, std::span<const std::string_view> keys);

// ---- Reading items ----------------------------------------------------------------------------

bool is_rune(const json& item);
// True for a record that stands for an item (a non-empty object).
bool is_item(const json& item);
std::string item_name(const json& item);
GameData::Rgb color(const json& item);
// The base's slot key, "rune" for a rune, "" for an unknown base.
std::string_view slot(const json& item);
// Slot index into GameData::SLOTS, -1 for runes and unknown bases.
int slot_of(const json& item);
bool can_equip(const json& item, std::string_view cls);
// Effective atk/hp/mp of one item: own values with upgrades, plus socketed runes.
StatBonus item_stats(const json& item);
std::string stats_text(const json& item);
std::string extras_text(const json& ex);
// Attribute totals of the worn pieces.
Attributes extras(const json& equip);
StatBonus attr_bonus(const Attributes& attrs, std::string_view cls);
// The record forms that files and messages carry: {"str": .., ..., "wis": ..} and
// {"atk": .., "hp": .., "mp": ..}.
json attributes_record(const Attributes& attrs);
json stats_record(const StatBonus& stats);

// ---- Runes and sockets ------------------------------------------------------------------------

json make_rune(std::string_view kind, int tier, int64_t id);
json roll_rune(std::string_view type, int64_t next_id);
std::string rune_name(std::string_view kind, int tier);
int sockets(const json& item);
int free_sockets(const json& item);
// Adds the rune to the item's sockets; false (nothing changes) when it cannot.
bool socket(json& item, const json& rune);
// The kind in which the item resonates, or "".
std::string_view resonance(const json& item);
StatBonus rune_stats(const json& rune);
std::string sockets_text(const json& item);
int unsocket_cost(const json& item);
// Empties the item's sockets and returns new rune records with ids next_id, next_id + 1, ...
json unsocket(json& item, int64_t next_id);
// Gold for the next added socket, or -1 when none can be added.
int extra_socket_cost(const json& item);
std::string_view shift_kind(std::string_view kind);
// -1 for anything but a rune.
int shift_cost(const json& rune);
int fuse_count(const json& bag, const json& rune);
// Fuses three equal bag runes into one of the next tier with next_id; returns it, or an empty
// object with the bag unchanged.
json fuse(json& bag, int64_t rune_id, int64_t next_id);

// ---- Sets, the rune bond and cards ------------------------------------------------------------

// Worn pieces per gear set, in GEAR_SETS order.
using SetCounts = std::array<int, GameData::GEAR_SETS.size()>;

// May mark a dungeon drop as a piece of the dungeon's set; `roll` replaces the random draw.
void maybe_set(json& item, std::string_view dungeon_kind, std::optional<double> roll = {});
// The item's set if it is valid for it, else "".
std::string_view set_key(const json& item);
SetCounts set_counts(const json& equip);
StatBonus set_bonus(const json& equip);
std::string set_text(const json& item, const json& equip);
std::string sets_line(const json& equip);
std::string_view full_set(const json& equip);
std::string_view rune_bond(const json& equip);
std::string bond_text(const json& equip);
// Equipment totals: attributes (when a class is given), item stats, the bond and the sets.
StatBonus bonuses(const json& equip, std::string_view cls = "");
// Zero while CARD_STAT_BONUS is off.
StatBonus card_bonus(const json& cards);
bool set_done(const GameData::CardSet& collection, const json& cards);
// The collection that holds the type, or nullptr.
const GameData::CardSet* card_set(std::string_view type);

// ---- Upgrades, prices and comparisons ---------------------------------------------------------

int upgrade_cost(const json& item);
double upgrade_chance(const json& item);
// One attempt with a uniform number in [0, 1): "ok", "fail", "drop" or "max".
std::string_view upgrade(json& item, double roll);
int sell_price(const json& item);
bool is_junk(const json& item);
// 1 when wearing the item raises the totals, -1 when it lowers them, 0 otherwise.
int upgrade_dir(const json& item, const json& equip, std::string_view cls);
std::string compare_text(const json& item, const json& equip, std::string_view cls);
std::string compare_base_text(const json& item, const json& equip);
json gear_look(const json& equip);
json look_slots(const json& equip);

struct WeaponGlow {
  int strength = 0;       // 0-6
  std::string_view kind;  // a rune kind, "forge" or ""
  bool operator==(const WeaponGlow&) const = default;
};
WeaponGlow weapon_glow(const json& equip);

// ---- Offers and recipes -----------------------------------------------------------------------

// The item an offer makes for a class (id -1 for a preview); empty when no base fits.
json shop_item(const GameData::Offer& offer, std::string_view cls, int64_t id);
// As shop_item with the crafting suffix; empty for a potion recipe.
json craft_item(const GameData::Offer& recipe, std::string_view cls, int64_t id);
std::string preview_text(const json& item);
std::string mats_text(std::span<const GameData::MatCount> mats);
// A hero's material store, in its own order; unknown keys are skipped.
std::string mats_text(const json& mats);

// ---- Shared by the rule files; not part of the public rules ------------------------------------

namespace detail {

// The fields of one item record, read in a single pass over its keys (the hot rules look at every
// worn item on each kill and gear change). Numbers as stored; the accessors below clamp them.
struct ItemView {
  bool item = false;  // a non-empty object
  std::string_view base, set, kind;
  int64_t r = 0, up = 0, xs = 0, atk = 0, hp = 0, mp = 0, tier = 0;
  const json* runes = nullptr;  // an array, or nullptr
  const json* ex = nullptr;     // an object, or nullptr
  bool rune() const { return base == "rune"; }
  bool gear() const { return item && !rune(); }
};
ItemView view_of(const json& item);
int rarity_of(const ItemView& v);
int upgrade_level(const ItemView& v);
int sockets_of(const ItemView& v);
int resonance_of(const ItemView& v);
int set_index_of(const ItemView& v);
int slot_of(const ItemView& v);
StatBonus stats_of(const ItemView& v);
Attributes attributes_of(const ItemView& v);
// Everything the equipment totals need of one item, in one pass over its runes.
struct ItemFacts {
  StatBonus stats;
  Attributes attrs{};
  int resonance = -1;
  int set = -1;
};
ItemFacts facts_of(const ItemView& v);

// The item record's fields, clamped to their ranges.
int rarity_of(const json& item);
int tier_of(const json& rune);
int upgrade_level(const json& item);
// A text field seen in place ("" when absent or not a text); valid while the record lives.
std::string_view text_of(const json& obj, std::string_view key);
// Index into RUNES of a rune record or socketed rune, -1 for an unknown kind.
int rune_kind_of(const json& rune);
// Index into RUNES of the kind the item resonates in, -1 for none.
int resonance_index(const json& item);
Attributes item_attributes(const json& item);

// The worn items by slot index (nullptr for an empty slot).
using Worn = std::array<const json*, GameData::SLOT_COUNT>;
Worn worn_items(const json& equip);
SetCounts set_counts(const Worn& worn);
StatBonus set_bonus(const SetCounts& counts);
int bond_index(const Worn& worn);
// Equipment totals of `bonuses`; the attribute sums go to `attrs` when given.
StatBonus totals(const Worn& worn, std::string_view cls, Attributes* attrs = nullptr);
// What the cards would give with card stats switched on.
StatBonus card_totals(const json& cards);

std::string stats_text_of(const json& item, bool with_extras);
// "+%d %% Schaden", "+%d Leben", "+%d Mana" for the parts above 0, joined with ", ".
std::string bonus_text(const StatBonus& b);
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace detail

}  // namespace wz::Loot
