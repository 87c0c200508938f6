// The places where the world hands on to the combat, monster, dungeon and service code. Each
// is called at the point its rules name (the tick, the interact order, the client calls); the
// code that carries the rule out lives with its own concern and replaces the body here. Until
// then the call changes nothing and answers nothing, as the game does for a request it does
// not act on.
#include "rules/game_data.h"
#include "server/server_world.h"

namespace wz {

namespace {

// A task summary of the stored record: one row per task, the rewards per task at the hero's
// level, and whether the bonus is given. The record itself is renewed by the task code.
json task_row(const Hero& p, const json& record, bool weekly) {
  json tasks = json::array();
  const json& list = get_field(record, "tasks");
  if (list.is_array())
    for (const auto& task : list) {
      int64_t i = get_int(task, "i", 0);
      int64_t need = get_int(task, "need", 0);
      std::string text = weekly ? GameData::weekly_text(i, need) : GameData::daily_text(i, need);
      tasks.push_back(json::array({text, get_int(task, "prog", 0), need, get_bool(task, "done")}));
    }
  const int64_t gold =
      int64_t(weekly ? GameData::WEEKLY_GOLD_PER_LEVEL : GameData::DAILY_GOLD_PER_LEVEL) * p.level;
  const double share = weekly ? GameData::WEEKLY_XP_SHARE : GameData::DAILY_XP_SHARE;
  return json{{"tasks", std::move(tasks)},
              {"gold", gold},
              {"xp", int64_t(double(GameData::xp_needed(p.level)) * share)},
              {"bonus", get_bool(record, "bonus")}};
}

}  // namespace

json ServerWorld::_daily_row(Hero& p) {
  return task_row(p, p.daily, false);
}
json ServerWorld::_weekly_row(Hero& p) {
  return task_row(p, p.weekly, true);
}

// ---- the tick ----
void ServerWorld::_update_mob(Monster&, double, double) {}
void ServerWorld::_tick_instances(double) {}

// ---- the interact order ----
void ServerWorld::_enter_dungeon(Hero&, const std::string&) {}
void ServerWorld::_leave_dungeon(Hero&) {}
void ServerWorld::_open_chest(Hero&, Instance&) {}
void ServerWorld::_send_stash(Hero&) {}
void ServerWorld::_offer_home(Hero&) {}
void ServerWorld::_show_board(Hero&) {}
void ServerWorld::_show_arena_board(Hero&) {}
void ServerWorld::_trainer_offer(Hero&) {}
void ServerWorld::_shrine_read(Hero&) {}
void ServerWorld::_shrine_touch(Hero&, int) {}
void ServerWorld::_gather(Hero&, double) {}

// ---- client calls ----
void ServerWorld::on_skill(PeerId, int64_t, int64_t) {}
void ServerWorld::on_respawn(PeerId) {}
void ServerWorld::on_equip(PeerId, int64_t) {}
void ServerWorld::on_unequip(PeerId, const std::string&) {}
void ServerWorld::on_sell(PeerId, int64_t) {}
void ServerWorld::on_socket(PeerId, int64_t, int64_t) {}
void ServerWorld::on_fuse(PeerId, int64_t) {}
void ServerWorld::on_unsocket(PeerId, int64_t) {}
void ServerWorld::on_add_socket(PeerId, int64_t) {}
void ServerWorld::on_upgrade(PeerId, int64_t) {}
void ServerWorld::on_buy(PeerId, int64_t) {}
void ServerWorld::on_party(PeerId, const std::string&, const std::string&) {}
void ServerWorld::on_chat(PeerId, const std::string&) {}
void ServerWorld::on_craft(PeerId, int64_t) {}
void ServerWorld::on_potion(PeerId) {}

}  // namespace wz
