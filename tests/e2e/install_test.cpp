// The program installed as an operator or a player installs it: `cmake --install` into a fresh
// prefix puts the program, its bot scripts, the service unit, the documentation and the client's
// shaders, assets, font, desktop entry and icon in place, and the installed program serves and
// plays from there (it finds its files beside itself, not in the source tree).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Install, TheInstalledServerAndClientStartFromTheirPrefix) {
  const fs::path prefix = fs::temp_directory_path() / ("wz_install_" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  std::string cmd = "'";
  for (const std::string& part :
       {std::string(WZ_CMAKE), std::string("' --install '"), std::string(WZ_BUILD_DIR),
        std::string("' --prefix '"), prefix.string(), std::string("' > /dev/null")})
    cmd += part;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const fs::path program = prefix / "bin" / "wolkenzinn";
  ASSERT_TRUE(fs::exists(program));
  EXPECT_TRUE(fs::exists(prefix / "share" / "wolkenzinn" / "bots" / "bot.lua"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "wolkenzinn" / "dist" / "wolkenzinn.service"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "doc" / "wolkenzinn" / "README.md"));
  {
    ServerProcess server(ServerArgs{{}, program.string()}, {{"WZ_ROOT", ""}});
    EXPECT_TRUE(server.running());
    EXPECT_EQ(server.stop(), 0);
  }
  if (client_built()) {
    // The client's own files: shaders, the models and sounds this build made, the shipped font
    // with its licence, the desktop entry and the icon.
    const fs::path share = prefix / "share" / "wolkenzinn";
    for (const fs::path& p :
         {share / "shaders", share / "assets" / "fonts" / "DejaVuSans.ttf",
          share / "assets" / "fonts" / "LICENSE.txt", share / "assets" / "audio",
          prefix / "share" / "applications" / "wolkenzinn.desktop",
          prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "wolkenzinn.svg"})
      EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(share / "assets" / "audio" / "hit.ogg") ||
                fs::exists(share / "assets" / "audio" / "hit.wav"));
    // The installed client starts headless to its login screen from the prefix alone.
    const fs::path home = prefix / "home";
    const fs::path shot = prefix / "login.png";
    ClientRun run = run_client({"--shot", shot.string(), "--login"}, home.string(), 120.0, {},
                               program.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(shot)) << run.output;
    // Without its shaders it says where it looked instead of failing somewhere inside.
    fs::rename(share / "shaders", prefix / "shaders.away");
    run =
        run_client({"--shot", shot.string(), "--login"}, home.string(), 60.0, {}, program.string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("not found: shaders (looked in: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(share.string()), std::string::npos) << run.output;
  }
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace wz::e2e
