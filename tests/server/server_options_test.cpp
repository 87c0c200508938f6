// The server's settings: the config file, the environment over it and the command line over
// both; every bad value or unknown key refused with where it came from.
#include "server/server_options.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace wz {
namespace {

namespace fs = std::filesystem;

// Holds a config file on disk for as long as the object lives. The process id keeps test processes
// running side by side apart, but within one process the path is the same each time, so only one
// Config may exist at a time.
struct Config {
  explicit Config(const std::string& text) {
    path =
        (fs::temp_directory_path() / ("wz_config_" + std::to_string(::getpid()) + ".ini")).string();
    // The unnamed stream closes at the end of the statement, so the text is complete in the file
    // before a test reads it.
    std::ofstream(path) << text;
  }
  ~Config() { fs::remove(path); }
  std::string path;
};

// Runs the reader with an environment made up by the test. The block is an array of pointers ended
// by a null, as the system hands it to a program; the pointers lead into `env`, which is taken by
// value and lives until the call returns.
bool read(std::vector<std::string> args, std::vector<std::string> env, ServerOptions& out,
          std::string& error) {
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), "--server");
  return read_server_options(Args(args), out, error, envp.data());
}

TEST(ServerOptions, TheCommandLineWinsOverTheEnvironmentAndThatOverTheFile) {
  // The section [server] comes twice and both parts must count: the port is from the first, the
  // console setting from the second. The quotes around the address and the blanks around the
  // commas must not end up in the values.
  Config file(
      "# a world for friends\n[server]\nport = 9001\nbind = \"127.0.0.1\"\nsave_interval = 20\n"
      "log = json\n\n[metrics]\nport = 9680\n\n[limits]\nconnections = 100\n"
      "connections_per_address = 8\ncalls_per_second = 30\nlimit_loopback = true\n"
      "trusted_proxies = loopback, 10.0.0.2 ,::ffff:10.0.0.3\n\n[server]\nconsole = off\n");
  ServerOptions o;
  std::string error;
  // Each source names another port, 9001 in the file, 9002 in the environment and 9003 on the
  // command line, so the result shows which one won.
  ASSERT_TRUE(read({"--config", file.path, "--port", "9003"}, {"WZ_PORT=9002"}, o, error)) << error;
  EXPECT_EQ(o.port, 9003);
  ASSERT_TRUE(read({"--config", file.path}, {"WZ_PORT=9002", "WZ_DATA=/srv/wz"}, o, error));
  EXPECT_EQ(o.port, 9002);
  EXPECT_EQ(o.data_dir, "/srv/wz");
  // Starts from fresh options, so that nothing left by the two reads above can pass for a value
  // from the file.
  o = ServerOptions();
  ASSERT_TRUE(read({"--config", file.path}, {}, o, error)) << error;
  EXPECT_EQ(o.port, 9001);
  EXPECT_EQ(o.bind, "127.0.0.1");
  EXPECT_DOUBLE_EQ(o.save_every, 20.0);
  EXPECT_TRUE(o.log_json);
  EXPECT_EQ(o.metrics_port, 9680);
  // The file gives [metrics] a port but no address, so this is the built-in one.
  EXPECT_EQ(o.metrics_bind, "127.0.0.1");
  EXPECT_EQ(o.limits.max_connections, 100u);
  EXPECT_EQ(o.limits.max_connections_per_address, 8u);
  EXPECT_DOUBLE_EQ(o.limits.max_calls_per_second, 30.0);
  EXPECT_TRUE(o.limits.limit_loopback);
  EXPECT_EQ(o.limits.trusted_proxies,
            (std::vector<std::string>{"loopback", "10.0.0.2", "::ffff:10.0.0.3"}));
  EXPECT_EQ(o.console, ConsoleMode::off);
  // The bare flag must beat `console = off` in the file.
  ASSERT_TRUE(read({"--config", file.path, "--console"}, {}, o, error)) << error;
  EXPECT_EQ(o.console, ConsoleMode::on);
  // Store and lease time come from different sources in one read: the command line replaces only
  // the settings it names, and the lease time of the environment stays.
  ASSERT_TRUE(read({"--store", "postgresql://wz@db/welt", "--world", "nord"},
                   {"WZ_STORE=postgresql://other/x", "WZ_LEASE_SECONDS=5"}, o, error))
      << error;
  EXPECT_EQ(o.store, "postgresql://wz@db/welt");
  EXPECT_EQ(o.world, "nord");
  EXPECT_DOUBLE_EQ(o.lease_seconds, 5.0);
  // What the file leaves out keeps today's value.
  EXPECT_EQ(o.limits.max_message, MAX_CLIENT_MESSAGE);
  EXPECT_EQ(o.limits.max_handshakes_per_address, MAX_HANDSHAKES_PER_ADDRESS);

  ServerOptions d;
  ASSERT_TRUE(read({}, {}, d, error));
  EXPECT_EQ(d.port, 8680);
  EXPECT_DOUBLE_EQ(d.save_every, 30.0);
  // Without any source that names a metrics port, the value is -1.
  EXPECT_EQ(d.metrics_port, -1);
  EXPECT_FALSE(d.log_json);
}

