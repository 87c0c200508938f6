// The program installed as an operator installs it: `cmake --install` into a fresh prefix puts
// the program, its bot scripts, the service unit and the documentation in place, and the
// installed program serves from there (it finds its files beside itself, not in the source tree).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Install, TheInstalledServerStartsFromItsPrefix) {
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
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace wz::e2e
