/*
 * Checks the daily and weekly task rules: the fixed task table, the pool of tasks open to a hero's
 * level, the seeded draw from that pool, the week key and the German task texts. Pools and picks
 * are lists of indices into DAILY_TASKS, so the table is checked first and the later tests rely on
 * its order. The draw is tested through its properties, against a second implementation written
 * out here, and against pinned results.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"

namespace gd = wz::GameData;

namespace {

// Drops order and duplicates. A set smaller than its source list therefore means that an index was
// drawn twice.
std::set<int> as_set(const std::vector<int>& v) {
  return {v.begin(), v.end()};
}

// A day text for day n of May 2024 and on into June (only needs to be distinct and well formed).
std::string day_text(int n) {
  // Ten characters and the terminator fit in 16 bytes. n = 30 gives 2024-05-31 and n = 31 gives
  // 2024-06-01; the test below passes 0 to 19 and so stays in May.
  char buf[16];
  std::snprintf(buf, sizeof buf, "2024-%02d-%02d", 5 + n / 31, 1 + n % 31);
  return buf;
}

}  // namespace

TEST(GameDataTasks, TableInvariants) {
  // This has to stop the test on failure, because the fixed indices below reach up to 22.
  ASSERT_EQ(gd::DAILY_TASKS.size(), 23u);
  for (size_t i = 0; i < gd::DAILY_TASKS.size(); ++i) {
    const gd::DailyTask& t = gd::DAILY_TASKS[i];
    if (t.kind == gd::TaskKind::kill) {
      const gd::MobType* m = gd::find_mob(t.type);
      // Fatal as well, since the next line reads through the pointer.
      ASSERT_NE(m, nullptr) << i << " " << t.type;
      // The check runs both ways: a kill task asks for a single kill exactly when its monster is a
      // boss.
      EXPECT_EQ(m->boss, t.count == 1) << t.type;
    } else {
      EXPECT_NE(gd::material(t.type), nullptr) << i << " " << t.type;
    }
    EXPECT_GE(t.lvl, 1);
    EXPECT_LE(t.lvl, gd::MAX_LEVEL);
  }
  // Stored records hold these indices: the order is part of every hero file.
  EXPECT_EQ(gd::DAILY_TASKS[0].type, "wolf");
  EXPECT_EQ(gd::DAILY_TASKS[13].type, "thornwarden");
  EXPECT_EQ(gd::DAILY_TASKS[14].type, "herb");
  EXPECT_EQ(gd::DAILY_TASKS[20].type, "rimeiron");
  EXPECT_EQ(gd::DAILY_TASKS[22].type, "rime_keeper");
  // 23 is the first index past the end. Both it and a negative index must give null, not a
  // neighbouring row.
  EXPECT_EQ(gd::find_task(23), nullptr);
  EXPECT_EQ(gd::find_task(-1), nullptr);
}

TEST(GameDataTasks, PoolsOfTheLowestAndHighestLevels) {
  EXPECT_EQ(as_set(gd::task_pool(1)), (std::set<int>{0, 14, 15, 16}));  // wolf, herb, ore, wood
  // thornwarden, duskstalker, shadowlynx, frost_lord, rime_keeper, icewight
  EXPECT_EQ(gd::task_pool(20), (std::vector<int>{13, 12, 11, 10, 22, 9}));
  EXPECT_EQ(gd::task_pool(2).size(), 5u);
  EXPECT_TRUE(gd::task_pool(0).empty());
  for (int level = 1; level <= 20; ++level) {
    // Beyond the two pools spelled out above, each level must keep its pool within DAILY_CHOICES
    // and sorted from the highest task level down, with equal levels allowed side by side.
    std::vector<int> pool = gd::task_pool(level);
    EXPECT_LE(pool.size(), size_t(gd::DAILY_CHOICES));
    for (size_t i = 1; i < pool.size(); ++i)
      EXPECT_GE(gd::DAILY_TASKS[pool[i - 1]].lvl, gd::DAILY_TASKS[pool[i]].lvl);
  }
}

TEST(GameDataTasks, PicksAreStablePerHeroAndPeriodAndVaryAcrossDays) {
  for (int level : {1, 7, 13, 20}) {
    const std::set<int> pool = as_set(gd::task_pool(level));
    std::set<std::vector<int>> seen;
    for (int d = 0; d < 20; ++d) {
      // The pick depends on nothing but day text, name and level. The same call is repeated below
      // to show that no state is carried from one draw to the next.
      std::vector<int> pick = gd::daily_pick(day_text(d), "Aldric", level);
      ASSERT_EQ(pick.size(), size_t(gd::DAILY_COUNT));
      EXPECT_EQ(as_set(pick).size(), pick.size()) << "drawn without replacement";
      for (int i : pick) EXPECT_TRUE(pool.count(i)) << "level " << level << " drew " << i;
      EXPECT_EQ(pick, gd::daily_pick(day_text(d), "Aldric", level));
      EXPECT_EQ(pick, gd::daily_pick(day_text(d), "aLDRIC", level)) << "names ignore case";
      seen.insert(pick);
    }
    EXPECT_GE(seen.size(), 5u) << "the pick should change from day to day (level " << level << ")";
  }
  // Case folding must reach beyond ASCII: Ä and ä have to give the same seed, or the spelling of a
  // name would change its tasks.
  EXPECT_EQ(gd::daily_pick("2024-05-17", "Änne", 9), gd::daily_pick("2024-05-17", "äNNE", 9));
  EXPECT_TRUE(gd::daily_pick("2024-05-17", "Aldric", 0).empty());

  // Different heroes on one day get different picks (over a handful of names at least once).
  std::set<std::vector<int>> heroes;
  for (const char* name : {"Aldric", "Brin", "Cora", "Dunja", "Eike", "Falk"})
    heroes.insert(gd::daily_pick("2024-05-17", name, 20));
  EXPECT_GT(heroes.size(), 1u);

  // The draw spelled out: the seed text, then pool position = next integer modulo pool size.
  auto by_hand = [](const std::string& seed_text, std::vector<int> pool, int wanted) {
    // A fresh generator for each draw, seeded from the text alone, is what makes the pick
    // repeatable.
    wz::SeededRng rng(wz::string_hash(seed_text));
    std::vector<int> out;
    while (int(out.size()) < wanted && !pool.empty()) {
      // Positions refer to the shrinking pool. From {13, 12, 11, 10, 22, 9} the positions 4, 4 and
      // 2 give 22, then 9 (which moved up into place 4), then 11.
      const size_t at = rng.next_u32() % pool.size();
      out.push_back(pool[at]);
      pool.erase(pool.begin() + std::ptrdiff_t(at));
    }
    return out;
  };
  const std::vector<int> top = {13, 12, 11, 10, 22, 9};
  for (const char* day : {"2024-05-17", "2024-05-18", "2025-01-01"}) {
    // The seed text holds the name in lower case, so "Aldric" is drawn with "|aldric".
    EXPECT_EQ(gd::daily_pick(day, "Aldric", 20), by_hand(std::string(day) + "|aldric", top, 3));
  }
  // The weekly draw uses the same method, but its "week|" prefix gives it a seed text of its own
  // and it takes two tasks instead of three.
  for (const char* week : {"w2836", "w2837"}) {
    EXPECT_EQ(gd::weekly_pick(week, "Aldric", 20),
              by_hand(std::string("week|") + week + "|aldric", top, 2));
  }
  // Pinned, so an accidental change of seed text, hash or generator is caught before it moves
  // every hero's tasks between two builds.
  EXPECT_EQ(gd::daily_pick("2024-05-17", "Aldric", 20), (std::vector<int>{22, 9, 11}));
  EXPECT_EQ(gd::weekly_pick("w2836", "Aldric", 20), (std::vector<int>{22, 9}));

  const std::vector<int> week = gd::weekly_pick("w2836", "Aldric", 1);
  ASSERT_EQ(week.size(), size_t(gd::WEEKLY_COUNT));
  EXPECT_NE(week[0], week[1]);
  EXPECT_EQ(week, gd::weekly_pick("w2836", "ALDRIC", 1));
  EXPECT_NE(gd::weekly_pick("w2836", "Aldric", 20), gd::weekly_pick("w2837", "Aldric", 20));
}

TEST(GameDataTasks, WeekKeyChangesOnMondayMidnightUtc) {
  struct Case {
    int64_t unix;
    const char* want;
  };
  // The key is the number of whole weeks since Monday 1970-01-05, rounded down. For 1715558400,
  // taking off 4 days leaves 1715212800, which is exactly 2836 weeks. Rounding toward zero would
  // put the days before that Monday into w0 instead of w-1.
  const Case cases[] = {
      {3 * 86400 + 12 * 3600, "w-1"},  // Sunday 1970-01-04 12:00
      {4 * 86400 - 1, "w-1"},          // Sunday 23:59:59
      {4 * 86400, "w0"},               // Monday 1970-01-05 00:00
      {11 * 86400 - 1, "w0"},          // the next Sunday, 23:59:59
      {11 * 86400, "w1"},              // the next Monday
      {0, "w-1"},                      // Thursday 1970-01-01
      {-1, "w-1"},                     // Wednesday 1969-12-31 23:59:59
      {-3 * 86400 - 1, "w-2"},         // Sunday 1969-12-28 23:59:59
      {1715558399, "w2835"},           // Sunday 2024-05-12 23:59:59
      {1715558400, "w2836"},           // Monday 2024-05-13 00:00
  };
  for (const Case& c : cases) EXPECT_EQ(gd::week_key(c.unix), c.want) << c.unix;
}

TEST(GameDataTasks, TaskTexts) {
  struct Case {
    int64_t task, need;
    bool weekly;
    const char* want;
  };
  // Index -1 stands for the weekly task that counts days with all daily tasks done, so it has a
  // text only when weekly is set. Only a need of exactly 1 takes the singular "Tag"; 0 takes the
  // plural. Kill tasks write the count with ×, gathering tasks without.
  const Case cases[] = {
      {0, 8, false, "Erlege 8× Raubfuchs"},
      {4, 1, false, "Erlege 1× Grimmbart der Knochenfürst"},
      {14, 6, false, "Sammle 6 Silberblatt"},
      {20, 5, false, "Sammle 5 Reifeisen"},
      {99, 5, false, ""},
      {-1, 4, false, ""},
      {-1, 1, true, "Erledige an 1 Tag alle Tagesaufgaben"},
      {-1, 4, true, "Erledige an 4 Tagen alle Tagesaufgaben"},
      {-1, 0, true, "Erledige an 0 Tagen alle Tagesaufgaben"},
      {0, 40, true, "Erlege 40× Raubfuchs"},
      {16, 25, true, "Sammle 25 Eichenholz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.weekly ? gd::weekly_text(c.task, c.need) : gd::daily_text(c.task, c.need), c.want)
        << c.task << " " << c.need;
  }
}
