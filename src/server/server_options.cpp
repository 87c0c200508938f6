#include "server/server_options.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "rules/game_data_world.h"

namespace wz {

namespace {

struct OptionDef {
  std::string_view name;
  bool takes_value;
};

// `--bot` is accepted beside `--server` (the server runs alone then).
constexpr std::array<OptionDef, 10> SERVER_OPTIONS = {{{"--server", false},
                                                       {"--metrics-port", true},
                                                       {"--metrics-bind", true},
                                                       {"--log-json", false},
                                                       {"--bot", false},
                                                       {"--port", true},
                                                       {"--bind", true},
                                                       {"--status", true},
                                                       {"--help", false},
                                                       {"--version", false}}};

const OptionDef* find_option(std::string_view name) {
  for (const auto& o : SERVER_OPTIONS)
    if (o.name == name) return &o;
  return nullptr;
}

bool whole_int(const std::string& text, long long& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// A name or numeric address as the listener takes it: the first address the name resolves to.
bool resolve_bind(const std::string& name, std::string& numeric, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  int rc = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (rc != 0 || !found) {
    error = "cannot resolve the bind address '" + name + "': " + gai_strerror(rc);
    return false;
  }
  char host[NI_MAXHOST] = {};
  rc =
      getnameinfo(found->ai_addr, found->ai_addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  freeaddrinfo(found);
  if (rc != 0) {
    error = "cannot resolve the bind address '" + name + "': " + gai_strerror(rc);
    return false;
  }
  numeric = host;
  return true;
}

}  // namespace

bool read_server_options(const Args& args, ServerOptions& out, std::string& error) {
  const auto& list = args.list();
  for (size_t i = 0; i < list.size(); ++i) {
    const OptionDef* def = find_option(list[i]);
    if (!def) {
      error = "unknown option '" + list[i] + "' (--help lists the server's options)";
      return false;
    }
    if (def->takes_value) {
      if (i + 1 >= list.size()) {
        error = "option " + list[i] + " needs a value";
        return false;
      }
      ++i;
    }
  }
  out.help = args.has("--help");
  out.log_json = args.has("--log-json");
  out.version = args.has("--version");

  out.port = GameData::PORT;
  if (args.has("--port")) {
    long long port = -1;
    const std::string text = args.get("--port");
    if (!whole_int(text, port) || port < 0 || port > 65535) {
      error = "invalid port '" + text + "': a number from 1 to 65535 (0 lets the system choose)";
      return false;
    }
    out.port = int(port);
  }
  if (!resolve_bind(args.get("--bind", "0.0.0.0"), out.bind, error)) return false;
  if (args.has("--metrics-port")) {
    long long port = -1;
    const std::string text = args.get("--metrics-port");
    if (!whole_int(text, port) || port < 0 || port > 65535) {
      error = "invalid --metrics-port '" + text + "': a number from 1 to 65535";
      return false;
    }
    out.metrics_port = int(port);
    if (!resolve_bind(args.get("--metrics-bind", "127.0.0.1"), out.metrics_bind, error))
      return false;
  }
  if (args.has("--status")) {
    const std::string text = args.get("--status");
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(v >= 0.0) || v > 1e6) {
      error = "invalid --status '" + text + "': seconds between status lines (0 for none)";
      return false;
    }
    out.status = v;
  }
  return true;
}

std::string server_usage() {
  return "usage: wolkenzinn --server [options]\n"
         "  --port N       port to listen on (default " +
         std::to_string(GameData::PORT) +
         "; 0 lets the system choose)\n"
         "  --bind ADDR    address or host name to listen on (default 0.0.0.0, every "
         "interface)\n"
         "  --status SECS  print tick and snapshot figures every SECS seconds\n"
         "  --log-json     write the log as one JSON object a line (time, level, msg)\n"
         "  --metrics-port N   serve GET /metrics (Prometheus) and /healthz on this port\n"
         "  --metrics-bind ADDR address for them (default 127.0.0.1, this machine only)\n"
         "  --help         this text\n"
         "  --version      the program's version\n"
         "environment:\n"
         "  WZ_DATA        data folder for heroes and accounts (default "
         "$XDG_DATA_HOME/wolkenzinn/players)\n";
}

std::vector<std::string> developer_switches(char** environment) {
  std::vector<std::string> out;
  for (char** e = environment; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq || eq[1] == '\0') continue;
    std::string_view name(*e, size_t(eq - *e));
    if (name.starts_with("WZ_TEST_") || name == "WZ_SPAWN") out.emplace_back(*e);
  }
  return out;
}

}  // namespace wz
