// Frame time of the whole open world on the machine's GL driver (Mesa's software renderer on
// headless machines) at 1280 x 720, at each graphics level: the login orbit over the village and
// a hero's eye in the village, at the highland camp and in the dusk region, and a dragon's
// view from high above the meadows. Each iteration is one
// whole frame: scene update, render, and glFinish so the driver's work is counted. The world
// build itself is measured once and reported as a counter.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>

#include "client/world_builder.h"
#include "engine/camera.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screenshot.h"
#include "engine/window.h"
#include "rules/game_data.h"
#include "render_bench_support.h"
#include "rules/world_layout.h"

namespace {

struct World : wz::bench::SceneBench {
  wz::WorldBuilder builder;
};

World* world() {
  static std::unique_ptr<World> w;
  if (w) return w.get();
  w = std::make_unique<World>();
  wz::Font* font = w->open();
  if (!w->error.empty()) return w.get();
  wz::WorldBuildOptions opt;
  opt.font = font;
  w->builder.build(w->scene, w->scene.root(), opt);
  w->camera.fov_y_degrees = 55.0f;
  w->camera.far_plane = 260.0f;
  w->ok = true;
  return w.get();
}

struct Level {
  float render_scale, view_factor, shadow_distance;
};
constexpr Level LEVELS[3] = {{0.6f, 0.55f, 0.0f}, {0.75f, 0.8f, 35.0f}, {1.0f, 1.0f, 60.0f}};

glm::vec3 ground(wz::Vec2 p, float up) {
  return {float(p.x), float(wz::WorldLayout::height(p)) + up, float(p.z)};
}

// A hero's camera: 11 m behind and above the hero, looking at the head.
void hero_view(wz::Camera& cam, wz::Vec2 hero, float yaw) {
  const glm::vec3 focus = ground(hero, 1.6f);
  const float pitch = 0.5f, dist = 11.0f, h = std::cos(pitch) * dist;
  cam.set_position(focus + glm::vec3(std::sin(yaw) * h, std::sin(pitch) * dist, std::cos(yaw) * h));
  cam.look_at(focus + glm::vec3(0, 1, 0));
}

void place(World& w, int view, double t) {
  namespace GD = wz::GameData;
  switch (view) {
    case 0: {  // the login orbit
      const double a = 0.05 * (t + 20.0 * 0);
      w.camera.set_position(
          {float(30 * std::sin(a)), float(15 + 2.5 * std::sin(0.11 * t)), float(30 * std::cos(a))});
      w.camera.look_at({0.0f, 3.0f, 0.0f});
      break;
    }
    case 1:
      hero_view(w.camera, GD::SPAWN_POINT, 3.14159f);
      break;
    case 2:
      hero_view(w.camera, GD::OUTPOST_CENTER + wz::Vec2{0, 12}, 0.0f);
      break;
    case 3:
      hero_view(w.camera, GD::DUSK_ENTRY + wz::Vec2{0, 6}, 3.14159f);
      break;
    default: {  // a dragon high over the meadows, looking toward the moor
      const glm::vec3 eye(40.0f, float(wz::WorldLayout::height(40, -40)) + 55.0f, -40.0f);
      w.camera.set_position(eye);
      w.camera.look_at({-30.0f, 0.0f, 40.0f});
      break;
    }
  }
}

// Arguments: graphics level, view (0 login orbit, 1 village, 2 highland camp, 3 dusk, 4 high
// flight over the meadows).
void BM_WorldFrame(benchmark::State& state) {
  World* w = world();
  if (!w->ok) {
    state.SkipWithError(w->error.c_str());
    return;
  }
  const Level& lv = LEVELS[state.range(0)];
  w->renderer.set_render_scale(lv.render_scale);
  w->scene.sun.shadows = lv.shadow_distance > 0.0f;
  w->scene.sun.shadow_distance = std::max(1.0f, lv.shadow_distance);
  wz::WorldBuilder::scale_scenery(w->scene, lv.view_factor, state.range(0) > 0);
  const int view = int(state.range(1));
  const int width = w->window.width(), height = w->window.height();
  double t = 0.0;
  for (int i = 0; i < 2; ++i) {
    place(*w, view, t);
    w->scene.update(1.0 / 30.0);
    w->renderer.render(w->scene, w->camera, width, height);
    glFinish();
  }
  // WZ_BENCH_HIDE names the top groups of the world to leave out (terrain, scenery, props);
  // WZ_BENCH_PLAIN_TERRAIN draws the terrain with vertex colours instead of its four textures.
  if (const char* hide = std::getenv("WZ_BENCH_HIDE"))
    for (const char* name : {"terrain", "scenery", "props"})
      if (std::strstr(hide, name))
        if (wz::Node* n = w->scene.root().find(name)) n->set_visible(false);
  if (std::getenv("WZ_BENCH_PLAIN_TERRAIN")) {
    auto plain = std::make_shared<wz::Material>();
    plain->vertex_color_albedo = true;
    w->scene.root().find("terrain")->for_each([&](wz::Node& n) {
      if (auto* m = dynamic_cast<wz::MeshNode*>(&n)) m->material_override = plain;
    });
  }
  const wz::bench::CpuMeter cpu;
  for (auto _ : state) {
    t += 1.0 / 30.0;
    place(*w, view, t);
    w->scene.update(1.0 / 30.0);
    w->renderer.render(w->scene, w->camera, width, height);
    glFinish();
  }
  // The software renderer draws on many threads: their summed time is the work per frame,
  // steadier than the wall time on a shared machine.
  cpu.report(state, false);
  wz::bench::report_pass_times(state, w->renderer, [&] {
    t += 1.0 / 30.0;
    place(*w, view, t);
    w->scene.update(1.0 / 30.0);
    w->renderer.render(w->scene, w->camera, width, height);
  });
  for (const char* name : {"terrain", "scenery", "props"})
    if (wz::Node* n = w->scene.root().find(name)) n->set_visible(true);
  state.counters["build_s"] = w->builder.stats().build_seconds;
}
BENCHMARK(BM_WorldFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// WZ_BENCH_SHOTS=DIR: before the benchmarks, pictures of the village, a meadow camp and each
// region in its own mood at each level are saved to DIR; with WZ_BENCH_SHOTS_BEFORE=DIR2 each is
// compared with the picture of the same name there (mean difference per channel in 1/255, share
// of pixels that differ by more than 8/255 in a channel, largest difference).
void save_shots(const std::string& dir, const char* before) {
  World* w = world();
  if (!w->ok) return;
  struct Shot {
    const char* name;
    wz::Vec2 at;
    float yaw;
    int mood;
  };
  const Shot shots[] = {
      {"village", wz::GameData::SPAWN_POINT, 3.14159f, 0},
      {"meadow_camp", wz::GameData::CAMPS[0].center + wz::Vec2{0, -6}, 3.14159f, 0},
      {"highland", wz::GameData::OUTPOST_CENTER + wz::Vec2{0, 12}, 0.0f, 1},
      {"frost", wz::GameData::FROST_ENTRY + wz::Vec2{0, -6}, 0.0f, 2},
      {"dusk", wz::GameData::DUSK_ENTRY + wz::Vec2{0, 6}, 3.14159f, 3}};
  std::filesystem::create_directories(dir);
  const int width = w->window.width(), height = w->window.height();
  for (int level = 0; level < 3; ++level) {
    const Level& lv = LEVELS[level];
    w->renderer.set_render_scale(lv.render_scale);
    w->scene.sun.shadows = lv.shadow_distance > 0.0f;
    w->scene.sun.shadow_distance = std::max(1.0f, lv.shadow_distance);
    wz::WorldBuilder::scale_scenery(w->scene, lv.view_factor, level > 0);
    for (const Shot& shot : shots) {
      w->builder.set_zone_mood(shot.mood);
      hero_view(w->camera, shot.at, shot.yaw);
      for (int i = 0; i < 3; ++i) {
        w->scene.update(1.0 / 30.0);
        w->renderer.render(w->scene, w->camera, width, height);
      }
      glFinish();
      const wz::Image img = wz::read_framebuffer(0, width, height);
      wz::bench::save_compared(dir, before,
                               std::string(shot.name) + "_" + std::to_string(level) + ".png", img);
    }
  }
  w->builder.set_zone_mood(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("WZ_BENCH_SHOTS"))
    save_shots(dir, std::getenv("WZ_BENCH_SHOTS_BEFORE"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
