#pragma once
// The layout of what the server tells a client, written down once: the snapshot's keys, the
// column of every value in each kind of snapshot row, the keys of the own record, and every
// event type with its fields. The server's encoder, the client's readers, the bot host (which
// hands the same names to Lua) and the test fixtures take positions and names from here, so a
// column moved on one side is moved on both.
#include <cstddef>
#include <cstdint>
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

std::span<const EventDef> event_table();
const EventDef& event_def(EventType type);
std::string_view event_name(EventType type);
// The type of that name, none for a name no event carries.
std::optional<EventType> event_type(std::string_view name);
std::string_view field_kind_name(FieldKind kind);

}  // namespace wz
