// The daily and weekly task table, the per-hero picks, the week key and the task texts.
#include <algorithm>
#include <numeric>

#include "core/rng.h"
#include "core/text.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"

namespace wz::GameData {

namespace {

using T = TaskKind;
// A row's position is the task index that the picks return and find_task resolves, and it also
// breaks ties in task_pool. Inserting or moving rows therefore changes what an index means and
// what a seed draws.
constexpr DailyTask TASK_ROWS[] = {
    {T::kill, "wolf", 8, 1},          {T::kill, "boar", 8, 2},
    {T::kill, "kobold", 10, 4},       {T::kill, "crypt_guard", 8, 6},
    {T::kill, "troll", 1, 7},         {T::kill, "ashwolf", 10, 7},
    {T::kill, "ashwalker", 10, 8},    {T::kill, "crypt_lord", 1, 9},
    {T::kill, "frostwolf", 10, 11},   {T::kill, "icewight", 10, 12},
    {T::kill, "frost_lord", 1, 13},   {T::kill, "shadowlynx", 10, 15},
    {T::kill, "duskstalker", 10, 17}, {T::kill, "thornwarden", 8, 18},
    {T::gather, "herb", 6, 1},        {T::gather, "ore", 5, 1},
    {T::gather, "wood", 5, 1},        {T::gather, "emberleaf", 5, 8},
    {T::gather, "glimmer", 5, 8},     {T::gather, "frostbloom", 5, 11},
    {T::gather, "rimeiron", 5, 11},   {T::kill, "ember_mother", 1, 10},
    {T::kill, "rime_keeper", 1, 13},
};

// Draws without replacement, so picks are distinct; a pool smaller than `wanted` yields fewer. The
// result depends on the pool as well as the seed, so a level change can alter the picks for the
// same day.
std::vector<int> draw(std::string_view seed_text, int64_t level, int wanted) {
  std::vector<int> pool = task_pool(level);
  std::vector<int> picked;
  SeededRng rng(string_hash(seed_text));
  while (int(picked.size()) < wanted && !pool.empty()) {
    const size_t at = rng.next_u32() % pool.size();
    picked.push_back(pool[at]);
    // Keeps the remaining order, on which the next draw's position depends.
    pool.erase(pool.begin() + std::ptrdiff_t(at));
  }
  return picked;
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division rounds toward zero, so a negative inexact quotient needs one less: -1 / 7 gives 0
  // and becomes -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

constinit const std::span<const DailyTask> DAILY_TASKS{TASK_ROWS};

std::string_view task_kind_key(TaskKind kind) {
  return kind == TaskKind::gather ? "gather" : "kill";
}

const DailyTask* find_task(int64_t index) {
  if (index < 0 || index >= int64_t(DAILY_TASKS.size())) return nullptr;
  return &DAILY_TASKS[size_t(index)];
}

std::vector<int> task_pool(int64_t level) {
  std::vector<int> pool;
  for (size_t i = 0; i < DAILY_TASKS.size(); ++i)
    if (DAILY_TASKS[i].lvl <= level) pool.push_back(int(i));
  // Highest level first, equal levels in table order: level 2 gives 1, 0, 14, 15, 16 before the
  // cut below.
  std::stable_sort(pool.begin(), pool.end(), [](int a, int b) {
    return DAILY_TASKS[size_t(a)].lvl > DAILY_TASKS[size_t(b)].lvl;
  });
  // The cut drops the lowest-level tasks.
  if (pool.size() > size_t(DAILY_CHOICES)) pool.resize(size_t(DAILY_CHOICES));
  return pool;
}

std::vector<int> daily_pick(std::string_view day, std::string_view hero, int64_t level) {
  std::string seed(day);
  seed += '|';
  // Lower case makes the picks independent of how the name is capitalised.
  seed += lower_name(hero);
  return draw(seed, level, DAILY_COUNT);
}

std::vector<int> weekly_pick(std::string_view week, std::string_view hero, int64_t level) {
  // The prefix keeps weekly seeds apart from daily ones, as both draw from the same pool.
  std::string seed = "week|";
  seed += week;
  seed += '|';
  seed += lower_name(hero);
  return draw(seed, level, WEEKLY_COUNT);
}

std::string week_key(int64_t unix_seconds) {
  // Day 4 after the epoch (1970-01-05) was a Monday.
  const int64_t day = floor_div(unix_seconds, 86400);
  // Days 4 to 10 give "w0", day 11 gives "w1", and day 3 gives "w-1" thanks to the floor. Weeks
  // turn at midnight UTC.
  return "w" + std::to_string(floor_div(day - 4, 7));
}

std::string daily_text(int64_t task, int64_t need) {
  const DailyTask* t = find_task(task);
  if (!t) return "";
  std::string out;
  if (t->kind == TaskKind::kill) {
    const MobType* m = find_mob(t->type);
    out = "Erlege " + std::to_string(need) + "\u00d7 ";
    // A type without a table entry shows its raw key.
    out += m ? m->name : t->type;
  } else {
    const Material* mat = material(t->type);
    out = "Sammle " + std::to_string(need) + " ";
    out += mat ? mat->name : t->type;
  }
  return out;
}

std::string weekly_text(int64_t task, int64_t need) {
  // Must come before daily_text, which returns an empty text for negative indexes such as
  // WEEKLY_DAYS_TASK.
  if (task < 0) {
    return "Erledige an " + std::to_string(need) + (need == 1 ? " Tag" : " Tagen") +
           " alle Tagesaufgaben";
  }
  return daily_text(task, need);
}

}  // namespace wz::GameData
