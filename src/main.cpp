// The one program: `--server` runs the world, `--bot` hands a client to a bot script, and with no
// mode it is the game client.
#include <cstdio>

#include "bot/bot_main.h"
#include "core/args.h"
#include "core/input_actions.h"
#include "server/server_main.h"
#include "server/store_migration.h"
#ifdef WZ_WITH_CLIENT
#include "client/client_main.h"
#endif

int main(int argc, char** argv) {
  wz::Args args = wz::Args::from_main(argc, argv);
  (void)wz::input_actions();
  if (args.has("--migrate-store")) return wz::run_migrate_store(args);
  if (args.has("--server")) return wz::run_server(args);
  if (args.has("--bot")) return wz::run_bot(args);
#ifdef WZ_WITH_CLIENT
  if (args.has("--has-client")) return 0;
  return wz::run_client(args);
#else
  if (args.has("--has-client")) return 1;
  std::fprintf(stderr, "this program was built without the game client (-DWZ_CLIENT=OFF)\n");
  return 2;
#endif
}
