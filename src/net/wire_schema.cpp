/*
 * Holds the column and key names as constant tables and hands them out as views, next to lookups
 * over the event table from the header. Static assertions tie the tables to the header's
 * enumerations and counts, so a mismatch in length stops the build. Event lookups by type index
 * the table directly, while the lookup by name searches a sorted list of pointers into it.
 */
#include "net/wire_schema.h"

#include <algorithm>
#include <array>

namespace wz {

namespace {

constexpr std::string_view HERO_COLUMNS[] = {
    "id",   "name",   "cls",  "x",         "z",    "yaw",  "hp",   "maxhp",   "level",
    "dead", "shield", "glow", "glow_kind", "cape", "helm", "gear", "mounted", "flying"};
constexpr std::string_view MOB_COLUMNS[] = {"id", "type",  "x",          "z",       "yaw",
                                            "hp", "maxhp", "has_target", "shielded"};
constexpr std::string_view PARTY_COLUMNS[] = {"name", "cls", "hp", "maxhp", "level", "dead", "id"};
constexpr std::string_view GROUND_COLUMNS[] = {"id", "x", "z", "item"};
// The array lengths come from their initialisers, so a column added to an enumeration without its
// name here fails to compile. The checks below compare only the last names; the order of the
// columns before them must be kept by hand.
static_assert(std::size(HERO_COLUMNS) == HeroCol::COUNT);
static_assert(std::size(MOB_COLUMNS) == MobCol::COUNT);
static_assert(std::size(PARTY_COLUMNS) == PartyCol::COUNT);
static_assert(std::size(GROUND_COLUMNS) == GroundCol::COUNT);
static_assert(HERO_COLUMNS[HeroCol::flying] == "flying" &&
              MOB_COLUMNS[MobCol::shielded] == "shielded");
static_assert(PARTY_COLUMNS[PartyCol::id] == "id" && GROUND_COLUMNS[GroundCol::item] == "item");

constexpr RowKind ROW_KINDS[] = {{"HERO", HERO_COLUMNS},
                                 {"MOB", MOB_COLUMNS},
                                 {"PARTY", PARTY_COLUMNS},
                                 {"GROUND", GROUND_COLUMNS}};

constexpr std::string_view OWN_KEYS[] = {
    OwnKey::hp,          OwnKey::maxhp,       OwnKey::mp,
    OwnKey::maxmp,       OwnKey::level,       OwnKey::xp,
    OwnKey::xp_needed,   OwnKey::cooldowns,   OwnKey::seq,
    OwnKey::x,           OwnKey::z,           OwnKey::dead,
    OwnKey::mounted,     OwnKey::flying,      OwnKey::dragon,
    OwnKey::quest_index, OwnKey::potions,     OwnKey::potion_cooldown,
    OwnKey::quest,       OwnKey::quest_ready, OwnKey::party,
    OwnKey::quest_giver};
static_assert(std::size(OWN_KEYS) == OwnKey::COUNT);

using wire_events::EVENTS;

// Direct indexing by type relies on this: `chat` has the value 2, so its entry must be
// `EVENTS[2]`.
constexpr bool table_in_order() {
  for (size_t i = 0; i < std::size(EVENTS); ++i)
    if (size_t(EVENTS[i].type) != i) return false;
  return true;
}
static_assert(table_in_order(), "the event table lists the types in their enumeration's order");

}  // namespace

std::span<const RowKind> row_kinds() {
  return ROW_KINDS;
}

std::span<const std::string_view> own_keys() {
  return OWN_KEYS;
}

std::span<const EventDef> event_table() {
  return EVENTS;
}

const EventDef& event_def(EventType type) {
  // There is no range check, so `type` must be a declared enumerator, not a number cast unchecked.
  return EVENTS[size_t(type)];
}

std::string_view event_name(EventType type) {
  return EVENTS[size_t(type)].name;
}

std::optional<EventType> event_type(std::string_view name) {
  // Sorted once: the client looks up every event it receives.
  static const auto by_name = [] {
    std::array<const EventDef*, EVENT_TYPE_COUNT> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = &EVENTS[i];
    std::sort(out.begin(), out.end(),
              [](const EventDef* a, const EventDef* b) { return a->name < b->name; });
    return out;
  }();
  // Finds the first name not less than `name`, which may be a different one: "mob" lands on
  // "mount" and yields none. A name after "zone" lands on the end, so that is tested before the
  // pointer is read.
  auto it = std::lower_bound(by_name.begin(), by_name.end(), name,
                             [](const EventDef* d, std::string_view n) { return d->name < n; });
  if (it == by_name.end() || (*it)->name != name) return std::nullopt;
  return (*it)->type;
}

std::string_view field_kind_name(FieldKind kind) {
  switch (kind) {
    case FieldKind::integer:
      return "integer";
    case FieldKind::real:
      return "real";
    case FieldKind::boolean:
      return "boolean";
    case FieldKind::text:
      return "text";
    case FieldKind::array:
      return "array";
    case FieldKind::map:
      return "map";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

}  // namespace wz
