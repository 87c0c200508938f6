#pragma once
// What the client benchmarks share: one headless game client per program, started on first use
// with a settings folder of its own (so the user's stored graphics level is neither read nor
// changed) and against an address where no server listens, its frames, the programs' main; and
// for the interface's benchmarks a game view with its HUD drawn by the 2D renderer alone.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "client/game.h"
#include "client/game_client.h"
#include "client/hud/hud.h"
#include "client/login_flow.h"
#include "core/args.h"
#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/frame_loop.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "engine/ui.h"
#include "engine/window.h"
#include "render_bench_support.h"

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
  use_headless_drivers();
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

// The client, or nullptr with the benchmark skipped when there is none (no GL context).
inline GameClient* need_client(benchmark::State& state, GameClient* c) {
  if (!c) state.SkipWithError("no GL context");
  return c;
}

// One whole frame of the client's own loop, uncapped, and the driver waited for.
inline void client_frame(GameClient& c) {
  c.loop().set_fps_cap(0);
  c.loop().step();
  glFinish();
}

// Runs `frames` updates of the client's game view, drawing the last four in a row as a running
// game draws them (kept shadows in use), and saves the 1280 x 720 picture as DIR/name, compared
// with the picture of that name in `before` when given (save_compared).
inline void save_client_shot(GameClient& c, const std::string& dir, const char* before,
                             const std::string& name, int frames = 40) {
  const int w = 1280, h = 720;
  for (int i = 0; i < frames; ++i) {
    c.game().update(1.0 / 60.0);
    if (i >= frames - 4) c.renderer().render(c.game().scene(), c.game().camera(), w, h);
  }
  glFinish();
  save_compared(dir, before, name, read_framebuffer(0, w, h));
}

// The main of a client benchmark program: the benchmarks, then the client goes before the
// program's own statics (the figure caches it releases).
inline int run_client_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  client_slot().reset();
  return 0;
}

// A game view playing "Aldric" with its HUD shown in an interface of 1280 x 720, in a hidden
// window of its own, drawn by the 2D renderer alone (no 3D world).
struct InterfaceScene {
  static constexpr int W = 1280, H = 720;
  int width = W, height = H;  // the interface's size now (the window stays W x H)
  Window window;
  CanvasRenderer renderer;
  std::unique_ptr<Game> game;
  std::unique_ptr<Ui> ui;
  std::unique_ptr<Hud> hud;
  Canvas canvas;
  std::string error;

  // Opens the window and starts the game with the start record (name, class, place); false
  // (error says why) without GL.
  bool open(const json& start) {
    if (!open_window(window, &error, W, H) || !renderer.init(&error)) return false;
    game = std::make_unique<Game>();
    game->build(nullptr);
    game->set_viewport(float(W), float(H));
    ui = std::make_unique<Ui>(font());
    ui->set_screen(W, H);
    hud = std::make_unique<Hud>(ui->root(), *game);
    game->set_hud(hud.get());
    game->start(7, start);
    hud->show(true);
    canvas.set_font(&font());
    return true;
  }
  bool ok() const { return game != nullptr; }
  // The interface and the game's view at another size, drawn into the window's lower left, the
  // interface scaled as the client scales it.
  void resize(int w, int h) {
    width = w, height = h;
    game->set_viewport(float(w), float(h));
    ui->set_screen(w, h);
    ui->set_scale(Ui::scale_for(w, h));
  }
  // One frame of the interface into the canvas: update, layout, draw.
  void build() {
    ui->update(1.0f / 60.0f);
    ui->layout();
    canvas.begin(width, height);
    ui->draw(canvas);
  }
  // The canvas drawn over the window and waited for.
  void render() {
    renderer.render(canvas, font(), width, height);
    glFinish();
  }
};

// The program's one scene of type S (an InterfaceScene), made on first use.
template <class S>
S& scene() {
  static S s;
  return s;
}

// The scene, or nullptr with the benchmark skipped when it has no GL.
template <class S>
S* need_scene(benchmark::State& state) {
  S& s = scene<S>();
  if (s.ok()) return &s;
  state.SkipWithError(("no GL: " + s.error).c_str());
  return nullptr;
}

}  // namespace wz::bench
