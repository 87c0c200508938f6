// Task rewards, gathering levels and the rune shrine's daily order and verse.
#include "rules/game_data_services.h"

#include "core/rng.h"
#include "rules/game_data.h"

namespace wz::GameData {

TaskReward daily_reward(int64_t level) {
  // The cast drops any fraction of the XP share, while gold grows strictly in proportion to the
  // level.
  return {int64_t(DAILY_GOLD_PER_LEVEL) * level,
          int64_t(double(xp_needed(level)) * DAILY_XP_SHARE)};
}

TaskReward weekly_reward(int64_t level) {
  return {int64_t(WEEKLY_GOLD_PER_LEVEL) * level,
          int64_t(double(xp_needed(level)) * WEEKLY_XP_SHARE)};
}

int gather_level(int64_t points) {
  int level = 1;
  // The thresholds ascend, so the last match wins: 35 points pass 0, 10 and 30 and give level 3.
  // Negative points match none and stay at 1.
  for (size_t i = 0; i < GATHER_LEVELS.size(); ++i)
    if (points >= GATHER_LEVELS[i]) level = int(i) + 1;
  return level;
}

int gather_bonus(int64_t points) {
  // Levels 1 and 2 give 0, 3 and 4 give 1, 5 gives 2.
  return (gather_level(points) - 1) / 2;
}

ShrineOrder shrine_order(std::string_view day) {
  return SHRINE_ORDERS[string_hash(day) % SHRINE_ORDERS.size()];
}

std::string shrine_riddle(const ShrineOrder& order) {
  auto hint = [&](size_t i) {
    const int stone = order[i];
    // A stone outside 0 to 2 gets the first hint.
    return std::string(SHRINE_RIDDLE[stone >= 0 && stone < 3 ? size_t(stone) : 0]);
  };
  return "In den Stein ist ein Vers gemeißelt, jeden Morgen ein neuer:\n\n"
         "\u201EZuerst wecke, " +
         hint(0) + ", dann, " + hint(1) + ", zuletzt, " + hint(2) + ".\u201C";
}

}  // namespace wz::GameData
