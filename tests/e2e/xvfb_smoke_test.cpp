// One run of the client in a real X window (under Xvfb) rather than the off-screen driver: the
// window, its GL context and the read-back of the frame work the way they do on a desktop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/client_support.h"

namespace wz::e2e {
namespace {

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

TEST(XvfbSmoke, TheLoginScreenInARealWindow) {
  WZ_REQUIRE_CLIENT();
  const std::string xvfb = find_on_path("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("wz_xvfb_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string shot = (dir / "login.png").string();
  const std::string home = (dir / "home").string();

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("DISPLAY");
    // Port 9 answers nobody: the login screen stays, which is all this run captures.
    execl(xvfb.c_str(), "xvfb-run", "-a", "-s", "-screen 0 1280x720x24", WZ_BINARY, "--url",
          "ws://127.0.0.1:9", "--shot", shot.c_str(), "--login", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  Picture pic;
  ASSERT_TRUE(load_png(shot, pic));
  EXPECT_GE(pic.w, 640);
  Census c = census(pic);
  EXPECT_GT(c.colours, 200u) << "a blank or flat picture";
  EXPECT_LT(c.top_share, 0.5);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace wz::e2e
