#pragma once
// The numbers and small pure rules of fighting that server and client share: facing, reaches,
// damage spreads and factors, revival, monster pacing, kill rewards, drop caps, the boss
// specials' rhythm and the scaling of dungeon instances. The tables they read (classes, skills,
// monsters, dungeons) live in rules/game_data.h and rules/game_data_world.h.
#include <string_view>

#include "core/vec2.h"
#include "rules/game_data_places.h"

namespace wz::GameData {

struct MobType;
struct Dungeon;

// ---- Skills and hits ----
inline constexpr double FACING_MAX_ANGLE = 80.0;  // degrees
inline constexpr double FACING_MOVE_WINDOW = 0.3;
// A hero chosen as a skill's target counts as a body of this scale.
inline constexpr double HERO_TARGET_SCALE = 0.6;
inline constexpr double SKILL_SPREAD_MIN = 0.9;
inline constexpr double SKILL_SPREAD_MAX = 1.1;
// Damage from monsters while the shield buff lasts.
inline constexpr double SHIELD_MULT = 0.45;
inline constexpr double REVIVE_SHARE = 0.6;
// The dash stops this far (plus 0.6 x the target's scale) short of its target.
inline constexpr double DASH_GAP = 1.4;
// A poison tick's `dot` event shows the damage per second; about this share of ticks shows one.
inline constexpr double DOT_EVENT_CHANCE = 0.08;

inline constexpr std::string_view ARENA_NAME = "Schlachtfeld";
inline constexpr Vec2 ARENA_RESPAWN = ARENA_CENTER + Vec2{ARENA_RADIUS + 3.5, 0.0};

// True when either vector is almost zero (squared length below 0.0001), otherwise when the
// angle between them is at most FACING_MAX_ANGLE. The client runs the same test before a skill.
bool facing_ok(Vec2 move_dir, Vec2 to_target);
// Whether a skill with this range reaches a target of this scale at this distance
// (distance <= range + 0.6 x scale + 0.6).
bool in_skill_range(double distance, double range, double target_scale);

// ---- Monster pacing ----
inline constexpr double MOB_REACH = 1.3;  // plus 0.6 x scale, centre to centre
inline constexpr double MOB_ATTACK_EVERY = 1.6;
inline constexpr double MOB_HIT_SPREAD_MIN = 0.85;
inline constexpr double MOB_HIT_SPREAD_MAX = 1.15;
inline constexpr double MOB_RETURN_SPEED = 1.4;  // times the type's speed
inline constexpr double MOB_HOME_REACHED = 1.0;
inline constexpr double MOB_WANDER_SPEED = 0.3;
inline constexpr double MOB_WANDER_REACHED = 0.4;
inline constexpr double MOB_WANDER_MIN = 3.0;
inline constexpr double MOB_WANDER_MAX = 8.0;
inline constexpr double MOB_MOVE_MIN = 0.05;  // goals closer than this are reached
inline constexpr double MOB_RESPAWN = 18.0;
inline constexpr double BOSS_RESPAWN = 90.0;
inline constexpr double SUMMON_RADIUS = 4.0;   // camp of an enraged boss's minions
inline constexpr double CRYSTAL_RADIUS = 0.1;  // camp of one ice crystal

// Centre-to-centre distance within which a monster of this scale strikes.
double mob_reach(double scale);

// ---- Kills ----
inline constexpr double KILL_REWARD_RANGE = 50.0;
inline constexpr double PARTY_RANGE = 45.0;
inline constexpr double PARTY_XP_SHARE = 0.8;

// 1 - 0.2 x (hero level - monster level), kept within 0.2 … 1.3.
double xp_factor(int64_t hero_level, int64_t mob_level);
// A fighter's experience for a kill: the type's xp x xp_factor, truncated; a party bystander's
// is further multiplied by PARTY_XP_SHARE before the truncation.
int64_t kill_xp(int base_xp, int64_t hero_level, int64_t mob_level, bool bystander = false);
// The highest rarity a kill may drop: in the open world 1 for ordinary monsters and 2 for
// bosses; in an instance the dungeon's own cap (or DUNGEON_MAX_RARITY), for ordinary monsters
// at most DUNGEON_TRASH_MAX_RARITY. `dungeon` is nullptr in the open world.
int drop_cap(bool boss, const Dungeon* dungeon);

// ---- Bosses ----
// A boss with the ember, sleep or veil-mark mechanic never stomps; every other boss does.
bool stomps(const MobType& type);
// A monster with minions or a mechanic enrages at half health.
bool enrages(const MobType& type);
// Seconds until the next special after one starts (the enraged rhythm once enraged).
double special_every(const MobType& type, bool enraged);

// ---- Dungeon instances ----
inline constexpr double BOSS_TEST_HP = 200.0;
inline constexpr double BOSS_TEST_MECH_HP = 400.0;
inline constexpr double BOSS_TEST_SUMMON_HP = 60.0;

// Health and damage factors of an instance opened for n heroes (1, 1 for n <= 1).
double group_hp_mult(int heroes);
double group_dmg_mult(int heroes);
// In the boss test mode an instance monster of this level deals this share of its damage:
// 0.15 x min(1, 13 / level)^2.
double boss_test_damage(int level);

}  // namespace wz::GameData
