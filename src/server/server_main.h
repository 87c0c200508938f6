#pragma once
// The server mode of the program: the world, the network and the fixed tick on one event loop.
#include "core/args.h"

namespace wz {

// Checks the options and the data folder (writable, not used by another server), creates the
// world, listens on `--port` (default GameData::PORT) at `--bind` (default every interface),
// prints "[server] listening on %d: %s" and runs until SIGINT, SIGTERM or SIGHUP, which save
// every hero in the world and end the process. Returns the exit code: 0 after a stop, 1 when
// the server cannot start (data folder, port), 2 for a bad command line.
int run_server(const Args& args);

}  // namespace wz
