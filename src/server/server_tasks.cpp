// Daily and weekly tasks (records renewed lazily at the UTC day and week change, progress,
// rewards and the all-done bonuses), the notice boards, and gathering at the gather spots.
#include <algorithm>
#include <limits>

#include "core/clock.h"
#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_services.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/service_notes.h"
#include "server/text_format.h"

namespace wz {

namespace {

json task_entry(int64_t index, int64_t need) {
  return json{{"i", index}, {"need", need}, {"prog", 0}, {"done", false}};
}

// A stored list that is not a list reads as no tasks.
json& tasks_of(json& record) {
  json& list = record["tasks"];
  if (!list.is_array()) list = json::array();
  return list;
}

bool all_done(const json& tasks) {
  if (!tasks.is_array() || tasks.empty()) return false;
  for (const auto& t : tasks)
    if (!get_bool(t, "done")) return false;
  return true;
}

bool matches(const json& task, std::string_view kind, std::string_view what) {
  // A damaged file's task without a need would pay out on any progress.
  if (get_int(task, "need", 0) <= 0) return false;
  const int64_t index = get_int(task, "i", std::numeric_limits<int64_t>::min());
  if (index == GameData::WEEKLY_DAYS_TASK) return kind == "days";
  const GameData::DailyTask* def = GameData::find_task(index);
  return def && GameData::task_kind_key(def->kind) == kind && def->type == what;
}

// Raises the task's progress; true when this completed it.
bool advance(json& task, int64_t amount) {
  const int64_t need = get_int(task, "need", 0);
  const int64_t prog = std::clamp<int64_t>(get_int(task, "prog", 0) + amount, 0, need);
  task["prog"] = prog;
  if (prog < need) return false;
  task["done"] = true;
  return true;
}

json task_row(const json& record, GameData::TaskReward reward, bool weekly) {
  json tasks = json::array();
  const json& list = get_field(record, "tasks");
  if (list.is_array())
    for (const auto& task : list) {
      const int64_t i = get_int(task, "i", 0);
      const int64_t need = get_int(task, "need", 0);
      std::string text = weekly ? GameData::weekly_text(i, need) : GameData::daily_text(i, need);
      tasks.push_back(json::array({text, get_int(task, "prog", 0), need, get_bool(task, "done")}));
    }
  return json{{"tasks", std::move(tasks)},
              {"gold", reward.gold},
              {"xp", reward.xp},
              {"bonus", get_bool(record, "bonus")}};
}

std::string board_lines(const json& record, bool weekly) {
  std::string out;
  const json& list = get_field(record, "tasks");
  if (!list.is_array()) return out;
  for (const auto& task : list) {
    const int64_t i = get_int(task, "i", 0);
    const int64_t need = get_int(task, "need", 0);
    const std::string text =
        weekly ? GameData::weekly_text(i, need) : GameData::daily_text(i, need);
    if (!out.empty()) out += '\n';
    out += strf("%s %s  (%lld/%lld)", get_bool(task, "done") ? "\u2714" : "\u2022", text.c_str(),
                (long long)get_int(task, "prog", 0), (long long)need);
  }
  return out;
}

}  // namespace

std::string ServerWorld::_today() const {
  return utc_date(unix_time());
}

json& ServerWorld::_daily(Hero& p) {
  const std::string day = _today();
  if (!p.daily.is_object() || get_text(p.daily, "day") != day) {
    json tasks = json::array();
    if (env("WZ_TEST_DAILY") == "1") {
      tasks.push_back(task_entry(0, 1));
    } else {
      for (int i : GameData::daily_pick(day, p.name, p.level))
        if (const GameData::DailyTask* t = GameData::find_task(i))
          tasks.push_back(task_entry(i, t->count));
    }
    p.daily = json{{"day", day}, {"tasks", std::move(tasks)}, {"bonus", false}};
  }
  return p.daily;
}

json& ServerWorld::_weekly(Hero& p) {
  const std::string week = GameData::week_key(unix_time());
  if (!p.weekly.is_object() || get_text(p.weekly, "week") != week) {
    json tasks = json::array();
    int64_t days = GameData::WEEKLY_DAILY_DAYS;
    if (env("WZ_TEST_DAILY") == "1") {
      tasks.push_back(task_entry(0, 1));
      days = 1;
    } else {
      for (int i : GameData::weekly_pick(week, p.name, p.level))
        if (const GameData::DailyTask* t = GameData::find_task(i))
          tasks.push_back(task_entry(i, int64_t(t->count) * GameData::WEEKLY_MULT));
    }
    tasks.push_back(task_entry(GameData::WEEKLY_DAYS_TASK, days));
    p.weekly = json{{"week", week}, {"tasks", std::move(tasks)}, {"bonus", false}};
  }
  return p.weekly;
}

json ServerWorld::_daily_row(Hero& p) {
  return task_row(_daily(p), GameData::daily_reward(p.level), false);
}

json ServerWorld::_weekly_row(Hero& p) {
  return task_row(_weekly(p), GameData::weekly_reward(p.level), true);
}

void ServerWorld::_daily_progress(Hero& p, std::string_view kind, std::string_view what,
                                  int64_t amount) {
  const std::string day = get_text(_daily(p), "day");
  for (size_t n = 0;; ++n) {
    // The inventory message may renew the record at midnight: read it afresh every round.
    if (get_text(p.daily, "day") != day) break;
    json& tasks = tasks_of(p.daily);
    if (n >= tasks.size()) break;
    json& task = tasks[n];
    if (get_bool(task, "done") || !matches(task, kind, what)) continue;
    if (!advance(task, amount)) continue;

    const GameData::TaskReward reward = GameData::daily_reward(p.level);
    p.gold += reward.gold;
    const std::string text = GameData::daily_text(get_int(task, "i", 0), get_int(task, "need", 0));
    _send(p.id, Events::daily(strf("Tagesaufgabe erfüllt: %s (+%lld Gold)", text.c_str(),
                                   (long long)reward.gold)));
    _give_xp(p, reward.xp);

    if (!get_bool(p.daily, "bonus") && all_done(tasks)) {
      p.daily["bonus"] = true;
      const auto& kind_row = GameData::RUNES[size_t(global_rng().range_int(0, 2))];
      const int tier = p.level >= GameData::DAILY_BONUS_TIER_LEVEL ? 1 : 0;
      const std::string name = Loot::rune_name(kind_row.key, tier);
      std::string note = "Alle Tagesaufgaben erledigt! Bonus: " + name;
      if (item_count(p.bag) < GameData::BAG_SIZE) {
        p.bag.push_back(Loot::make_rune(kind_row.key, tier, p.next_item++));
      } else {
        // The rune would be lost in a full bag; its worth in gold is paid instead, and said.
        const int64_t gold = int64_t(GameData::DAILY_BONUS_GOLD_PER_LEVEL) * p.level;
        p.gold += gold;
        note += strf(" \u2013 Tasche voll, dafür %lld Gold.", (long long)gold);
      }
      _send(p.id, Events::daily(note));
      _weekly_progress(p, "days", "", 1);
    }
    _send_inv(p);
  }
  if (kind != "days") _weekly_progress(p, kind, what, amount);
}

void ServerWorld::_weekly_progress(Hero& p, std::string_view kind, std::string_view what,
                                   int64_t amount) {
  json& tasks = tasks_of(_weekly(p));
  bool progressed = false;
  for (size_t n = 0; n < tasks.size(); ++n) {
    json& task = tasks[n];
    if (get_bool(task, "done") || !matches(task, kind, what)) continue;
    progressed = true;
    if (!advance(task, amount)) continue;

    const GameData::TaskReward reward = GameData::weekly_reward(p.level);
    p.gold += reward.gold;
    const std::string text = GameData::weekly_text(get_int(task, "i", 0), get_int(task, "need", 0));
    _send(p.id, Events::daily(strf("Wochenaufgabe erfüllt: %s (+%lld Gold)", text.c_str(),
                                   (long long)reward.gold)));
    _give_xp(p, reward.xp);

    if (!get_bool(p.weekly, "bonus") && all_done(tasks)) {
      p.weekly["bonus"] = true;
      const std::string_view type = GameData::mob_for_level(p.level);
      json item = Loot::make_gear(type, p.cls, p.next_item, GameData::WEEKLY_BONUS_RARITY, true);
      if (item.empty()) continue;
      ++p.next_item;
      const std::string name = Loot::item_name(item);
      if (item_count(p.bag) < GameData::BAG_SIZE) {
        p.bag.push_back(std::move(item));
        _send(p.id, Events::daily("Alle Wochenaufgaben erledigt! Bonus: " + name));
      } else {
        _drop_item(p, std::move(item), p.pos, false);
        _send(p.id,
              Events::daily(
                  strf("Alle Wochenaufgaben erledigt! Tasche voll \u2013 %s liegt zu deinen Füßen.",
                       name.c_str())));
      }
    }
  }
  if (progressed) _send_inv(p);
}

void ServerWorld::_show_board(Hero& p) {
  const json& daily = _daily(p);
  const json& weekly = _weekly(p);
  const GameData::TaskReward dr = GameData::daily_reward(p.level);
  const GameData::TaskReward wr = GameData::weekly_reward(p.level);
  const char* given = "  (schon erhalten)";
  std::string text = strf(
      "Tagesaufgaben für heute:\n\n%s\n\nJe Aufgabe: %lld Gold und %lld Erfahrung.\n"
      "Alle erledigt: eine Bonus-Rune.%s\nMorgen hängen neue Zettel aus.",
      board_lines(daily, false).c_str(), (long long)dr.gold, (long long)dr.xp,
      get_bool(daily, "bonus") ? given : "");
  text += strf(
      "\n\nWochenaufgaben:\n\n%s\n\nJe Aufgabe: %lld Gold und %lld Erfahrung.\n"
      "Alle erledigt: ein seltenes Ausrüstungsteil.%s\nNeue Wochenzettel jeden Montag.",
      board_lines(weekly, true).c_str(), (long long)wr.gold, (long long)wr.xp,
      get_bool(weekly, "bonus") ? given : "");
  const std::string board(GameData::BOARD_NAME);
  _send(p.id, Events::dialog(strf("%s \u2013 Tagesaufgaben", board.c_str()), text));
}

// ---- gathering ------------------------------------------------------------------------------

void ServerWorld::_gather(Hero& p, double t) {
  const auto& spots = WorldLayout::gather_spots();
  const WorldLayout::GatherSpot* best = nullptr;
  double best_d2 = GameData::GATHER_USE_RANGE * GameData::GATHER_USE_RANGE;
  for (const auto& spot : spots) {
    const size_t id = size_t(spot.id);
    if (id < gather_ready.size() && gather_ready[id] > t) continue;
    const double d2 = spot.pos.distance_squared_to(p.pos);
    if (d2 < best_d2) {
      best_d2 = d2;
      best = &spot;
    }
  }
  if (!best) return;
  const GameData::Material* mat = GameData::material(best->kind);
  if (!mat) return;

  const int level = GameData::gather_level(p.gskill);
  if (level < mat->skill) {
    _tell(p.id, strf("%.*s braucht Sammelstufe %d (du hast %d).", int(mat->name.size()),
                     mat->name.data(), mat->skill, level));
    return;
  }
  if (size_t(best->id) >= gather_ready.size()) gather_ready.resize(size_t(best->id) + 1, 0.0);
  gather_ready[size_t(best->id)] = t + GameData::GATHER_RESPAWN;
  ++p.gskill;
  const int64_t amount =
      global_rng().range_int(GameData::GATHER_AMOUNT_MIN, GameData::GATHER_AMOUNT_MAX) +
      GameData::gather_bonus(p.gskill);
  const int new_level = GameData::gather_level(p.gskill);
  if (new_level > level)
    _send(p.id, Events::rune(strf("Sammelstufe %d erreicht!", new_level), notes::GATHER_LEVEL));
  const std::string key(mat->key);
  p.mats[key] += amount;
  _send(p.id, Events::gather(best->id, key, amount));
  _daily_progress(p, "gather", key, amount);
  _give_xp(p, GameData::GATHER_XP);
  _send_inv(p);
}

}  // namespace wz
