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

using K = FieldKind;
constexpr bool OPT = true;

constexpr EventField HEROES[] = {
    {"account", K::text}, {"token", K::text}, {"list", K::array}, {"max", K::integer}};
constexpr EventField TEXT_ONLY[] = {{"text", K::text}};
constexpr EventField CHAT[] = {{"from", K::text}, {"text", K::text}, {"party", K::boolean, OPT}};
constexpr EventField INVITE[] = {{"from", K::text}};
constexpr EventField DIALOG[] = {{"title", K::text}, {"text", K::text}};
constexpr EventField CAST[] = {
    {"src", K::integer},      {"skill", K::text},  {"target", K::integer}, {"hits", K::array},
    {"phits", K::array, OPT}, {"x", K::real, OPT}, {"z", K::real, OPT}};
constexpr EventField MHIT[] = {{"mob", K::integer}, {"pid", K::integer}, {"amt", K::integer}};
constexpr EventField DOT[] = {{"mob", K::integer}, {"amt", K::integer}};
constexpr EventField AMOUNT[] = {{"amt", K::integer}};
constexpr EventField LEVELUP[] = {{"pid", K::integer}, {"level", K::integer}};
constexpr EventField LOOT[] = {{"gold", K::integer}};
constexpr EventField PICKUP[] = {{"item", K::map}};
constexpr EventField CARD[] = {{"mob", K::text}, {"new", K::boolean}, {"set", K::text, OPT}};
constexpr EventField WARN[] = {
    {"mob", K::integer}, {"x", K::real}, {"z", K::real}, {"r", K::real}, {"dur", K::real}};
constexpr EventField MOB_ONLY[] = {{"mob", K::integer}};
constexpr EventField SHIELD[] = {{"mob", K::integer}, {"on", K::boolean}};
constexpr EventField VEILMARK[] = {{"pid", K::integer}, {"r", K::real}, {"dur", K::real}};
constexpr EventField VEILBURST[] = {{"x", K::real}, {"z", K::real}, {"r", K::real}};
constexpr EventField SONG[] = {
    {"mob", K::integer}, {"state", K::text}, {"dur", K::real, OPT}, {"pids", K::array, OPT}};
constexpr EventField BURN[] = {{"x", K::real}, {"z", K::real}, {"r", K::real}, {"dur", K::real}};
constexpr EventField INV[] = {{"bag", K::array},      {"equip", K::map},    {"gold", K::integer},
                              {"cards", K::array},    {"mats", K::map},     {"potions", K::integer},
                              {"gskill", K::integer}, {"daily", K::map},    {"weekly", K::map},
                              {"mount", K::boolean},  {"home", K::boolean}, {"learned", K::array}};
constexpr EventField RUNE[] = {{"text", K::text}, {"color", K::array}, {"upgrade", K::text, OPT}};
constexpr EventField SMITH[] = {{"name", K::text}};
constexpr EventField OFFER[] = {
    {"owned", K::boolean}, {"price", K::integer}, {"gold", K::integer}, {"level_ok", K::boolean}};
constexpr EventField TAILOR[] = {{"cape", K::integer}, {"helm", K::boolean}, {"gold", K::integer}};
constexpr EventField LOOK[] = {{"cape", K::integer}, {"helm", K::boolean}};
constexpr EventField STASH[] = {{"items", K::array}, {"size", K::integer}};
constexpr EventField TRAINER[] = {
    {"skill", K::text},   {"lvl", K::integer},   {"price", K::integer}, {"level", K::integer},
    {"gold", K::integer}, {"learned", K::array}, {"swaps", K::map}};
constexpr EventField SKILLS[] = {{"swaps", K::map}};
constexpr EventField LEARNED[] = {{"skill", K::text}, {"learned", K::array}};
constexpr EventField POTION[] = {{"pid", K::integer}, {"amt", K::integer}};
constexpr EventField GATHER[] = {{"spot", K::integer}, {"kind", K::text}, {"amt", K::integer}};
constexpr EventField SHRINE[] = {{"lit", K::array}, {"done", K::boolean}};
constexpr EventField ZONE[] = {{"zone", K::integer}};
constexpr EventField DUNGEON[] = {{"slot", K::integer}};
constexpr EventField CHEST[] = {
    {"slot", K::integer}, {"open", K::boolean}, {"gold", K::integer, OPT}};
constexpr EventField MOUNT[] = {{"pid", K::integer}, {"on", K::boolean}, {"kind", K::text, OPT}};

using E = EventType;
constexpr EventDef EVENTS[] = {
    {E::heroes, "heroes", HEROES},
    {E::error, "error", TEXT_ONLY},
    {E::chat, "chat", CHAT},
    {E::invite, "invite", INVITE},
    {E::dialog, "dialog", DIALOG},
    {E::daily, "daily", TEXT_ONLY},
    {E::cast, "cast", CAST},
    {E::mhit, "mhit", MHIT},
    {E::dot, "dot", DOT},
    {E::xp, "xp", AMOUNT},
    {E::levelup, "levelup", LEVELUP},
    {E::loot, "loot", LOOT},
    {E::pickup, "pickup", PICKUP},
    {E::card, "card", CARD},
    {E::warn, "warn", WARN},
    {E::stomp, "stomp", MOB_ONLY},
    {E::phase, "phase", MOB_ONLY},
    {E::shield, "shield", SHIELD},
    {E::veilmark, "veilmark", VEILMARK},
    {E::veilburst, "veilburst", VEILBURST},
    {E::song, "song", SONG},
    {E::burn, "burn", BURN},
    {E::inv, "inv", INV},
    {E::rune, "rune", RUNE},
    {E::smith, "smith", SMITH},
    {E::shop, "shop", {}},
    {E::stable, "stable", OFFER},
    {E::house, "house", OFFER},
    {E::tailor, "tailor", TAILOR},
    {E::look, "look", LOOK},
    {E::stash, "stash", STASH},
    {E::trainer, "trainer", TRAINER},
    {E::skills, "skills", SKILLS},
    {E::learned, "learned", LEARNED},
    {E::potion, "potion", POTION},
    {E::gather, "gather", GATHER},
    {E::shrine, "shrine", SHRINE},
    {E::zone, "zone", ZONE},
    {E::dungeon, "dungeon", DUNGEON},
    {E::chest, "chest", CHEST},
    {E::mount, "mount", MOUNT},
};
static_assert(std::size(EVENTS) == EVENT_TYPE_COUNT);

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
  return "?";
}

}  // namespace wz
