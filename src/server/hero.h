#pragma once
// The hero record: one per hero in the world, keyed by its peer id. Members carry the names of the
// hero file's keys (persisted) and of the runtime fields the game adds while the hero plays.
// Items and the credential record stay dynamic JSON because they travel unchanged between files,
// bag and messages; the day's and week's tasks are plain numbers, and the stash (like the loot on
// the ground) keeps its items in their wire encoding.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/vec2.h"
#include "rules/game_data_services.h"
#include "server/hero_pos.h"
#include "server/packed_items.h"
#include "server/row_versions.h"
#include "server/snap_history.h"

namespace wz {

inline constexpr int CAPE_MAX = 7;  // index of the last cape colour
inline constexpr int QUEST_FILE_VERSION_DEFAULT = 1;

struct Look {
  int cape = 0;
  bool helm = true;
  bool operator==(const Look&) const = default;
};

// `cape` limited to 0..7 (0 when absent), `helm` true when absent; values of the wrong kind
// (lists, dictionaries, texts) count as absent.
Look clean_look(const json& look);
json look_json(const Look& look);

// A day's or a week's tasks. The hero file keeps them as {"day" or "week": key, "tasks":
// [{"i", "need", "prog", "done"}, ...], "bonus"}; in memory they are plain numbers (a thousand
// heroes would otherwise hold seven small dictionaries each).
struct TaskEntry {
  static constexpr int64_t NO_INDEX = INT64_MIN;  // a damaged entry without its task number
  int64_t i = NO_INDEX;
  int64_t need = 0;
  int64_t prog = 0;
  bool done = false;
  // The task number for texts: a missing one reads as task 0.
  int64_t shown() const { return i == NO_INDEX ? 0 : i; }
};

struct TaskBook {
  std::string key;  // the day ("2024-05-17") or week the tasks belong to; empty: none drawn
  std::vector<TaskEntry> tasks;
  bool bonus = false;
};

// From a stored record (anything that is not a dictionary reads as none) and back; `key_field`
// is "day" or "week".
TaskBook task_book(const json& record, const char* key_field);
json task_json(const TaskBook& book, const char* key_field);

struct Hero {
  // ---- persisted (the hero file) ----
  std::string name;
  std::string cls;
  std::string sec;
  int level = 1;
  int64_t xp = 0;
  int quest = 0;
  int qcount = 0;
  std::string qstate = "none";
  HeroPos pos{0.0, 9.0};
  json bag = json::array();
  json equip = json::object();
  int64_t gold = 0;
  int64_t next_item = 1;
  std::vector<std::string> cards;
  std::map<std::string, int64_t> mats;
  int64_t potions = 0;
  int64_t gskill = 0;
  int64_t pk = 0;
  bool mount = false;
  bool home = false;
  // The home stash, kept encoded: it is read and changed only at the home chest.
  PackedList stash;
  std::vector<std::string> learned;
  std::map<std::string, std::string> swaps;
  std::string shrine_day;
  TaskBook daily;
  TaskBook weekly;
  json auth = json::object();
  std::string account;
  Look look;

  // ---- runtime ----
  int64_t id = 0;
  double yaw = 0.0;
  int64_t seq = 1;
  double last_move = 0.0;
  // Chat allowance (lines) and when it was last topped up; told once when it runs out.
  double chat_allowance = GameData::CHAT_BURST;
  double chat_refilled = 0.0;
  bool chat_told = false;
  // Unused part of the movement allowance's 0.6 slack, carried from move to move.
  double move_slack = 0.6;
  std::map<std::string, double> cds;
  std::map<std::string, double> buffs;
  bool dead = false;
  double last_hit = -100.0;
  // Told that the last save of the hero file failed; cleared once a save succeeds again.
  bool save_warned = false;
  int64_t party = 0;
  int64_t dungeon = 0;
  int64_t invite_from = 0;
  double invite_until = 0.0;
  double pot_at = 0.0;
  double hp = 0.0;
  double mp = 0.0;
  double maxhp = 0.0;
  double maxmp = 0.0;
  double atk_mult = 1.0;
  std::array<int, 5> ex{};  // str, dex, int, sta, wis from the equipment
  Vec2 move_dir;
  double moved_at = -100.0;
  double fight_at = -100.0;
  double stun_until = 0.0;
  bool mounted = false;
  bool flying = false;
  bool arena_death = false;
  std::vector<int> shrine_seq;
  // The snapshot row's weapon glow and gear look in their wire encoding, worked out when a row
  // needs them after the equipment changed (`_apply_stats` empties both).
  mutable std::string glow_wire, look_wire;
  // The snapshots of a client that asked for the delta form: what it acknowledged and what
  // went out since.
  SnapHistory snaps;
  // This hero's row as snapshots last listed it, for the delta form.
  mutable RowVersions wire;

  bool active_quest() const { return qstate == "active"; }
  double buff_until(const std::string& key) const;
  double cooldown_until(const std::string& skill) const;
  // The skill keys of the hero's bar in slot order: class, secondary class and swaps.
  std::vector<std::string_view> skill_bar() const;
};

// Number of items in a bag-like array (non-arrays count as empty).
inline int item_count(const json& list) {
  return list.is_array() ? int(list.size()) : 0;
}

}  // namespace wz