TEST(ServerOptions, FlagsStandForTheirSettingsValueAndUnknownOrBareOptionsAreRefused) {
  ServerOptions o;
  std::string error;
  // Of two flags for the same setting the later one wins, here --no-console.
  ASSERT_TRUE(read({"--log-json", "--console", "--no-console"}, {"WZ_LOG=stamped"}, o, error))
      << error;
  EXPECT_TRUE(o.log_json);
  EXPECT_EQ(o.console, ConsoleMode::off);
  ASSERT_TRUE(read({"--console", "--bot"}, {"WZ_CONSOLE=off"}, o, error)) << error;
  EXPECT_EQ(o.console, ConsoleMode::on);
  // One unknown option refuses the whole command line, even with a valid one before it.
  EXPECT_FALSE(read({"--log-json", "--verbose"}, {}, o, error));
  EXPECT_NE(error.find("unknown option '--verbose'"), std::string::npos) << error;
  // --port stands last, so there is nothing left to take as its value.
  EXPECT_FALSE(read({"--console", "--port"}, {}, o, error));
  EXPECT_NE(error.find("option --port needs a value"), std::string::npos) << error;
}

TEST(ServerOptions, TheShippedExampleFileReadsAsTheDefaults) {
  ServerOptions o;
  std::string error;
  ASSERT_TRUE(read({"--config", WZ_SOURCE_ROOT "/dist/wolkenzinn.ini"}, {}, o, error)) << error;
  EXPECT_EQ(o.port, 8680);
  EXPECT_EQ(o.bind, "127.0.0.1");
  // The example file sets this port itself; with no file the value would be -1.
  EXPECT_EQ(o.metrics_port, 9680);
  EXPECT_EQ(o.limits.max_connections, MAX_CONNECTIONS);
  EXPECT_EQ(o.limits.max_queued_bytes, MAX_QUEUED_BYTES);
  EXPECT_TRUE(o.limits.trusted_proxies.empty());
  EXPECT_EQ(o.console, ConsoleMode::automatic);
  EXPECT_FALSE(o.log_json);
}

TEST(ServerOptions, BadSettingsAreRefusedWithWhereTheyCameFrom) {
  // A file text, an environment and the part of the message that must appear. An empty file text
  // leaves the environment as the only source of the fault.
  struct Case {
    std::string file;
    std::vector<std::string> env;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"[server]\nprot = 9000\n", {}, "line 2: unknown setting 'server.prot'"},
      {"[server\n", {}, "line 1: a section is written [name]"},
      {"port 9000\n", {}, "line 1: expected key = value"},
      {"[server]\nport = neun\n", {}, "invalid port 'neun'"},
      {"",
       {"WZ_PORT=99999"},
       "invalid port '99999': a number from 1 to 65535 (0 lets the system "
       "choose) (environment WZ_PORT)"},
      {"[limits]\nconnections = 0\n", {}, "invalid limits.connections '0'"},
      {"[limits]\nlimit_loopback = ja\n", {}, "invalid limits.limit_loopback 'ja'"},
      {"[server]\nlog = xml\n", {}, "invalid log format 'xml'"},
      {"[server]\nsave_interval = 0.1\n", {}, "invalid save interval '0.1'"},
      {"[server]\nconsole = ja\n", {}, "invalid console setting 'ja'"},
      {"",
       {"WZ_STORE=mysql://wz:geheim@db/welt"},
       "invalid store 'mysql://wz:***@db/welt': a postgresql:// URL"},
      {"[store]\nlease_seconds = 1\n", {}, "invalid lease time '1'"},
      {"",
       {"WZ_TRUSTED_PROXIES=loopback,nginx"},
       "invalid limits.trusted_proxies entry 'nginx': a numeric address or loopback (environment "
       "WZ_TRUSTED_PROXIES)"},
  };
  // File, options and message are made anew for each case, so a message from the case before
  // cannot satisfy the search.
  for (const Case& c : cases) {
    Config file(c.file);
    ServerOptions o;
    std::string error;
    EXPECT_FALSE(read({"--config", file.path}, c.env, o, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  ServerOptions o;
  std::string error;
  // A config file that was asked for and cannot be read is an error; the reader must not go on
  // with the defaults.
  EXPECT_FALSE(read({"--config", "/nonexistent/wz.ini"}, {}, o, error));
  EXPECT_NE(error.find("cannot read the config file /nonexistent/wz.ini"), std::string::npos);
}

}  // namespace
}  // namespace wz
