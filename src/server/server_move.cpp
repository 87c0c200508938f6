// Movement: the client reports positions, the server takes each one if the step is plausible,
// shortens it if it is too long, and always pushes it out of obstacles and into the world.
#include <algorithm>
#include <cmath>

#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"

namespace wz {

void ServerWorld::on_move(PeerId id, GroundPos reported, double yaw, int64_t seq) {
  Hero& p = players.at(id);
  const double t = now();
  if (p.dead || seq != p.seq || p.stun_until > t) return;
  // Junk coordinates would spread into snapshots, checks and the hero file.
  if (!std::isfinite(reported.x) || !std::isfinite(reported.z) || !std::isfinite(yaw)) return;

  const double max_step = GameData::PLAYER_SPEED * WorldLayout::speed_factor(p.mounted, p.flying) *
                              std::max(0.0, t - p.last_move) * GameData::MOVE_TOLERANCE +
                          p.move_slack;
  p.last_move = t;

  Vec2 target = reported.vec();
  const Vec2 old = p.pos;
  const double dist = target.distance_to(old);
  if (dist > max_step) {
    target = old + (target - old) * (max_step / dist);
    ++p.seq;
  }
  // The slack absorbs jitter once; reports sent faster than the allowance grows use it up
  // instead of each bringing a fresh one.
  p.move_slack = std::min(GameData::MOVE_SLACK, max_step - std::min(dist, max_step));

  const WorldLayout::Step step = WorldLayout::step(old, target, p.flying);
  if (step.refused) {
    // A walker never crosses into another region or a dungeon slot by a step: that would pass
    // by the gates and their level limits. The client is put back where it stands.
    ++p.seq;
    p.move_dir = {};
    return;
  }
  const Vec2 next = step.pos;
  p.pos = next;
  p.yaw = yaw;
  if (p.flying && WorldLayout::zone_of(next) != WorldLayout::zone_of(old))
    _send(id, Events::zone(WorldLayout::zone_of(next)));
  const Vec2 moved = next - old;
  if (moved.length() > GameData::MOVE_STILL) {
    p.move_dir = moved;
    p.moved_at = t;
  } else {
    p.move_dir = {};
  }
}

}  // namespace wz
