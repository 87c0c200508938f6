// Kills: who is rewarded when a monster dies (the heroes on its threat list and their party mates
// nearby) and with what (experience, quest and task progress, gold, cards, gear and runes laid
// on the ground for one hero), and what a dungeon boss's death opens. Experience and the ground
// loot's lifetime and pick-up are in server_progress.cpp.
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

void ServerWorld::_kill_mob(Monster& m) {
  const double t = now();
  const GameData::MobType* def = GameData::find_mob(m.type);
  const bool boss = def && def->boss;
  m.dead = true;
  m.hp = 0.0;
  m.respawn_at = t + (boss ? GameData::BOSS_RESPAWN : GameData::MOB_RESPAWN);
  // Crystals belong to their boss's shield; one summoned in the open world never returns.
  if (def && def->is_static) m.respawn_at = std::numeric_limits<double>::infinity();

  // The fight's list, copied: the rewards below must not see it change.
  std::vector<int64_t> fighters;
  fighters.reserve(m.threat.size());
  for (const auto& [pid, amount] : m.threat) fighters.push_back(pid);
  const std::string type = m.type;
  const Vec2 at = m.pos;
  const int cap = _drop_cap(m);
  const std::string kind = _drop_kind(m);
  const int base_xp = def ? def->xp : 0;
  const int level = def ? def->level : 1;

  const double reach2 = GameData::KILL_REWARD_RANGE * GameData::KILL_REWARD_RANGE;
  for (int64_t pid : fighters) {
    Hero* p = hero(pid);
    if (!p || p->pos.distance_squared_to(at) > reach2) continue;
    _give_xp(*p, GameData::kill_xp(base_xp, p->level, level));
    _count_quest_kill(*p, type);
    _give_loot(*p, type, at, cap, kind);
    _daily_progress(*p, "kill", type, 1);
  }

  std::unordered_set<int64_t> counted(fighters.begin(), fighters.end());
  for (int64_t pid : fighters) {
    Hero* p = hero(pid);
    if (!p) continue;
    for (Hero* mate : _party_near(*p, at)) {
      if (!counted.insert(mate->id).second) continue;
      _give_xp(*mate, GameData::kill_xp(base_xp, mate->level, level, true));
      _count_quest_kill(*mate, type);
    }
  }

  if (boss && m.instance != 0) {
    if (auto it = instances.find(m.instance); it != instances.end()) {
      Instance& inst = it->second;
      const GameData::Dungeon& d = GameData::dungeon_def(inst.slot);
      _broadcast_all(Events::chat("", strf("%s ist gefallen! Eine Gruppe hat %s %s bezwungen.",
                                           std::string(def->name).c_str(),
                                           std::string(GameData::dungeon_article(d, true)).c_str(),
                                           std::string(d.name).c_str())));
      if (d.chest) {
        inst.chest = true;
        for (const auto& [pid, p] : players)
          if (p.dungeon == inst.id) _send(pid, Events::chest(inst.slot, false));
      }
    }
  }

  m.threat.clear();
  m.dots.clear();
  m.target = 0;
  // An open-world boss comes back for a fresh fight: no stale stomp, mark or enrage.
  _end_boss_phases(m);
  m.mark_at = 0.0;
  m.mark_pid = 0;
}

void ServerWorld::_give_loot(Hero& p, const std::string& mob_type, Vec2 at, int max_r,
                             std::string_view kind) {
  const GameData::DropRow* row = GameData::drop_row(mob_type);
  if (!row) return;
  SeededRng& rng = global_rng();
  const int64_t gold = rng.range_int(row->gold_min, row->gold_max);
  p.gold += gold;
  _roll_card(p, mob_type);
  json item = Loot::roll(mob_type, p.cls, p.next_item, max_r);
  if (Loot::is_item(item)) {
    Loot::maybe_set(item, kind);
    ++p.next_item;
    _drop_item(p, std::move(item), at);
  }
  json rune = Loot::roll_rune(mob_type, p.next_item);
  if (Loot::is_item(rune)) {
    ++p.next_item;
    _drop_item(p, std::move(rune), at);
  }
  _send(p.id, Events::loot(gold));
  _send_inv(p);
}

void ServerWorld::_roll_card(Hero& p, const std::string& mob_type) {
  if (!GameData::card(mob_type)) return;
  const GameData::MobType* def = GameData::find_mob(mob_type);
  const bool boss = def && def->boss;
  double chance = boss ? GameData::CARD_CHANCE_BOSS : GameData::CARD_CHANCE;
  if (env("WZ_TEST_CARDS") == "1") chance = 1.0;
  if (global_rng().randf() >= chance) return;

  const bool fresh = std::find(p.cards.begin(), p.cards.end(), mob_type) == p.cards.end();
  std::string_view done;
  if (fresh) {
    p.cards.push_back(mob_type);
    _apply_stats(p, false);
    const GameData::CardSet* set = Loot::card_set(mob_type);
    if (set && Loot::set_done(*set, texts_json(p.cards))) {
      done = set->name;
      _broadcast_all(Events::chat("", strf("%s hat die Sammlung %s im Bestiarium vollendet.",
                                           p.name.c_str(), std::string(done).c_str())));
    }
  } else {
    p.gold += GameData::CARD_DUP_GOLD;
  }
  _send(p.id, Events::card(mob_type, fresh, done));
  if (fresh && boss)
    _broadcast_all(Events::chat("", strf("%s hat die Bestiarium-Karte %s gefunden.", p.name.c_str(),
                                         std::string(def->name).c_str())));
}

int ServerWorld::_drop_cap(const Monster& m) const {
  const GameData::MobType* def = GameData::find_mob(m.type);
  const bool boss = def && def->boss;
  if (m.instance == 0) return GameData::drop_cap(boss, nullptr);
  auto it = instances.find(m.instance);
  // An instance that has closed meanwhile counts as the crypt.
  const GameData::Dungeon* d =
      it == instances.end() ? &GameData::DUNGEONS[0] : &GameData::dungeon_def(it->second.slot);
  return GameData::drop_cap(boss, d);
}

std::string ServerWorld::_drop_kind(const Monster& m) const {
  if (m.instance == 0) return {};
  auto it = instances.find(m.instance);
  return it == instances.end() ? std::string(GameData::DUNGEONS[0].key) : it->second.kind;
}

}  // namespace wz
