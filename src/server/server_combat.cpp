// Skills and combat: a hero's skill use with its checks and effects, damage to monsters and from
// monsters, a hero's death and revival. Hits between heroes take the same path and are judged
// by the arena's rule (server_arena.cpp).
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

namespace {

// What a skill aims at: a monster, another hero, or nothing.
struct Aim {
  // At most one of the two pointers is set, because on_skill looks for a hero only when no monster
  // has the id.
  Monster* mob = nullptr;
  Hero* foe = nullptr;
  bool some() const { return mob || foe; }
  // This and the two below read foe when mob is null, so some() must hold before they are called.
  bool dead() const { return mob ? mob->dead : foe->dead; }
  Vec2 pos() const { return mob ? mob->pos : foe->pos; }
  double scale() const { return mob ? mob->scale : GameData::HERO_TARGET_SCALE; }
};

}  // namespace

// All refusals come first and cost nothing; then cooldown and mana are paid, the effect is
// applied, and one cast event reports the monsters and heroes hit.
void ServerWorld::on_skill(PeerId id, int64_t slot, int64_t target_id) {
  Hero& p = players.at(id);
  const double t = now();
  if (p.dead || p.stun_until > t) return;
  if (p.flying) return _tell(id, "Im Flug kannst du nicht kämpfen. Lande zuerst.");

  const auto bar = p.skill_bar();
  // The slot is a number from the request and must be checked before it indexes the bar.
  if (slot < 0 || slot >= int64_t(bar.size())) return;
  const GameData::Skill* skill = GameData::find_skill(bar[size_t(slot)]);
  if (!skill) return;
  const std::string key(skill->key);
  if (p.cooldown_until(key) > t) return;
  if (p.mp < skill->mp) return _tell(id, "Nicht genug Mana.");

  Aim aim;
  if (target_id > 0) {
    aim.mob = mob(target_id);
    // The hero's own id never becomes a foe, so aiming at himself counts as having no target.
    if (!aim.mob && target_id != id) aim.foe = hero(target_id);
  }
  if (aim.foe && aim.foe->dead && _pvp_place(p, *aim.foe)) {
    // A fallen foe is no target any more, as a fallen monster; the fight rule is not his.
    if (GameData::needs_target(skill->kind)) return;
    // A skill that needs no target goes on as if none were chosen. If the dead foe stayed in the
    // aim, the check below would refuse the skill with the arena message.
    aim.foe = nullptr;
  }
  if (aim.foe && !_pvp_ok(p, *aim.foe))
    return _tell(id, strf("Gegen Helden kämpfst du nur im %s.", GameData::ARENA_NAME.data()));

  if (GameData::needs_target(skill->kind)) {
    if (!aim.some() || aim.dead()) return _tell(id, "Kein Ziel.");
    const Vec2 to = aim.pos() - p.pos;
    if (!GameData::in_skill_range(to.length(), skill->range.value_or(0.0), aim.scale()))
      return _tell(id, "Außer Reichweite.");
    // Facing is judged only shortly after a move. A hero who has stood still longer is simply
    // turned to the target below.
    if (t - p.moved_at < GameData::FACING_MOVE_WINDOW && !GameData::facing_ok(p.move_dir, to))
      return _tell(id, "Schau dein Ziel an.");
    p.yaw = _yaw_to(p.pos, aim.pos());
  }

  // Nothing below refuses the skill any more, so the cost is taken from here on.
  p.cds[key] = t + skill->cd;
  _dismount(p);
  p.fight_at = t;
  p.mp -= skill->mp;

  // The spread is rolled once per use, so an area skill brings the same base damage to each
  // target. Without a damage value it stays zero.
  double dmg = 0.0;
  if (skill->dmg)
    dmg = *skill->dmg * GameData::stat_mult(p.level) * p.atk_mult *
          global_rng().range(GameData::SKILL_SPREAD_MIN, GameData::SKILL_SPREAD_MAX);

  HitList hits, phits;
  std::optional<Vec2> centre;
  const auto heal = [&p](double share) { p.hp = std::min(p.maxhp, p.hp + share * p.maxhp); };
  switch (skill->kind) {
    case GameData::SkillKind::target:
      if (aim.foe) {
        // A hit on a hero ends here; the root and the damage over time below are for monsters
        // only.
        phits.push_back(_hit_hero(*aim.foe, dmg, p));
        break;
      }
      hits.push_back(_hit_mob(*aim.mob, dmg, id));
      // A hit that killed still leaves these on the record; the respawn reset clears them.
      if (skill->root) aim.mob->root_until = t + *skill->root;
      // The skill's dot value is a total: 30 over 6 seconds is stored as 5 per second, before the
      // level and attack multipliers. The duration must be above zero because it is the divisor.
      if (skill->dot && skill->dot_dur && *skill->dot_dur > 0.0)
        aim.mob->dots.push_back(
            {id, *skill->dot * GameData::stat_mult(p.level) * p.atk_mult / *skill->dot_dur,
             t + *skill->dot_dur});
      break;
    case GameData::SkillKind::aoe_self:
    case GameData::SkillKind::aoe_target: {
      const Vec2 c = skill->kind == GameData::SkillKind::aoe_self ? p.pos : aim.pos();
      centre = c;
      const double radius = skill->radius.value_or(0.0);
      // Ids are collected before any hit, since a kill may change mobs during the loop. Each id is
      // then looked up again and skipped if its monster is gone or dead.
      std::vector<int64_t> struck;
      for (const auto& [mid, m] : mobs)
        if (!m.dead && m.pos.distance_to(c) <= radius + m.radius()) struck.push_back(mid);
      for (int64_t mid : struck)
        if (Monster* m = mob(mid); m && !m->dead) hits.push_back(_hit_mob(*m, dmg, id));
      for (auto& [qid, q] : players)
        if (qid != id && q.pos.distance_to(c) <= radius + GameData::PLAYER_RADIUS && _pvp_ok(p, q))
          phits.push_back(_hit_hero(q, dmg, p));
      break;
    }
    case GameData::SkillKind::dash_to: {
      const Vec2 goal = aim.pos();
      // The dash stops short of the target's centre: with a gap of 1 and a scale of 2 it aims 2.2
      // before it, and resolve settles the final place.
      const Vec2 dir = (goal - p.pos).normalized();
      p.pos = WorldLayout::resolve(goal - dir * (GameData::DASH_GAP + 0.6 * aim.scale()),
                                   GameData::PLAYER_RADIUS);
      // Goes up whenever the server itself puts the hero somewhere else, as in the leap, the
      // revival and the dungeon moves; keep it paired with such a change of position.
      ++p.seq;
      if (aim.foe) {
        phits.push_back(_hit_hero(*aim.foe, dmg, p));
      } else {
        // Without a stun value this is t itself, which the test against the current time treats as
        // already over.
        aim.mob->stun_until = t + skill->stun.value_or(0.0);
        hits.push_back(_hit_mob(*aim.mob, dmg, id));
      }
      break;
    }
    case GameData::SkillKind::leap_back:
      p.pos = WorldLayout::resolve(p.pos - facing(p.yaw) * skill->dist.value_or(0.0),
                                   GameData::PLAYER_RADIUS);
      ++p.seq;
      heal(skill->heal.value_or(0.0));
      break;
    case GameData::SkillKind::heal:
      heal(skill->heal.value_or(0.0));
      break;
    case GameData::SkillKind::buff:
      if (!skill->buff.empty()) p.buffs[std::string(skill->buff)] = t + skill->dur.value_or(0.0);
      break;
  }
  _broadcast(p.pos, Events::cast(id, key, target_id, hits, phits, centre));
}

