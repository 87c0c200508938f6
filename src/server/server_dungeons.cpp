// Dungeon instances: private copies of a dungeon for one hero or one party, each in a slot of the
// dungeon strip with its own monsters (which never respawn); entering and leaving, group scaling,
// the cave's chest, and closing a minute after the last hero left.
#include <algorithm>

#include "core/log.h"
#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/names.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

// Finds the hero's instance or builds one, then moves him in. A missing home or a lack of free
// slots ends the call before anything is created.
void ServerWorld::_enter_dungeon(Hero& p, const std::string& kind) {
  _dismount(p);
  const GameData::Dungeon* def = GameData::find_dungeon(kind);
  if (!def) return;
  if (def->home && !p.home) return _offer_home(p);
  const bool party = p.party != 0 && !def->home;
  // Parties have positive keys and single heroes negative ones, so party 7 and hero 7 never share
  // a key. A home belongs to the hero even when he is in a party.
  const int64_t key = party ? p.party : -p.id;
  const std::string me = lower_name(p.name);

  Instance* inst = _find_instance(kind, party ? p.party : 0, me);
  if (!inst) {
    // Each dungeon owns a block of slots by its place in the table: with 8 slots per dungeon,
    // index 2 has 16 to 23. The subtraction needs def to point into DUNGEONS itself.
    const int first = int(def - GameData::DUNGEONS.data()) * GameData::DUNGEON_SLOTS;
    int slot = -1;
    for (int s = first; s < first + GameData::DUNGEON_SLOTS && slot < 0; ++s) {
      const bool taken = std::any_of(instances.begin(), instances.end(),
                                     [s](const auto& kv) { return kv.second.slot == s; });
      if (!taken) slot = s;
    }
    if (slot < 0) {
      std::string article(GameData::dungeon_article(*def, false));
      // Turns the first letter into a capital for the start of the sentence, d into D; this works
      // only for a plain letter from a to z.
      article[0] = char(article[0] - 'a' + 'A');
      return _tell(p.id, strf("%s %s %s gerade überfüllt. Versuch es gleich noch einmal.",
                              article.c_str(), std::string(def->name).c_str(),
                              std::string(GameData::dungeon_is(*def)).c_str()));
    }
    Instance fresh;
    fresh.id = _next_instance++;
    fresh.slot = slot;
    fresh.key = key;
    // Only an instance entered alone gets an owner, so _find_instance cannot mistake a party's
    // instance for the hero's own.
    if (!party) fresh.owner = me;
    fresh.kind = kind;
    const Vec2 origin = WorldLayout::dungeon_origin(slot);
    for (int k = 0; k < def->pack_count; ++k) {
      const GameData::DungeonPack& pack = def->packs[size_t(k)];
      // The boss test opens the boss room alone.
      if (switches.boss_test && pack.type != def->boss) continue;
      const GameData::MobType* type = GameData::find_mob(pack.type);
      for (int n = 0; n < pack.count; ++n) {
        Monster& m = _spawn_mob(std::string(pack.type), origin + pack.at, pack.r);
        m.instance = fresh.id;
        if (switches.boss_test && type)
          m.maxhp = m.hp =
              type->mech.empty() ? GameData::BOSS_TEST_HP : GameData::BOSS_TEST_MECH_HP;
        fresh.mobs.push_back(m.id);
      }
    }
    // std::move is only a cast here, so fresh.id is still whole when it serves as the key. From
    // here on inst points at the entry in the map.
    inst = &(instances[fresh.id] = std::move(fresh));
    // Must follow the spawning, because it works through the monsters listed in inst.mobs.
    _scale_instance(*inst, p);
    log_line("[server] dungeon instance %lld in slot %d for key %lld", (long long)inst->id,
             inst->slot, (long long)key);
  }

  // He has returned, so his name leaves the list; otherwise _find_instance would go on preferring
  // this instance to his own.
  std::erase(inst->dropped, me);
  p.dungeon = inst->id;
  p.pos = WorldLayout::dungeon_origin(inst->slot) + GameData::DUNGEON_ENTRY;
  ++p.seq;
  _send(p.id, Events::dungeon(inst->slot));
  const std::string_view text = def->enter.empty() ? GameData::DUNGEON_ENTER_DEFAULT : def->enter;
  _send(p.id, Events::chat("", strf("Du betrittst %s %s. %s",
                                    std::string(GameData::dungeon_article(*def, true)).c_str(),
                                    std::string(def->name).c_str(), std::string(text).c_str())));
  // The opened list belongs to the instance and holds names, so each hero is told the chest's
  // state for himself.
  if (inst->chest) {
    const bool opened =
        std::find(inst->opened.begin(), inst->opened.end(), p.name) != inst->opened.end();
    _send(p.id, Events::chest(inst->slot, opened));
  }
}

Instance* ServerWorld::_find_instance(const std::string& kind, int64_t party,
                                      const std::string& hero) {
  Instance* own = nullptr;
  Instance* left = nullptr;
  for (auto& [iid, i] : instances) {
    if (i.kind != kind) continue;
    if (party != 0 && i.key == party) return &i;
    if (party != 0) continue;
    if (i.owner == hero) own = &i;
    if (std::find(i.dropped.begin(), i.dropped.end(), hero) != i.dropped.end()) left = &i;
  }
  // A hero in a party goes where his party goes; one without first returns to the instance
  // his lost connection took him out of (his party's, perhaps), then to his own.
  return left ? left : own;
}

