// Whole frames of the game client at 1280 x 720 on the machine's GL driver (Mesa's software
// renderer on headless machines), at each graphics level: the login screen over the circling
// world (calmed: frame cap lifted for the measurement, render scale at most 0.75, far plane
// 180; at "Niedrig" the still backdrop) and the village right after entering, with every NPC
// figure and the own hero. One iteration is one frame of the client's own loop (network poll,
// game view, scene update, 3D render, 2D layer) plus glFinish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "client/game.h"
#include "client/game_client.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "core/args.h"
#include "engine/frame_loop.h"

namespace {

std::unique_ptr<wz::GameClient>& client_slot() {
  static std::unique_ptr<wz::GameClient> c;
  return c;
}

wz::GameClient* client() {
  std::unique_ptr<wz::GameClient>& c = client_slot();
  static bool tried = false;
  if (tried) return c.get();
  tried = true;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  // Settings of its own, so the user's stored level is neither read nor changed.
  const std::string home = std::filesystem::temp_directory_path() / "wz_client_frame_bench";
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  c = std::make_unique<wz::GameClient>(wz::Args({"--url", "ws://127.0.0.1:9/ws"}));
  std::string error;
  if (!c->start(&error)) {
    std::fprintf(stderr, "client frame bench: %s\n", error.c_str());
    c.reset();
  }
  return c.get();
}

void frames(benchmark::State& state, wz::GameClient& c) {
  for (int i = 0; i < 3; ++i) c.loop().step();  // settle: backdrop taken, caches warm
  for (auto _ : state) {
    c.loop().set_fps_cap(0);
    c.loop().step();
    glFinish();
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoginFrame(benchmark::State& state) {
  wz::GameClient* c = client();
  if (!c) {
    state.SkipWithError("no GL context");
    return;
  }
  c->resume();
  c->gfx().apply(state.range(0));
  c->calm();
  frames(state, *c);
}
BENCHMARK(BM_LoginFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VillageFrame(benchmark::State& state) {
  wz::GameClient* c = client();
  if (!c) {
    state.SkipWithError("no GL context");
    return;
  }
  c->login().on_welcomed(
      7, wz::json{{"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", 0.0}, {"z", 9.0}});
  c->gfx().apply(state.range(0));
  frames(state, *c);
  c->game().stop();
}
BENCHMARK(BM_VillageFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The client goes before the program's own statics (the figure caches it releases).
  client_slot().reset();
  return 0;
}
