#pragma once
// The server mode of the program: the world, the network and the fixed tick on one event loop.
#include "core/args.h"

namespace wz {

// Creates the world, listens on `--port` (default GameData::PORT) at `--bind` (default every
// interface), prints "[server] listening on %d: %s" and runs until SIGINT or SIGTERM, which
// save every hero in the world and end the process. Returns the exit code.
int run_server(const Args& args);

}  // namespace wz
