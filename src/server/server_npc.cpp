// The interact action: what a hero means by it is decided from where he stands, in a fixed
// order (dungeon exit, stash and chest inside an instance; a portal unless an NPC spot is nearer;
// gates; the nearest NPC spot;
// gathering). Also travel through gates and the quest chain's dialogs.
#include <algorithm>
#include <array>

#include "core/log.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

namespace {

// A one-way passage: a hero near `at` is put down at `to`, so a route in both directions needs two
// entries. `refusal` is a format whose %d takes `min_level`; it may be null where `min_level` is
// 0, because it is then not read.
struct Gate {
  Vec2 at;
  Vec2 to;
  int zone;
  int min_level;  // 0: no limit
  const char* refusal;
};

// In the order they are tested.
const std::array<Gate, 6> GATES{{
    {GameData::PASS_GATE, GameData::HIGH_ENTRY, 1, 0, nullptr},
    {GameData::HIGH_GATE, GameData::PASS_GATE + Vec2{0.0, 6.0}, 0, 0, nullptr},
    {GameData::FROST_GATE_HIGH, GameData::FROST_ENTRY, 2, GameData::FROST_MIN_LEVEL,
     "Der Frostgrat ist erst ab Stufe %d zu bezwingen."},
    {GameData::FROST_GATE, GameData::HIGH_NORTH_ENTRY, 1, 0, nullptr},
    {GameData::DUSK_GATE_FROST, GameData::DUSK_ENTRY, 3, GameData::DUSK_MIN_LEVEL,
     "Das Dämmertor öffnet sich erst ab Stufe %d."},
    {GameData::DUSK_GATE, GameData::DUSK_GATE_FROST + Vec2{0.0, 6.0}, 2, 0, nullptr},
}};

// Compares squares, which spares the root; a point exactly at `reach` still counts as inside.
bool within(Vec2 a, Vec2 b, double reach) {
  return a.distance_squared_to(b) <= reach * reach;
}

}  // namespace

// Carries out at most one action per call: the first case that matches returns. `players.at`
// throws for an unknown id, so the caller must pass a peer that has a hero.
void ServerWorld::on_interact(PeerId id) {
  Hero& p = players.at(id);
  if (p.dead) return;
  if (p.flying) {
    _tell(id, "Lande zuerst.");
    return;
  }
  const double talk = GameData::TALK_RANGE;

  // The branch returns even when nothing here was in reach, so gates, NPC spots and gathering are
  // out of play inside an instance.
  if (p.dungeon != 0) {
    auto it = instances.find(p.dungeon);
    if (it == instances.end()) return;
    Instance& inst = it->second;
    const GameData::Dungeon& def = GameData::dungeon_def(inst.slot);
    const Vec2 origin = WorldLayout::dungeon_origin(inst.slot);
    if (within(p.pos, origin, talk)) {
      _leave_dungeon(p);
    } else if (def.home &&
               within(p.pos, origin + GameData::HOME_STASH_AT, GameData::SERVICE_RANGE)) {
      _send_stash(p);
    } else if (inst.chest && within(p.pos, origin + GameData::chest_local(def), talk)) {
      _open_chest(p, inst);
    }
    return;
  }

  // A portal and an NPC may both be in reach (the trainer stands 3.9 m from the home's door):
  // the nearer one is meant.
  const GameData::Dungeon* portal = nullptr;
  double portal_dist = 0.0;
  // The strict comparison keeps the earlier dungeon of the table when two portals are equally far.
  for (const auto& d : GameData::DUNGEONS)
    if (const double dist = p.pos.distance_to(d.portal);
        dist <= talk && (!portal || dist < portal_dist)) {
      portal = &d;
      portal_dist = dist;
    }
  const std::string npc(GameData::npc_at(p.pos, talk));
  const GameData::NpcSpot* spot = npc.empty() ? nullptr : GameData::find_npc(npc);
  // At equal distance the portal wins. With the portal at 2.0 and the NPC at 1.9 this falls
  // through, and a gate in reach still comes before the NPC.
  if (portal && (!spot || portal_dist <= p.pos.distance_to(spot->pos)))
    return _enter_dungeon(p, std::string(portal->key));

  for (const Gate& g : GATES) {
    if (!within(p.pos, g.at, talk)) continue;
    // `switches.frost` lifts the limit of whichever gate is tested, not just the Frost one. A
    // refusal ends the action instead of falling through to an NPC.
    if (g.min_level > 0 && p.level < g.min_level && !switches.frost) {
      _tell(id, strf(g.refusal, g.min_level));
      return;
    }
    _travel(p, g.to, g.zone);
    return;
  }

  if (npc.empty()) {
    _gather(p, now());
    return;
  }
  _talk(p, npc);
}

