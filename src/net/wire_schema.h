#pragma once
// The layout of what the server tells a client, written down once: the snapshot's keys, the
// column of every value in each kind of snapshot row, the keys of the own record, and every
// event type with its fields. The server's encoder, the client's readers, the bot host (which
// hands the same names to Lua) and the test fixtures take positions and names from here, so a
// column moved on one side is moved on both.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace wz {

// ---- the snapshot (`s_snapshot`): a map of five keys ----
namespace SnapKey {
inline constexpr std::string_view heroes = "p";       // hero rows
inline constexpr std::string_view monsters = "m";     // monster rows
inline constexpr std::string_view own = "me";         // the receiver's own record
inline constexpr std::string_view ground = "g";       // the receiver's own ground loot rows
inline constexpr std::string_view gone_spots = "gs";  // ids of exhausted gathering spots
inline constexpr uint32_t COUNT = 5;
}  // namespace SnapKey

// Every hero within view, the receiver included.
struct HeroCol {
  enum : size_t {
    id,         // peer id
    name,       //
    cls,        // main class key
    x,          //
    z,          //
    yaw,        // radians, 0 faces +z
    hp,         // fraction cut off
    maxhp,      //
    level,      //
    dead,       //
    shield,     // the shield buff is up
    glow,       // weapon glow strength 0 … 6
    glow_kind,  // a rune kind, "forge" or ""
    cape,       // cape colour index
    helm,       // helm shown
    gear,       // the gear look (array)
    mounted,    //
    flying,     //
    COUNT
  };
};

// Every living monster within view.
struct MobCol {
  enum : size_t {
    id,
    type,  // monster type key
    x,
    z,
    yaw,
    hp,          // rounded up: 0.3 life shows 1
    maxhp,       // fraction cut off
    has_target,  // it is fighting someone
    shielded,
    COUNT
  };
};

// The other members of the receiver's party that are in the world, in member order.
struct PartyCol {
  enum : size_t { name, cls, hp, maxhp, level, dead, id, COUNT };
};

// The receiver's own items on the ground within view.
struct GroundCol {
  enum : size_t {
    id,  // ground id
    x,
    z,
    item,  // the item record
    COUNT
  };
};

// The exhausted gathering spots are a plain array of spot ids (no columns).

// The keys of the own record `me`, in the order the server writes them.
namespace OwnKey {
inline constexpr std::string_view hp = "hp";
inline constexpr std::string_view maxhp = "maxhp";
inline constexpr std::string_view mp = "mp";
inline constexpr std::string_view maxmp = "maxmp";
inline constexpr std::string_view level = "level";
inline constexpr std::string_view xp = "xp";
inline constexpr std::string_view xp_needed = "xpn";
inline constexpr std::string_view cooldowns = "cds";  // seconds left per skill of the bar
inline constexpr std::string_view seq = "seq";
inline constexpr std::string_view x = "x";
inline constexpr std::string_view z = "z";
inline constexpr std::string_view dead = "dead";
inline constexpr std::string_view mounted = "mounted";
inline constexpr std::string_view flying = "flying";
inline constexpr std::string_view dragon = "dragon";  // the hero may fly
inline constexpr std::string_view quest_index = "qi";
inline constexpr std::string_view potions = "pot";
inline constexpr std::string_view potion_cooldown = "potcd";
inline constexpr std::string_view quest = "quest";  // {} unless a quest is active
inline constexpr std::string_view quest_ready = "qready";
inline constexpr std::string_view party = "party";  // party rows
inline constexpr std::string_view quest_giver = "qgiver";
inline constexpr uint32_t COUNT = 22;
}  // namespace OwnKey

// The keys of the own record's active `quest`.
namespace QuestKey {
inline constexpr std::string_view title = "title";
inline constexpr std::string_view count = "count";
inline constexpr std::string_view need = "need";
inline constexpr std::string_view type = "type";
inline constexpr uint32_t COUNT = 4;
}  // namespace QuestKey

