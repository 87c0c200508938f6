// The game view with 50 figures in view (25 other heroes and 25 monsters walking in circles in
// front of the own hero on the meadows), against the same place without them, at 1280 x 720 on the
// machine's GL driver (Mesa's software renderer on headless machines). "Frame" is one whole frame
// of the client's own loop (network poll, game view, scene update, 3D render, the 2D layer with the
// name plates) plus glFinish, with a fresh snapshot every sixth frame as at 60 frames a second;
// "Snapshot" is the snapshot handler alone and "Update" the game view's frame sequence with the
// scene update, both without drawing.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>

#include "client/game.h"
#include "client/game_client.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "client_bench_support.h"
#include "engine/frame_loop.h"

namespace {

constexpr int HEROES = 25;
constexpr int MONSTERS = 25;
constexpr double HOME_X = 0.0, HOME_Z = 40.0;

wz::GameClient* client() {
  static wz::GameClient* const c = [] {
    wz::GameClient* started = wz::bench::start_client("client_figures_bench");
    if (started)
      started->login().on_welcomed(7, wz::json{{"name", "Aldric"},
                                               {"cls", "warrior"},
                                               {"sec", "mage"},
                                               {"x", HOME_X},
                                               {"z", HOME_Z}});
    return started;
  }();
  return c;
}

// Everyone in a band 8 to 30 m ahead of the hero (the camera looks along -z), each walking a
// small circle of its own.
wz::json crowd(double t, int heroes_n = HEROES, int monsters_n = MONSTERS) {
  static const char* TYPES[] = {"wolf", "boar", "kobold", "wolf", "boar"};
  wz::json heroes = wz::json::array(), mobs = wz::json::array();
  auto place = [&](int i, double& x, double& z) {
    const double a = t * 0.8 + i;
    x = HOME_X - 15.0 + (i % 10) * 3.2 + std::cos(a) * 1.2;
    z = HOME_Z - 8.0 - (i / 10) * 4.5 + std::sin(a) * 1.2;
  };
  for (int i = 0; i < heroes_n; ++i) {
    double x, z;
    place(i, x, z);
    heroes.push_back({1000 + i, "Held" + std::to_string(i), i % 3 == 0 ? "mage" : "ranger", x, z,
                      t + i, 100, 120, 5, false, false, 0, "", i % 8, true, wz::json::array(),
                      i % 5 == 0, false});
  }
  for (int i = 0; i < monsters_n; ++i) {
    double x, z;
    place(HEROES + i, x, z);
    mobs.push_back({1 + i, TYPES[i % 5], x, z, t + i, 30, 45, i % 2 == 0, false});
  }
  heroes.push_back({7, "Aldric", "warrior", HOME_X, HOME_Z, 0.0, 150, 150, 5, false, false, 0, ""});
  return {{"me", {{"seq", 1}, {"x", HOME_X}, {"z", HOME_Z}, {"hp", 150}, {"maxhp", 150}}},
          {"p", heroes},
          {"m", mobs}};
}

void BM_FiguresFrame(benchmark::State& state) {
  wz::GameClient* c = client();
  if (!c) {
    state.SkipWithError("no GL context");
    return;
  }
  c->gfx().apply(state.range(0));
  const int half = int(state.range(1)) / 2;
  double t = 0.0;
  int frame = 0;
  auto step = [&] {
    if (frame++ % 6 == 0) c->game().on_snapshot(crowd(t, half, half));
    t += 1.0 / 60.0;
    c->loop().set_fps_cap(0);
    c->loop().step();
    glFinish();
  };
  for (int i = 0; i < 3; ++i) step();
  for (auto _ : state) step();
  state.counters["figures"] = double(c->game().players.size() + c->game().mobs.size());
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: graphics level, figures in view (the same place empty, for the difference).
BENCHMARK(BM_FiguresFrame)
    ->ArgsProduct({{0, 1, 2}, {0, HEROES + MONSTERS}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FiguresSnapshot(benchmark::State& state) {
  wz::GameClient* c = client();
  if (!c) {
    state.SkipWithError("no GL context");
    return;
  }
  const wz::json s = crowd(1.0);
  c->game().on_snapshot(s);
  for (auto _ : state) c->game().on_snapshot(s);
}
BENCHMARK(BM_FiguresSnapshot)->Unit(benchmark::kMicrosecond);

void BM_FiguresUpdate(benchmark::State& state) {
  wz::GameClient* c = client();
  if (!c) {
    state.SkipWithError("no GL context");
    return;
  }
  c->game().on_snapshot(crowd(2.0));
  for (auto _ : state) c->game().update(1.0 / 60.0);
}
BENCHMARK(BM_FiguresUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The client goes before the program's own statics (the figure caches it releases).
  wz::bench::client_slot().reset();
  return 0;
}
