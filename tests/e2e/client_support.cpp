#include "e2e/client_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace wz::e2e {

ClientRun run_client(const std::vector<std::string>& args, const std::string& home,
                     double timeout_seconds) {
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

bool client_built() {
  static const bool built = [] {
    const std::string home = std::filesystem::temp_directory_path() / "wz_has_client";
    return run_client({"--has-client"}, home, 30.0).status == 0;
  }();
  return built;
}

bool load_png(const std::string& path, Picture& out) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.w, &out.h, &n, 4);
  if (!data) return false;
  out.px.assign(data, data + size_t(out.w) * out.h * 4);
  stbi_image_free(data);
  return true;
}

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
  out.top_share = p.w && p.h ? double(top) / double(size_t(p.w) * p.h) : 0.0;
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

}  // namespace wz::e2e
