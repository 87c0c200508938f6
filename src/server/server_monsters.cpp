// Monster behaviour: one tick of one monster (respawn, poison, the boss hooks, returning home,
// keeping and finding a target, chasing, striking, the leash and wandering) and its movement.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/world_layout.h"
#include "server/server_world.h"

namespace wz {

namespace {

// A crystal summoned in the open world must not come back as a monster of its tiny camp.
constexpr double NEVER = std::numeric_limits<double>::infinity();

}  // namespace

void ServerWorld::_update_mob(Monster& m, double dt, double t) {
  const GameData::MobType* def_ptr = GameData::find_mob(m.type);
  if (!def_ptr) return;
  const GameData::MobType& def = *def_ptr;

  if (m.dead) {
    if (m.instance == 0 && t >= m.respawn_at) _reset_mob(m);
    return;
  }

  if (!m.dots.empty()) {
    std::erase_if(m.dots, [t](const Poison& d) { return d.until <= t; });
    // A copy: the kill clears the list while it is being walked.
    const std::vector<Poison> dots = m.dots;
    for (const Poison& d : dots) {
      _hit_mob(m, d.dps * dt, d.src, true);
      if (m.dead) return;
    }
  }

  if (!m.embers.empty()) _ember_tick(m, def, t);
  if (m.mark_at > 0.0 && t >= m.mark_at) _mark_burst(m, def);
  if (def.is_static) return;
  if (m.shielded) _crystal_watch(m);

  if (m.returning) {
    m.song_at = 0.0;
    _move_mob(m, m.home, def.speed * GameData::MOB_RETURN_SPEED, dt);
    m.hp = m.maxhp;
    if (m.pos.distance_to(m.home) < GameData::MOB_HOME_REACHED) m.returning = false;
    return;
  }

  if (m.song_at > 0.0 && _song_tick(m, def, t)) return;
  if (m.stun_until > t) return;
  if (m.stomp_at > 0.0) {
    if (t >= m.stomp_at) _stomp_land(m, def);
    return;
  }
  if (def.mech == "crystal" && m.target != 0) _crystal_check(m);
  if (GameData::enrages(def) && !m.enraged && m.target != 0 &&
      m.hp <= GameData::BOSS_ENRAGE_AT * m.maxhp)
    _enrage(m, def);

  if (m.target != 0) {
    Hero* current = hero(m.target);
    // A hero who went through a portal (into or out of the monster's instance) is gone for it
    // as a dead one is; otherwise a dungeon monster would press against its walls for ever.
    const bool gone = !current || current->dead || current->dungeon != m.instance;
    if (gone || m.pos.distance_to(m.home) > LEASH) {
      m.drop_threat(m.target);
      if (!_top_threat(m) || m.pos.distance_to(m.home) > LEASH) {
        _leash(m);
        return;
      }
    }
  }

  if (m.target == 0) {
    Hero* seen = _nearest_player(m.pos, def.aggro, m.instance);
    if (!seen) {
      _wander(m, def, dt, t);
      return;
    }
    m.target = seen->id;
  }

  Hero* foe = hero(m.target);
  if (!foe) return;
  if (m.pos.distance_to(foe->pos) > GameData::mob_reach(m.scale)) {
    if (m.root_until <= t) _move_mob(m, foe->pos, def.speed, dt);
    return;
  }
  m.yaw = _yaw_to(m.pos, foe->pos);

  if (def.boss && t >= m.special_at && _special(m, def, t)) return;
  // A special may have ended the fight (the marked or burnt hero fell).
  foe = hero(m.target);
  if (!foe || m.dead) return;

  if (t >= m.attack_at) {
    m.attack_at = t + GameData::MOB_ATTACK_EVERY;
    SeededRng& rng = global_rng();
    _hit_player(*foe,
                def.dmg * rng.range(GameData::MOB_HIT_SPREAD_MIN, GameData::MOB_HIT_SPREAD_MAX), m);
  }
}

Hero* ServerWorld::_top_threat(Monster& m) {
  Hero* best = nullptr;
  double top = -std::numeric_limits<double>::infinity();
  for (const auto& [pid, amount] : m.threat) {
    Hero* h = hero(pid);
    if (!h || h->dead || h->dungeon != m.instance || amount <= top) continue;
    top = amount;
    best = h;
  }
  m.target = best ? best->id : 0;
  return best;
}

// A monster used to test every hero in the world: with a thousand heroes and fifty monsters on
// the lookout, fifty thousand distance tests in every tick. From the second look of a tick on
// (indexing costs about two walks over the heroes), the tick indexes them by cells once, and
// each look tests the heroes of the cells its notice radius touches.
void ServerWorld::_index_seekers() {
  seekers_.clear();
  for (auto& [id, p] : players)
    seekers_.push_back({cell_key(int64_t(std::floor(p.pos.x / SEEK_CELL)),
                                 int64_t(std::floor(p.pos.z / SEEK_CELL))),
                        id, &p});
  // Not a stable sort: its buffer, taken from malloc in every tick, made malloc tidy up its
  // small chunks each time, which cost more than the rest of the index.
  std::sort(seekers_.begin(), seekers_.end(), [](const Seeker& a, const Seeker& b) {
    return a.cell < b.cell || (a.cell == b.cell && a.id < b.id);
  });
  seekers_valid_ = true;
}

Hero* ServerWorld::_nearest_player(Vec2 pos, double radius, int64_t instance) {
  if (seekers_kept_ && !seekers_valid_ && ++seeker_looks_ > SEEK_SCAN_LOOKS) _index_seekers();
  Hero* best = nullptr;
  double best_d2 = radius * radius;
  auto consider = [&](Hero& p) {
    if (p.dead || p.flying || p.dungeon != instance) return;
    const double d2 = p.pos.distance_squared_to(pos);
    if (d2 < best_d2 || (best && d2 == best_d2 && p.id < best->id)) {
      best_d2 = d2;
      best = &p;
    }
  };
  if (!seekers_valid_) {
    for (auto& [id, p] : players) consider(p);
    return best;
  }
  const int64_t x0 = int64_t(std::floor((pos.x - radius) / SEEK_CELL)),
                x1 = int64_t(std::floor((pos.x + radius) / SEEK_CELL)),
                z0 = int64_t(std::floor((pos.z - radius) / SEEK_CELL)),
                z1 = int64_t(std::floor((pos.z + radius) / SEEK_CELL));
  for (int64_t cx = x0; cx <= x1; ++cx)
    for (int64_t cz = z0; cz <= z1; ++cz) {
      const CellKey key = cell_key(cx, cz);
      auto it = std::lower_bound(seekers_.begin(), seekers_.end(), key,
                                 [](const Seeker& s, CellKey k) { return s.cell < k; });
      for (; it != seekers_.end() && it->cell == key; ++it) consider(*it->hero);
    }
  return best;
}

void ServerWorld::_leash(Monster& m) {
  m.target = 0;
  m.threat.clear();
  m.dots.clear();
  m.returning = true;
  _end_boss_phases(m);
}

void ServerWorld::_end_boss_phases(Monster& m) {
  m.stomp_at = 0.0;
  m.song_at = 0.0;
  m.song_dmg = 0.0;
  m.enraged = false;
  m.embers.clear();
  m.ember_hit_at = 0.0;
  for (int64_t cid : m.crystals)
    if (Monster* c = mob(cid); c && !c->dead) {
      // Gone without a kill: no rewards, and in the open world no return either.
      c->dead = true;
      c->hp = 0.0;
      c->target = 0;
      c->threat.clear();
      c->dots.clear();
      c->respawn_at = NEVER;
    }
  m.crystals.clear();
  m.shielded = false;
  m.crystal_phase = 0;
}

void ServerWorld::_wander(Monster& m, const GameData::MobType& def, double dt, double t) {
  if (t >= m.wander_at) {
    SeededRng& rng = global_rng();
    m.wander_at = t + rng.range(GameData::MOB_WANDER_MIN, GameData::MOB_WANDER_MAX);
    const double a = rng.range(0.0, 2.0 * std::numbers::pi);
    const double u = rng.randf();
    m.wander_to = m.camp_center + Vec2{std::cos(a), std::sin(a)} * (u * m.camp_radius);
  }
  if (m.pos.distance_to(m.wander_to) > GameData::MOB_WANDER_REACHED)
    _move_mob(m, m.wander_to, def.speed * GameData::MOB_WANDER_SPEED, dt);
}

void ServerWorld::_move_mob(Monster& m, Vec2 to, double speed, double dt) {
  const Vec2 way = to - m.pos;
  const double d = way.length();
  if (d < GameData::MOB_MOVE_MIN) return;
  m.yaw = std::atan2(way.x, way.z);
  const double step = std::min(d, speed * dt);
  m.pos = WorldLayout::resolve(m.pos + way * (step / d), m.radius());
}

Monster& ServerWorld::_summon(const Monster& boss, std::string_view type, Vec2 at, double radius) {
  const int64_t instance = boss.instance;
  Monster& s = _spawn_mob(std::string(type), at, radius);
  s.instance = instance;
  if (instance != 0) {
    if (auto it = instances.find(instance); it != instances.end()) it->second.mobs.push_back(s.id);
    if (switches.boss_test) s.maxhp = s.hp = GameData::BOSS_TEST_SUMMON_HP;
  }
  return s;
}

}  // namespace wz
