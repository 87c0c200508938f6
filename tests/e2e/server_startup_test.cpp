// The server program refuses to start on what it cannot serve: each case exits non-zero with
// one line saying what is wrong, before any player could connect. A second server on a data
// folder in use is refused; SIGHUP saves and stops like SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps runs at the same time apart. Whatever already lies under the
// name is removed first, so the folder starts empty; removing it at the end is left to the caller.
std::string temp_folder(const std::string& tag) {
  fs::path p = fs::temp_directory_path() / ("wz_startup_" + tag + "_" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

TEST(ServerStartup, RefusesWhatItCannotServeWithOneClearLine) {
  const std::string base = temp_folder("cases");
  // A plain file where the last case needs a parent folder: nothing can be created beneath it,
  // whatever rights the test runs with. The unnamed stream closes at the end of the statement, so
  // the file is complete before a server starts.
  std::ofstream(base + "/plain") << "not a folder";
  struct Case {
    std::vector<std::string> args;
    std::string data;  // WZ_DATA
    int status;
    std::string says;
  };
  // Status 2 goes with arguments rejected as such, a bind name that does not resolve among them;
  // status 1 with well-formed settings that fail when put to use. Port 0 lets the system choose a
  // free port, so a busy port cannot be the cause of those failures. The database's host is a
  // socket folder that does not exist, so that case needs no network.
  const std::vector<Case> cases = {
      {{"--port", "abc"}, base + "/d1", 2, "invalid port 'abc'"},
      {{"--port", "70000"}, base + "/d1", 2, "invalid port '70000'"},
      {{"--port", "-1"}, base + "/d1", 2, "invalid port '-1'"},
      {{"--port"}, base + "/d1", 2, "option --port needs a value"},
      {{"--prot", "9000"}, base + "/d1", 2, "unknown option '--prot'"},
      {{"--status", "oft"}, base + "/d1", 2, "invalid --status 'oft'"},
      {{"--bind", "nirgends.invalid"}, base + "/d1", 2, "cannot resolve the bind address"},
      {{"--port", "0", "--bind", "192.0.2.77"}, base + "/d1", 1, "cannot listen on 192.0.2.77"},
      {{"--store", "mysql://db/welt"}, base + "/d1", 2, "invalid store 'mysql://db/welt'"},
      {{"--port", "0", "--store", "postgresql://wz:geheim@/welt?host=/nonexistent-wz&port=1"},
       base + "/d1",
       1,
       "cannot use the database postgresql://wz:***@/welt"},
      {{"--port", "0", "--bind", "127.0.0.1"},
       base + "/plain/sub",
       1,
       "cannot create the data folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--server"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun run = run_program(args, {{"WZ_DATA", c.data}});
    SCOPED_TRACE(c.says);
    // These checks do not end the test, so one failing case still lets the later ones run.
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[server] listening on"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("geheim"), std::string::npos) << "a password in the log";
  }
  fs::remove_all(base);
}

TEST(ServerStartup, HelpVersionAndANamedBindAddress) {
  ProgramRun help = run_program({"--server", "--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--bind ADDR"), std::string::npos);
  ProgramRun version = run_program({"--server", "--version"}, {});
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the very start: the result is 0 for a
  // matching prefix and npos otherwise.
  EXPECT_EQ(version.output.rfind("wolkenzinn ", 0), 0u) << version.output;

  // A host name is resolved and listened on; a developer switch is announced as a warning.
  ServerProcess server(ServerArgs{{"--bind", "localhost"}}, {{"WZ_TEST_FROST", "1"}});
  EXPECT_TRUE(
      server.wait_for_line("[server] warning: developer switch WZ_TEST_FROST=1 is set", 10));
  EXPECT_EQ(server.stop(), 0);
}

TEST(ServerStartup, ASecondServerOnTheSameFolderOrPortIsRefused) {
  ServerProcess first;
  // With port 0 the two servers share nothing but the folder, so the refusal must come from there.
  ProgramRun same_folder = run_program({"--server", "--port", "0", "--bind", "localhost"},
                                       {{"WZ_DATA", first.data_dir()}});
  EXPECT_EQ(same_folder.status, 1) << same_folder.output;
  EXPECT_NE(same_folder.output.find("is in use by another server"), std::string::npos)
      << same_folder.output;

  const std::string other = temp_folder("port");
  // The other way round: a folder of its own, but the port the first server already holds.
  ProgramRun same_port =
      run_program({"--server", "--port", std::to_string(first.port()), "--bind", "127.0.0.1"},
                  {{"WZ_DATA", other}});
  EXPECT_EQ(same_port.status, 1) << same_port.output;
  EXPECT_NE(same_port.output.find("cannot listen on 127.0.0.1 port"), std::string::npos)
      << same_port.output;
  fs::remove_all(other);

  // Once the first has stopped, the folder is free again.
  EXPECT_EQ(first.stop(), 0);
  // A claim on the folder that outlived the first server would make this start fail.
  ServerProcess again({{"WZ_DATA", first.data_dir()}});
  EXPECT_TRUE(again.running());
}

TEST(ServerStartup, ADataFolderItCreatesIsTheServersAlone) {
  const std::string base = temp_folder("fresh");
  const std::string data = base + "/welt";
  {
    // Only the base folder exists so far, so the server has to create this one and the accounts
    // folder in it.
    ServerProcess server({{"WZ_DATA", data}});
    ASSERT_TRUE(server.running());
    for (const std::string& dir : {data, data + "/accounts"}) {
      struct stat st {};
      ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
      // The mask drops the file type bits and keeps the permissions: 0700 gives the owner full
      // access and group and others none.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    EXPECT_EQ(server.stop(), 0);
  }
  fs::remove_all(base);
}

TEST(ServerStartup, HangUpSavesEveryHeroAndStops) {
  ServerProcess server;
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_join("Wachter", "warrior", "", "pw12");
  ASSERT_TRUE(a.wait_welcome());
  // Unhandled, SIGHUP would kill the process; a status of 0 shows that the server caught it and
  // ended in order.
  EXPECT_EQ(server.stop(10.0, SIGHUP), 0);
  EXPECT_TRUE(server.has_line("[server] stopping, saving 1 heroes"));
  EXPECT_TRUE(server.has_line("[server] stopped"));
  // The hero joined as Wachter; his file carries the name in lower case.
  EXPECT_TRUE(server.file_exists("wachter.json"));
}

}  // namespace
}  // namespace wz::e2e
