// Facing, reaches, kill rewards, drop caps, the bosses' rhythm and instance scaling.
#include "rules/game_data_combat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"

namespace wz::GameData {

bool facing_ok(Vec2 move_dir, Vec2 to_target) {
  const double a2 = move_dir.length_squared();
  const double b2 = to_target.length_squared();
  // The limit is a squared length, so a vector shorter than 0.01 counts as having no direction,
  // and there is no angle to judge.
  if (a2 < 0.0001 || b2 < 0.0001) return true;
  static const double min_cos = std::cos(FACING_MAX_ANGLE * std::numbers::pi / 180.0);
  // The dot product is both lengths times the cosine, so scaling min_cos by the lengths avoids a
  // division. The cosine falls as the angle grows, hence >=; at 80 degrees it is about 0.17.
  return move_dir.dot(to_target) >= min_cos * std::sqrt(a2 * b2);
}

bool in_skill_range(double distance, double range, double target_scale) {
  return distance <= range + 0.6 * target_scale + 0.6;
}

double mob_reach(double scale) {
  return MOB_REACH + 0.6 * scale;
}

// A hero three levels above the monster gets 0.4; two levels below would be 1.4 and is cut to 1.3.
double xp_factor(int64_t hero_level, int64_t mob_level) {
  return std::clamp(1.0 - 0.2 * double(hero_level - mob_level), 0.2, 1.3);
}

// At equal levels a base of 33 gives a fighter 33 and a bystander 26, from 26.4.
int64_t kill_xp(int base_xp, int64_t hero_level, int64_t mob_level, bool bystander) {
  double xp = double(base_xp) * xp_factor(hero_level, mob_level);
  if (bystander) xp *= PARTY_XP_SHARE;
  return int64_t(xp);
}

int drop_cap(bool boss, const Dungeon* dungeon) {
  if (!dungeon) return boss ? OPEN_WORLD_MAX_RARITY : OPEN_WORLD_TRASH_MAX_RARITY;
  // A negative max_rarity means the dungeon sets no cap of its own; 0 is a real cap.
  const int cap = dungeon->max_rarity >= 0 ? dungeon->max_rarity : DUNGEON_MAX_RARITY;
  return boss ? cap : std::min(cap, DUNGEON_TRASH_MAX_RARITY);
}

bool stomps(const MobType& type) {
  return type.mech != "ember" && type.mech != "sleep" && type.mech != "veilmark";
}

bool enrages(const MobType& type) {
  return !type.adds.empty() || !type.mech.empty();
}

double special_every(const MobType& type, bool enraged) {
  if (type.mech == "ember") return enraged ? EMBER_ENRAGE_EVERY : EMBER_EVERY;
  if (type.mech == "veilmark") return enraged ? MARK_ENRAGE_EVERY : MARK_EVERY;
  if (type.mech == "sleep") return enraged ? SONG_ENRAGE_EVERY : SONG_EVERY;
  return enraged ? BOSS_ENRAGE_EVERY : BOSS_STOMP_EVERY;
}

double group_hp_mult(int heroes) {
  return 1.0 + GROUP_HP_PER_EXTRA * double(std::max(0, heroes - 1));
}

double group_dmg_mult(int heroes) {
  return 1.0 + GROUP_DMG_PER_EXTRA * double(std::max(0, heroes - 1));
}

double boss_test_damage(int level) {
  // The inner max prevents a division by zero. Level 26 gives f = 0.5 and a share of 0.0375.
  const double f = std::min(1.0, 13.0 / double(std::max(1, level)));
  return 0.15 * f * f;
}

}  // namespace wz::GameData
