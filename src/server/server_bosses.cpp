// Boss mechanics: the telegraphed stomp, ember circles, the sleep song, the veil mark, the
// enrage with its minions, and the ice shield held up by crystals. Every pending attack is an
// absolute time on the boss's record that the monster tick compares.
#include <cmath>
#include <numbers>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

// Starts the special that def.mech names. The song and the stomp return true and leave their due
// time in song_at or stomp_at; embers and the veil mark return false. A mech that matches none of
// the three names, an empty one included, gets the stomp.
bool ServerWorld::_special(Monster& m, const GameData::MobType& def, double t) {
  // The next special is counted from the start of this one, with the interval for the boss's
  // present state of rage.
  m.special_at = t + GameData::special_every(def, m.enraged);
  if (def.mech == "ember") {
    _ember_mark(m, t);
    return false;
  }
  if (def.mech == "veilmark") {
    _mark_hero(m, t);
    return false;
  }
  if (def.mech == "sleep") {
    m.song_at = t + GameData::SONG_CAST;
    // Each song counts its damage from zero. _hit_mob adds to it while song_at is above zero, and
    // _song_tick compares the sum.
    m.song_dmg = 0.0;
    _broadcast(m.pos, Events::warn(m.id, m.pos, GameData::SONG_RADIUS, GameData::SONG_CAST));
    _broadcast(m.pos, Events::song_start(m.id, GameData::SONG_CAST));
    return true;
  }
  m.stomp_at = t + GameData::BOSS_TELEGRAPH;
  _broadcast(m.pos,
             Events::warn(m.id, m.pos, GameData::BOSS_STOMP_RADIUS, GameData::BOSS_TELEGRAPH));
  return true;
}

void ServerWorld::_stomp_land(Monster& m, const GameData::MobType& def) {
  // Zero stands for no stomp pending.
  m.stomp_at = 0.0;
  _broadcast(m.pos, Events::stomp(m.id));
  const double r2 = GameData::BOSS_STOMP_RADIUS * GameData::BOSS_STOMP_RADIUS;
  for (auto& [id, p] : players)
    if (!p.dead && p.pos.distance_squared_to(m.pos) < r2)
      _hit_player(p, def.dmg * GameData::BOSS_STOMP_MULT, m);
}

// Returns false only on the tick that breaks the song, true while it is being cast and also when
// it lands. The break is tested before the time, so enough damage by the last tick still stops it.
bool ServerWorld::_song_tick(Monster& m, const GameData::MobType& def, double t) {
  // The margin keeps a break at exactly the documented amount (260 for the night weaver).
  if (m.stun_until > t || m.song_dmg >= GameData::SONG_BREAK * m.maxhp - 1e-9) {
    m.song_at = 0.0;
    _broadcast(m.pos, Events::song_broken(m.id));
    return false;
  }
  if (t < m.song_at) return true;
  m.song_at = 0.0;
  std::vector<int64_t> sleepers;
  const double r2 = GameData::SONG_RADIUS * GameData::SONG_RADIUS;
  for (auto& [id, p] : players) {
    // A hero in the air is out of the fight: he neither sleeps nor takes the hit.
    if (p.dead || p.flying || p.dungeon != m.instance || p.pos.distance_squared_to(m.pos) >= r2)
      continue;
    // Sleep is an ordinary stun, which on_skill checks before it lets a hero act.
    p.stun_until = t + GameData::SONG_SLEEP;
    sleepers.push_back(id);
    _hit_player(p, def.dmg * GameData::SONG_MULT, m);
  }
  _broadcast(m.pos, Events::song_sleep(m.id, GameData::SONG_SLEEP, sleepers));
  return true;
}

