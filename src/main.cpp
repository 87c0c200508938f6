// The one program: `--server` runs the world, `--bot` hands a client to a bot script, and with no
// mode it is the game client.
#include <cstdio>

#include "bot/bot_main.h"
#include "core/args.h"
#include "core/input_actions.h"
#include "server/server_main.h"

int main(int argc, char** argv) {
  wz::Args args = wz::Args::from_main(argc, argv);
  (void)wz::input_actions();
  if (args.has("--server")) return wz::run_server(args);
  if (args.has("--bot")) return wz::run_bot(args);
  std::fprintf(stderr, "the game client is not built into this program yet\n");
  return 2;
}
