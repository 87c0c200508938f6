#pragma once
// What the client benchmarks share: one headless game client per program, started on first use
// with a settings folder of its own (so the user's stored graphics level is neither read nor
// changed) and against an address where no server listens.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "client/game_client.h"
#include "client/login_flow.h"
#include "core/args.h"

namespace wz::bench {

// Reset before the program's own statics go (the figure caches the client releases).
inline std::unique_ptr<GameClient>& client_slot() {
  static std::unique_ptr<GameClient> c;
  return c;
}

// The started client, or nullptr (said on stderr) when it cannot start; `name` names the
// benchmark in that message and its settings folder.
inline GameClient* start_client(const std::string& name) {
  std::unique_ptr<GameClient>& c = client_slot();
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::string home = std::filesystem::temp_directory_path() / ("wz_" + name);
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  c = std::make_unique<GameClient>(Args({"--url", "ws://127.0.0.1:9/ws"}));
  std::string error;
  if (!c->start(&error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    c.reset();
  }
  return c.get();
}

// The started client already welcomed into the world as the warrior "Aldric" (peer 7) at a
// ground position, or nullptr as start_client says.
inline GameClient* start_welcomed_client(const std::string& name, double x, double z) {
  GameClient* c = start_client(name);
  if (c)
    c->login().on_welcomed(
        7, json{{"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", x}, {"z", z}});
  return c;
}

}  // namespace wz::bench
