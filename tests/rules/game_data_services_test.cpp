// Task rewards, gathering levels and the rune shrine's day order and verse.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_services.h"

namespace gd = wz::GameData;

TEST(GameDataServices, TaskRewardsFollowTheLevel) {
  // At level 1 the needed experience is 100, and a daily task gives a quarter of it, a weekly one
  // 60 percent. The first number is 12 or 40 per level.
  EXPECT_EQ(gd::daily_reward(1), (gd::TaskReward{12, 25}));
  EXPECT_EQ(gd::weekly_reward(1), (gd::TaskReward{40, 60}));
  // 100 x 5^1.6 = 1313 needed at level 5.
  EXPECT_EQ(gd::daily_reward(5), (gd::TaskReward{60, 328}));
  // 1313 x 0.6 = 787.8 is cut to 787, just as a quarter, 328.25, becomes 328.
  EXPECT_EQ(gd::weekly_reward(5), (gd::TaskReward{200, 787}));
}

TEST(GameDataServices, GatheringLevelsBeginAtTheirThresholds) {
  // Each threshold is tested with the last value below it and the first one on it, such as 9 and
  // 10. The bonus rises at levels 3 and 5 only.
  struct Case {
    int points, level, bonus;
  } cases[] = {{0, 1, 0},  {9, 1, 0},  {10, 2, 0}, {29, 2, 0},  {30, 3, 1},
               {59, 3, 1}, {60, 4, 1}, {99, 4, 1}, {100, 5, 2}, {5000, 5, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(gd::gather_level(c.points), c.level) << c.points;
    EXPECT_EQ(gd::gather_bonus(c.points), c.bonus) << c.points;
  }
  EXPECT_EQ(gd::gather_level(-4), 1);
}

TEST(GameDataServices, TheShrineOrderIsAFixedPermutationPerDay) {
  std::set<gd::ShrineOrder> seen;
  const int64_t first = 1704067200;  // 2024-01-01
  for (int d = 0; d < 60; ++d) {
    // Dates are taken in UTC, where a step of 86400 seconds always lands on the next day.
    const std::string day = wz::utc_date(first + int64_t(d) * 86400);
    const gd::ShrineOrder order = gd::shrine_order(day);
    EXPECT_EQ(order, gd::shrine_order(day));
    gd::ShrineOrder sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorting a copy and getting 0, 1, 2 proves that each stone occurs exactly once.
    EXPECT_EQ(sorted, (gd::ShrineOrder{0, 1, 2})) << day;
    seen.insert(order);
  }
  // Sixty days see every one of the six orders.
  EXPECT_EQ(seen.size(), 6u);
  // Fixes the rule itself: the hash of the date text picks one of six orders. Changing the hash or
  // the table's order would change the solution for a given day.
  EXPECT_EQ(gd::shrine_order("2024-05-17"), gd::SHRINE_ORDERS[wz::string_hash("2024-05-17") % 6]);
}

TEST(GameDataServices, TheVerseNamesTheHintsInTheDaysOrder) {
  const std::string verse = gd::shrine_riddle({2, 0, 1});
  const size_t blank = verse.find("\n\n");
  ASSERT_NE(blank, std::string::npos);
  EXPECT_EQ(verse.find('\n'), blank);  // one line before the blank line
  // Skips the two newlines, leaving just the quoted verse.
  const std::string quoted = verse.substr(blank + 2);
  EXPECT_EQ(quoted.find('\n'), std::string::npos);
  EXPECT_TRUE(quoted.starts_with("\u201E"));
  EXPECT_TRUE(quoted.ends_with("\u201C"));
  const size_t mind = quoted.find(gd::SHRINE_RIDDLE[2]);
  const size_t might = quoted.find(gd::SHRINE_RIDDLE[0]);
  const size_t life = quoted.find(gd::SHRINE_RIDDLE[1]);
  // npos is the largest size_t, so a missing last hint would pass the order check below if it were
  // not ruled out here.
  ASSERT_NE(mind, std::string::npos);
  ASSERT_NE(might, std::string::npos);
  ASSERT_NE(life, std::string::npos);
  EXPECT_LT(mind, might);
  EXPECT_LT(might, life);
  // The hints never name the kinds they stand for.
  for (auto hint : gd::SHRINE_RIDDLE)
    for (auto word : gd::SHRINE_WORDS) EXPECT_EQ(std::string(hint).find(word), std::string::npos);
  // A different order must give a different text, or the verse would not reveal the solution.
  EXPECT_NE(gd::shrine_riddle({0, 1, 2}), verse);
}
