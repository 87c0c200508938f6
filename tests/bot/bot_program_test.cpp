// The bot mode of the program and the load swarm, run as their users run them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "bot/bot_support.h"

namespace wz {
namespace {

using namespace bottest;

// Two runs share one server and one data home. The first creates the account and its secret file;
// the second must get in with what the first left behind.
TEST(BotProgramTest, DefaultBotPlaysAndSummarises) {
  ServerChild server;
  ASSERT_TRUE(server.running()) << server.output();
  TempDir home;
  // XDG_DATA_HOME keeps the bot's files inside the temporary folder. The empty WZ_BOT_SECRET
  // removes the variable in the child, so a value set in this test process cannot take the place
  // of the stored secret.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", home.path()},
                                                  {"WZ_BOT_SECRET", ""}};
  RunResult r = run_program({program(), "--bot", "--url", server.url(), "--name", "Wandra", "--cls",
                             "mage", "--secs", "4"},
                            env, 60);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("[bot Wandra] entered as Wandra (mage)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[bot Wandra] summary: kills "), std::string::npos) << r.output;
  // The secret made for the account is the owner's alone, and lets the bot in again.
  const std::string secret = home.path() + "/wolkenzinn/bot_secrets/wandra.txt";
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0) << secret;
  // The mask drops the file type bits of st_mode; 0600 is read and write for the owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  r = run_program({program(), "--bot", "--url", server.url(), "--account", "Wandra", "--secs", "2"},
                  env, 60);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("entered as Wandra"), std::string::npos) << r.output;
}

// Code 1 stands for a failure while running (a Lua error, no connection), code 2 for a script that
// cannot be started at all.
TEST(BotProgramTest, ProblemsEndTheBotWithAMessageAndAnExitCode) {
  TempDir dir;
  const std::string broken = dir.path() + "/broken.lua";
  // This script loads without error and fails when run is called. The next one is valid Lua too
  // but lacks the function, so the two reach different exit codes.
  std::ofstream(broken) << "function run(url)\n  local t = nil\n  return t.field\nend\n";
  const std::string norun = dir.path() + "/norun.lua";
  std::ofstream(norun) << "x = 1\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {{"--script", broken}, 1, "attempt to index a nil value"},
      {{"--script", norun}, 2, "defines no function run"},
      {{"--script", dir.path() + "/missing.lua"}, 2, "cannot open"},
      {{"--url", "ws://127.0.0.1:1/ws", "--secs", "1"}, 1, "cannot connect to ws://127.0.0.1:1/ws"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {program(), "--bot"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The data home is the temporary folder here as well, so no run touches the user's own files.
    const RunResult r = run_program(argv, {{"XDG_DATA_HOME", dir.path()}}, 60);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find("[bot] error: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.text), std::string::npos) << r.output;
  }
}

TEST(SwarmSmokeTest, FiftyPlayersForTwentySecondsWithoutLosses) {
  // The swarm is a separate program beside the main one and may be left out of a build, which is a
  // skip and not a failure.
  if (!std::filesystem::exists(swarm_program())) GTEST_SKIP() << "wz_swarm is not built";
  // The steady phase lasts its 12 s however long joining takes on a busy machine; --secs is
  // only the limit.
  const RunResult r = run_program({swarm_program(), "--bots", "50", "--secs", "150", "--steady",
                                   "12", "--report", "4", "--warmup", "3", "--core", "-1"},
                                  {}, 240);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("50 of 50 joined, 0 failed, 0 refused, 0 dropped"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("(0 unreadable)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[swarm] steady "), std::string::npos) << r.output;
}

}  // namespace
}  // namespace wz