// ---- the delta form of the snapshot (`s_delta`) ----
// A client that sends `c_snap_ack` gets, instead of complete snapshots, messages that say what
// changed against the state it acknowledged (its base; base 0: against nothing, so everything).
// Keys without content are left out; the client rebuilds the complete snapshot from its base.
namespace DeltaKey {
inline constexpr std::string_view heroes = "p";          // hero rows: new or changed, full or short
inline constexpr std::string_view heroes_gone = "px";    // ids of heroes the base listed, gone
inline constexpr std::string_view monsters = "m";        // monster rows: new or changed
inline constexpr std::string_view monsters_gone = "mx";  // ids of monsters gone or dead
inline constexpr std::string_view own = "me";            // the own record's changed key-values
inline constexpr std::string_view ground = "g";          // ground rows new since the base
inline constexpr std::string_view ground_gone = "gx";    // ground ids no longer listed
inline constexpr std::string_view gone_spots = "gs";     // complete each time
}  // namespace DeltaKey

// A short row: the values that change as a figure moves and fights, for a row whose other
// values are those of the base. Reals go as float32 where that holds them exactly.
struct HeroShortCol {
  enum : size_t { id, x, z, yaw, hp, dead, shield, mounted, flying, COUNT };
};
struct MobShortCol {
  enum : size_t { id, x, z, yaw, hp, has_target, shielded, COUNT };
};
// The full row's column of each short column.
inline constexpr size_t HERO_SHORT_COLUMNS[HeroShortCol::COUNT] = {
    HeroCol::id,   HeroCol::x,      HeroCol::z,       HeroCol::yaw,   HeroCol::hp,
    HeroCol::dead, HeroCol::shield, HeroCol::mounted, HeroCol::flying};
inline constexpr size_t MOB_SHORT_COLUMNS[MobShortCol::COUNT] = {
    MobCol::id, MobCol::x,          MobCol::z,       MobCol::yaw,
    MobCol::hp, MobCol::has_target, MobCol::shielded};

// A row kind by its name for scripts (`HERO`, `MOB`, …) and the names of its columns in order.
struct RowKind {
  std::string_view name;
  std::span<const std::string_view> columns;
};
std::span<const RowKind> row_kinds();
std::span<const std::string_view> own_keys();

// ---- events (`s_event`): a text-keyed record whose `t` names its type ----
inline constexpr std::string_view EVENT_TYPE_KEY = "t";

enum class EventType : uint8_t {
  // account, messages and dialogs
  heroes,
  error,
  chat,
  invite,
  dialog,
  daily,
  // combat and progress
  cast,
  mhit,
  dot,
  xp,
  levelup,
  loot,
  pickup,
  card,
  // boss mechanics
  warn,
  stomp,
  phase,
  shield,
  veilmark,
  veilburst,
  song,
  burn,
  // services, inventory and looks
  inv,
  rune,
  smith,
  shop,
  stable,
  house,
  tailor,
  look,
  stash,
  trainer,
  skills,
  learned,
  potion,
  gather,
  shrine,
  // travel and places
  zone,
  dungeon,
  chest,
  mount,
};
inline constexpr size_t EVENT_TYPE_COUNT = size_t(EventType::mount) + 1;

// How a field's value travels; a real may arrive as a whole number.
enum class FieldKind : uint8_t { integer, real, boolean, text, array, map };