void ServerWorld::_enrage(Monster& m, const GameData::MobType& def) {
  const double t = now();
  m.enraged = true;
  // Brings the next special forward but never delays it: one due in 9 seconds comes in 2, one due
  // in half a second keeps its time.
  m.special_at = std::min(m.special_at, t + 2.0);
  _broadcast(m.pos, Events::chat(def.name, def.yell));
  _broadcast(m.pos, Events::phase(m.id));
  if (def.adds.empty()) return;
  const int64_t target = m.target;
  if (m.instance != 0) {
    for (int i = 0; i < def.add_count; ++i)
      _summon(m, def.adds, m.pos, GameData::SUMMON_RADIUS).target = target;
    return;
  }
  // In the open world the adds stay as monsters of their small camp. Each enrage of a
  // respawning boss would otherwise add more for ever, so the boss calls back its own earlier
  // adds (revived at its side when dead) and only summons the ones it lacks.
  std::erase_if(m.adds, [this](int64_t id) { return !mobs.count(id); });
  // With an add_count of 3 and one earlier add left, index 0 is reused, 1 and 2 are summoned and
  // remembered, and the next enrage finds three to call back.
  for (int i = 0; i < def.add_count; ++i) {
    if (size_t(i) < m.adds.size()) {
      Monster& a = mobs.at(m.adds[size_t(i)]);
      // Camp and home move before the reset, and the target is set after it, so the reset cannot
      // undo the order to attack.
      a.camp_center = a.home = m.pos;
      if (a.dead) _reset_mob(a);
      a.target = target;
      continue;
    }
    Monster& a = _summon(m, def.adds, m.pos, GameData::SUMMON_RADIUS);
    a.target = target;
    m.adds.push_back(a.id);
  }
}

// Lays one circle under each living hero in reach. The circle keeps the position he had at this
// moment, so he can walk out of it before it lights.
void ServerWorld::_ember_mark(Monster& m, double t) {
  const double r2 = GameData::EMBER_REACH * GameData::EMBER_REACH;
  for (const auto& [id, p] : players) {
    if (p.dead || p.pos.distance_squared_to(m.pos) > r2) continue;
    // With a telegraph of 2 and a duration of 5, a circle laid at 100 lights at 102 and ends at
    // 107.
    m.embers.push_back({p.pos, t + GameData::BOSS_TELEGRAPH,
                        t + GameData::BOSS_TELEGRAPH + GameData::EMBER_DUR, false});
    _broadcast(m.pos, Events::warn(m.id, p.pos, GameData::EMBER_RADIUS, GameData::BOSS_TELEGRAPH));
  }
}

void ServerWorld::_ember_tick(Monster& m, const GameData::MobType& def, double t) {
  // Expired circles go first, so they can neither light nor burn on this tick.
  std::erase_if(m.embers, [t](const EmberCircle& c) { return t > c.until; });
  for (EmberCircle& c : m.embers)
    if (!c.lit && t >= c.at) {
      // The flag lets the burn event go out once per circle; it carries the time left, which is a
      // little shorter when the tick comes late.
      c.lit = true;
      _broadcast(m.pos, Events::burn(c.pos, GameData::EMBER_RADIUS, c.until - t));
    }
  // Only the damage waits for the interval; clearing and lighting above run on each call. The
  // interval belongs to the boss, so all heroes in lit circles burn on the same tick.
  if (t < m.ember_hit_at) return;
  m.ember_hit_at = t + GameData::EMBER_TICK;
  const double r2 = GameData::EMBER_RADIUS * GameData::EMBER_RADIUS;
  for (auto& [id, p] : players) {
    if (p.dead) continue;
    // One burn per interval, however many circles overlap the hero.
    for (const EmberCircle& c : m.embers)
      if (c.lit && p.pos.distance_squared_to(c.pos) < r2) {
        _hit_player(p, def.dmg * GameData::EMBER_TICK_MULT, m);
        break;
      }
  }
}