// The first matching key decides; a key that matches none of the tests does nothing.
void ServerWorld::_talk(Hero& p, const std::string& npc) {
  if (npc == "shrine_tablet") return _shrine_read(p);
  // Accepts exactly shrine0 to shrine2 and passes the digit as a number: "shrine2" gives 2.
  if (npc.size() == 7 && npc.starts_with("shrine") && npc[6] >= '0' && npc[6] <= '2')
    return _shrine_touch(p, npc[6] - '0');
  if (std::string_view smith = GameData::smith_name(npc); !smith.empty())
    return _send(p.id, Events::smith(smith));
  if (GameData::is_trader_npc(npc)) return _send(p.id, Events::shop());
  if (npc == "arena_board") return _show_arena_board(p);
  if (npc == "stable")
    return _send(p.id, Events::stable(p.mount, GameData::MOUNT_PRICE, p.gold,
                                      p.level >= GameData::MOUNT_MIN_LEVEL || switches.mount_any));
  if (npc == "tailor") return _send(p.id, Events::tailor(p.look, p.gold));
  if (GameData::is_board_npc(npc)) return _show_board(p);
  if (npc == "trainer") return _offer_skill(p);
  if (GameData::find_quest_giver(npc)) return _quest_dialog(p, npc);
}

void ServerWorld::_travel(Hero& p, Vec2 to, int zone) {
  p.pos = WorldLayout::resolve(to, GameData::PLAYER_RADIUS);
  // on_move drops reports that carry another number, so one still on its way from the old place
  // cannot move the hero back.
  ++p.seq;
  _send(p.id, Events::zone(zone));
  log_line("[server] %s travels to zone %d", p.name.c_str(), zone);
}

// One talk moves the quest by at most one step: accept, hand in, or hear what is left. Handing in
// does not accept the next quest; that takes another talk.
void ServerWorld::_quest_dialog(Hero& p, const std::string& giver_key) {
  const GameData::QuestGiver* g = GameData::find_quest_giver(giver_key);
  if (!g) return;
  const GameData::Quest* q = GameData::find_quest(p.quest);
  if (!q) return _send(p.id, Events::dialog(g->name, g->all_done));
  if (q->giver != giver_key)
    return _send(p.id, Events::dialog(g->name, GameData::giver_redirect(*g, q->giver)));
  if (!p.active_quest()) {
    p.qstate = "active";
    p.qcount = 0;
    _send(p.id, Events::dialog(q->title, std::string(q->offer) + "\n\n[Quest angenommen]"));
    return;
  }
  // The chain advances before the reward and the save, so the saved hero holds both the next quest
  // and the experience.
  if (p.qcount >= q->count) {
    ++p.quest;
    p.qstate = "none";
    p.qcount = 0;
    _send(p.id,
          Events::dialog(q->title, std::string(q->done) + "\n\n" + strf("+%d Erfahrung", q->xp)));
    _give_xp(p, q->xp);
    _save(p);
    return;
  }
  // With 3 of 5 done this reports 2 of 5 left.
  _send(p.id, Events::dialog(q->title, strf("Noch %d von %d. Ich zähle auf dich.",
                                            q->count - p.qcount, q->count)));
}

void ServerWorld::_count_quest_kill(Hero& p, std::string_view mob_type) {
  const GameData::Quest* q = GameData::find_quest(p.quest);
  if (!q || !p.active_quest() || q->type != mob_type) return;
  // Capped at the goal, so further kills change nothing; the quest itself advances in
  // _quest_dialog.
  p.qcount = std::min(p.qcount + 1, q->count);
}

}  // namespace wz