// The key of every event field. Server builders write these and client handlers read them, so
// a key exists once; a handler reading through `EventOf` (src/client/event_bus.h) is checked
// against the table below when it is compiled.
namespace EventKey {
inline constexpr std::string_view account = "account";
inline constexpr std::string_view token = "token";
inline constexpr std::string_view list = "list";
inline constexpr std::string_view max = "max";
inline constexpr std::string_view text = "text";
inline constexpr std::string_view from = "from";
inline constexpr std::string_view party = "party";
inline constexpr std::string_view title = "title";
inline constexpr std::string_view src = "src";
inline constexpr std::string_view skill = "skill";
inline constexpr std::string_view target = "target";
inline constexpr std::string_view hits = "hits";
inline constexpr std::string_view phits = "phits";
inline constexpr std::string_view x = "x";
inline constexpr std::string_view z = "z";
inline constexpr std::string_view mob = "mob";
inline constexpr std::string_view pid = "pid";
inline constexpr std::string_view amt = "amt";
inline constexpr std::string_view level = "level";
inline constexpr std::string_view gold = "gold";
inline constexpr std::string_view item = "item";
inline constexpr std::string_view is_new = "new";
inline constexpr std::string_view set = "set";
inline constexpr std::string_view r = "r";
inline constexpr std::string_view dur = "dur";
inline constexpr std::string_view on = "on";
inline constexpr std::string_view state = "state";
inline constexpr std::string_view pids = "pids";
inline constexpr std::string_view bag = "bag";
inline constexpr std::string_view equip = "equip";
inline constexpr std::string_view cards = "cards";
inline constexpr std::string_view mats = "mats";
inline constexpr std::string_view potions = "potions";
inline constexpr std::string_view gskill = "gskill";
inline constexpr std::string_view daily = "daily";
inline constexpr std::string_view weekly = "weekly";
inline constexpr std::string_view mount = "mount";
inline constexpr std::string_view home = "home";
inline constexpr std::string_view learned = "learned";
inline constexpr std::string_view color = "color";
inline constexpr std::string_view upgrade = "upgrade";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view owned = "owned";
inline constexpr std::string_view price = "price";
inline constexpr std::string_view level_ok = "level_ok";
inline constexpr std::string_view cape = "cape";
inline constexpr std::string_view helm = "helm";
inline constexpr std::string_view items = "items";
inline constexpr std::string_view size = "size";
inline constexpr std::string_view lvl = "lvl";
inline constexpr std::string_view swaps = "swaps";
inline constexpr std::string_view spot = "spot";
inline constexpr std::string_view kind = "kind";
inline constexpr std::string_view lit = "lit";
inline constexpr std::string_view done = "done";
inline constexpr std::string_view zone = "zone";
inline constexpr std::string_view slot = "slot";
inline constexpr std::string_view open = "open";
}  // namespace EventKey

// The values of the `song` event's `state`.
namespace SongState {
inline constexpr std::string_view start = "start";
inline constexpr std::string_view broken = "broken";
inline constexpr std::string_view sleep = "sleep";
}  // namespace SongState

struct EventField {
  std::string_view key;
  FieldKind kind;
  bool optional = false;  // written only in some cases
};

struct EventDef {
  EventType type;
  std::string_view name;
  std::span<const EventField> fields;
};