// Returns the id and rounded damage for the hit list, or 0 for a dead or shielded monster. Threat
// grows by the full amount, even beyond the health left.
std::pair<int64_t, int64_t> ServerWorld::_hit_mob(Monster& m, double amount, PeerId src,
                                                  bool silent) {
  if (m.dead) return {m.id, 0};
  if (m.shielded) {
    // A blow on the shield can still wake an idle monster, but adds neither threat nor song
    // damage.
    if (m.target == 0 && !m.returning) m.target = src;
    return {m.id, 0};
  }
  m.hp -= amount;
  if (m.song_at > 0.0) m.song_dmg += amount;
  auto it = std::find_if(m.threat.begin(), m.threat.end(),
                         [src](const auto& entry) { return entry.first == src; });
  if (it == m.threat.end())
    m.threat.emplace_back(src, amount);
  else
    it->second += amount;
  // A hit sets the target only when there is none and the monster is not on its way back;
  // otherwise it just adds threat.
  if (m.target == 0 && !m.returning) m.target = src;
  if (m.hp <= 0.0) {
    _kill_mob(m);
  } else if (silent && global_rng().chance(GameData::DOT_EVENT_CHANCE)) {
    // The tick's damage per second; the small margin keeps an exact multiple from rounding up.
    const double per_second = amount * GameData::TICK_RATE;
    _broadcast(m.pos, Events::dot(m.id, int64_t(std::ceil(per_second - 1e-9))));
  }
  return {m.id, std::llround(amount)};
}

// The monster's multipliers, the hero's shield and the boss test all apply before health is taken,
// so the mhit event reports the final amount. Dead and flying heroes return before they are
// dismounted or marked as fighting.
void ServerWorld::_hit_player(Hero& p, double amount, Monster& m) {
  if (p.flying || p.dead) return;
  const double t = now();
  _dismount(p);
  p.fight_at = t;
  amount *= m.dmg_mult * m.gear_dmg;
  if (p.buff_until("shield") > t) amount *= GameData::SHIELD_MULT;
  const GameData::MobType* def = GameData::find_mob(m.type);
  if (switches.boss_test && m.instance != 0 && def)
    amount *= GameData::boss_test_damage(def->level);
  p.hp -= amount;
  p.last_hit = t;
  _broadcast(p.pos, Events::mhit(m.id, p.id, std::llround(amount)));
  if (p.hp > 0.0) return;
  p.hp = 0.0;
  p.dead = true;
  // arena_death stays unset here, so on_respawn revives the hero by zone with a share of his
  // health.
  _release_monsters(p);
  const std::string who = def ? std::string(def->name) : m.type;
  _broadcast(p.pos,
             Events::chat("", strf("%s wurde von %s besiegt.", p.name.c_str(), who.c_str())));
}

void ServerWorld::on_respawn(PeerId id) {
  Hero& p = players.at(id);
  if (!p.dead) return;
  // Leaving the instance comes first, whichever revival follows; otherwise _tick_instances would
  // go on counting him as inside.
  if (p.dungeon != 0) {
    p.dungeon = 0;
    _send(id, Events::dungeon(-1));
  }
  p.dead = false;
  if (p.arena_death) {
    p.arena_death = false;
    p.hp = p.maxhp;
    p.mp = p.maxmp;
    p.pos = GameData::ARENA_RESPAWN;
  } else {
    // A share of 0.5 would give a hero with 200 health 100 back. The zone below is read from the
    // place of death, so the position must not change before that.
    p.hp = p.maxhp * GameData::REVIVE_SHARE;
    p.mp = p.maxmp * GameData::REVIVE_SHARE;
    // Dungeon slots lie in no region, so a death in any dungeon revives in the village.
    p.pos = WorldLayout::zone_entry(WorldLayout::zone_of(p.pos));
  }
  ++p.seq;
}

}  // namespace wz
