/*
 * Merges the config file, the environment and the command line into one set of server options.
 * Each source writes its texts into a single map under the setting's key, in rising order of
 * priority, so a later source replaces an earlier one. After that the surviving texts are parsed,
 * checked against their ranges and copied to the result. The first error stops the reading with a
 * message that names the source, unless it was the command line. The table of settings drives the
 * lookup of names in all three sources and part of the usage text.
 */
#include "server/server_options.h"

#include <netdb.h>
#include <sys/socket.h>

#include <charconv>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "core/pg_store.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

// from_chars accepts neither leading blanks nor a plus sign, and the comparison with `end` refuses
// leftovers: "-5" parses, "80x" and "+80" do not. A number too large for long long fails through
// `ec`.
bool whole_int(const std::string& text, long long& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// A name or numeric address as the listener takes it: the first address the name resolves to.
bool resolve_bind(const std::string& name, std::string& numeric, std::string& error) {
  addrinfo hints{};
  // Either address family may come first in the result; naming the socket type avoids one entry
  // per type for the same address.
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
  // The address has been copied to `host` as text by now, so the list is freed before the check
  // and both outcomes release it.
  freeaddrinfo(found);
  if (rc != 0) {
    error = "cannot resolve the bind address '" + name + "': " + gai_strerror(rc);
    return false;
  }
  numeric = host;
  return true;
}

// Every setting of the server: its key in the config file, the environment variable that
// overrides the file, and the command-line option that overrides both.
struct Setting {
  // An empty `option` means the setting has no command-line form; the lookups skip it so that an
  // empty argument cannot match.
  std::string_view key, env, option;
  std::string_view help;
};
// An entry here makes a key accepted and listed in the usage, but read_server_options must also
// read it for it to have an effect. Defaults in the help are plain text and have to be kept in
// step with the code by hand.
constexpr Setting SETTINGS[] = {
    {"server.port", "WZ_PORT", "--port", "port to listen on (default 8680; 0: the system picks)"},
    {"server.bind", "WZ_BIND", "--bind", "address or host name (default 0.0.0.0)"},
    {"server.data", "WZ_DATA", "", "data folder (default $XDG_DATA_HOME/wolkenzinn/players)"},
    {"server.store", "WZ_STORE", "--store",
     "where accounts and heroes are kept: a postgresql:// URL (default: the data folder)"},
    {"server.world", "WZ_WORLD", "--world",
     "this world's name in hero leases (default: host name)"},
    {"store.lease_seconds", "WZ_LEASE_SECONDS", "",
     "seconds a hero stays held after its world died (database store; default 20)"},
    {"server.status", "WZ_STATUS", "--status", "seconds between status lines (default 0: none)"},
    {"server.log", "WZ_LOG", "", "log format: stamped (default) or json"},
    {"server.console", "WZ_CONSOLE", "",
     "commands on standard input: auto (when it is a terminal), on, off"},
    {"server.save_interval", "WZ_SAVE_INTERVAL", "", "seconds between saves of a hero (30)"},
    {"metrics.port", "WZ_METRICS_PORT", "--metrics-port", "port for /metrics and /healthz"},
    {"metrics.bind", "WZ_METRICS_BIND", "--metrics-bind", "their address (default 127.0.0.1)"},
    {"limits.connections", "WZ_MAX_CONNECTIONS", "", "open connections at most (4096)"},
    {"limits.connections_per_address", "WZ_MAX_CONNECTIONS_PER_ADDRESS", "",
     "connections one address may hold (64)"},
    {"limits.handshakes_per_address", "WZ_MAX_HANDSHAKES_PER_ADDRESS", "",
     "of those, still in the upgrade (16)"},
    {"limits.limit_loopback", "WZ_LIMIT_LOOPBACK", "",
     "count connections from this machine per address too (false)"},
    {"limits.trusted_proxies", "WZ_TRUSTED_PROXIES", "",
     "TLS fronts whose X-Forwarded-For names the player: addresses, or loopback (none)"},
    {"limits.message_bytes", "WZ_MAX_MESSAGE", "", "largest call a client may send (65536)"},
    {"limits.calls_per_second", "WZ_CALLS_PER_SECOND", "", "calls a client may send a second (60)"},
    {"limits.call_burst", "WZ_CALL_BURST", "", "burst allowance of those (120)"},
    {"limits.idle_timeout", "WZ_IDLE_TIMEOUT", "", "seconds of silence before a drop (30)"},
    {"limits.queued_bytes", "WZ_MAX_QUEUED_BYTES", "",
     "bytes queued for a peer that stopped reading before it is dropped (4194304)"},
};

// Options without a value that stand for one value of a setting; a later one wins.
struct Flag {
  std::string_view option, key, value;
};
// Applied in this order, not in that of the command line: with both --console and --no-console
// given, "off" stays.
constexpr Flag FLAGS[] = {{"--log-json", "server.log", "json"},
                          {"--console", "server.console", "on"},
                          {"--no-console", "server.console", "off"}};

// Options that are no setting. `--bot` is accepted beside `--server` (the server runs alone).
struct OtherOption {
  std::string_view name;
  // Tells the check of the command line to step over the next argument.
  bool takes_value;
};
constexpr OtherOption OTHER_OPTIONS[] = {
    {"--server", false}, {"--bot", false},     {"--config", true},
    {"--help", false},   {"--version", false},
};

// Whether `name` is an option of the server, and whether a value follows it.
bool known_option(std::string_view name, bool& takes_value) {
  // Cleared first, so it is false for flags and for unknown names as well.
  takes_value = false;
  for (const auto& f : FLAGS)
    if (f.option == name) return true;
  for (const auto& o : OTHER_OPTIONS)
    if (o.name == name) {
      takes_value = o.takes_value;
      return true;
    }
  for (const auto& s : SETTINGS)
    if (!s.option.empty() && s.option == name) {
      takes_value = true;
      return true;
    }
  return false;
}

// Returns null for an unknown key; the comparison is exact, including upper and lower case.
const Setting* find_setting(std::string_view key) {
  for (const auto& s : SETTINGS)
    if (s.key == key) return &s;
  return nullptr;
}

// Kept as text until all sources are merged: an unusable port in the file does no harm when --port
// replaces it.
struct Value {
  std::string text;
  std::string from;  // "" for the command line, else where it was read
};

std::string trim_text(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  // The carriage return goes too, so that files with Windows line ends read the same.
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
    t.remove_suffix(1);
  return std::string(t);
}

// INI: [section] lines, key = value (a value may be quoted), comments from # or ; at the start of
// a line or after a blank.
bool read_config(const std::string& path, std::map<std::string, Value>& values,
                 std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the config file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string line, section;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string t = trim_text(line);
    // The test for empty comes first because `t[0]`, `front` and `back` need at least one
    // character.
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    const std::string where = path + " line " + std::to_string(number);
    if (t.front() == '[') {
      if (t.back() != ']') {
        error = where + ": a section is written [name]";
        return false;
      }
      // "[ limits ]" gives "limits". A lone "[" has already failed the test above, so the length
      // cannot wrap below zero.
      section = trim_text(std::string_view(t).substr(1, t.size() - 2));
      continue;
    }
    // The first sign splits the line; later ones belong to the value, as in a URL with parameters.
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
      error = where + ": expected key = value";
      return false;
    }
    // Under [limits], `call_burst` becomes "limits.call_burst". Before the first section the key
    // must be written in full.
    std::string key = (section.empty() ? "" : section + ".") + trim_text(t.substr(0, eq));
    std::string value = trim_text(t.substr(eq + 1));
    // Inside quotes a comment sign is part of the value: `"a # b" ; note` gives `a # b`. The
    // minimum length keeps a single quote sign from counting as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.rfind('"') > 0) {
      value = value.substr(1, value.rfind('"') - 1);
    } else {
      // A comment may follow the value after a blank.
      for (size_t i = 1; i < value.size(); ++i)
        if ((value[i] == '#' || value[i] == ';') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
          // `json # note` gives `json`, while `a#b` stays whole because no blank stands before the
          // sign.
          value = trim_text(std::string_view(value).substr(0, i));
          break;
        }
    }
    // Refusing unknown keys makes a misspelt setting stop the reading instead of being ignored.
    if (!find_setting(key)) {
      error = where + ": unknown setting '" + key + "'";
      return false;
    }
    // A key written twice keeps its last value. An empty value is stored too, unlike one from the
    // environment.
    values[key] = {value, where};
  }
  return true;
}

