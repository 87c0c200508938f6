// The places where the world hands on to the combat, monster, dungeon and service code. Each
// is called at the point its rules name (the tick, the interact order, the client calls); the
// code that carries the rule out lives with its own concern and replaces the body here. Until
// then the call changes nothing and answers nothing, as the game does for a request it does
// not act on.
#include "rules/game_data.h"
#include "server/server_world.h"

namespace wz {

// ---- the tick ----
void ServerWorld::_update_mob(Monster&, double, double) {}
void ServerWorld::_tick_instances(double) {}

// ---- the interact order ----
void ServerWorld::_enter_dungeon(Hero&, const std::string&) {}
void ServerWorld::_leave_dungeon(Hero&) {}
void ServerWorld::_open_chest(Hero&, Instance&) {}

// ---- client calls ----
void ServerWorld::on_skill(PeerId, int64_t, int64_t) {}
void ServerWorld::on_respawn(PeerId) {}

}  // namespace wz
