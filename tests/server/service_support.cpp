/*
 * Builds item records and times for the tests and boils a hero's state down to values they can
 * compare. The event helpers reduce what the transport recorded to type names, in the order
 * received. On the item side `item_ids` gathers ids from bag, stash, equipment and ground loot,
 * and `ledger_fault` judges that list together with the limits. Reading leaves world and hero
 * untouched; only `stand_at_stash` changes them.
 */
#include "server/service_support.h"

#include <algorithm>
#include <set>

#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/events.h"

namespace wz::test {

json gear(int64_t id, const std::string& base, int r, int lvl, int atk, int hp, int mp) {
  return json{{"id", id},   {"base", base}, {"r", r},
              {"lvl", lvl}, {"suffix", ""}, {"runes", json::array()},
              {"atk", atk}, {"hp", hp},     {"mp", mp}};
}

json rune(const std::string& kind, int tier, int64_t id) {
  return Loot::make_rune(kind, tier, id);
}

int64_t utc(int year, int month, int day, int hour, int minute) {
  // Days from the civil date (proleptic Gregorian calendar).
  year -= month <= 2;
  // Years are counted from March, so a leap day falls at the end. For 1 January 1970 the year is
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives day 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60;
}

std::vector<std::string> event_types(const RecordingTransport& t, PeerId peer) {
  std::vector<std::string> out;
  for (const auto& e : t.events(peer)) out.push_back(e["t"]);
  return out;
}

std::vector<std::string> order_of(const RecordingTransport& t, PeerId peer,
                                  const std::vector<std::string>& types) {
  std::vector<std::string> out;
  // The order of `types` has no influence, and a type that came twice is listed twice.
  for (const auto& type : event_types(t, peer))
    if (std::find(types.begin(), types.end(), type) != types.end()) out.push_back(type);
  return out;
}

json holdings(const TestWorld& w, const Hero& p) {
  json mats = json::object();
  for (const auto& [k, n] : p.mats) mats[k] = n;
  json ground = json::array();
  // Loot is looked up with `find` because the world is const; a hero without an entry gets an
  // empty list.
  if (auto it = w.ground_loot.find(p.name); it != w.ground_loot.end())
    for (const auto& g : it->second) ground.push_back(g.item());
  return json{{"bag", p.bag},          {"equip", p.equip}, {"stash", p.stash.list()},
              {"gold", p.gold},        {"mats", mats},     {"potions", p.potions},
              {"next", p.next_item},   {"ground", ground}, {"look", look_json(p.look)},
              {"home", p.home},        {"mount", p.mount}, {"learned", p.learned},
              {"swaps", swaps_json(p)}};
}

std::vector<int64_t> item_ids(const TestWorld& w, const Hero& p) {
  std::vector<int64_t> ids;
  for (const auto& item : p.bag) ids.push_back(get_int(item, "id", -1));
  for (const auto& item : p.stash.list()) ids.push_back(get_int(item, "id", -1));
  for (auto it = p.equip.begin(); it != p.equip.end(); ++it)
    ids.push_back(get_int(it.value(), "id", -1));
  if (auto it = w.ground_loot.find(p.name); it != w.ground_loot.end())
    for (const auto& g : it->second) ids.push_back(get_int(g.item(), "id", -1));
  return ids;
}

std::string ledger_fault(const TestWorld& w, const Hero& p) {
  std::set<int64_t> seen;
  for (int64_t id : item_ids(w, p)) {
    // With next_item at 5, ids 1 to 4 pass. A record without an id arrives here as -1 and is
    // reported too.
    if (id < 1 || id >= p.next_item) return "id " + std::to_string(id) + " outside the counter";
    if (!seen.insert(id).second) return "id " + std::to_string(id) + " twice";
  }
  if (item_count(p.bag) > 30) return "bag over 30";
  if (p.stash.size() > 30) return "stash over 30";
  for (auto it = p.equip.begin(); it != p.equip.end(); ++it)
    if (Loot::slot(it.value()) != it.key()) return "item in the wrong slot " + it.key();
  return "";
}

void stand_at_stash(TestWorld& w, Hero& p, int64_t instance_id) {
  const int slot = 4 * GameData::DUNGEON_SLOTS;  // the first home slot
  // Instance and position use the same slot, so the hero stands inside his own home. A second hero
  // needs another instance id, or his home replaces this one.
  w.instances[instance_id] = make_instance(instance_id, slot, -p.id, "home");
  p.dungeon = instance_id;
  p.pos = WorldLayout::dungeon_origin(slot) + GameData::HOME_STASH_AT + Vec2{0.5, 0.0};
}

}  // namespace wz::test
