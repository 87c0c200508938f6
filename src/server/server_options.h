#pragma once
// The server's settings, read strictly from the command line, the environment and a config file: an
// option the server does not know, a missing value or a value that is not what the option takes is
// an error with one line saying which, so an operator never gets a server that runs on something
// other than what was asked.
#include <string>
#include <vector>

#include "core/args.h"
#include "net/net_limits.h"

namespace wz {

// Whether the server reads administration commands from standard input.
enum class ConsoleMode { automatic, on, off };  // automatic: when it is a terminal

struct ServerOptions {
  int port = 0;
  std::string bind;  // a numeric address: names are resolved while reading
  double status = 0.0;
  int metrics_port = -1;     // -1: no metrics endpoint; 0: the system picks the port
  std::string metrics_bind;  // numeric, like `bind`
  bool help = false, version = false, log_json = false;
  std::string data_dir;      // empty: WZ_DATA's default
  std::string store;         // a postgresql:// URL; empty: the data folder
  std::string world;         // the name in hero leases; empty: the host name
  double lease_seconds = 0;  // 0: HERO_LEASE_SECONDS
  double save_every = 30.0;  // seconds between saves of each hero
  NetLimits limits = NetLimits::server();
  ConsoleMode console = ConsoleMode::automatic;
};

// Fills `out` from the config file (--config), the environment over it and the arguments over
// both; false with the reason in `error`.
bool read_server_options(const Args& args, ServerOptions& out, std::string& error,
                         char** environment = nullptr);
// The text of --help.
std::string server_usage();
// The developer switches (WZ_TEST_*, WZ_SPAWN) set in this environment, as NAME=value.
std::vector<std::string> developer_switches(char** environment);

}  // namespace wz
