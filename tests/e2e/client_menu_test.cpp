// The game menu against the real server: Escape while playing opens "Spielmenü" with the focus on
// "Weiter", and Return on it closes the menu again; the client's terminal tells where it connected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

std::string last_hud_line(const std::string& output) {
  std::istringstream lines(output);
  std::string line, last;
  while (std::getline(lines, line))
    if (line.rfind("[shot] hud ", 0) == 0) last = line;
  return last;
}

TEST(ClientMenu, EscapeOpensTheGameMenuAndWeiterClosesIt) {
  WZ_REQUIRE_CLIENT();
  char tmpl[] = "/tmp/wz_menu_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    ClientRun run = run_client({"--url", server.url(), "--shot", dir + "/menu.png", "--name",
                                "Menulia", "--keys", "menu wait:0.5"},
                               dir + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(last_hud_line(run.output).find("windows game_menu"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[client] connecting to " + server.url()), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[client] connected to " + server.url()), std::string::npos)
        << run.output;

    run = run_client({"--url", server.url(), "--shot", dir + "/closed.png", "--name", "Menulia",
                      "--keys", "menu wait:0.5 chat wait:0.5"},
                     dir + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(last_hud_line(run.output).find("windows none"), std::string::npos) << run.output;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wz::e2e
