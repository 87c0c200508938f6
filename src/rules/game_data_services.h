#pragma once
// The rule numbers and small rules of the services between fights: task rewards, gathering
// levels, parties and chat, the arena, and the rune shrine's daily order and verse. Server and
// client read the same values (the client shows gathering levels, the shrine and the arena).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/vec2.h"
#include "rules/game_data_places.h"

namespace wz::GameData {

// ---- Daily and weekly tasks ----
// The index of the weekly task "all daily tasks done on n days".
inline constexpr int WEEKLY_DAYS_TASK = -1;
// From this level the all-done rune of the day is of tier 1.
inline constexpr int DAILY_BONUS_TIER_LEVEL = 7;
// Gold per level instead of the rune when the bag is full.
inline constexpr int DAILY_BONUS_GOLD_PER_LEVEL = 12;

struct TaskReward {
  int64_t gold = 0;
  int64_t xp = 0;
  bool operator==(const TaskReward&) const = default;
};
// What one finished task pays a hero of this level.
TaskReward daily_reward(int64_t level);
TaskReward weekly_reward(int64_t level);

// ---- Gathering ----
// Points at which gathering levels 1 to 5 begin.
inline constexpr std::array<int, 5> GATHER_LEVELS = {0, 10, 30, 60, 100};
inline constexpr double GATHER_RANGE = 3.0;
// A spot is used from strictly closer than this.
inline constexpr double GATHER_USE_RANGE = GATHER_RANGE + 1.0;
inline constexpr int GATHER_AMOUNT_MIN = 1;
inline constexpr int GATHER_AMOUNT_MAX = 2;
inline constexpr double GATHER_RESPAWN = 75.0;
inline constexpr int GATHER_XP = 6;

// 1 to 5: the highest level whose threshold the points reach.
int gather_level(int64_t points);
// Extra units per use: (level - 1) div 2.
int gather_bonus(int64_t points);

// ---- Party and chat ----
// PARTY_RANGE, the reach of shared experience, is with the kill rules (rules/game_data_combat.h).
inline constexpr int PARTY_MAX = 4;
inline constexpr double INVITE_SECONDS = 60.0;
// Characters (not bytes) a chat line keeps.
inline constexpr int CHAT_MAX_CHARS = 120;
// Lines a hero may send to the world or the party: this many at once, then one a second. Every
// line reaches every player, so twenty heroes at full speed would drown the chat of all.
inline constexpr double CHAT_BURST = 5.0;
inline constexpr double CHAT_LINES_PER_SECOND = 1.0;

// ---- Arena ----
// ARENA_NAME and ARENA_RESPAWN are with the combat rules (rules/game_data_combat.h).
inline constexpr double PVP_DMG_MULT = 0.4;
inline constexpr double PVP_SHIELD_MULT = 0.45;
inline constexpr int ARENA_TOP = 10;

// ---- Rune shrine ----
// Stone i wakes kind SHRINE_KINDS[i] and carries the word SHRINE_WORDS[i].
inline constexpr std::array<std::string_view, 3> SHRINE_KINDS = {"might", "life", "mind"};
inline constexpr std::array<std::string_view, 3> SHRINE_WORDS = {"Kraft", "Leben", "Geist"};
// A hint for each kind that does not name it.
inline constexpr std::array<std::string_view, 3> SHRINE_RIDDLE = {
    "was zuschlägt", "was wächst und grünt", "was still ersinnt"};
inline constexpr int SHRINE_GOLD = 60;
// From this level the shrine's rune is of tier 1.
inline constexpr int SHRINE_TIER2_LEVEL = 10;

using ShrineOrder = std::array<int, 3>;
// In the order the day's hash picks them.
inline constexpr std::array<ShrineOrder, 6> SHRINE_ORDERS = {
    {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
// The stones of a day ("2024-05-17") in the order they must be woken; the same for everyone.
ShrineOrder shrine_order(std::string_view day);
// The tablet's verse for an order.
std::string shrine_riddle(const ShrineOrder& order);

}  // namespace wz::GameData
