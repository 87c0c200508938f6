/*
 * Creates the window and renderer for the GL tests on first request and keeps them in one shared
 * record. The renderer is built on top of the window, so asking for it opens the window too. A
 * test environment releases everything in a fixed order after the last test.
 */
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/gl_fixture.h"
#include "engine/gltf_model.h"
#include "engine/material.h"
#include "engine/renderer.h"
#include "engine/window.h"

namespace wz::test {

namespace {
struct Shared {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::string why;
  bool tried = false;
  std::vector<std::function<void()>> releases;
};
Shared& shared() {
  static Shared s;
  return s;
}
}  // namespace

Window* gl_window(std::string* why) {
  Shared& s = shared();
  if (!s.tried) {
    // Set before the attempt, so a failed open is not tried again by later tests; they get the
    // stored reason.
    s.tried = true;
    // No display (CI, a terminal): draw off screen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      // The last argument 0 keeps a driver that the caller has already set.
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    auto w = std::make_unique<Window>();
    WindowConfig cfg;
    cfg.width = 640;
    cfg.height = 360;
    cfg.hidden = true;
    cfg.vsync = false;
    if (w->open(cfg, &s.why)) s.window = std::move(w);
  }
  if (!s.window && why) *why = "no GL context: " + s.why;
  return s.window.get();
}

Renderer* gl_renderer() {
  Shared& s = shared();
  if (!gl_window()) return nullptr;
  if (!s.renderer) {
    auto r = std::make_unique<Renderer>();
    std::string error;
    if (!r->init(&error, std::string(WZ_SOURCE_ROOT) + "/shaders")) {
      ADD_FAILURE() << "renderer: " << error;
      return nullptr;
    }
    s.renderer = std::move(r);
  }
  return s.renderer.get();
}

namespace {
// GL objects held in caches must go while the context still exists.
class GlTeardown : public ::testing::Environment {
 public:
  void TearDown() override {
    Shared& s = shared();
    if (!s.window) return;
    // Registered releases and the engine's caches go first, then the renderer, and the window last
    // because the context goes with it.
    for (auto& release : s.releases) release();
    GltfModel::clear_cache();
    clear_texture_cache();
    s.renderer.reset();
    s.window.reset();
  }
};
// Registering during static initialisation puts the environment in place before the tests run;
// GoogleTest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const g_teardown =
    ::testing::AddGlobalTestEnvironment(new GlTeardown);
}  // namespace

void on_gl_teardown(std::function<void()> release) {
  shared().releases.push_back(std::move(release));
}

std::string output_dir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/wz_engine_tests";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace wz::test
