// Whole frames of the game client at 1280 x 720 on the machine's GL driver (Mesa's software
// renderer on headless machines), at each graphics level: the login screen over the circling
// world (calmed: frame cap lifted for the measurement, render scale at most 0.75, far plane
// 180; at "Niedrig" the still backdrop) and the village right after entering, with every NPC
// figure and the own hero. One iteration is one frame of the client's own loop (network poll,
// game view, scene update, 3D render, 2D layer) plus glFinish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "client/game.h"
#include "client/game_client.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "client_bench_support.h"
#include "engine/frame_loop.h"

namespace {

wz::GameClient* client() {
  static wz::GameClient* const c = wz::bench::start_client("client_frame_bench");
  return c;
}

void frames(benchmark::State& state, wz::GameClient& c) {
  for (int i = 0; i < 3; ++i) c.loop().step();  // settle: backdrop taken, caches warm
  for (auto _ : state) wz::bench::client_frame(c);
  wz::bench::report_fps(state);
}

void BM_LoginFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->resume();
  c->gfx().apply(state.range(0));
  c->calm();
  frames(state, *c);
}
BENCHMARK(BM_LoginFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VillageFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->login().on_welcomed(
      7, wz::json{{"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", 0.0}, {"z", 9.0}});
  c->gfx().apply(state.range(0));
  frames(state, *c);
  c->game().stop();
}
BENCHMARK(BM_VillageFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return wz::bench::run_client_benchmarks(argc, argv);
}