// The table itself stands here, not in the source file, so that handlers can be checked
// against it while they are compiled.
namespace wire_events {

using K = FieldKind;
namespace k = EventKey;
inline constexpr bool OPT = true;

inline constexpr EventField HEROES[] = {
    {k::account, K::text}, {k::token, K::text}, {k::list, K::array}, {k::max, K::integer}};
inline constexpr EventField TEXT_ONLY[] = {{k::text, K::text}};
inline constexpr EventField CHAT[] = {
    {k::from, K::text}, {k::text, K::text}, {k::party, K::boolean, OPT}};
inline constexpr EventField INVITE[] = {{k::from, K::text}};
inline constexpr EventField DIALOG[] = {{k::title, K::text}, {k::text, K::text}};
inline constexpr EventField CAST[] = {
    {k::src, K::integer},      {k::skill, K::text},  {k::target, K::integer}, {k::hits, K::array},
    {k::phits, K::array, OPT}, {k::x, K::real, OPT}, {k::z, K::real, OPT}};
inline constexpr EventField MHIT[] = {
    {k::mob, K::integer}, {k::pid, K::integer}, {k::amt, K::integer}};
inline constexpr EventField DOT[] = {{k::mob, K::integer}, {k::amt, K::integer}};
inline constexpr EventField AMOUNT[] = {{k::amt, K::integer}};
inline constexpr EventField LEVELUP[] = {{k::pid, K::integer}, {k::level, K::integer}};
inline constexpr EventField LOOT[] = {{k::gold, K::integer}};
inline constexpr EventField PICKUP[] = {{k::item, K::map}};
inline constexpr EventField CARD[] = {
    {k::mob, K::text}, {k::is_new, K::boolean}, {k::set, K::text, OPT}};
inline constexpr EventField WARN[] = {
    {k::mob, K::integer}, {k::x, K::real}, {k::z, K::real}, {k::r, K::real}, {k::dur, K::real}};
inline constexpr EventField MOB_ONLY[] = {{k::mob, K::integer}};
inline constexpr EventField SHIELD[] = {{k::mob, K::integer}, {k::on, K::boolean}};
inline constexpr EventField VEILMARK[] = {{k::pid, K::integer}, {k::r, K::real}, {k::dur, K::real}};
inline constexpr EventField VEILBURST[] = {{k::x, K::real}, {k::z, K::real}, {k::r, K::real}};
inline constexpr EventField SONG[] = {
    {k::mob, K::integer}, {k::state, K::text}, {k::dur, K::real, OPT}, {k::pids, K::array, OPT}};
inline constexpr EventField BURN[] = {
    {k::x, K::real}, {k::z, K::real}, {k::r, K::real}, {k::dur, K::real}};
inline constexpr EventField INV[] = {
    {k::bag, K::array},  {k::equip, K::map},       {k::gold, K::integer},   {k::cards, K::array},
    {k::mats, K::map},   {k::potions, K::integer}, {k::gskill, K::integer}, {k::daily, K::map},
    {k::weekly, K::map}, {k::mount, K::boolean},   {k::home, K::boolean},   {k::learned, K::array}};
inline constexpr EventField RUNE[] = {
    {k::text, K::text}, {k::color, K::array}, {k::upgrade, K::text, OPT}};
inline constexpr EventField SMITH[] = {{k::name, K::text}};
inline constexpr EventField OFFER[] = {{k::owned, K::boolean},
                                       {k::price, K::integer},
                                       {k::gold, K::integer},
                                       {k::level_ok, K::boolean}};
inline constexpr EventField TAILOR[] = {
    {k::cape, K::integer}, {k::helm, K::boolean}, {k::gold, K::integer}};
inline constexpr EventField LOOK[] = {{k::cape, K::integer}, {k::helm, K::boolean}};
inline constexpr EventField STASH[] = {{k::items, K::array}, {k::size, K::integer}};
inline constexpr EventField TRAINER[] = {
    {k::skill, K::text},   {k::lvl, K::integer},   {k::price, K::integer}, {k::level, K::integer},
    {k::gold, K::integer}, {k::learned, K::array}, {k::swaps, K::map}};
inline constexpr EventField SKILLS[] = {{k::swaps, K::map}};
inline constexpr EventField LEARNED[] = {{k::skill, K::text}, {k::learned, K::array}};
inline constexpr EventField POTION[] = {{k::pid, K::integer}, {k::amt, K::integer}};
inline constexpr EventField GATHER[] = {
    {k::spot, K::integer}, {k::kind, K::text}, {k::amt, K::integer}};
inline constexpr EventField SHRINE[] = {{k::lit, K::array}, {k::done, K::boolean}};
inline constexpr EventField ZONE[] = {{k::zone, K::integer}};
inline constexpr EventField DUNGEON[] = {{k::slot, K::integer}};
inline constexpr EventField CHEST[] = {
    {k::slot, K::integer}, {k::open, K::boolean}, {k::gold, K::integer, OPT}};
inline constexpr EventField MOUNT[] = {
    {k::pid, K::integer}, {k::on, K::boolean}, {k::kind, K::text, OPT}};

using E = EventType;
inline constexpr EventDef EVENTS[] = {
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

}  // namespace wire_events

// The field of `type` named `key`, none when that event carries no such field.
constexpr const EventField* event_field(EventType type, std::string_view key) {
  for (const EventField& f : wire_events::EVENTS[size_t(type)].fields)
    if (f.key == key) return &f;
  return nullptr;
}

// Whether `type` carries `key` and a value of that kind can be read as `as` (a real field
// may be read as a real only; an integer one as integer or real).
constexpr bool event_carries(EventType type, std::string_view key, FieldKind as) {
  const EventField* f = event_field(type, key);
  if (!f) return false;
  return f->kind == as || (as == FieldKind::real && f->kind == FieldKind::integer);
}

std::span<const EventDef> event_table();
const EventDef& event_def(EventType type);
std::string_view event_name(EventType type);
// The type of that name, none for a name no event carries.
std::optional<EventType> event_type(std::string_view name);
std::string_view field_kind_name(FieldKind kind);

}  // namespace wz
