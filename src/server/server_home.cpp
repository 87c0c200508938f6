// The home and its stash, the horse, the dragon and the tailor.
#include <algorithm>

#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/service_notes.h"
#include "server/text_format.h"

namespace wz {

namespace {

// Compares squared lengths, so no root is taken, and the edge counts as inside: an offset of (3,
// 4) with a reach of 5 gives 25 <= 25, which is true.
bool within(Vec2 a, Vec2 b, double reach) {
  return a.distance_squared_to(b) <= reach * reach;
}

// Inside a dungeon instance or its slot: no riding, no flight.
bool in_instance_area(const Hero& p) {
  return p.dungeon != 0 || WorldLayout::dungeon_slot(p.pos) >= 0;
}

// The last entry with the id, or -1.
int last_index(const json& list, int64_t id) {
  // Anything but an array counts as holding nothing. The search runs from the back, so of two
  // entries sharing an id the later one is found, whereas _bag_index finds the earlier one.
  if (!list.is_array()) return -1;
  for (int i = int(list.size()) - 1; i >= 0; --i)
    if (get_int(list[size_t(i)], "id", -1) == id) return i;
  return -1;
}

}  // namespace

// ---- home and stash ---------------------------------------------------------------------------

void ServerWorld::_offer_home(Hero& p) {
  _send(p.id, Events::house(p.home, GameData::HOME_PRICE, p.gold,
                            p.level >= GameData::HOME_MIN_LEVEL || switches.home_any));
}

void ServerWorld::_buy_home(Hero& p) {
  // A hero who already has a home stops here, so a repeated request cannot charge him twice. These
  // conditions end the call silently; the ones below tell the player what is missing.
  if (p.home || p.dead || in_instance_area(p) ||
      !within(p.pos, GameData::HOME_DOOR, GameData::SERVICE_RANGE))
    return;
  // The purchase carries the hero inside at once; nobody rides a dragon into his house.
  if (p.flying) return _tell(p.id, "Lande zuerst.");
  if (p.level < GameData::HOME_MIN_LEVEL && !switches.home_any)
    return _tell(p.id, strf("Ein eigenes Haus gibt es ab Stufe %d.", GameData::HOME_MIN_LEVEL));
  if (p.gold < GameData::HOME_PRICE) return _tell(p.id, "Dafür reicht dein Gold nicht.");
  p.gold -= GameData::HOME_PRICE;
  p.home = true;
  const std::string home(GameData::HOME_NAME);
  _send(p.id, Events::rune(strf("Die %s gehört jetzt dir!", home.c_str()), notes::PURCHASE));
  _send_inv(p);
  // Gold and the home flag have both changed by now, so the save covers the whole purchase before
  // the hero is moved inside.
  _save(p);
  _enter_dungeon(p, "home");
}

// The chest has no fixed place in the world: it is the origin of the instance's slot plus a
// constant offset. With an origin of (1000, 0) and an offset of (2, 3) it would stand at (1002,
// 3). Any instance of another kind has no stash.
bool ServerWorld::_at_stash(const Hero& p) const {
  if (p.dungeon == 0) return false;
  auto it = instances.find(p.dungeon);
  if (it == instances.end() || it->second.kind != "home") return false;
  const Vec2 chest = WorldLayout::dungeon_origin(it->second.slot) + GameData::HOME_STASH_AT;
  return within(p.pos, chest, GameData::SERVICE_RANGE);
}

void ServerWorld::_send_stash(Hero& p) {
  _send(p.id, Events::stash(p.stash.list(), GameData::HOME_STASH_SIZE));
}

void ServerWorld::_stash_move(Hero& p, bool into, int64_t item_id) {
  if (!_at_stash(p)) return;
  if (!p.bag.is_array()) p.bag = json::array();
  // The stash is changed in this local value and written back with assign() at the end, while the
  // bag is changed in place. An early return therefore leaves both as they were. The references
  // below let one piece of code serve both directions.
  json stash = p.stash.list();
  json& from = into ? p.bag : stash;
  json& to = into ? stash : p.bag;
  const int at = last_index(from, item_id);
  if (at < 0) return;
  const int room = into ? GameData::HOME_STASH_SIZE : GameData::BAG_SIZE;
  if (int(to.size()) >= room)
    return _tell(p.id, into ? "Das Lager ist voll." : "Deine Tasche ist voll.");
  // The move leaves an empty value at the old index, which the erase then removes. The two lists
  // are separate arrays, so appending to one does not shift the index in the other.
  to.push_back(std::move(from[size_t(at)]));
  from.erase(from.begin() + at);
  p.stash.assign(stash);
  _send_inv(p);
  _send_stash(p);
  _save(p);
}

// ---- the horse --------------------------------------------------------------------------------

void ServerWorld::_buy_mount(Hero& p) {
  if (p.mount || GameData::npc_at(p.pos, GameData::SERVICE_RANGE) != "stable") return;
  if (p.level < GameData::MOUNT_MIN_LEVEL && !switches.mount_any)
    return _tell(p.id, strf("Ein Reittier gibt es ab Stufe %d.", GameData::MOUNT_MIN_LEVEL));
  if (p.gold < GameData::MOUNT_PRICE) return _tell(p.id, "Dafür reicht dein Gold nicht.");
  p.gold -= GameData::MOUNT_PRICE;
  p.mount = true;
  const std::string horse(GameData::MOUNT_NAME);
  _send(p.id,
        Events::rune(strf("Du besitzt jetzt ein %s! Knopf \"Reiten\" oder Taste M.", horse.c_str()),
                     notes::PURCHASE));
  _send_inv(p);
  _save(p);
}

void ServerWorld::_toggle_mount(Hero& p) {
  // One request serves three states: in the air it becomes a landing, on the horse a dismount, on
  // foot a mount. The place and combat limits below apply only to mounting.
  if (p.flying) return _toggle_fly(p);
  if (p.mounted) return _dismount(p);
  if (!p.mount || p.dead) return;
  if (in_instance_area(p) || WorldLayout::in_arena(p.pos))
    return _tell(p.id, "Hier kannst du nicht reiten.");
  if (now() - p.fight_at < GameData::MOUNT_COMBAT_LOCK)
    return _tell(p.id, "Nicht mitten im Kampf.");
  p.mounted = true;
  _broadcast(p.pos, Events::mount(p.id, true));
}

void ServerWorld::_dismount(Hero& p) {
  // Flying implies mounted, since take-off sets both flags. Refusing here keeps that pair intact:
  // a flying hero can only come down through the landing branch of _toggle_fly, which also checks
  // the ground.
  if (p.flying || !p.mounted) return;
  p.mounted = false;
  _broadcast(p.pos, Events::mount(p.id, false));
}

// ---- the dragon -------------------------------------------------------------------------------

void ServerWorld::_toggle_fly(Hero& p) {
  if (p.flying) {
    if (!WorldLayout::can_land(p.pos))
      return _tell(p.id, "Hier kannst du nicht landen. Flieg zu einem Gebiet.");
    // Landing clears both flags, so a hero who took off from his horse ends on foot. The position
    // is resolved before the broadcast, so the notice is sent around the place where he really
    // stands.
    p.flying = false;
    p.mounted = false;
    p.pos = WorldLayout::resolve(p.pos, GameData::PLAYER_RADIUS);
    ++p.seq;
    _broadcast(p.pos, Events::mount(p.id, false, true));
    return;
  }
  if (p.dead || !dragon_allowed(p)) {
    const std::string dragon(GameData::DRAGON_NAME_OBJECT);
    return _tell(
        p.id, strf("Den %s erhältst du ab Stufe %d.", dragon.c_str(), GameData::DRAGON_MIN_LEVEL));
  }
  if (in_instance_area(p) || WorldLayout::in_arena(p.pos))
    return _tell(p.id, "Hier kannst du nicht fliegen.");
  // fight_at is compared with the current time, so the lock runs out by itself: with a lock of 5
  // seconds and a fight at 100, take-off is refused until 105. Landing has no such limit.
  if (now() - p.fight_at < GameData::MOUNT_COMBAT_LOCK)
    return _tell(p.id, "Nicht mitten im Kampf.");
  p.mounted = true;
  p.flying = true;
  _release_monsters(p);
  _broadcast(p.pos, Events::mount(p.id, true, true));
}

// ---- the tailor -------------------------------------------------------------------------------

void ServerWorld::_tailor(Hero& p, int64_t cape, bool helm) {
  if (p.dead || GameData::npc_at(p.pos, GameData::SERVICE_RANGE) != "tailor") return;
  // The requested number is forced into range because it is used as an index into CAPE_COLORS
  // below: -4 becomes 0, and anything above CAPE_MAX becomes CAPE_MAX.
  const int index = int(std::clamp<int64_t>(cape, 0, CAPE_MAX));
  // Only a change of cape costs gold. Showing or hiding the helm is free, and asking for the cape
  // already worn gives a cost of 0, which also leaves the price out of the notice.
  const int64_t cost = index != p.look.cape ? GameData::TAILOR_CAPE_PRICE : 0;
  if (cost > p.gold) return _tell(p.id, "Dafür reicht dein Gold nicht.");
  p.gold -= cost;
  p.look = {index, helm};
  _send(p.id, Events::look(p.look));
  const std::string paid = cost > 0 ? strf("  (-%lld Gold)", (long long)cost) : std::string();
  const std::string tailor(GameData::TAILOR_NAME);
  const std::string colour(GameData::CAPE_COLORS[size_t(index)].name);
  _send(p.id, Events::rune(strf("%s: Umhang %s%s", tailor.c_str(), colour.c_str(), paid.c_str()),
                           notes::TAILOR));
  _send_inv(p);
  _save(p);
}

}  // namespace wz
