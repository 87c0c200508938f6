/*
 * Starts the client headless through run_program, hands back its exit status and output, and turns
 * a saved PNG into pixels that tests can count by colour. PanelSession strings several runs
 * together: each play starts a new server on the same data folder, runs the client, stops the
 * server and only then reads the hero file. State passes between runs only through that folder and
 * the client's home beside it.
 */
#include "e2e/client_support.h"

#include "e2e/harness_support.h"

#include <gtest/gtest.h>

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
                     double timeout_seconds, const std::map<std::string, std::string>& env,
                     const std::string& binary) {
  std::map<std::string, std::string> all = env;
  // Set after copying env, so these three win over a caller's entries of the same name.
  all["XDG_DATA_HOME"] = home;
  all["SDL_VIDEODRIVER"] = "offscreen";
  all["ALSOFT_DRIVERS"] = "null";
  ProgramRun run =
      run_program(args, all, {"SHOT_CAM", "DISPLAY", "XDG_DATA_HOME"}, timeout_seconds, binary);
  return {run.status, std::move(run.output)};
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
  // The 4 forces RGBA whatever the file holds, which Picture::at relies on; on failure px stays
  // untouched.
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
      // Packs the colour without alpha: 255, 230, 77 becomes 0x4DE6FF.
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
  // Clamped to the picture, so a rectangle reaching past the edge counts just the pixels that
  // exist.
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
      const unsigned char* c = p.at(x, y);
      if (std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol) ++n;
    }
  return n;
}

PanelSession::PanelSession() {
  char tmpl[] = "/tmp/wz_panels_XXXXXX";
  // mkdtemp fills in the X's in place; an empty dir marks failure, which callers must check before
  // playing.
  dir = mkdtemp(tmpl) ? tmpl : "";
}

PanelSession::~PanelSession() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir, ec);
}

ClientRun PanelSession::play(std::map<std::string, std::string> env, const std::string& name,
                             const std::string& keys, json* hero) {
  env["WZ_DATA"] = dir + "/data";
  ServerProcess server(env);
  EXPECT_TRUE(server.running());
  ClientRun run = run_client(
      {"--url", server.url(), "--shot", dir + "/panels.png", "--name", name, "--keys", keys},
      dir + "/home", 180.0, {{"WZ_SHOT_PASSWORD", "zinn-und-wolken"}});
  // The hero leaves with the client; stopping the server saves whatever is left.
  EXPECT_EQ(server.stop(), 0);
  std::string file = name;
  // Hero files are looked up in lower case: "Kauffrau" is read from kauffrau.json.
  for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
  *hero = server.read_file(file + ".json");
  return run;
}

}  // namespace wz::e2e
