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

TaskEntry task_entry(int64_t index, int64_t need) {
  TaskEntry e;
  e.i = index;
  e.need = need;
  return e;
}

bool all_done(const std::vector<TaskEntry>& tasks) {
  // An empty book is not a finished one; otherwise it would earn the bonus without any work.
  if (tasks.empty()) return false;
  for (const TaskEntry& t : tasks)
    if (!t.done) return false;
  return true;
}

bool matches(const TaskEntry& task, std::string_view kind, std::string_view what) {
  // A damaged file's task without a need would pay out on any progress.
  if (task.need <= 0) return false;
  // The days task has a reserved index outside the task table, so it is recognised before the
  // lookup, and `what` plays no part in it.
  if (task.i == GameData::WEEKLY_DAYS_TASK) return kind == "days";
  const GameData::DailyTask* def = GameData::find_task(task.i);
  return def && GameData::task_kind_key(def->kind) == kind && def->type == what;
}

// Raises the task's progress; true when this completed it.
bool advance(TaskEntry& task, int64_t amount) {
  // Progress stops at the need: 4 of 5 plus 3 gives 5. The need must be positive for the clamp to
  // be valid, which matches has already checked; callers also skip finished tasks, since this
  // would report them complete again.
  task.prog = std::clamp<int64_t>(task.prog + amount, 0, task.need);
  if (task.prog < task.need) return false;
  task.done = true;
  return true;
}

std::string task_text(const TaskEntry& task, bool weekly) {
  return weekly ? GameData::weekly_text(task.shown(), task.need)
                : GameData::daily_text(task.shown(), task.need);
}

json task_row(const TaskBook& book, GameData::TaskReward reward, bool weekly) {
  json tasks = json::array();
  for (const TaskEntry& task : book.tasks)
    tasks.push_back(json::array({task_text(task, weekly), task.prog, task.need, task.done}));
  return json{
      {"tasks", std::move(tasks)}, {"gold", reward.gold}, {"xp", reward.xp}, {"bonus", book.bonus}};
}

std::string board_lines(const TaskBook& book, bool weekly) {
  std::string out;
  for (const TaskEntry& task : book.tasks) {
    if (!out.empty()) out += '\n';
    out += strf("%s %s  (%lld/%lld)", task.done ? "\u2714" : "\u2022",
                task_text(task, weekly).c_str(), (long long)task.prog, (long long)task.need);
  }
  return out;
}

}  // namespace

std::string ServerWorld::_today() const {
  return utc_date(unix_time());
}

// Every access to the daily book should go through here, since this is where a new day is noticed.
// Renewal replaces the whole book, dropping unfinished progress and the bonus flag, and leaves
// references to its old tasks dangling.
TaskBook& ServerWorld::_daily(Hero& p) {
  const std::string day = _today();
  if (p.daily.key != day) {
    TaskBook fresh;
    fresh.key = day;
    if (env("WZ_TEST_DAILY") == "1") {
      fresh.tasks.push_back(task_entry(0, 1));
    } else {
      // The level counts only at renewal; gaining levels later in the day does not change the
      // tasks.
      for (int i : GameData::daily_pick(day, p.name, p.level))
        if (const GameData::DailyTask* t = GameData::find_task(i))
          fresh.tasks.push_back(task_entry(i, t->count));
    }
    p.daily = std::move(fresh);
  }
  return p.daily;
}

