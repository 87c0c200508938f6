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

struct World : wz::bench::SceneBench {
  wz::DemoScene demo;
};

World* world() {
  static std::unique_ptr<World> w;
  if (w) return w.get();
  w = std::make_unique<World>();
  wz::Font* font = w->open();
  if (!w->error.empty()) return w.get();
  wz::DemoOptions opt;
  opt.model_path = std::string(WZ_SOURCE_ROOT) + "/assets/test/figure.gltf";
  opt.font = font;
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
  const wz::bench::CpuMeter cpu;
  for (auto _ : state) {
    w->scene.update(1.0 / 60.0);
    w->renderer.render(w->scene, w->camera, width, height);
    glFinish();
  }
  // The software renderer draws on many threads: their summed time is the work per frame,
  // steadier than the wall time on a shared machine.
  cpu.report(state, false);
  wz::bench::report_pass_times(state, w->renderer, [&] {
    w->scene.update(1.0 / 60.0);
    w->renderer.render(w->scene, w->camera, width, height);
  });
  wz::bench::report_fps(state);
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
