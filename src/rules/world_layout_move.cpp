// The move step: one rule for every side, so the client's prediction and the bot land where the
// server puts the hero.
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz::WorldLayout {

namespace {

constexpr int DUNGEON_AREA = 100;

}  // namespace

int walk_area(Vec2 p) {
  const int slot = dungeon_slot(p);
  return slot >= 0 ? DUNGEON_AREA + slot : zone_of(p);
}

double speed_factor(bool mounted, bool flying) {
  if (flying) return GameData::DRAGON_SPEED_MULT;
  return mounted ? GameData::MOUNT_SPEED_MULT : 1.0;
}

Step step(Vec2 from, Vec2 to, bool flying) {
  if (flying) return {flight_resolve(to), false};
  const Vec2 next = resolve(to, GameData::PLAYER_RADIUS);
  if (walk_area(next) != walk_area(from)) return {from, true};
  return {next, false};
}

}  // namespace wz::WorldLayout