TaskBook& ServerWorld::_weekly(Hero& p) {
  const std::string week = GameData::week_key(unix_time());
  if (p.weekly.key != week) {
    TaskBook fresh;
    fresh.key = week;
    int64_t days = GameData::WEEKLY_DAILY_DAYS;
    if (env("WZ_TEST_DAILY") == "1") {
      fresh.tasks.push_back(task_entry(0, 1));
      days = 1;
    } else {
      // Weekly tasks come from the same table as the daily ones, with the count multiplied by
      // WEEKLY_MULT; an index the table does not know is skipped.
      for (int i : GameData::weekly_pick(week, p.name, p.level))
        if (const GameData::DailyTask* t = GameData::find_task(i))
          fresh.tasks.push_back(task_entry(i, int64_t(t->count) * GameData::WEEKLY_MULT));
    }
    // Added in test mode too, where a single finished day completes it.
    fresh.tasks.push_back(task_entry(GameData::WEEKLY_DAYS_TASK, days));
    p.weekly = std::move(fresh);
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
  // The key marks which day's book this event belongs to; if it changes during the loop, the new
  // book gets no progress from the old event.
  const std::string day = _daily(p).key;
  for (size_t n = 0;; ++n) {
    // The inventory message may renew the record at midnight: read it afresh every round.
    if (p.daily.key != day) break;
    std::vector<TaskEntry>& tasks = p.daily.tasks;
    if (n >= tasks.size()) break;
    TaskEntry& task = tasks[n];
    if (task.done || !matches(task, kind, what)) continue;
    // Partial progress sends nothing from here; the caller has to send the inventory itself, as
    // _gather does at its end.
    if (!advance(task, amount)) continue;

    const GameData::TaskReward reward = GameData::daily_reward(p.level);
    p.gold += reward.gold;
    const std::string text = task_text(task, false);
    _send(p.id, Events::daily(strf("Tagesaufgabe erfüllt: %s (+%lld Gold)", text.c_str(),
                                   (long long)reward.gold)));
    _give_xp(p, reward.xp);

    if (!p.daily.bonus && all_done(tasks)) {
      // Set before the reward is handed out, so the bonus is paid once per book, even if something
      // below leads back here.
      p.daily.bonus = true;
      const auto& kind_row = GameData::RUNES[size_t(global_rng().range_int(0, 2))];
      // The tier is 0 below DAILY_BONUS_TIER_LEVEL and 1 from that level on.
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
      // Guarded by the bonus flag, so one day's book adds at most one day to the weekly count.
      _weekly_progress(p, "days", "", 1);
    }
    _send_inv(p);
  }
  // The same event also counts for the week, even when the loop stopped at a day change. "days" is
  // held back so that only the daily bonus can feed that task.
  if (kind != "days") _weekly_progress(p, kind, what, amount);
}

void ServerWorld::_weekly_progress(Hero& p, std::string_view kind, std::string_view what,
                                   int64_t amount) {
  std::vector<TaskEntry>& tasks = _weekly(p).tasks;
  bool progressed = false;
  for (size_t n = 0; n < tasks.size(); ++n) {
    TaskEntry& task = tasks[n];
    if (task.done || !matches(task, kind, what)) continue;
    progressed = true;
    if (!advance(task, amount)) continue;

    const GameData::TaskReward reward = GameData::weekly_reward(p.level);
    p.gold += reward.gold;
    const std::string text = task_text(task, true);
    _send(p.id, Events::daily(strf("Wochenaufgabe erfüllt: %s (+%lld Gold)", text.c_str(),
                                   (long long)reward.gold)));
    _give_xp(p, reward.xp);

    if (!p.weekly.bonus && all_done(tasks)) {
      p.weekly.bonus = true;
      const std::string_view type = GameData::mob_for_level(p.level);
      json item = Loot::make_gear(type, p.cls, p.next_item, GameData::WEEKLY_BONUS_RARITY, true);
      if (item.empty()) continue;
      ++p.next_item;
      const std::string name = Loot::item_name(item);
      // Unlike the daily rune, gear that finds no room is not turned into gold but laid at the
      // hero's feet.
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
  // One message covers all tasks that moved, whether or not any was completed.
  if (progressed) _send_inv(p);
}

void ServerWorld::_show_board(Hero& p) {
  // Both references stay valid together because renewing the weekly book does not touch the daily
  // one.
  const TaskBook& daily = _daily(p);
  const TaskBook& weekly = _weekly(p);
  const GameData::TaskReward dr = GameData::daily_reward(p.level);
  const GameData::TaskReward wr = GameData::weekly_reward(p.level);
  const char* given = "  (schon erhalten)";
  std::string text = strf(
      "Tagesaufgaben für heute:\n\n%s\n\nJe Aufgabe: %lld Gold und %lld Erfahrung.\n"
      "Alle erledigt: eine Bonus-Rune.%s\nMorgen hängen neue Zettel aus.",
      board_lines(daily, false).c_str(), (long long)dr.gold, (long long)dr.xp,
      daily.bonus ? given : "");
  text += strf(
      "\n\nWochenaufgaben:\n\n%s\n\nJe Aufgabe: %lld Gold und %lld Erfahrung.\n"
      "Alle erledigt: ein seltenes Ausrüstungsteil.%s\nNeue Wochenzettel jeden Montag.",
      board_lines(weekly, true).c_str(), (long long)wr.gold, (long long)wr.xp,
      weekly.bonus ? given : "");
  const std::string board(GameData::BOARD_NAME);
  _send(p.id, Events::dialog(strf("%s \u2013 Tagesaufgaben", board.c_str()), text));
}

// ---- gathering ------------------------------------------------------------------------------

void ServerWorld::_gather(Hero& p, double t) {
  const auto& spots = WorldLayout::gather_spots();
  const WorldLayout::GatherSpot* best = nullptr;
  // Starting from the squared range makes one comparison test both reach and nearness. A spot
  // exactly at the range is out of reach, and of two equally near spots the first wins.
  double best_d2 = GameData::GATHER_USE_RANGE * GameData::GATHER_USE_RANGE;
  for (const auto& spot : spots) {
    const size_t id = size_t(spot.id);
    // The timers belong to the world, so a spot one hero has emptied is empty for everyone. An id
    // beyond the end of the list has not been gathered yet and counts as ready.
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
  // Checked before anything changes, so a hero whose level is too low neither empties the spot nor
  // gains skill.
  if (level < mat->skill) {
    _tell(p.id, strf("%.*s braucht Sammelstufe %d (du hast %d).", int(mat->name.size()),
                     mat->name.data(), mat->skill, level));
    return;
  }
  if (size_t(best->id) >= gather_ready.size()) gather_ready.resize(size_t(best->id) + 1, 0.0);
  gather_ready[size_t(best->id)] = t + GameData::GATHER_RESPAWN;
  // Raised before the amount is worked out, so the bonus already counts this gathering, while
  // `level` keeps the old value to detect a step up.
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
  // Tasks advance by the amount gathered, not by one per visit: a yield of 3 moves a matching task
  // by 3.
  _daily_progress(p, "gather", key, amount);
  _give_xp(p, GameData::GATHER_XP);
  // Sent last so that it shows the material, the skill and any task progress together.
  _send_inv(p);
}

}  // namespace wz
