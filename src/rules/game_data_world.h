#pragma once
// The constants of the shared world that server and client both read: the tick and the view,
// the port and account limits, movement speeds and the move plausibility margins, interaction
// reaches, the dungeon table, the home, the horse, the dragon and the tailor's cape colours.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/vec2.h"
#include "rules/game_data_places.h"

namespace wz::GameData {

// ---- Server tick, view and connection ----
inline constexpr int TICK_RATE = 20;         // server steps per second
inline constexpr int SNAPSHOT_EVERY = 2;     // ticks between snapshots
inline constexpr double VIEW_RADIUS = 70.0;  // view radius and interest-grid cell side
inline constexpr int PORT = 8680;
inline constexpr int MAX_HEROES = 4;  // heroes per account

// ---- Movement ----
inline constexpr double PLAYER_SPEED = 6.5;  // metres per second on foot
inline constexpr double MOUNT_SPEED_MULT = 1.6;
inline constexpr double DRAGON_SPEED_MULT = 2.6;
// A reported step may be this much longer than the speed allows, plus the slack, to absorb
// jitter in the arrival of moves.
inline constexpr double MOVE_TOLERANCE = 1.35;
inline constexpr double MOVE_SLACK = 0.6;
// Steps no longer than this do not count as moving (facing rule of targeted skills).
inline constexpr double MOVE_STILL = 0.02;

// ---- Interaction ----
inline constexpr double INTERACT_RANGE = 4.5;
// Talking, portals, gates, the dungeon exit and the chest.
inline constexpr double TALK_RANGE = INTERACT_RANGE + 1.0;
// The home stash and the service checks of smiths, traders, stable, tailor and trainer.
inline constexpr double SERVICE_RANGE = INTERACT_RANGE + 1.5;

// ---- Dungeons ----
struct DungeonPack {
  int count = 0;
  std::string_view type;
  Vec2 at;  // local to the slot origin
  double r = 0.0;
};

// The grammatical gender of a dungeon's name: it picks the article and the verb of the texts
// that name the dungeon ("den Glutschlund", "die Schleierhallen sind").
enum class Gender : uint8_t { feminine, masculine, plural };

struct Dungeon {
  std::string_view key;
  std::string_view name;
  Gender gender;
  Vec2 portal;           // in the open world
  GroundRect hall;       // local: origin (x, y), size (width, length)
  GroundRect boss_room;  // local
  std::array<DungeonPack, 3> packs;
  int pack_count = 0;
  std::string_view boss;  // empty for the home
  std::string_view button;
  std::array<double, 3> tint;
  bool chest = false;
  std::string_view enter;  // arrival text after "Du betrittst den/die %s. "
  bool home = false;
  Vec2 exit{0.0, -3.0};  // from the portal, where a leaving hero stands
  int max_rarity = -1;   // drop cap of the dungeon, -1 for the default
};

inline constexpr std::string_view HOME_NAME = "Heimstatt";
inline constexpr Vec2 HOME_DOOR{2.0, -10.5};
inline constexpr std::string_view DUNGEON_ENTER_DEFAULT = "Kalte Luft schlägt dir entgegen.";

// In the order of DUNGEON_KINDS.
inline constexpr std::array<Dungeon, 6> DUNGEONS{{
    {"crypt",
     "Moderkrypta",
     Gender::feminine,
     DUNGEON_PORTAL,
     {{-7, -3}, {14, 72}},
     {{-14, 66}, {28, 30}},
     {{{4, "crypt_guard", {0, 24}, 4},
       {5, "crypt_guard", {0, 50}, 5},
       {1, "crypt_lord", {0, 84}, 1}}},
     3,
     "crypt_lord",
     "Krypta",
     {0.65, 0.35, 1.0},
     false,
     DUNGEON_ENTER_DEFAULT},
    {"cave",
     "Knochenhöhle",
     Gender::feminine,
     CAVE_PORTAL,
     {{-5, -3}, {10, 34}},
     {{-13, 28}, {26, 24}},
     {{{3, "kobold", {0, 14}, 3}, {1, "troll", {0, 42}, 1}}},
     2,
     "troll",
     "Höhle",
     {0.45, 0.9, 0.5},
     true,
     DUNGEON_ENTER_DEFAULT},
    {"ember",
     "Glutschlund",
     Gender::masculine,
     EMBER_PORTAL,
     {{-5, -3}, {10, 40}},
     {{-15, 34}, {30, 26}},
     {{{2, "ashwalker", {0, 12}, 3},
       {2, "ashwalker", {0, 26}, 3},
       {1, "ember_mother", {0, 48}, 1}}},
     3,
     "ember_mother",
     "Schlund",
     {1.0, 0.5, 0.15},
     false,
     "Hitze und Funkenflug schlagen dir entgegen."},
    {"reif",
     "Reifhort",
     Gender::masculine,
     REIF_PORTAL,
     {{-5, -3}, {10, 40}},
     {{-15, 34}, {30, 26}},
     {{{2, "icewight", {0, 12}, 3}, {2, "icewight", {0, 26}, 3}, {1, "rime_keeper", {0, 48}, 1}}},
     3,
     "rime_keeper",
     "Hort",
     {0.55, 0.85, 1.0},
     false,
     "Eisige Stille umfängt dich. Dein Atem gefriert in der Luft."},
    {"home",
     HOME_NAME,
     Gender::feminine,
     HOME_DOOR,
     {{-6, -3}, {12, 14.5}},
     {{-6, 11}, {12, 0.5}},
     {},
     0,
     "",
     "Haus",
     {1.0, 0.72, 0.42},
     false,
     "Das Feuer im Kamin knistert. Hier bist du zu Hause.",
     true,
     {0.0, 2.5}},
    {"veil",
     "Schleierhallen",
     Gender::plural,
     VEIL_PORTAL,
     {{-5, -3}, {10, 40}},
     {{-15, 34}, {30, 26}},
     {{{2, "veil_wraith", {0, 12}, 3},
       {3, "veil_wraith", {0, 26}, 3},
       {1, "veil_queen", {0, 48}, 1}}},
     3,
     "veil_queen",
     "Hallen",
     {0.72, 0.55, 1.0},
     false,
     "Silbrige Schleier wehen ohne Wind. Irgendwo singt jemand ein Lied ohne Worte.",
     false,
     {0.0, -3.0},
     3},
}};

// Where a hero arrives inside an instance, local to the slot origin.
inline constexpr Vec2 DUNGEON_ENTRY{0.0, 3.0};
inline constexpr double DUNGEON_CLOSE_AFTER = 60.0;
inline constexpr int CHEST_GOLD_PER_LEVEL = 20;
inline constexpr int CHEST_MATS = 3;

// The dungeon of a slot (kind number slot / DUNGEON_SLOTS, kept in 0 … 5).
constexpr const Dungeon& dungeon_def(int slot) {
  int k = slot / DUNGEON_SLOTS;
  return DUNGEONS[k < 0 ? 0 : (k > 5 ? 5 : k)];
}
constexpr std::string_view dungeon_kind(int slot) {
  return dungeon_def(slot).key;
}
// The dungeon of a kind key, nullptr for an unknown one.
constexpr const Dungeon* find_dungeon(std::string_view kind) {
  for (const auto& d : DUNGEONS)
    if (d.key == kind) return &d;
  return nullptr;
}
// The chest stands at the middle of the boss room's far end, 4 metres in; local.
constexpr Vec2 chest_local(const Dungeon& d) {
  return {d.boss_room.origin.x + d.boss_room.size.x * 0.5, d.boss_room.max_z() - 4.0};
}

// The definite article of the dungeon's name in the nominative or the accusative: "der" or
// "den" Glutschlund, "die" Moderkrypta, "die" Schleierhallen.
constexpr std::string_view dungeon_article(const Dungeon& d, bool accusative) {
  if (d.gender != Gender::masculine) return "die";
  return accusative ? "den" : "der";
}
// The dungeon as the subject of "ist": "sind" for a name in the plural.
constexpr std::string_view dungeon_is(const Dungeon& d) {
  return d.gender == Gender::plural ? "sind" : "ist";
}

// ---- Home, horse, dragon and tailor ----
inline constexpr int HOME_PRICE = 600;
inline constexpr int HOME_MIN_LEVEL = 4;
inline constexpr Vec2 HOME_STASH_AT{-4.7, 5.8};  // local to the home instance's origin
inline constexpr int HOME_STASH_SIZE = 30;
inline constexpr std::string_view MOUNT_NAME = "Reitpferd";
inline constexpr int MOUNT_PRICE = 5000;
inline constexpr int MOUNT_MIN_LEVEL = 5;
inline constexpr double MOUNT_COMBAT_LOCK = 5.0;
inline constexpr std::string_view DRAGON_NAME = "Runendrache";
// A weak noun: "den Runendrachen", "dem Runendrachen".
inline constexpr std::string_view DRAGON_NAME_OBJECT = "Runendrachen";
inline constexpr int DRAGON_MIN_LEVEL = 50;
// Hero names (lower case) that may fly below DRAGON_MIN_LEVEL; none are configured.
inline constexpr std::array<std::string_view, 0> DRAGON_TESTERS{};
inline constexpr int TAILOR_CAPE_PRICE = 40;

struct CapeColor {
  std::string_view name;
  bool own = false;  // the model's own cape, no colour
  std::array<double, 3> rgb{};
};
inline constexpr std::array<CapeColor, 8> CAPE_COLORS{{
    {"Klassenfarbe", true, {}},
    {"Karmesin", false, {0.62, 0.1, 0.1}},
    {"Königsblau", false, {0.14, 0.24, 0.62}},
    {"Waldgrün", false, {0.14, 0.42, 0.18}},
    {"Nachtschwarz", false, {0.1, 0.1, 0.12}},
    {"Gold", false, {0.85, 0.62, 0.15}},
    {"Violett", false, {0.42, 0.16, 0.58}},
    {"Schneeweiß", false, {0.9, 0.9, 0.86}},
}};

// Whether a hero may fly the dragon by level or by being on the testers' list (`lower_name` is
// the hero's name in lower case). The developer switch for dragons is the server's to add.
constexpr bool dragon_ok(std::string_view lower_name, int64_t level) {
  if (level >= DRAGON_MIN_LEVEL) return true;
  for (auto n : DRAGON_TESTERS)
    if (n == lower_name) return true;
  return false;
}

}  // namespace wz::GameData
