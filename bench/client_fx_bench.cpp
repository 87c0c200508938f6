// A boss fight on the meadows at 1280 x 720 on the machine's GL driver (Mesa's software
// renderer on headless machines): the own hero and four others around a boss in combat, once
// quiet and once busy, where the heroes cast in turn, the boss strikes, telegraphs and stomps,
// so that about 20 effects are alive and 10 sounds play at any time (music and ambience
// included). The difference of the two is what effects and sound cost a frame. One iteration
// is one whole frame of the client's own loop (network poll, game view, scene update, 3D
// render, 2D layer) plus glFinish, with a fresh snapshot every sixth frame as at 60 frames a
// second. "Events" is the reactions alone: one round of the fight's events through the bus.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "client/game.h"
#include "client/game_client.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "client/sound/sfx.h"
#include "client_bench_support.h"
#include "render_bench_support.h"
#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"

namespace {

constexpr double HOME_X = 0.0, HOME_Z = 40.0;
constexpr int64_t BOSS = 1;
constexpr int64_t HEROES[] = {7, 1001, 1002, 1003, 1004};
constexpr const char* SKILLS[] = {"slash", "flamerune", "shot", "whirl", "runebolt"};
constexpr const char* CLASSES[] = {"warrior", "mage", "ranger", "warrior", "mage"};

wz::GameClient* client() {
  static wz::GameClient* const c =
      wz::bench::start_welcomed_client("client_fx_bench", HOME_X, HOME_Z);
  return c;
}

// The boss 7 m ahead of the own hero (the camera looks along -z), the others around it.
wz::json fight(double t) {
  wz::json heroes = wz::json::array();
  for (int i = 1; i < 5; ++i) {
    const double a = 0.6 * i + 0.2 * std::sin(t);
    heroes.push_back({HEROES[i], "Held" + std::to_string(i), CLASSES[i], HOME_X + 5.0 * std::cos(a),
                      HOME_Z - 7.0 - 5.0 * std::sin(a), 0.0, 100, 120, 9, false, false, 0, "", i,
                      true, wz::json::array(), false, false});
  }
  heroes.push_back({7, "Aldric", "warrior", HOME_X, HOME_Z, 0.0, 150, 150, 9, false, false, 0, ""});
  const wz::json boss = {BOSS, "crypt_lord", HOME_X, HOME_Z - 7.0, 0.0, 1500, 1800, true, false};
  return {{"me", {{"seq", 1}, {"x", HOME_X}, {"z", HOME_Z}, {"hp", 150}, {"maxhp", 150}}},
          {"p", heroes},
          {"m", wz::json::array({boss})}};
}

// The fight's events between two clock readings: each hero casts twice a second (in turn), the
// boss strikes four times a second and telegraphs a stomp every 6 s, which lands 1.4 s later. Timed
// by the clock, not by frames, so a slow frame sees as many effects alive as a fast one.
void fight_events(wz::Game& g, double from, double to) {
  auto crossed = [&](double every, double at) {
    return std::floor((to - at) / every) > std::floor((from - at) / every);
  };
  for (int i = 0; i < 5; ++i)
    if (crossed(0.5, 0.1 * i))
      g.on_event(wz::json{{"t", "cast"},
                          {"src", HEROES[i]},
                          {"skill", SKILLS[i]},
                          {"target", BOSS},
                          {"x", HOME_X},
                          {"z", HOME_Z - 7.0},
                          {"hits", wz::json::array({wz::json::array({BOSS, 40})})}});
  if (crossed(0.5, 0.05))
    g.on_event(
        wz::json{{"t", "mhit"}, {"mob", BOSS}, {"pid", HEROES[int(to * 2.0) % 5]}, {"amt", 25}});
  if (crossed(6.0, 0.1))
    g.on_event(wz::json{{"t", "warn"},
                        {"mob", BOSS},
                        {"x", HOME_X},
                        {"z", HOME_Z - 7.0},
                        {"r", 6.0},
                        {"dur", 1.4}});
  if (crossed(6.0, 1.5)) g.on_event(wz::json{{"t", "stomp"}, {"mob", BOSS}});
}

// Effects alive: what the reactions put under the game's root.
int effects_alive(wz::Game& g) {
  int n = 0;
  for (const auto& child : g.root().children()) {
    const std::string& name = child->name();
    if (name.rfind("fx_", 0) == 0 || name == "rune_circle") ++n;
  }
  return n;
}

void BM_BossFightFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->gfx().apply(state.range(0));
  const bool busy = state.range(1) != 0;
  int frame = 0;
  double effects = 0.0, voices = 0.0, last = c->game().clock();
  auto step = [&] {
    const double now = c->game().clock();
    if (frame++ % 6 == 0) c->game().on_snapshot(fight(now));
    if (busy) fight_events(c->game(), last, now);
    last = now;
    wz::bench::client_frame(*c);
  };
  // Into the fight's rhythm (a few seconds of it), caches warm.
  for (const double start = c->game().clock(); c->game().clock() - start < 2.0;) step();
  int64_t n = 0;
  const wz::bench::CpuMeter cpu;
  for (auto _ : state) {
    step();
    effects += effects_alive(c->game());
    voices += double(c->sfx().audio().voice_count());
    ++n;
  }
  // The software renderer draws on many threads: their summed time is the work per frame,
  // steadier than the wall time on a shared machine.
  cpu.report(state, false);
  state.counters["effects"] = effects / double(std::max<int64_t>(n, 1));
  state.counters["sounds"] = voices / double(std::max<int64_t>(n, 1));
  wz::bench::report_fps(state);
  // A few more frames with the driver waited for after every pass: where the time goes.
  wz::bench::report_pass_times(state, c->renderer(), step);
}
// Arguments: graphics level, quiet (0) or busy (1).
BENCHMARK(BM_BossFightFrame)
    ->ArgsProduct({{1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

void BM_BossFightEvents(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->game().on_snapshot(fight(0.0));
  double t = 0.0;
  for (auto _ : state) {
    // One fight round's events (6 s of them), then their effects run out without drawing.
    for (int f = 0; f < 360; ++f, t += 1.0 / 60.0) fight_events(c->game(), t, t + 1.0 / 60.0);
    state.PauseTiming();
    for (int f = 0; f < 240; ++f) c->game().scene().update(1.0 / 60.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BossFightEvents)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return wz::bench::run_client_benchmarks(argc, argv);
}
