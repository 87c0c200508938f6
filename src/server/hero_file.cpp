/*
 * Turns a stored JSON record into a Hero and back. Loading passes the fields through type checks,
 * fallbacks and clamps, so a broken one falls back by itself, and ends with repair_ids, which
 * needs the bag, stash, equipment and id counter already in place. Saving writes the members under
 * the same keys, together with the current quest version, so that a later load knows what to
 * migrate the quest index from.
 */
#include "server/hero_file.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "rules/game_data.h"
#include "rules/game_data_items.h"

namespace wz {

namespace {

std::vector<std::string> text_list(const json& v) {
  std::vector<std::string> out;
  if (!v.is_array()) return out;
  for (const auto& e : v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

// Only item records (objects) survive in a bag-like list.
json item_list(const json& v) {
  json out = json::array();
  if (!v.is_array()) return out;
  for (const auto& e : v)
    if (e.is_object()) out.push_back(e);
  return out;
}

// Entries keep their keys; a value that is not an object is dropped, so repair_item can index what
// is left as records.
json item_map(const json& v) {
  json out = json::object();
  if (!v.is_object()) return out;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.value().is_object()) out[it.key()] = it.value();
  return out;
}

// Keeps NaN and infinity out of the position, where they would make distance tests meaningless.
double finite_or(double v, double fallback) {
  return std::isfinite(v) ? v : fallback;
}

// First pass of repair_ids over one item. An item without an id draws from the counter before the
// other ids are known, so it may take a number that a later item already holds; the second pass
// settles that.
void repair_item(json& item, Hero& hero, int64_t& highest) {
  const json& id = get_field(item, "id");
  if (id.is_null()) {
    item["id"] = hero.next_item++;
  } else {
    item["id"] = to_int(id, 0);
  }
  highest = std::max(highest, to_int(item["id"], 0));
  if (item.contains("tier")) item["tier"] = to_int(item["tier"], 0);
}

}  // namespace

void load_hero_file(Hero& hero, const json& file) {
  if (!file.is_object()) return;
  std::string cls = get_text(file, "cls");
  if (GameData::find_class(cls)) hero.cls = cls;
  if (file.contains("sec")) {
    std::string sec = get_text(file, "sec");
    hero.sec = GameData::find_class(sec) ? sec : std::string();
  }
  // Also covers a file with an unknown class, where the class the hero already had may equal the
  // stored second one.
  if (hero.sec == hero.cls) hero.sec.clear();
  hero.level = int(std::clamp<int64_t>(get_int(file, "level", 1), 1, GameData::MAX_LEVEL));
  hero.xp = std::max<int64_t>(0, get_int(file, "xp", 0));
  int64_t quest = std::max<int64_t>(0, get_int(file, "quest", 0));
  // Migrated before the upper limit is applied, because the stored index counts in the file's own
  // quest version.
  quest = GameData::migrate_quest(quest, get_int(file, "qv", QUEST_FILE_VERSION_DEFAULT));
  hero.quest = int(std::min<int64_t>(quest, int64_t(GameData::QUESTS.size())));
  const GameData::Quest* q = GameData::find_quest(hero.quest);
  // A stored 14 on a quest with a count of 10 becomes 10; without a quest the progress is 0.
  hero.qcount = int(std::clamp<int64_t>(get_int(file, "qcount", 0), 0, q ? q->count : 0));
  std::string qstate = get_text(file, "qstate", "none");
  hero.qstate = (qstate == "active" && q) ? "active" : "none";

  hero.pos = {finite_or(get_real(file, "x", 0.0), 0.0), finite_or(get_real(file, "z", 9.0), 9.0)};
  hero.bag = item_list(get_field(file, "bag"));
  hero.equip = item_map(get_field(file, "equip"));
  hero.gold = std::max<int64_t>(0, get_int(file, "gold", 0));
  hero.next_item = std::max<int64_t>(1, get_int(file, "next_item", 1));
  hero.cards = text_list(get_field(file, "cards"));
  // Unknown material keys are dropped and negative amounts become 0.
  hero.mats.clear();
  const json& mats = get_field(file, "mats");
  if (mats.is_object())
    for (auto it = mats.begin(); it != mats.end(); ++it)
      if (GameData::material(it.key()))
        hero.mats[it.key()] = std::max<int64_t>(0, to_int(it.value()));
  hero.potions = std::max<int64_t>(0, get_int(file, "potions", 0));
  hero.gskill = std::max<int64_t>(0, get_int(file, "gskill", 0));
  hero.pk = std::max<int64_t>(0, get_int(file, "pk", 0));
  hero.mount = get_bool(file, "mount", false);
  hero.home = get_bool(file, "home", false);
  hero.stash.assign(item_list(get_field(file, "stash")));
  hero.learned = text_list(get_field(file, "learned"));
  hero.swaps.clear();
  const json& swaps = get_field(file, "swaps");
  if (swaps.is_object())
    for (auto it = swaps.begin(); it != swaps.end(); ++it)
      if (it.value().is_string()) hero.swaps[it.key()] = it.value().get<std::string>();
  hero.shrine_day = get_text(file, "shrine_day");
  hero.daily = task_book(get_field(file, "daily"), "day");
  hero.weekly = task_book(get_field(file, "weekly"), "week");
  repair_ids(hero);
}

void repair_ids(Hero& hero) {
  // Repaired as a local list; the new ids reach hero.stash only through the assign at the end.
  json stash = hero.stash.list();
  int64_t highest = 0;
  for (auto& item : hero.bag) repair_item(item, hero, highest);
  for (auto& item : stash) repair_item(item, hero, highest);
  for (auto it = hero.equip.begin(); it != hero.equip.end(); ++it)
    repair_item(it.value(), hero, highest);
  // A file whose counter lags behind its items would hand out an id twice.
  hero.next_item = std::max(hero.next_item, highest + 1);
  // A damaged file may still hold an id twice (or a junk one): such items get fresh ids, so an
  // operation by id always finds exactly one item.
  std::unordered_set<int64_t> seen;
  // The first holder in bag, stash, equipment order keeps its id. With next_item 1 and a bag of
  // one item without an id followed by one with id 1, the first pass numbers the first item 1 and
  // leaves next_item at 2; here the first keeps 1 and the second becomes 2.
  auto unique = [&](json& item) {
    int64_t id = to_int(item["id"], 0);
    if (id <= 0 || !seen.insert(id).second) {
      item["id"] = hero.next_item;
      seen.insert(hero.next_item++);
    }
  };
  for (auto& item : hero.bag) unique(item);
  for (auto& item : stash) unique(item);
  for (auto it = hero.equip.begin(); it != hero.equip.end(); ++it) unique(it.value());
  hero.stash.assign(stash);
}

// The name, auth, account and look are written here, but load_hero_file does not take them over,
// so its caller has to restore them separately. An auth member that is not an object is saved as
// {}.
json hero_file_record(const Hero& hero) {
  json mats = json::object();
  for (const auto& [key, n] : hero.mats) mats[key] = n;
  json swaps = json::object();
  for (const auto& [slot, skill] : hero.swaps) swaps[slot] = skill;
  return json{{"name", hero.name},
              {"cls", hero.cls},
              {"sec", hero.sec},
              {"level", hero.level},
              {"xp", hero.xp},
              {"quest", hero.quest},
              {"qv", GameData::QUEST_VERSION},
              {"qcount", hero.qcount},
              {"qstate", hero.qstate},
              {"x", hero.pos.x},
              {"z", hero.pos.z},
              {"bag", hero.bag},
              {"equip", hero.equip},
              {"gold", hero.gold},
              {"next_item", hero.next_item},
              {"cards", hero.cards},
              {"mats", std::move(mats)},
              {"potions", hero.potions},
              {"gskill", hero.gskill},
              {"pk", hero.pk},
              {"mount", hero.mount},
              {"home", hero.home},
              {"stash", hero.stash.list()},
              {"learned", hero.learned},
              {"swaps", std::move(swaps)},
              {"shrine_day", hero.shrine_day},
              {"daily", task_json(hero.daily, "day")},
              {"weekly", task_json(hero.weekly, "week")},
              {"auth", hero.auth.is_object() ? hero.auth : json::object()},
              {"account", hero.account},
              {"look", look_json(hero.look)}};
}

}  // namespace wz
