// Frame time of the demo scene on the machine's GL driver (Mesa's software renderer in CI and on
// headless machines) at 1280 x 720: terrain, instanced trees, the skinned figure, particles,
// 3D text, shadows and bloom, about 50k triangles. Each iteration is one whole frame: scene
// update, render, and glFinish so the driver's work is counted.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/camera.h"
#include "engine/demo_scene_support.h"
#include "render_bench_support.h"
#include "engine/font.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/window.h"

namespace {

struct World {
  wz::Window window;
  wz::Renderer renderer;
  wz::Font font;
  wz::Scene scene;
  wz::Camera camera;
  wz::DemoScene demo;
  bool ok = false;
  std::string error;
};

World* world() {
  static std::unique_ptr<World> w;
  if (w) return w.get();
  w = std::make_unique<World>();
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  wz::WindowConfig cfg;
  cfg.width = 1280;
  cfg.height = 720;
  cfg.hidden = true;
  cfg.vsync = false;
  if (!w->window.open(cfg, &w->error)) return w.get();
  if (!w->renderer.init(&w->error, std::string(WZ_SOURCE_ROOT) + "/shaders")) return w.get();
  w->font.load_default();
  wz::DemoOptions opt;
  opt.model_path = std::string(WZ_SOURCE_ROOT) + "/assets/test/figure.gltf";
  opt.font = w->font.loaded() ? &w->font : nullptr;
  w->demo = wz::build_demo_scene(w->scene, w->camera, opt);
  w->ok = true;
  return w.get();
}

// Arguments: shadows on, bloom on, render scale in percent.
void BM_DemoFrame(benchmark::State& state) {
  World* w = world();
  if (!w->ok) {
    state.SkipWithError(w->error.c_str());
    return;
  }
  w->scene.sun.shadows = state.range(0) != 0;
  w->scene.environment.bloom = state.range(1) != 0;
  w->renderer.set_render_scale(float(state.range(2)) / 100.0f);
  int width = w->window.width(), height = w->window.height();
  // Warm up: shaders, buffers and the glyph atlas are made on the first frames.
  for (int i = 0; i < 2; ++i) {
    w->scene.update(1.0 / 60.0);
    w->renderer.render(w->scene, w->camera, width, height);
    glFinish();
  }
  double cpu_start = wz::bench::process_cpu_seconds();
  for (auto _ : state) {
    w->scene.update(1.0 / 60.0);
    w->renderer.render(w->scene, w->camera, width, height);
    glFinish();
  }
  // The software renderer draws on many threads: their summed time is the work per frame,
  // steadier than the wall time on a shared machine.
  state.counters["cpu_ms_all_threads"] = (wz::bench::process_cpu_seconds() - cpu_start) * 1000.0 /
                                         double(std::max<int64_t>(state.iterations(), 1));
  const wz::bench::PassProfile prof = wz::bench::profile_passes(w->renderer, [&] {
    w->scene.update(1.0 / 60.0);
    w->renderer.render(w->scene, w->camera, width, height);
    return 0.0;
  });
  wz::bench::report_passes(state, prof, false);
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(w->window.renderer_name());
}
BENCHMARK(BM_DemoFrame)
    ->ArgNames({"shadows", "bloom", "scale"})
    ->Args({1, 1, 100})
    ->Args({1, 0, 100})
    ->Args({0, 1, 100})
    ->Args({0, 0, 100})
    ->Args({1, 1, 75})
    ->Args({0, 0, 60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
