// The game client's screenshot mode end to end: the real program against the real server on
// loopback, drawn headless on the software renderer. Each run logs in by itself and saves one
// picture: the login screen, the hero selection, and the world after entering. The pictures are
// checked to show their scene, not a blank or one-coloured frame.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA
  const unsigned char* at(int x, int y) const { return px.data() + (size_t(y) * w + x) * 4; }
};

bool load_png(const std::string& path, Picture& out) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.w, &out.h, &n, 4);
  if (!data) return false;
  out.px.assign(data, data + size_t(out.w) * out.h * 4);
  stbi_image_free(data);
  return true;
}

struct ClientRun {
  int status = -1;
  std::string output;
};

// The client program with a private data folder and no display, sound or developer switches of
// the caller's own.
ClientRun run_client(const std::vector<std::string>& args, const std::string& home,
                     double timeout_seconds = 120.0) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "WZ_", 3) == 0 || std::strncmp(*e, "SHOT_CAM=", 9) == 0) continue;
    if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "XDG_DATA_HOME=", 14) == 0)
      continue;
    vars.emplace_back(*e);
  }
  vars.push_back("XDG_DATA_HOME=" + home);
  vars.push_back("SDL_VIDEODRIVER=offscreen");
  vars.push_back("ALSOFT_DRIVERS=null");
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s = {WZ_BINARY};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  ClientRun run;
  if (pipe(out) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execve(WZ_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.output.append(buf, size_t(n));
  });
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() - t0 > std::chrono::duration<double>(timeout_seconds)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  reader.join();
  close(out[0]);
  run.status = status == -1 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return run;
}

// Distinct colours, the share of the most common one, and pixels near a colour.
struct Census {
  size_t colours = 0;
  double top_share = 0;
};
Census census(const Picture& p) {
  std::map<uint32_t, size_t> count;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const unsigned char* c = p.at(x, y);
      ++count[c[0] | (c[1] << 8) | (c[2] << 16)];
    }
  Census out;
  out.colours = count.size();
  size_t top = 0;
  for (auto& [k, n] : count) top = std::max(top, n);
  out.top_share = double(top) / double(size_t(p.w) * p.h);
  return out;
}
int near_colour(const Picture& p, int r, int g, int b, int tol, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
      const unsigned char* c = p.at(x, y);
      if (std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol) ++n;
    }
  return n;
}

class ClientShot : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_TRUE(server.file_exists("accounts/aldric.json"));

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
  EXPECT_TRUE(server.wait_for_line("[server] join Aldric (warrior/mage)", 5.0));
  Census wc = census(world);
  EXPECT_GT(wc.colours, 1000u);
  EXPECT_LT(wc.top_share, 0.5);
  EXPECT_GT(near_colour(world, 190, 40, 30, 60, 560, 330, 720, 560), 150) << "the hero";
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
