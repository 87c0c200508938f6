// The game view with 50 figures in view (25 other heroes and 25 monsters walking in circles in
// front of the own hero on the meadows), against the same place without them, at 1280 x 720 on the
// machine's GL driver (Mesa's software renderer on headless machines). "Frame" is one whole frame
// of the client's own loop (network poll, game view, scene update, 3D render, the 2D layer with the
// name plates) plus glFinish, with a fresh snapshot every sixth frame as at 60 frames a second;
// "Snapshot" is the snapshot handler alone and "Update" the game view's frame sequence with the
// scene update, both without drawing. "VillageCrowd" is the same crowd in the village square,
// with draws, triangles and each pass's time.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "client/game.h"
#include "client/game_client.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "client_bench_support.h"
#include "engine/frame_loop.h"
#include "engine/layer2d.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "render_bench_support.h"
#include "rules/game_data.h"

namespace {

constexpr int HEROES = 25;
constexpr int MONSTERS = 25;
constexpr double HOME_X = 0.0, HOME_Z = 40.0;

wz::GameClient* client() {
  static wz::GameClient* const c =
      wz::bench::start_welcomed_client("client_figures_bench", HOME_X, HOME_Z);
  return c;
}

// Everyone in a band 8 to 30 m ahead of the hero standing at (home_x, home_z) (the camera looks
// along -z), each walking a small circle of its own.
wz::json crowd(double t, int heroes_n = HEROES, int monsters_n = MONSTERS, double home_x = HOME_X,
               double home_z = HOME_Z) {
  static const char* TYPES[] = {"wolf", "boar", "kobold", "wolf", "boar"};
  wz::json heroes = wz::json::array(), mobs = wz::json::array();
  auto place = [&](int i, double& x, double& z) {
    const double a = t * 0.8 + i;
    x = home_x - 15.0 + (i % 10) * 3.2 + std::cos(a) * 1.2;
    z = home_z - 8.0 - (i / 10) * 4.5 + std::sin(a) * 1.2;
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
  heroes.push_back({7, "Aldric", "warrior", home_x, home_z, 0.0, 150, 150, 5, false, false, 0, ""});
  return {{"me", {{"seq", 1}, {"x", home_x}, {"z", home_z}, {"hp", 150}, {"maxhp", 150}}},
          {"p", heroes},
          {"m", mobs}};
}

void BM_FiguresFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->gfx().apply(state.range(0));
  const int half = int(state.range(1)) / 2;
  double t = 0.0;
  int frame = 0;
  auto step = [&] {
    if (frame++ % 6 == 0) c->game().on_snapshot(crowd(t, half, half));
    t += 1.0 / 60.0;
    wz::bench::client_frame(*c);
  };
  for (int i = 0; i < 3; ++i) step();
  for (auto _ : state) step();
  state.counters["figures"] = double(c->game().players.size() + c->game().mobs.size());
  wz::bench::report_fps(state);
}
// Arguments: graphics level, figures in view (the same place empty, for the difference).
BENCHMARK(BM_FiguresFrame)
    ->ArgsProduct({{0, 1, 2}, {0, HEROES + MONSTERS}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FiguresSnapshot(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  const wz::json s = crowd(1.0);
  c->game().on_snapshot(s);
  for (auto _ : state) c->game().on_snapshot(s);
}
BENCHMARK(BM_FiguresSnapshot)->Unit(benchmark::kMicrosecond);

void BM_FiguresUpdate(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->game().on_snapshot(crowd(2.0));
  for (auto _ : state) c->game().update(1.0 / 60.0);
}
BENCHMARK(BM_FiguresUpdate)->Unit(benchmark::kMicrosecond);

// The village square with the same crowd in view: the frame-time budget's own scene. Reports
// the frame's draws and triangles and, from a few more frames with the driver waited for after
// every pass, each pass's milliseconds (the 2D layer with the name plates included). With the
// second argument 1 the camera pans at a radian a second, as while looking around (kept
// shadows are then drawn again whenever a cascade steps). WZ_BENCH_FRESH_SHADOWS=1 draws every
// shadow caster every frame (the comparison for the kept shadows).
void BM_VillageCrowd(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  const wz::Vec2 home = wz::GameData::SPAWN_POINT;
  c->login().on_welcomed(
      7,
      wz::json{
          {"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", home.x}, {"z", home.z}});
  c->gfx().apply(state.range(0));
  c->renderer().set_keep_still_shadows(std::getenv("WZ_BENCH_FRESH_SHADOWS") == nullptr);
  const bool panning = state.range(1) != 0;
  const float yaw0 = c->game().cam_yaw;
  double t = 0.0;
  int frame = 0;
  auto step = [&] {
    if (frame++ % 6 == 0) c->game().on_snapshot(crowd(t, HEROES, MONSTERS, home.x, home.z));
    t += 1.0 / 60.0;
    if (panning) c->game().cam_yaw = yaw0 + float(t);
    wz::bench::client_frame(*c);
  };
  for (int i = 0; i < 3; ++i) step();
  // The software renderer draws on many threads: their summed time is the work per frame,
  // steadier than the wall time on a shared machine.
  const wz::bench::CpuMeter cpu;
  for (auto _ : state) step();
  cpu.report(state);
  state.counters["figures"] = double(c->game().players.size() + c->game().mobs.size());
  wz::bench::report_fps(state);

  wz::PassTimer timer;
  double ms_2d = 0.0;
  wz::FrameLoop& loop = c->loop();
  const auto before = loop.add_hook(
      wz::FrameStage::kDraw2d, [&](const wz::FrameInfo&) { timer.start(); },
      wz::Layer2d::HOOK_ORDER - 1);
  const auto after = loop.add_hook(
      wz::FrameStage::kDraw2d, [&](const wz::FrameInfo&) { ms_2d = timer.lap_ms(); },
      wz::Layer2d::HOOK_ORDER + 1);
  const wz::bench::PassProfile prof = wz::bench::profile_passes(c->renderer(), [&] {
    step();
    return ms_2d;
  });
  loop.remove_hook(before);
  loop.remove_hook(after);
  wz::bench::report_passes(state, prof, true);
  c->game().cam_yaw = yaw0;
  c->game().stop();
}
// Arguments: graphics level, camera panning (1) or still (0).
BENCHMARK(BM_VillageCrowd)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// WZ_BENCH_SHOTS=DIR: before the benchmarks, the village crowd at each level is saved to DIR
// (crowd_<level>.png), posed the same way every time (fixed steps, no clock); with
// WZ_BENCH_SHOTS_BEFORE=DIR2 each is compared with the picture of the same name there.
void save_shots(const std::string& dir, const char* before) {
  wz::GameClient* c = client();
  if (!c) return;
  std::filesystem::create_directories(dir);
  const wz::Vec2 home = wz::GameData::SPAWN_POINT;
  for (int level = 0; level < 3; ++level) {
    c->login().on_welcomed(
        7,
        wz::json{
            {"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", home.x}, {"z", home.z}});
    c->gfx().apply(level);
    c->game().on_snapshot(crowd(0.0, HEROES, MONSTERS, home.x, home.z));
    wz::bench::save_client_shot(*c, dir, before, "crowd_" + std::to_string(level) + ".png");
    c->game().stop();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("WZ_BENCH_SHOTS"))
    save_shots(dir, std::getenv("WZ_BENCH_SHOTS_BEFORE"));
  return wz::bench::run_client_benchmarks(argc, argv);
}