// The range is tested in long long before the conversion, so "-1" for a size_t is refused instead
// of wrapping to a huge count. Both bounds must themselves fit in long long. On failure `out`
// keeps its value.
template <typename T>
bool whole_number(const Value& v, T low, T high, T& out) {
  long long n = 0;
  if (!whole_int(v.text, n) || n < (long long)low || n > (long long)high) return false;
  out = T(n);
  return true;
}

bool real_number(const Value& v, double low, double high, double& out) {
  char* end = nullptr;
  const double d = std::strtod(v.text.c_str(), &end);
  // Written as !(d >= low) because a comparison with NaN is false, so "nan" is refused. "inf"
  // fails the upper bound, and "30s" fails because strtod stops before the end.
  if (v.text.empty() || end != v.text.c_str() + v.text.size() || !(d >= low) || d > high)
    return false;
  out = d;
  return true;
}

// Ends an error message with the origin of the value, such as " (environment WZ_PORT)"; for the
// command line it adds nothing.
std::string from_text(const Value& v) {
  return v.from.empty() ? std::string() : " (" + v.from + ")";
}

}  // namespace

// On false, `error` holds the message and `out` may already be partly filled. Most settings that
// are absent leave their field as the caller passed it; the port and the bind address are set in
// any case.
bool read_server_options(const Args& args, ServerOptions& out, std::string& error,
                         char** environment) {
  const auto& list = args.list();
  // This pass checks names alone, so a mistyped option is reported before the config file is
  // opened.
  for (size_t i = 0; i < list.size(); ++i) {
    bool takes_value = false;
    if (!known_option(list[i], takes_value)) {
      error = "unknown option '" + list[i] + "' (--help lists the server's options)";
      return false;
    }
    if (takes_value) {
      if (i + 1 >= list.size()) {
        error = "option " + list[i] + " needs a value";
        return false;
      }
      // Steps over the value, so that the 8680 of "--port 8680" is not tested as an option.
      ++i;
    }
  }
  // Set before any setting is read, so both are filled in even when a setting fails later.
  out.help = args.has("--help");
  out.version = args.has("--version");

  // The file first, the environment over it, the command line over both.
  std::map<std::string, Value> values;
  if (args.has("--config") && !read_config(args.get("--config"), values, error)) return false;
  // The environment is an array of NAME=value strings ended by a null pointer; a null array counts
  // as empty.
  for (char** e = environment; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // An empty variable counts as unset: `WZ_PORT=` leaves the port from the file in force.
    if (!eq || eq[1] == '\0') continue;
    std::string_view name(*e, size_t(eq - *e));
    for (const auto& s : SETTINGS)
      if (s.env == name) values[std::string(s.key)] = {eq + 1, "environment " + std::string(name)};
  }
  for (const auto& s : SETTINGS)
    if (!s.option.empty() && args.has(s.option))
      values[std::string(s.key)] = {args.get(s.option), ""};
  // Flags come after the options with a value and overwrite the same key, and their values pass
  // the same checks below.
  for (const auto& f : FLAGS)
    if (args.has(f.option)) values[std::string(f.key)] = {std::string(f.value), ""};
  auto has = [&](const char* key) { return values.count(key) > 0; };
  // Throws when the key is absent, so each use is guarded by `has`.
  auto at = [&](const char* key) -> const Value& { return values.at(key); };

  out.port = GameData::PORT;
  if (has("server.port") && !whole_number(at("server.port"), 0, 65535, out.port)) {
    error = "invalid port '" + at("server.port").text +
            "': a number from 1 to 65535 (0 lets the system choose)" + from_text(at("server.port"));
    return false;
  }
  // The default takes the same path as a given name, so `out.bind` is numeric once this succeeds.
  if (!resolve_bind(has("server.bind") ? at("server.bind").text : "0.0.0.0", out.bind, error))
    return false;
  if (has("server.data")) out.data_dir = at("server.data").text;
  if (has("server.store")) {
    const std::string& v = at("server.store").text;
    // A database URL can carry a password, so the message passes it through PgStore::shown_url
    // instead of quoting it as typed.
    if (!is_database_url(v)) {
      error = "invalid store '" + PgStore::shown_url(v) +
              "': a postgresql:// URL (leave it unset for the data folder)" +
              from_text(at("server.store"));
      return false;
    }
    out.store = v;
  }
  if (has("server.world")) out.world = at("server.world").text;
  if (has("store.lease_seconds") &&
      !real_number(at("store.lease_seconds"), 2.0, 3600.0, out.lease_seconds)) {
    error = "invalid lease time '" + at("store.lease_seconds").text + "': seconds from 2 to 3600" +
            from_text(at("store.lease_seconds"));
    return false;
  }
  if (has("server.status") && !real_number(at("server.status"), 0.0, 1e6, out.status)) {
    error = "invalid --status '" + at("server.status").text +
            "': seconds between status lines (0 for none)" + from_text(at("server.status"));
    return false;
  }
  if (has("server.log")) {
    const std::string& v = at("server.log").text;
    if (v != "json" && v != "stamped") {
      error = "invalid log format '" + v + "': stamped or json" + from_text(at("server.log"));
      return false;
    }
    out.log_json = v == "json";
  }
  if (has("server.console")) {
    const std::string& v = at("server.console").text;
    if (v != "auto" && v != "on" && v != "off") {
      error =
          "invalid console setting '" + v + "': auto, on or off" + from_text(at("server.console"));
      return false;
    }
    out.console = v == "on"    ? ConsoleMode::on
                  : v == "off" ? ConsoleMode::off
                               : ConsoleMode::automatic;
  }
  if (has("server.save_interval") &&
      !real_number(at("server.save_interval"), 1.0, 3600.0, out.save_every)) {
    error = "invalid save interval '" + at("server.save_interval").text +
            "': seconds from 1 to 3600" + from_text(at("server.save_interval"));
    return false;
  }
  // Without a metrics port the metrics address is not looked at, so a name that does not resolve
  // causes no error then.
  if (has("metrics.port")) {
    if (!whole_number(at("metrics.port"), 0, 65535, out.metrics_port)) {
      error = "invalid --metrics-port '" + at("metrics.port").text + "': a number from 1 to 65535" +
              from_text(at("metrics.port"));
      return false;
    }
    if (!resolve_bind(has("metrics.bind") ? at("metrics.bind").text : "127.0.0.1", out.metrics_bind,
                      error))
      return false;
  }

  // Pairs a key with a pointer to its field, so one loop can check, store and word the error for
  // all whole-number limits.
  struct Count {
    const char* key;
    size_t* field;
    size_t low, high;
  };
  NetLimits& l = out.limits;
  // The cast in the last entry makes the shift 64 bits wide; a plain int cannot be shifted by 32.
  // Its range is 65536 to 4294967296 bytes.
  const Count counts[] = {
      {"limits.connections", &l.max_connections, 1, 1000000},
      {"limits.connections_per_address", &l.max_connections_per_address, 1, 1000000},
      {"limits.handshakes_per_address", &l.max_handshakes_per_address, 1, 1000000},
      {"limits.message_bytes", &l.max_message, 1024, 64 * 1024 * 1024},
      {"limits.queued_bytes", &l.max_queued_bytes, 64 * 1024, size_t(1) << 32},
  };
  for (const Count& c : counts) {
    if (has(c.key) && !whole_number(at(c.key), c.low, c.high, *c.field)) {
      error = "invalid " + std::string(c.key) + " '" + at(c.key).text + "': a whole number from " +
              std::to_string(c.low) + " to " + std::to_string(c.high) + from_text(at(c.key));
      return false;
    }
  }
  // The bounds are doubles but should stay whole numbers, since the message prints them as int.
  struct Real {
    const char* key;
    double* field;
    double low, high;
  };
  const Real reals[] = {{"limits.calls_per_second", &l.max_calls_per_second, 1, 10000},
                        {"limits.call_burst", &l.call_burst, 1, 100000},
                        {"limits.idle_timeout", &l.idle_timeout, 5, 86400}};
  for (const Real& r : reals) {
    // Fractions are allowed within the range: 2.5 calls a second passes, 0.5 is below the minimum
    // of 1.
    if (has(r.key) && !real_number(at(r.key), r.low, r.high, *r.field)) {
      error = "invalid " + std::string(r.key) + " '" + at(r.key).text + "': a number from " +
              std::to_string(int(r.low)) + " to " + std::to_string(int(r.high)) +
              from_text(at(r.key));
      return false;
    }
  }
  if (has("limits.limit_loopback")) {
    const std::string& v = at("limits.limit_loopback").text;
    // Just these two spellings count; "1" or "yes" is an error, not a silent false.
    if (v != "true" && v != "false") {
      error = "invalid limits.limit_loopback '" + v + "': true or false" +
              from_text(at("limits.limit_loopback"));
      return false;
    }
    l.limit_loopback = v == "true";
  }
  if (has("limits.trusted_proxies")) {
    const Value& v = at("limits.trusted_proxies");
    std::string_view rest = v.text;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string entry = trim_text(rest.substr(0, comma));
      // The last entry needs its own case: npos + 1 wraps to 0, so the rest would stay the whole
      // text and the loop would not end.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      // Lets doubled and trailing commas pass: "loopback,," adds one entry.
      if (entry.empty()) continue;
      // The word is kept as it is; anything else is stored in the form canonical_address returns,
      // where an empty result means the entry is refused.
      const std::string address = entry == "loopback" ? entry : canonical_address(entry);
      if (address.empty()) {
        error = "invalid limits.trusted_proxies entry '" + entry +
                "': a numeric address or loopback" + from_text(v);
        return false;
      }
      l.trusted_proxies.push_back(address);
    }
  }
  return true;
}

