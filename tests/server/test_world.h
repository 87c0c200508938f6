#pragma once
// The server world with the helpers that tests and benchmarks drive one at a time opened up.
// The world keeps them private; everything else is used as the server uses it.
#include "server/server_world.h"

namespace wz::test {

class TestWorld : public ServerWorld {
 public:
  using ServerWorld::ServerWorld;

  using ServerWorld::_yaw_to;
  // entering, progress and items
  using ServerWorld::_apply_stats;
  using ServerWorld::_drop_item;
  using ServerWorld::_give_xp;
  using ServerWorld::_send_inv;
  // the tick, the snapshot and the audiences
  using ServerWorld::_broadcast;
  using ServerWorld::_gone_spots;
  using ServerWorld::_rebuild_grid;
  using ServerWorld::_send_snapshot;
  using ServerWorld::_snapshot_round;
  // monsters, fights and kills
  using ServerWorld::_count_quest_kill;
  using ServerWorld::_drop_cap;
  using ServerWorld::_drop_kind;
  using ServerWorld::_give_loot;
  using ServerWorld::_hit_hero;
  using ServerWorld::_hit_mob;
  using ServerWorld::_hit_player;
  using ServerWorld::_index_seekers;
  using ServerWorld::_kill_mob;
  using ServerWorld::_nearest_player;
  using ServerWorld::_pvp_ok;
  using ServerWorld::_spawn_mob;
  using ServerWorld::seekers_kept_;
  using ServerWorld::seekers_valid_;
  // dungeons and the home
  using ServerWorld::_buy_home;
  using ServerWorld::_buy_mount;
  using ServerWorld::_dismount;
  using ServerWorld::_leave_dungeon;
  using ServerWorld::_offer_home;
  using ServerWorld::_stash_move;
  using ServerWorld::_toggle_fly;
  using ServerWorld::_toggle_mount;
  // services between fights
  using ServerWorld::_daily;
  using ServerWorld::_daily_progress;
  using ServerWorld::_gather;
  using ServerWorld::_learn_skill;
  using ServerWorld::_offer_skill;
  using ServerWorld::_party_near;
  using ServerWorld::_sell_junk;
  using ServerWorld::_shift_rune;
  using ServerWorld::_show_arena_board;
  using ServerWorld::_show_board;
  using ServerWorld::_swap_skill;
  using ServerWorld::_weekly;
};

}  // namespace wz::test
