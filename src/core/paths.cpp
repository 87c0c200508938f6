/*
 * Works out where the game reads its resources and where it keeps a user's data, from the
 * environment, the place of the running program and paths set at build time. resource_search_dirs
 * builds one ordered list without duplicates. find_resource walks that list anew for each file,
 * while resource_dir picks one folder on its first call and keeps it, so resource_path does not
 * follow a later change of the environment.
 */
#include "core/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace wz {

// A variable that is set but empty counts as unset, so callers can pass "" and test empty() for
// both cases.
std::string getenv_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

bool make_dirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The answer comes from a second look, because create_directories also returns false for a
  // folder that was already there.
  return fs::is_directory(path, ec);
}

std::string user_data_dir() {
  std::string base = getenv_or("XDG_DATA_HOME", "");
  if (base.empty()) {
    std::string home = getenv_or("HOME", "");
    base = home.empty() ? std::string(".") : home + "/.local/share";
  }
  std::string dir = base + "/wolkenzinn";
  make_dirs(dir);
  return dir;
}

static bool has_resources(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "bots", ec) || fs::is_directory(dir / "shaders", ec);
}

std::vector<std::string> resource_search_dirs() {
  std::vector<std::string> out;
  auto add = [&](const fs::path& p) {
    // Normalising first makes "/a/b/../c" and "/a/c" one entry, which keeps its earliest place in
    // the order.
    const std::string s = p.lexically_normal().string();
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  if (std::string env = getenv_or("WZ_ROOT", ""); !env.empty()) add(env);
  char buf[4096];
  // readlink adds no terminator, so one byte of the buffer is left for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    const fs::path exe(buf);
    add(exe.parent_path());
    add(exe.parent_path().parent_path());
    add(exe.parent_path().parent_path() / "share" / "wolkenzinn");
  }
#ifdef WZ_INSTALL_SHARE
  add(WZ_INSTALL_SHARE);
#endif
#ifdef WZ_SOURCE_ROOT
  add(WZ_SOURCE_ROOT);
#endif
  return out;
}

std::string resource_dir() {
  static const std::string dir = [] {
    const std::vector<std::string> dirs = resource_search_dirs();
    // $WZ_ROOT is taken as it is, even when it holds nothing yet.
    if (!getenv_or("WZ_ROOT", "").empty()) return dirs.front();
    for (const std::string& d : dirs)
      if (has_resources(d)) return d;
    return dirs.empty() ? std::string(".") : dirs.back();
  }();
  return dir;
}

std::string resource_path(const std::string& relative) {
  return resource_dir() + "/" + relative;
}

std::string find_resource(const std::string& relative) {
  std::error_code ec;
  for (const std::string& d : resource_search_dirs()) {
    const fs::path p = fs::path(d) / relative;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

std::string missing_resource(const std::string& what, const std::string& relative) {
  std::string out = what + " not found: " + relative + " (looked in: ";
  const std::vector<std::string> dirs = resource_search_dirs();
  for (size_t i = 0; i < dirs.size(); ++i) out += (i ? ", " : "") + dirs[i];
  return out + ")";
}

}  // namespace wz
