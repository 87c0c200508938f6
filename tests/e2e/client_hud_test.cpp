// The HUD against the real server: a client whose input script presses the interact key in
// front of the captain reads his dialog, takes the first quest, and sees the quest tracker turn
// from the captain's call into the quest's title and count; the server's hero file agrees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"
#include "rules/game_data.h"

namespace wz::e2e {
namespace {

// The "[shot] hud" lines of a run, in order.
std::vector<std::string> hud_lines(const std::string& output) {
  std::vector<std::string> out;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("[shot] hud ", 0) == 0) out.push_back(line);
  return out;
}

TEST(ClientHud, TheCaptainsDialogGivesTheFirstQuestAndTheTrackerFollows) {
  WZ_REQUIRE_CLIENT();
  char tmpl[] = "/tmp/wz_hud_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  {
    // Three metres in front of the captain, so the interact key talks to him.
    ServerProcess server(std::map<std::string, std::string>{{"WZ_SPAWN", "-4,0"}});
    ASSERT_TRUE(server.running());
    ClientRun run = run_client({"--url", server.url(), "--shot", dir + "/captain.png", "--name",
                                "Quirin", "--keys", "interact wait:3"},
                               dir + "/home");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> hud = hud_lines(run.output);
    ASSERT_EQ(hud.size(), 2u) << run.output;

    // Before the key: no window, and the tracker calls the hero to the captain.
    EXPECT_NE(hud[0].find("windows none"), std::string::npos) << hud[0];
    EXPECT_NE(hud[0].find("tracker \"Hauptmann Edrik hat eine Aufgabe für dich."),
              std::string::npos)
        << hud[0];

    // After it: the captain's dialog with the quest's words, and the tracker on the hunt.
    const GameData::Quest* first = GameData::find_quest(0);
    ASSERT_NE(first, nullptr);
    const std::string title(first->title);
    EXPECT_NE(hud[1].find("windows dialog_window"), std::string::npos) << hud[1];
    EXPECT_NE(hud[1].find("dialog \"" + title + "\""), std::string::npos) << hud[1];
    EXPECT_NE(hud[1].find(std::string(first->offer)), std::string::npos) << hud[1];
    EXPECT_NE(hud[1].find("[Quest angenommen]"), std::string::npos) << hud[1];
    const std::string tracking = "tracker \"" + title + "\\n" +
                                 std::string(GameData::find_mob(first->type)->name) + "  0/" +
                                 std::to_string(first->count);
    EXPECT_NE(hud[1].find(tracking), std::string::npos) << hud[1];

    // The server holds the quest as taken once the hero has left and was saved.
    bool active = false;
    const auto t0 = std::chrono::steady_clock::now();
    while (!active && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) {
      active = server.read_file("quirin.json").value("qstate", std::string()) == "active";
      if (!active) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(active);

    Picture p;
    ASSERT_TRUE(load_png(dir + "/captain.png", p));
    // The dialog's dark plate fills the middle of the picture.
    EXPECT_GT(near_colour(p, 31, 23, 15, 12, 420, 280, 860, 420), 20000);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace wz::e2e
