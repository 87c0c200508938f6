// CPU cost of the 2D layer per frame: laying out and tessellating a HUD-sized interface, the
// minimap's clipped shapes and outlined world labels. (The GPU side is one upload and a few
// draw calls; the frame-time benchmark of the renderer covers it.)
#include <benchmark/benchmark.h>

#include <cmath>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/window.h"
#include "engine/ui_widgets.h"
#include "render_bench_support.h"

namespace {

using namespace wz;
using namespace wz::ui;

constexpr float PI = 3.14159265f;

using bench::font;

// Unit frame, minimap and 30 overlay labels with life bars, as the HUD draws them every frame.
void draw_hud_shapes(Canvas& c) {
  const Color gold(0.9f, 0.74f, 0.42f), dark(0.08f, 0.06f, 0.04f, 0.9f);
  TextStyle name;
  name.size = 14;
  name.outline = 4;
  name.outline_color = Color(0, 0, 0, 0.85f);
  name.align = TextAlign::Center;
  for (int i = 0; i < 30; ++i) {
    glm::vec2 p(60 + (i % 10) * 110, 200 + (i / 10) * 90);
    c.text(p, "Aschenwolf  12", name);
    c.fill_rect(Rect(p.x - 31, p.y + 3, 62, 9), Color(0, 0, 0, 0.8f));
    c.fill_rect(Rect(p.x - 30, p.y + 4, 60 * 0.6f, 7), Color(0.85f, 0.2f, 0.15f));
  }
  c.fill_polygon({{70, 12}, {340, 12}, {328, 86}, {70, 86}}, dark);
  c.polyline({{70, 12}, {340, 12}, {328, 86}, {70, 86}}, 1.5f, gold.darkened(0.3f), true);
  for (float r : {46.f, 42.f, 34.f}) c.fill_circle({50, 50}, r, Color(0.2f, 0.3f, 0.5f));
  glm::vec2 m(1180, 100);
  float R = 84;
  c.fill_circle(m, R, Color(0.2f, 0.3f, 0.15f, 0.92f));
  for (int a = 0; a < 12; ++a) {
    std::vector<glm::vec2> area;
    glm::vec2 ac = m + glm::vec2(std::cos(a * 0.9f), std::sin(a * 0.9f)) * (30.0f + a * 5);
    for (int k = 0; k < 32; ++k)
      area.push_back(ac + glm::vec2(std::cos(k * 2 * PI / 32), std::sin(k * 2 * PI / 32)) * 25.0f);
    c.fill_polygon_in_disc(area, m, R - 1, Color(0.6f, 0.15f, 0.1f, 0.18f));
  }
  for (int d = 0; d < 40; ++d) {
    glm::vec2 p = m + glm::vec2(std::cos(d * 2.4f), std::sin(d * 2.4f)) * float(d % 70);
    c.fill_circle(p, 3.8f, Color(0, 0, 0, 0.7f));
    c.fill_circle(p, 2.6f, Color(0.95f, 0.25f, 0.2f));
  }
  c.stroke_circle(m, R + 3, 7, dark);
  c.stroke_circle(m, R + 5, 3, gold);
  c.fill_pie({1200, 640}, 60, -PI / 2, PI, Color(0, 0, 0, 0.55f));
}

void BM_HudShapes(benchmark::State& state) {
  Canvas c;
  c.set_font(&font());
  for (auto _ : state) {
    c.begin(1280, 720);
    draw_hud_shapes(c);
    benchmark::DoNotOptimize(c.indices().data());
  }
  state.counters["triangles"] = double(c.indices().size() / 3);
  state.counters["draws"] = double(c.commands().size());
}
BENCHMARK(BM_HudShapes)->Unit(benchmark::kMicrosecond);

// A bag-sized panel: title, text, 30 places in a grid of six, buttons, a bar; laid out and
// drawn from scratch each frame, as the Ui does.
void BM_PanelLayoutAndDraw(benchmark::State& state) {
  Ui ui(font());
  ui.set_screen(1280, 720);
  auto* panel = ui.root().add<Panel>();
  panel->place(Preset::Center);
  panel->set_min_size({620, 0});
  auto* col = panel->add<VBox>();
  auto* title = col->add<Label>("Tasche");
  title->font_size = 22;
  auto* text = col->add<Label>(
      "Beute fällt von Monstern. Grün/blau/lila hat 1/2/3 Runensockel, 3 gleiche Runen "
      "verschmelzen.");
  text->wrap = true;
  auto* grid = col->add<Grid>(6, 6, 6);
  for (int i = 0; i < 30; ++i) grid->add<Button>("Eisenschwert ●○")->expand_h = true;
  auto* row = col->add<HBox>();
  for (const char* b : {"Anlegen", "Verschmelzen", "Verkaufen", "Charakter", "Schließen"})
    row->add<Button>(b);
  col->add<ProgressBar>()->set_min_size({0, 8});
  Canvas c;
  c.set_font(&font());
  for (auto _ : state) {
    c.begin(1280, 720);
    ui.draw(c);
    benchmark::DoNotOptimize(c.indices().data());
  }
  state.counters["triangles"] = double(c.indices().size() / 3);
  state.counters["draws"] = double(c.commands().size());
}
BENCHMARK(BM_PanelLayoutAndDraw)->Unit(benchmark::kMicrosecond);

// The same panel plus the HUD shapes, uploaded and drawn over a 1280 x 720 frame on the GL
// driver at hand (llvmpipe when headless), waiting for the GPU to finish.
void BM_HudOnGpu(benchmark::State& state) {
  Window window;
  std::string err;
  if (!bench::open_window(window, &err)) {
    state.SkipWithError(("no GL: " + err).c_str());
    return;
  }
  CanvasRenderer renderer;
  if (!renderer.init(&err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  Ui ui(font());
  ui.set_screen(1280, 720);
  auto* panel = ui.root().add<Panel>();
  panel->place(Preset::Center);
  panel->set_min_size({620, 0});
  auto* grid = panel->add<Grid>(6, 6, 6);
  for (int i = 0; i < 30; ++i) grid->add<Button>("Eisenschwert ●○")->expand_h = true;
  Canvas c;
  c.set_font(&font());
  for (auto _ : state) {
    c.begin(1280, 720);
    draw_hud_shapes(c);
    ui.draw(c);
    renderer.render(c, font(), 1280, 720);
    glFinish();
  }
  state.counters["draws"] = renderer.last_draw_calls();
  state.counters["triangles"] = double(c.indices().size() / 3);
  renderer.release();
  font().release_gl();
}
BENCHMARK(BM_HudOnGpu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TriangulateStar(benchmark::State& state) {
  std::vector<glm::vec2> star;
  int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    float a = i * 2 * PI / n, r = i % 2 ? 12.0f : 30.0f;
    star.push_back({std::cos(a) * r, std::sin(a) * r});
  }
  for (auto _ : state) benchmark::DoNotOptimize(Canvas::triangulate(star));
}
BENCHMARK(BM_TriangulateStar)->Arg(10)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
