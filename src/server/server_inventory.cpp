// What a hero does with his own items: equip, unequip, sell (one piece or all junk), socket and
// fuse runes; at a smith take runes out, shift a rune, add a socket, upgrade and craft; at a
// trader buy; drink a potion. Every handler checks all its conditions before it changes
// anything, and a `rune` notice always goes out before the `inv` that follows it.
#include <algorithm>
#include <cmath>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/service_notes.h"
#include "server/text_format.h"

namespace wz {

namespace {

bool bag_full(const Hero& p) {
  return item_count(p.bag) >= GameData::BAG_SIZE;
}

// Called before appending, because push_back on a json value that is neither an array nor null
// throws. Whatever else stood in the bag is replaced by an empty array.
void ensure_bag(Hero& p) {
  if (!p.bag.is_array()) p.bag = json::array();
}

std::string cost_text(int64_t cost) {
  return strf("Das kostet %lld Gold.", (long long)cost);
}

}  // namespace

// ---- lookups ----------------------------------------------------------------------------------

int ServerWorld::_bag_index(const Hero& p, int64_t item_id) const {
  // Returns the first match, or -1. The index holds only until the bag next loses an entry before
  // it, so callers look it up anew for each request.
  if (!p.bag.is_array()) return -1;
  for (size_t i = 0; i < p.bag.size(); ++i)
    if (get_int(p.bag[i], "id", -1) == item_id) return int(i);
  return -1;
}

// Worn pieces are searched before the bag, and a rune in the bag gives null, so the smith's work
// on gear cannot hit a loose rune. The pointer refers into the hero's own data: changes through it
// stick, but adding to or erasing from the bag can invalidate it.
json* ServerWorld::_find_gear(Hero& p, int64_t item_id) {
  if (p.equip.is_object())
    for (auto it = p.equip.begin(); it != p.equip.end(); ++it)
      if (it.value().is_object() && get_int(it.value(), "id", -1) == item_id) return &it.value();
  const int at = _bag_index(p, item_id);
  if (at < 0 || Loot::is_rune(p.bag[size_t(at)])) return nullptr;
  return &p.bag[size_t(at)];
}

// Includes the test for being alive, so the smith handlers that call this need no check of their
// own. An NPC counts as a smith when smith_name gives it a name that is not empty.
bool ServerWorld::_at_smith(const Hero& p) const {
  return !p.dead && !GameData::smith_name(GameData::npc_at(p.pos, GameData::SERVICE_RANGE)).empty();
}

bool ServerWorld::_at_trader(const Hero& p) const {
  return !p.dead && GameData::is_trader_npc(GameData::npc_at(p.pos, GameData::SERVICE_RANGE));
}

// ---- anywhere ---------------------------------------------------------------------------------

void ServerWorld::on_equip(PeerId id, int64_t item_id) {
  Hero& p = players.at(id);
  if (p.dead) return;
  const int at = _bag_index(p, item_id);
  if (at < 0) return;
  if (!Loot::can_equip(p.bag[size_t(at)], p.cls))
    return _tell(id, "Das kann deine Klasse nicht tragen.");
  // The slot is read before the item is moved out, since the moved-from value no longer has one.
  const std::string slot(Loot::slot(p.bag[size_t(at)]));
  json item = std::move(p.bag[size_t(at)]);
  p.bag.erase(p.bag.begin() + at);
  if (!p.equip.is_object()) p.equip = json::object();
  // A full bag still works: the worn piece takes the place the new one left.
  if (auto worn = p.equip.find(slot); worn != p.equip.end()) p.bag.push_back(std::move(*worn));
  p.equip[slot] = std::move(item);
  _apply_stats(p, false);
  _send_inv(p);
}

void ServerWorld::on_unequip(PeerId id, const std::string& slot) {
  Hero& p = players.at(id);
  if (p.dead || !p.equip.is_object()) return;
  auto worn = p.equip.find(slot);
  if (worn == p.equip.end()) return;
  if (bag_full(p)) return _tell(id, "Deine Tasche ist voll.");
  ensure_bag(p);
  // The worn entry is moved into the bag first and its emptied key erased after. Erasing first
  // would invalidate the iterator the item is read through.
  p.bag.push_back(std::move(*worn));
  p.equip.erase(worn);
  _apply_stats(p, false);
  _send_inv(p);
}

void ServerWorld::on_sell(PeerId id, int64_t item_id) {
  Hero& p = players.at(id);
  const int at = _bag_index(p, item_id);
  if (at < 0) return;
  // The price is read while the item still lies in the bag; after the erase the index would name
  // the next item or run past the end.
  p.gold += Loot::sell_price(p.bag[size_t(at)]);
  p.bag.erase(p.bag.begin() + at);
  _send_inv(p);
  _save(p);
}

void ServerWorld::_sell_junk(Hero& p) {
  if (!p.bag.is_array()) return;
  int count = 0;
  int64_t gold = 0;
  // Running backwards lets entries be erased on the way: removing index 2 shifts only those behind
  // it, and 1 and 0 are still to come. The test reads i before lowering it, so an unsigned i stops
  // cleanly at 0 and an empty bag is never entered.
  for (size_t i = p.bag.size(); i-- > 0;) {
    if (!Loot::is_junk(p.bag[i])) continue;
    gold += Loot::sell_price(p.bag[i]);
    p.bag.erase(p.bag.begin() + std::ptrdiff_t(i));
    ++count;
  }
  // Without junk nothing is sent or saved. Otherwise the whole sale is booked as one sum, with one
  // notice and one save however many pieces went.
  if (count == 0) return;
  p.gold += gold;
  _send(p.id, Events::chat(
                  "", strf("%d gewöhnliche Teile verkauft: +%lld Gold.", count, (long long)gold)));
  _send_inv(p);
  _save(p);
}

void ServerWorld::on_socket(PeerId id, int64_t item_id, int64_t rune_id) {
  Hero& p = players.at(id);
  if (p.dead) return;
  const int at = _bag_index(p, rune_id);
  if (at < 0 || !Loot::is_rune(p.bag[size_t(at)])) return;
  // A copy, because the rune is still needed for the notice after its bag entry has been erased.
  const json rune = p.bag[size_t(at)];

  // Worn gear is searched first, then the bag. The rune is erased only after Loot::socket has
  // accepted it, so a missing target or a full one costs the player nothing.
  json* target = nullptr;
  if (p.equip.is_object())
    for (auto it = p.equip.begin(); it != p.equip.end() && !target; ++it)
      if (get_int(it.value(), "id", -1) == item_id) target = &it.value();
  if (!target) {
    const int t = _bag_index(p, item_id);
    if (t >= 0) target = &p.bag[size_t(t)];
  }
  // A rune never takes a rune, so the rune cannot be put into itself.
  if (!target || !Loot::socket(*target, rune)) return _tell(id, "Kein freier Sockel.");
  const std::string target_name = Loot::item_name(*target);
  // The target, if it lies in the bag, moves when the rune before it goes: it is not used again.
  p.bag.erase(p.bag.begin() + at);
  _apply_stats(p, false);
  _send(id, Events::rune(
                strf("%s in %s eingesetzt.", Loot::item_name(rune).c_str(), target_name.c_str()),
                notes::colour(Loot::color(rune))));
  _send_inv(p);
}

void ServerWorld::on_fuse(PeerId id, int64_t rune_id) {
  Hero& p = players.at(id);
  if (p.dead) return;
  ensure_bag(p);
  // next_item supplies the number for the new rune and goes up only when the fusion succeeds. This
  // handler neither removes the used runes nor appends the result: both are left to Loot::fuse,
  // which is given the bag.
  json made = Loot::fuse(p.bag, rune_id, p.next_item);
  if (made.empty())
    return _tell(id, strf("Dafür brauchst du %d gleiche Runen.", GameData::RUNE_FUSE_COUNT));
  ++p.next_item;
  _send(id, Events::rune(strf("Verschmolzen: %s!", Loot::item_name(made).c_str()),
                         notes::colour(Loot::color(made))));
  _send_inv(p);
}

// ---- at a smith -------------------------------------------------------------------------------

void ServerWorld::on_unsocket(PeerId id, int64_t item_id) {
  Hero& p = players.at(id);
  if (!_at_smith(p)) return;
  json* gear = _find_gear(p, item_id);
  if (!gear) return;
  // The runes are counted before anything is taken, so that the price and the room for all of them
  // can be checked first. With three runes and two free places the request is refused whole; none
  // are taken out singly.
  const int count = item_count(get_field(*gear, "runes"));
  if (count == 0) return;
  const int cost = Loot::unsocket_cost(*gear);
  if (p.gold < cost) return _tell(id, cost_text(cost));
  if (item_count(p.bag) + count > GameData::BAG_SIZE) return _tell(id, "Deine Tasche ist zu voll.");
  p.gold -= cost;
  json runes = Loot::unsocket(*gear, p.next_item);
  const std::string name = Loot::item_name(*gear);
  // Each freed rune needs its own number, so the counter moves on by as many as came out: from 40
  // with three runes it goes to 43. The next item made then cannot share a number with them.
  p.next_item += int64_t(runes.size());
  ensure_bag(p);
  // From here on `gear` is not used: it may point into the bag, which the appends can move.
  for (auto& r : runes) p.bag.push_back(std::move(r));
  _apply_stats(p, false);
  _send(id, Events::rune(strf("%d Rune(n) aus %s gelöst.", int(runes.size()), name.c_str()),
                         notes::SMITH_WORK));
  _send_inv(p);
  _save(p);
}

void ServerWorld::_shift_rune(Hero& p, int64_t rune_id) {
  if (!_at_smith(p)) return;
  const int at = _bag_index(p, rune_id);
  if (at < 0 || !Loot::is_rune(p.bag[size_t(at)])) return;
  json& rune = p.bag[size_t(at)];
  const int cost = Loot::shift_cost(rune);
  // A negative cost marks a rune that cannot be shifted, and the request ends without an answer.
  if (cost < 0) return;
  if (p.gold < cost) return _tell(p.id, cost_text(cost));
  p.gold -= cost;
  // The old name is taken before the kind changes, because the notice shows both. The rune is
  // altered in place and keeps its id and its position; as it lies loose in the bag, the worn
  // totals need no new calculation.
  const std::string old_name = Loot::item_name(rune);
  rune["rune"] = Loot::shift_kind(get_text(rune, "rune"));
  _send(p.id,
        Events::rune(strf("%s gewandelt: %s.", old_name.c_str(), Loot::item_name(rune).c_str()),
                     notes::colour(Loot::color(rune))));
  _send_inv(p);
  _save(p);
}

void ServerWorld::on_add_socket(PeerId id, int64_t item_id) {
  Hero& p = players.at(id);
  if (!_at_smith(p)) return;
  json* gear = _find_gear(p, item_id);
  // Gear that was not found gets the same -1 as gear that takes no further socket, so one test and
  // one message cover both.
  const int cost = gear ? Loot::extra_socket_cost(*gear) : -1;
  if (cost < 0) return _tell(id, "Mehr Sockel gehen nicht.");
  if (p.gold < cost) return _tell(id, cost_text(cost));
  p.gold -= cost;
  (*gear)["xs"] = std::max<int64_t>(0, get_int(*gear, "xs", 0)) + 1;
  const std::string name = Loot::item_name(*gear);
  // A new empty socket ends a resonance: the worn totals change with it.
  _apply_stats(p, false);
  _send(id, Events::rune(strf("Neuer Sockel in %s!", name.c_str()), notes::SMITH_WORK));
  _send_inv(p);
  _save(p);
}

void ServerWorld::on_upgrade(PeerId id, int64_t item_id) {
  Hero& p = players.at(id);
  if (!_at_smith(p)) return;
  json* gear = _find_gear(p, item_id);
  const int cost = gear ? Loot::upgrade_cost(*gear) : -1;
  if (cost < 0) return _tell(id, "Weiter lässt sich das nicht veredeln.");
  if (p.gold < cost) return _tell(id, cost_text(cost));
  p.gold -= cost;
  // The gold is gone before the roll, so the attempt is paid for whatever its outcome.
  // Loot::upgrade changes the piece itself and returns a word for the result. Name and level are
  // read afterwards and therefore show the new state, which also decides whether everyone online
  // is told.
  const std::string result(Loot::upgrade(*gear, global_rng().randf()));
  const std::string name = Loot::item_name(*gear);
  const int level = int(get_int(*gear, "up", 0));
  if (result == "ok") {
    _send(id, Events::rune(strf("Veredelt: %s!", name.c_str()), notes::UPGRADE_OK, result));
    if (level >= GameData::UPGRADE_GLOW_FROM)
      _broadcast_all(
          Events::chat("", strf("%s hat %s geschmiedet.", p.name.c_str(), name.c_str())));
  } else if (result == "fail") {
    _send(id,
          Events::rune(strf("Der Versuch misslingt. %s glüht nach (Schmiedeglut).", name.c_str()),
                       notes::UPGRADE_FAIL, result));
  } else if (result == "drop") {
    _send(id, Events::rune(strf("Zu heiß geschmiedet! %s verliert eine Stufe.", name.c_str()),
                           notes::UPGRADE_DROP, result));
  }
  // Runs for every outcome, because a worn piece may have gained or lost a level.
  _apply_stats(p, false);
  _send_inv(p);
  _save(p);
}

void ServerWorld::on_craft(PeerId id, int64_t index) {
  Hero& p = players.at(id);
  // The index comes from the client as a signed 64-bit number, so both ends are tested before it
  // is converted and used on the table.
  if (p.dead || index < 0 || index >= int64_t(GameData::RECIPES.size()) || !_at_smith(p)) return;
  const GameData::Offer& recipe = GameData::RECIPES[size_t(index)];
  // All materials are checked before any is taken. If the second of two is short, the first stays
  // untouched, and the message lists everything the recipe needs.
  for (const auto& need : recipe.mats) {
    auto have = p.mats.find(std::string(need.mat));
    if (have == p.mats.end() || have->second < need.count)
      return _tell(id, "Dir fehlt Material: " + Loot::mats_text(recipe.mats));
  }
  if (p.gold < recipe.price) return _tell(id, cost_text(recipe.price));
  const bool potion = recipe.kind == "potion";
  // Potions are a counter with its own limit and take no bag space, so only other goods need a
  // free place. With a limit of 10, a hero holding 9 is refused a recipe that yields 2, rather
  // than given one.
  if (potion && p.potions + recipe.count > GameData::POTION_MAX)
    return _tell(id, strf("Mehr als %d Tränke kannst du nicht tragen.", GameData::POTION_MAX));
  if (!potion && bag_full(p)) return _tell(id, "Deine Tasche ist voll.");
  json item;
  if (!potion) {
    // The item is built before payment, so a recipe that gives nothing for this class costs
    // neither gold nor materials. next_item is only lent here and moves on once the item is
    // certain.
    item = Loot::craft_item(recipe, p.cls, p.next_item);
    if (item.empty()) return;
  }

  for (const auto& need : recipe.mats) p.mats[std::string(need.mat)] -= need.count;
  p.gold -= recipe.price;
  if (potion) {
    p.potions += recipe.count;
    const GameData::Material* herb = GameData::material("herb");
    const std::string name(GameData::POTION_NAME);
    _send(id, Events::rune(strf("Hergestellt: %d\u00d7 %s", recipe.count, name.c_str()),
                           herb ? notes::colour(herb->color) : notes::GATHER_LEVEL));
  } else {
    ++p.next_item;
    const std::string name = Loot::item_name(item);
    const Colour c = notes::colour(Loot::color(item));
    ensure_bag(p);
    p.bag.push_back(std::move(item));
    _send(id, Events::rune(strf("Hergestellt: %s", name.c_str()), c));
  }
  _send_inv(p);
  _save(p);
}

// ---- at a trader ------------------------------------------------------------------------------

void ServerWorld::on_buy(PeerId id, int64_t index) {
  Hero& p = players.at(id);
  if (p.dead || index < 0 || index >= int64_t(GameData::SHOP.size()) || !_at_trader(p)) return;
  const GameData::Offer& offer = GameData::SHOP[size_t(index)];
  if (offer.off)
    return _tell(id, "Runen verkaufe ich nicht mehr. Die musst du dir draußen verdienen.");
  if (p.gold < offer.price) return _tell(id, cost_text(offer.price));
  if (bag_full(p)) return _tell(id, "Deine Tasche ist voll.");
  // Built before the gold is taken: if no item results, the hero keeps his gold and the number in
  // next_item stays free.
  json item = Loot::shop_item(offer, p.cls, p.next_item);
  if (item.empty()) return;
  ++p.next_item;
  p.gold -= offer.price;
  // Name and colour are read now because the item is moved into the bag before the notice is sent.
  const std::string name = Loot::item_name(item);
  const Colour c = notes::colour(Loot::color(item));
  ensure_bag(p);
  p.bag.push_back(std::move(item));
  _send(id, Events::rune(strf("Gekauft: %s", name.c_str()), c));
  _send_inv(p);
  _save(p);
}

// ---- potions ----------------------------------------------------------------------------------

void ServerWorld::on_potion(PeerId id) {
  Hero& p = players.at(id);
  if (p.dead) return;
  if (p.potions <= 0) return _tell(id, "Keine Tränke. Stell sie beim Schmied her (Handwerk).");
  const double t = now();
  // A request during the cooldown is dropped without a message and uses up no potion.
  if (t < p.pot_at) return;
  if (p.hp >= p.maxhp) return _tell(id, "Du bist unverletzt.");
  --p.potions;
  p.pot_at = t + GameData::POTION_COOLDOWN;
  // The potion restores a share of maximum health, capped at what is missing. With maxhp 200, hp
  // 190 and a share of 0.3 this is min(10, 60) = 10, so hp never passes maxhp. Only the broadcast
  // number is rounded; hp keeps the exact value.
  const double heal = std::min(p.maxhp - p.hp, GameData::POTION_HEAL * p.maxhp);
  p.hp += heal;
  _broadcast(p.pos, Events::potion(id, std::llround(heal)));
  _send_inv(p);
}

}  // namespace wz