// Picks one living hero of the boss's own instance within reach. With nobody near, no mark is set
// and mark_at stays as it was.
void ServerWorld::_mark_hero(Monster& m, double t) {
  std::vector<int64_t> near;
  const double r2 = GameData::MARK_REACH * GameData::MARK_REACH;
  for (const auto& [id, p] : players)
    if (!p.dead && p.dungeon == m.instance && p.pos.distance_squared_to(m.pos) <= r2)
      near.push_back(id);
  if (near.empty()) return;
  // Both ends of the range are included, hence size minus one; the return above keeps an empty
  // list from giving an upper end of -1.
  m.mark_pid = near[size_t(global_rng().range_int(0, int64_t(near.size()) - 1))];
  m.mark_at = t + GameData::MARK_DELAY;
  _broadcast(m.pos, Events::veilmark(m.mark_pid, GameData::MARK_RADIUS, GameData::MARK_DELAY));
}

void ServerWorld::_mark_burst(Monster& m, const GameData::MobType& def) {
  // Cleared before the checks, so a mark on a hero who has died or left ends without a burst
  // instead of staying due.
  m.mark_at = 0.0;
  const Hero* marked = hero(m.mark_pid);
  if (!marked || marked->dead) return;
  // Centre, id and dungeon are copied first because the loop hits the marked hero too, and the
  // event after it still needs the centre.
  const Vec2 at = marked->pos;
  const int64_t marked_id = marked->id;
  const int64_t place = marked->dungeon;
  const double r2 = GameData::MARK_RADIUS * GameData::MARK_RADIUS;
  for (auto& [id, p] : players) {
    if (p.dead || p.dungeon != place || p.pos.distance_squared_to(at) > r2) continue;
    // The marked hero stands at distance zero and is struck with his own multiplier; the others in
    // the radius take MARK_MULT.
    const double mult = id == marked_id ? GameData::MARK_SELF_MULT : GameData::MARK_MULT;
    _hit_player(p, def.dmg * mult, m);
  }
  _broadcast(m.pos, Events::veilburst(at, GameData::MARK_RADIUS));
}

// Raises one shield per health threshold, in list order, and crystal_phase counts those used. With
// thresholds of 0.6 and 0.3, a fall straight to 0.2 raises the first shield now and the second at
// the next check after the first has broken.
void ServerWorld::_crystal_check(Monster& m) {
  const int i = m.crystal_phase;
  if (m.shielded || i >= int(GameData::CRYSTAL_AT.size()) ||
      m.hp > GameData::CRYSTAL_AT[size_t(i)] * m.maxhp)
    return;
  m.crystal_phase = i + 1;
  m.shielded = true;
  m.crystals.clear();
  for (int k = 0; k < GameData::CRYSTAL_COUNT; ++k) {
    // Spreads the crystals evenly round the boss's home, turned by half a radian: four of them
    // would stand at about 0.5, 2.07, 3.64 and 5.21.
    const double a = 2.0 * std::numbers::pi * k / GameData::CRYSTAL_COUNT + 0.5;
    const Vec2 at = m.home + Vec2{std::cos(a), std::sin(a)} * GameData::CRYSTAL_RING;
    m.crystals.push_back(_summon(m, "ice_crystal", at, GameData::CRYSTAL_RADIUS).id);
  }
  const GameData::MobType* def = GameData::find_mob(m.type);
  const std::string name = def ? std::string(def->name) : m.type;
  _broadcast(m.pos, Events::chat("", strf("%s hüllt sich in Eis! Zerschlagt die Reifkristalle!",
                                          name.c_str())));
  _broadcast(m.pos, Events::shield(m.id, true));
}

// A single living crystal keeps the shield up, and one no longer in mobs counts as broken. An
// empty list falls through to the end, so call this only for a shielded boss.
void ServerWorld::_crystal_watch(Monster& m) {
  for (int64_t cid : m.crystals)
    if (const Monster* c = mob(cid); c && !c->dead) return;
  // From here on _hit_mob takes health from the boss again.
  m.shielded = false;
  m.crystals.clear();
  _broadcast(m.pos, Events::chat("", "Der Eispanzer zerbricht!"));
  _broadcast(m.pos, Events::shield(m.id, false));
}

}  // namespace wz