// The options above are written by hand, while the list of keys and variables comes from SETTINGS.
// A new setting appears in that list by itself, but its option needs a line here.
std::string server_usage() {
  std::string out =
      "usage: wolkenzinn --server [options]\n"
      "  --config FILE      read settings from an INI file (keys below)\n"
      "  --port N           port to listen on (default 8680; 0 lets the system choose)\n"
      "  --store URL        keep accounts and heroes in PostgreSQL (postgresql://...)\n"
      "  --world NAME       this world's name when several share one database\n"
      "  --bind ADDR        address or host name to listen on (default 0.0.0.0)\n"
      "  --status SECS      print tick and snapshot figures every SECS seconds\n"
      "  --log-json         write the log as one JSON object a line (time, level, msg)\n"
      "  --metrics-port N   serve GET /metrics (Prometheus) and /healthz on this port\n"
      "  --metrics-bind ADDR address for them (default 127.0.0.1, this machine only)\n"
      "  --console          read admin commands from standard input even when it is no\n"
      "                     terminal (a pipe); --no-console never reads them\n"
      "  --help             this text\n"
      "  --version          the program's version\n"
      "settings (config key, environment variable; the command line wins over the\n"
      "environment, the environment over the file):\n";
  for (const auto& s : SETTINGS) {
    out += "  " + std::string(s.key) + ", " + std::string(s.env) + "\n      " +
           std::string(s.help) + "\n";
  }
  return out;
}

// Returns the whole NAME=value texts of variables that SETTINGS does not contain, in the order of
// the environment. Variables with an empty value are left out, as in read_server_options.
std::vector<std::string> developer_switches(char** environment) {
  std::vector<std::string> out;
  for (char** e = environment; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq || eq[1] == '\0') continue;
    std::string_view name(*e, size_t(eq - *e));
    // The first test is a prefix, so `WZ_TEST_X=1` is listed; WZ_SPAWN must match in full.
    if (name.starts_with("WZ_TEST_") || name == "WZ_SPAWN") out.emplace_back(*e);
  }
  return out;
}

}  // namespace wz
