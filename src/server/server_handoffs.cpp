// The places where the world hands on to the combat, monster, dungeon and service code. Each
// is called at the point its rules name (the tick, the interact order, the client calls); the
// code that carries the rule out lives with its own concern and replaces the body here. Until
// then the call changes nothing and answers nothing, as the game does for a request it does
// not act on.
#include "rules/game_data.h"
#include "server/server_world.h"

namespace wz {

// ---- the tick ----

// ---- the interact order ----

// ---- client calls ----

}  // namespace wz
