/*
 * Builds the client from the arguments and runs it; a failed start prints its reason and returns
 * 2.
 */
#include "client/client_main.h"

#include <cstdio>
#include <string>

#include "client/game_client.h"
#include "core/args.h"

namespace wz {

int run_client(const Args& args) {
  GameClient client(args);
  std::string error;
  if (!client.start(&error)) {
    std::fprintf(stderr, "wolkenzinn: the game cannot start: %s\n", error.c_str());
    return 2;
  }
  return client.run();
}

}  // namespace wz