// Counts the party members who are online: a party of four with three present scales for three. A
// single hero and a home stay unscaled.
void ServerWorld::_scale_instance(Instance& inst, const Hero& p) {
  if (!(GameData::GROUP_SCALING || switches.group_scaling)) return;
  int n = 1;
  if (p.party != 0)
    if (auto it = parties.find(p.party); it != parties.end())
      n = int(std::count_if(it->second.begin(), it->second.end(),
                            [this](PeerId id) { return players.count(id) > 0; }));
  const GameData::Dungeon* def = GameData::find_dungeon(inst.kind);
  if (n < 2 || !def || def->home) return;
  // The boss test keeps its fixed health; the damage still grows with the group.
  const double hp = switches.boss_test ? 1.0 : GameData::group_hp_mult(n);
  const double dmg = GameData::group_dmg_mult(n);
  for (int64_t mid : inst.mobs)
    if (Monster* m = mob(mid)) {
      // The factor multiplies the present maximum, so a second call would stack: 1.5 twice makes
      // 2.25. Health is then filled to the new maximum.
      m->maxhp *= hp;
      m->hp = m->maxhp;
      m->dmg_mult = dmg;
    }
  log_line("[server] dungeon instance in slot %d scaled for %d heroes (hp x%.2f, dmg x%.2f)",
           inst.slot, n, hp, dmg);
}

void ServerWorld::_leave_dungeon(Hero& p) {
  // The slot comes from the position, or from the hero's instance when he stands in no slot. That
  // lookup needs p.dungeon, so it must come before the reset to 0. If both fail, slot 0 supplies
  // the exit.
  int slot = WorldLayout::dungeon_slot(p.pos);
  if (slot < 0)
    if (auto it = instances.find(p.dungeon); it != instances.end()) slot = it->second.slot;
  p.dungeon = 0;
  const GameData::Dungeon& def = GameData::dungeon_def(std::max(slot, 0));
  p.pos = WorldLayout::resolve(def.portal + def.exit, GameData::PLAYER_RADIUS);
  ++p.seq;
  _send(p.id, Events::dungeon(-1));
}

void ServerWorld::_open_chest(Hero& p, Instance& inst) {
  if (std::find(inst.opened.begin(), inst.opened.end(), p.name) != inst.opened.end())
    return _tell(p.id, "Diese Truhe hast du schon geleert.");
  // Noted before the rewards are given, so the check above refuses a second opening by the same
  // name in this instance.
  inst.opened.push_back(p.name);
  const GameData::Dungeon& def = GameData::dungeon_def(inst.slot);
  const Vec2 drop =
      WorldLayout::dungeon_origin(inst.slot) + GameData::chest_local(def) + Vec2{0.0, -2.0};
  const std::string boss(def.boss);
  const GameData::MobType* type = GameData::find_mob(boss);

  // A boss of level 12 at 50 gold per level would give 600; without a known boss type the level
  // counts as 1.
  const int64_t gold = int64_t(type ? type->level : 1) * GameData::CHEST_GOLD_PER_LEVEL;
  p.gold += gold;
  for (std::string_view mat : GameData::GATHER_BASE_KINDS)
    p.mats[std::string(mat)] += GameData::CHEST_MATS;

  json item = Loot::chest_item(boss, p.cls, p.next_item, GameData::drop_cap(true, &def));
  // The item number is used up only when the roll gave an item; otherwise the rune below takes the
  // same number.
  if (Loot::is_item(item)) {
    Loot::maybe_set(item, inst.kind);
    ++p.next_item;
    _drop_item(p, std::move(item), drop);
  }
  const auto& kinds = GameData::RUNES;
  std::string_view rune_kind =
      kinds[size_t(global_rng().range_int(0, int64_t(kinds.size()) - 1))].key;
  _drop_item(p, Loot::make_rune(rune_kind, GameData::rune_drop_tier(boss), p.next_item++), drop);

  _send(p.id, Events::chest(inst.slot, true, gold));
  // Gold and materials were changed directly on the hero, so the inventory goes out once
  // everything has been added.
  _send_inv(p);
}

// An empty_since of 0 means that no countdown runs. The first empty tick notes the time, a hero
// inside resets it, and with a limit of 60 an instance empty since 100 closes on the first tick
// after 160.
void ServerWorld::_tick_instances(double t) {
  for (auto it = instances.begin(); it != instances.end();) {
    Instance& inst = it->second;
    const bool occupied = std::any_of(players.begin(), players.end(),
                                      [&](const auto& kv) { return kv.second.dungeon == inst.id; });
    if (occupied) {
      inst.empty_since = 0.0;
    } else if (inst.empty_since == 0.0) {
      inst.empty_since = t;
    } else if (t - inst.empty_since > GameData::DUNGEON_CLOSE_AFTER) {
      // The monsters go before their instance, because its list holds the ids needed to find them.
      for (int64_t mid : inst.mobs) mobs.erase(mid);
      log_line("[server] dungeon instance %lld closed", (long long)inst.id);
      // erase returns the next entry, so continue must skip the increment below, or one instance
      // would be passed over.
      it = instances.erase(it);
      continue;
    }
    ++it;
  }
}

}  // namespace wz
