// The game client's screenshot mode end to end: the real program against the real server on
// loopback, drawn headless on the software renderer. Each run logs in by itself and saves one
// picture: the login screen, the hero selection, and the world after entering. The pictures are
// checked to show their scene, not a blank or one-coloured frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

class ClientShot : public ::testing::Test {
 protected:
  void SetUp() override {
    WZ_REQUIRE_CLIENT();
    char tmpl[] = "/tmp/wz_shot_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Picture shoot(const std::vector<std::string>& extra, const char* file) {
    std::vector<std::string> args = {"--url", server.url(), "--shot", dir + "/" + file};
    args.insert(args.end(), extra.begin(), extra.end());
    ClientRun r = run_client(args, dir + "/home");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[shot] saved " + dir + "/" + file), std::string::npos) << r.output;
    Picture p;
    EXPECT_TRUE(load_png(dir + "/" + file, p)) << file;
    return p;
  }
  ServerProcess server;
  std::string dir;
};

TEST_F(ClientShot, LoginSelectionAndTheWorldAfterEntering) {
  // The login screen over the circling world: the gold title at the top, many colours.
  Picture login = shoot({"--login"}, "login.png");
  ASSERT_EQ(login.w, 1280);
  ASSERT_EQ(login.h, 720);
  Census lc = census(login);
  EXPECT_GT(lc.colours, 1000u);
  EXPECT_LT(lc.top_share, 0.5);
  EXPECT_GT(near_colour(login, 230, 189, 107, 30, 380, 20, 900, 110), 2000) << "gold title";

  // The selection of a fresh account: the chosen class button in the warrior's red and the
  // preview figure standing in its panel.
  Picture select = shoot({"--select", "--cape", "2"}, "select.png");
  Census sc = census(select);
  EXPECT_GT(sc.colours, 1000u);
  EXPECT_LT(sc.top_share, 0.5);
  EXPECT_GT(near_colour(select, 156, 38, 30, 40, 140, 380, 740, 440), 1500) << "chosen class";
  EXPECT_GT(near_colour(select, 180, 20, 20, 70, 800, 240, 1140, 640), 400) << "preview figure";
  EXPECT_TRUE(server.wait_for_file("accounts/aldric.json"));

  // The token of that login was kept, privately, for the next run.
  const std::string cfg = dir + "/home/wolkenzinn/settings.cfg";
  std::ifstream in(cfg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[tokens]"), std::string::npos) << text;
  EXPECT_NE(text.find("aldric"), std::string::npos) << text;
  struct stat st {};
  ASSERT_EQ(::stat(cfg.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // Entering: the stored token logs in, the hero is created and stands in the middle of the
  // picture with the village around him.
  Picture world = shoot({}, "world.png");
  EXPECT_TRUE(server.wait_for_line("[server] join Aldric (warrior/mage)"));
  Census wc = census(world);
  EXPECT_GT(wc.colours, 1000u);
  EXPECT_LT(wc.top_share, 0.5);
  // The hero in the middle: the warrior's red (plume, trim) and, over most of his armour, the
  // blue of his secondary class, the mage.
  const int red = near_colour(world, 190, 40, 30, 60, 560, 330, 720, 560);
  const int blue = near_colour(world, 110, 150, 200, 50, 560, 330, 720, 560);
  EXPECT_GT(red + blue, 500) << "the hero: red " << red << ", blue " << blue;
}

TEST_F(ClientShot, AScreenshotRunWithoutAPathOrAServerEndsWithAReason) {
  ClientRun no_path = run_client({"--shot"}, dir + "/home");
  EXPECT_EQ(no_path.status, 2);
  EXPECT_NE(no_path.output.find("--shot needs the path"), std::string::npos) << no_path.output;

  // An address the client cannot use ends the run at once, with the reason.
  ClientRun refused = run_client({"--url", "not a url", "--shot", dir + "/x.png"}, dir + "/home");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("[shot] failed: Verbindung fehlgeschlagen"), std::string::npos)
      << refused.output;
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

}  // namespace
}  // namespace wz::e2e
