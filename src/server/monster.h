#pragma once
// The monster record: one per monster in `mobs`, keyed by its id. Members carry the record keys'
// names; times are absolute server times in seconds. Boss-phase fields start at their "absent"
// values (false, 0, empty), which every reader takes as no such phase.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/vec2.h"
#include "server/row_versions.h"

namespace wz {

inline constexpr double MOB_RADIUS = 0.6;
inline constexpr double LEASH = 30.0;

struct Poison {
  int64_t src = 0;  // peer id of the caster
  double dps = 0.0;
  double until = 0.0;
};

struct EmberCircle {
  Vec2 pos;
  double at = 0.0;     // ignition time
  double until = 0.0;  // end time
  bool lit = false;
};

struct Monster {
  int64_t id = 0;
  std::string type;
  Vec2 camp_center;
  double camp_radius = 0.0;
  double scale = 1.0;
  double maxhp = 0.0;
  double gear_dmg = 1.0;
  Vec2 home;
  Vec2 pos;
  double hp = 0.0;
  bool dead = false;
  int64_t target = 0;
  // Damage per hero, in the order each first hit the monster.
  std::vector<std::pair<int64_t, double>> threat;
  std::vector<Poison> dots;
  bool returning = false;
  double yaw = 0.0;
  double stun_until = 0.0;
  double root_until = 0.0;
  double attack_at = 0.0;
  double special_at = 0.0;
  double wander_at = 0.0;
  Vec2 wander_to;
  double respawn_at = 0.0;
  int64_t instance = 0;  // 0 in the open world
  double dmg_mult = 1.0;
  // Its snapshot row as last listed, for the delta form.
  mutable RowVersions wire;

  // Boss phases.
  bool enraged = false;
  double stomp_at = 0.0;
  double song_at = 0.0;
  double song_dmg = 0.0;
  std::vector<EmberCircle> embers;
  double ember_hit_at = 0.0;
  int64_t mark_pid = 0;
  double mark_at = 0.0;
  bool shielded = false;
  std::vector<int64_t> crystals;
  int crystal_phase = 0;
  // Open-world adds this boss summoned; a later enrage calls these back instead of adding more.
  std::vector<int64_t> adds;

  double radius() const { return MOB_RADIUS * scale; }
  double threat_of(int64_t pid) const;
  void drop_threat(int64_t pid);
};

inline double Monster::threat_of(int64_t pid) const {
  for (const auto& [who, amount] : threat)
    if (who == pid) return amount;
  return 0.0;
}

inline void Monster::drop_threat(int64_t pid) {
  for (auto it = threat.begin(); it != threat.end(); ++it)
    if (it->first == pid) {
      threat.erase(it);
      return;
    }
}

}  // namespace wz
