// Monster types, open-world camps, boss hit looks, monster level scaling and the look-ups that
// walk these tables.
#include "rules/game_data.h"
#include "rules/game_data_world.h"

namespace wz::GameData {

namespace {

using B = MobBody;
// clang-format off
constexpr MobType MOB_ROWS[] = {
    // key           name                           lvl    hp  dmg speed aggro    xp scale body         color               boss   mech        adds           n  yell
    {"wolf",         "Raubfuchs",                     2,   45,  5, 5.0,  9.0,   22, 1.0,  B::beast,    {0.46, 0.46, 0.5}},
    {"boar",         "Borstenkeiler",                 3,   80,  8, 4.3,  6.0,   34, 1.15, B::beast,    {0.45, 0.3, 0.2}},
    {"kobold",       "Moorskelett",                   5,   90, 11, 4.6, 10.0,   48, 0.8,  B::humanoid, {0.35, 0.55, 0.25}},
    {"troll",        "Grimmbart der Knochenfürst",    8,  900, 24, 3.8, 13.0,  450, 1.8,  B::humanoid, {0.3, 0.42, 0.3},   true},
    {"ashwolf",      "Aschenwolf",                    7,  160, 14, 5.4, 11.0,   80, 1.3,  B::beast,    {0.35, 0.33, 0.32}},
    {"ashwalker",    "Aschenwandler",                 8,  210, 17, 4.4, 10.0,  105, 1.15, B::humanoid, {0.5, 0.38, 0.3}},
    {"frostwolf",    "Reifwolf",                     11,  300, 24, 5.6, 11.0,  170, 1.4,  B::beast,    {0.7, 0.78, 0.85}},
    {"icewight",     "Eisgänger",                    12,  380, 28, 4.4, 10.0,  210, 1.2,  B::humanoid, {0.6, 0.75, 0.9}},
    {"frost_lord",   "Hrodmar der Eiskönig",         14, 2600, 40, 3.8, 14.0, 1400, 2.0,  B::humanoid, {0.55, 0.75, 0.95}, true},
    {"crypt_guard",  "Gruftwächter",                  6,  150, 13, 4.4, 11.0,   70, 1.0,  B::humanoid, {0.45, 0.35, 0.55}},
    {"crypt_lord",   "Vargul der Moderfürst",         9, 1800, 28, 3.6, 16.0,  900, 2.1,  B::humanoid, {0.4, 0.3, 0.5},    true, "",         "crypt_guard", 2, "Erhebt euch, meine Knechte! Die Krypta hungert!"},
    {"ember_mother", "Askra die Glutmutter",         10, 2200, 30, 3.4, 15.0, 1100, 2.0,  B::humanoid, {0.9, 0.4, 0.2},    true, "ember",    "",            0, "Brennt! Die Glut unter dem Berg erwacht!"},
    {"rime_keeper",  "Isgrim der Reifhüter",         13, 3200, 36, 3.5, 15.0, 1500, 2.1,  B::humanoid, {0.6, 0.82, 1.0},   true, "crystal",  "",            0, "Kälte, komm! Nimm ihnen den Atem!"},
    {"shadowlynx",   "Schattenluchs",                15,  480, 34, 5.8, 11.0,  280, 1.45, B::beast,    {0.4, 0.34, 0.55}},
    {"duskstalker",  "Dämmerschleicher",             17,  600, 40, 4.8, 10.0,  350, 1.1,  B::humanoid, {0.32, 0.27, 0.45}},
    {"thornwarden",  "Dornenhüter",                  18,  760, 46, 4.2, 10.0,  420, 1.35, B::humanoid, {0.32, 0.45, 0.3}},
    {"night_weaver", "Morwen die Nachtweberin",      20, 5200, 58, 3.6, 15.0, 3000, 2.0,  B::humanoid, {0.5, 0.35, 0.8},   true, "sleep",    "duskstalker", 2, "Bleibt bei mir im Traum, Kinder der Dämmerung!"},
    {"veil_wraith",  "Schleiergeist",                19,  820, 44, 4.4, 10.0,  480, 1.1,  B::humanoid, {0.7, 0.62, 0.95}},
    {"veil_queen",   "Selvara die Schleierkönigin",  20, 7000, 62, 3.5, 15.0, 4000, 2.1,  B::humanoid, {0.62, 0.5, 0.9},   true, "veilmark", "veil_wraith", 2, "Hinter dem Schleier gibt es kein Erwachen mehr!"},
    // The ice crystal is summoned by the crystal mechanic and never moves or attacks.
    {"ice_crystal",  "Reifkristall",                 13,  300,  0, 0.0,  0.0,   30, 1.0,  B::crystal,  {0.7, 0.9, 1.0},    false, "",        "",            0, "", true},
};
// clang-format on

// The camps of the outer regions are placed relative to their region's centre.
// clang-format off
constexpr Camp CAMP_ROWS[] = {
    // meadows around the village
    {"wolf",         {28, -30},                     12, 7},
    {"wolf",         {-30, -26},                    10, 5},
    {"boar",         {62, 4},                       13, 6},
    {"kobold",       {-52, 50},                     12, 7},  // the moor
    // Aschenhöhen
    {"ashwolf",      HIGH_CENTER + Vec2{32, 30},    12, 6},
    {"ashwolf",      HIGH_CENTER + Vec2{-36, 22},   10, 5},
    {"ashwalker",    HIGH_CENTER + Vec2{28, -34},   12, 6},
    {"ashwalker",    HIGH_CENTER + Vec2{-30, -42},  10, 5},
    // Frostmark
    {"frostwolf",    FROST_CENTER + Vec2{30, 32},   12, 6},
    {"frostwolf",    FROST_CENTER + Vec2{-34, 26},  11, 6},
    {"icewight",     FROST_CENTER + Vec2{32, -26},  12, 6},
    {"icewight",     FROST_CENTER + Vec2{-30, -30}, 11, 6},
    {"frost_lord",   FROST_CENTER + Vec2{0, -62},    1, 1},
    // Dämmerhain
    {"shadowlynx",   DUSK_CENTER + Vec2{30, -32},   12, 6},
    {"shadowlynx",   DUSK_CENTER + Vec2{-34, -26},  11, 6},
    {"duskstalker",  DUSK_CENTER + Vec2{32, 10},    12, 6},
    {"duskstalker",  DUSK_CENTER + Vec2{-30, 14},   11, 5},
    {"thornwarden",  DUSK_CENTER + Vec2{28, 42},    11, 5},
    {"thornwarden",  DUSK_CENTER + Vec2{-28, 46},   11, 5},
    {"night_weaver", DUSK_CENTER + Vec2{0, 64},      1, 1},
};
// clang-format on

constexpr BossHitFx HIT_FX_ROWS[] = {
    {"troll", HitStyle::smash, {0.95, 0.86, 0.6}},
    {"crypt_lord", HitStyle::slash, {0.55, 1.0, 0.45}},
    {"frost_lord", HitStyle::slash, {0.62, 0.86, 1.0}},
    {"ember_mother", HitStyle::burst, {1.0, 0.5, 0.15}},
    {"rime_keeper", HitStyle::smash, {0.7, 0.92, 1.0}},
    {"night_weaver", HitStyle::claw, {0.72, 0.45, 1.0}},
    {"veil_queen", HitStyle::slash, {0.86, 0.76, 1.0}},
};

}  // namespace

// The rows stay private to this file and are reached through a span that takes its length from the
// array, so adding a row needs no count elsewhere. constinit rules out run-time initialisation,
// which lets initialisers in other files read the table. The first row doubles as the fallback of
// mob_for_level.
constinit const std::span<const MobType> MOBS{MOB_ROWS};
// Row order matters where a type has several camps, because quest_target takes the first one.
// Swapping the two wolf rows would move the target from (28, -30) to (-30, -26).
constinit const std::span<const Camp> CAMPS{CAMP_ROWS};
// There is one row for each monster flagged as boss in MOB_ROWS. Nothing enforces this, so a new
// boss without a row here makes boss_hit_fx return nullptr.
constinit const std::span<const BossHitFx> BOSS_HIT_FX{HIT_FX_ROWS};

// The switch has no default branch, so compilers can warn when an enumerator is added to MobBody
// without a key. The returned views point at string literals and stay valid.
std::string_view mob_body_key(MobBody body) {
  switch (body) {
    case MobBody::beast:
      return "beast";
    case MobBody::humanoid:
      return "humanoid";
    case MobBody::crystal:
      return "crystal";
  }
  // Reached only for a value outside the listed enumerators, for example one cast from a number.
  return "";
}

// Follows the same pattern as mob_body_key: one literal per style, no default branch, and an empty
// key for a value that is not listed.
std::string_view hit_style_key(HitStyle style) {
  switch (style) {
    case HitStyle::smash:
      return "smash";
    case HitStyle::slash:
      return "slash";
    case HitStyle::burst:
      return "burst";
    case HitStyle::claw:
      return "claw";
  }
  return "";
}

// Compares the exact key, so letter case counts. The result points into the static table; nullptr
// means the type is unknown.
const MobType* find_mob(std::string_view key) {
  for (const MobType& m : MOBS)
    if (m.key == key) return &m;
  return nullptr;
}

// Expects the monster key of the boss, not its display name. Ordinary monsters have no row and
// yield nullptr, so callers need a path for that.
const BossHitFx* boss_hit_fx(std::string_view boss) {
  for (const BossHitFx& fx : BOSS_HIT_FX)
    if (fx.boss == boss) return &fx;
  return nullptr;
}

// Damage and health each grow in a straight line: entry 0 of the scale is the value at level 1,
// entry 1 the gain per further level. MOB_SCALE_STRENGTH then weakens or strengthens the distance
// from 1.0. With a strength of 0.5, a raw factor of 1.4 would become 1 + 0.5 * 0.4 = 1.2; a
// strength of 0 would switch scaling off.
MobScale mob_scale(int64_t level) {
  // Level 1 means zero steps. The level is not clamped, so 0 gives -1 step and extends the line
  // downwards.
  const double steps = double(level - 1);
  const double d = MOB_DMG_SCALE[0] + MOB_DMG_SCALE[1] * steps;
  const double h = MOB_HP_SCALE[0] + MOB_HP_SCALE[1] * steps;
  // The result is filled by position, damage factor first and health factor second.
  return {1.0 + MOB_SCALE_STRENGTH * (d - 1.0), 1.0 + MOB_SCALE_STRENGTH * (h - 1.0)};
}

// Picks the row with the highest level that does not exceed the given one, skipping bosses. At
// level 9 crypt_lord is passed over as a boss and ashwalker, level 8, is the answer. The strict
// comparison keeps the earlier row when two have the same level, and the table need not be sorted.
std::string_view mob_for_level(int64_t level) {
  // Starting with the first row guarantees a result: level 1 is below all rows and still yields
  // "wolf". That row is not tested against the boss flag or the level, so it should stay a weak
  // ordinary monster.
  const MobType* kept = &MOBS.front();
  for (const MobType& m : MOBS) {
    if (!m.boss && m.level <= level && m.level > kept->level) kept = &m;
  }
  return kept->key;
}

// Dungeon bosses are looked up first and lead to the portal, as the boss itself stands inside the
// dungeon. Other types lead to a camp centre. The skipped empty boss names keep an empty mob_type
// from matching a dungeon that has no boss.
std::optional<Vec2> quest_target(std::string_view mob_type) {
  for (const Dungeon& d : DUNGEONS)
    if (!d.boss.empty() && d.boss == mob_type) return d.portal;
  // The first camp in table order wins, not the nearest. For "ashwolf" that is HIGH_CENTER + (32,
  // 30) = (-368, 30).
  for (const Camp& c : CAMPS)
    if (c.type == mob_type) return c.center;
  // No target is reported as nullopt because (0, 0) is a real place, the centre of the Wildwiesen.
  return std::nullopt;
}

}  // namespace wz::GameData
