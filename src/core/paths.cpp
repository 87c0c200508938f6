#include "core/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace wz {

std::string getenv_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

bool make_dirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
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

std::string resource_dir() {
  static const std::string dir = [] {
    std::string env = getenv_or("WZ_ROOT", "");
    if (!env.empty()) return env;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      buf[n] = 0;
      fs::path exe(buf);
      // Beside the program, the folder above it, or an installation's share/wolkenzinn.
      for (fs::path p : {exe.parent_path(), exe.parent_path().parent_path(),
                         exe.parent_path().parent_path() / "share" / "wolkenzinn"})
        if (has_resources(p)) return p.string();
    }
#ifdef WZ_SOURCE_ROOT
    return std::string(WZ_SOURCE_ROOT);
#else
    return std::string(".");
#endif
  }();
  return dir;
}

std::string resource_path(const std::string& relative) {
  return resource_dir() + "/" + relative;
}

}  // namespace wz
