// The HUD's share of a client frame at 1280 x 720 on the machine's GL driver (Mesa's software
// renderer when headless): the whole HUD over a game view with 40 name plates in view (monsters
// and other heroes near the own hero), a full chat log and three party frames. One iteration
// updates, lays out and draws the interface into the 2D canvas, uploads and draws it, and
// waits for the GPU. The 3D world is not drawn: its cost is the frame benchmark's. Counters:
// triangles and the pixels they cover (fill_mpx), the plates placed, the kept pictures and how
// many of them were drawn anew in the last iteration (retaken).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/avatar.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/hud/minimap.h"
#include "client/wire_rows.h"
#include "client_bench_support.h"
#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/image.h"
#include "engine/screenshot.h"
#include "engine/ui.h"
#include "rules/game_data.h"

namespace {

using namespace wz;

// Open meadow east of the village, the lake and the village on the map: nothing near crowds
// the camera while the hero walks its circle here.
constexpr double HOME_X = 36.0, HOME_Z = 4.0;

// One window, GL renderer, game view and HUD for all benchmarks of the program.
struct Scene2d : bench::InterfaceScene {
  json snapshot;  // what the server would keep sending

  Scene2d() {
    // Figures without models: the plates, not the figures, are measured.
    Avatar::set_asset_dir("/nonexistent/assets");
    if (!open(json{
            {"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", HOME_X}, {"z", HOME_Z}}))
      return;
    // 34 wolves and 6 heroes before the camera, 7 to 23 m from it, in rows that leave every
    // plate in view clear of the HUD's frames, most without being lifted.
    struct Row {
      double ahead;  // metres before the own hero
      int count;
      double spacing;  // metres between neighbours
      double shift;    // metres to the right
    };
    const Row rows[] = {{-4.0, 5, 1.1, 0.0}, {-2.0, 5, 1.3, 0.0}, {0.0, 6, 1.6, 0.0},
                        {2.0, 6, 1.9, 0.0},  {4.5, 6, 2.3, 0.0},  {7.5, 6, 2.5, 1.0},
                        {11.0, 6, 2.9, 1.5}};
    json mobs = json::array(), heroes = json::array();
    int n = 0;
    for (const Row& row : rows)
      for (int k = 0; k < row.count; ++k, ++n) {
        const double x = HOME_X + row.shift + (k - (row.count - 1) * 0.5) * row.spacing;
        const double z = HOME_Z - row.ahead;
        if (n % 7 == 3)
          heroes.push_back(client_test::hero_row(20 + n, "Held" + std::to_string(heroes.size()), x,
                                                 z, 6, "mage"));
        else
          mobs.push_back(client_test::mob_row(100 + n, "wolf", x, z, 20 + n % 20));
      }
    const json party = {{"Brina", "mage", 84, 120, 7, false, 20},
                        {"Torvald", "ranger", 50, 135, 6, false, 21},
                        {"Ulla", "warrior", 0, 150, 5, true, 22}};
    const json me = {
        {"seq", 1},
        {"x", HOME_X},
        {"z", HOME_Z},
        {"level", 5},
        {"hp", 120},
        {"maxhp", 150},
        {"mp", 40},
        {"maxmp", 80},
        {"xp", 300},
        {"xpn", 900},
        {"party", party},
        {"cds", {0, 2.5, 0, 0, 0}},
        {"pot", 3},
        {"potcd", 0.0},
        {"qgiver", "Hauptmann Edrik"},
        {"quest", {{"title", "Füchse vor dem Tor"}, {"type", "wolf"}, {"count", 2}, {"need", 5}}}};
    snapshot = {{"me", me}, {"p", heroes}, {"m", mobs}};
    game->on_snapshot(snapshot);
    for (int i = 0; i < int(Hud::CHAT_LINES) + 10; ++i)
      hud->add_chat(i % 3 ? "Brina" : "",
                    "Eine Zeile im Chat, lang genug für den Umbruch, Nummer " + std::to_string(i),
                    i % 2 == 0);
    for (int i = 0; i < 3; ++i) game->update(1.0 / 60.0);
  }
  // The walking hero's frame `step` (from 1): it goes round a small circle while the camera
  // turns to and fro, with a snapshot every sixth frame as from a server.
  void walk(int step) {
    const double a = 0.02 * step;
    game->me_pos = {HOME_X + 2.0 * std::sin(a), HOME_Z + 2.0 * std::cos(a)};
    game->cam_yaw = float(0.3 * std::sin(a));
    if (step % 6 == 0) game->on_snapshot(snapshot);
    game->update(1.0 / 60.0);
  }
  void counters(benchmark::State& state) {
    const auto width = [](const std::string& t) { return 7.5f * float(t.size()); };
    state.counters["plates"] =
        double(Hud::place_plates(game->overlay_entries(), game->camera(), {1280.0f, 720.0f}, width,
                                 hud->covered_rects())
                   .size());
    state.counters["triangles"] = double(canvas.indices().size() / 3);
    // The pixels the triangles cover, counted with overlaps: what a software renderer fills.
    double area = 0.0;
    const auto& v = canvas.vertices();
    const auto& idx = canvas.indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const CanvasVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    state.counters["fill_mpx"] = area / 1e6;
  }
};

// The HUD's own work on the main thread: update, layout and tessellation into the canvas.
void BM_HudBuild(benchmark::State& state) {
  Scene2d* sp = bench::need_scene<Scene2d>(state);
  if (!sp) return;
  Scene2d& s = *sp;
  for (auto _ : state) s.build();
  s.counters(state);
}
BENCHMARK(BM_HudBuild)->Unit(benchmark::kMillisecond);

// One whole frame of the interface: built, uploaded, drawn and waited for.
void draw_frame(Scene2d& s) {
  s.build();
  s.render();
}

// The counters of a drawing benchmark; the pictures are switched off again for the next one.
void frame_counters(benchmark::State& state, Scene2d& s) {
  s.counters(state);
  state.counters["draws"] = s.renderer.last_draw_calls();
  state.counters["pictures"] = double(s.renderer.layers_kept());
  state.counters["retaken"] = double(s.renderer.last_layers_drawn());
  s.ui->set_pictures(false);
}

// The same, uploaded and drawn over a 1280 x 720 frame, waiting for the GPU to finish. Argument
// 1 shows what stands still from kept pictures, as the client does; 0 draws every triangle.
void BM_HudFrame(benchmark::State& state) {
  Scene2d* sp = bench::need_scene<Scene2d>(state);
  if (!sp) return;
  Scene2d& s = *sp;
  s.ui->set_pictures(state.range(0) != 0);
  for (auto _ : state) draw_frame(s);
  frame_counters(state, s);
}
BENCHMARK(BM_HudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A walking hero whose camera turns: every iteration the game view moves on a frame and takes
// a snapshot now and then (not timed), so the name plates and the minimap change each time
// while frames and logs stand.
void BM_HudFrameWalking(benchmark::State& state) {
  Scene2d* sp = bench::need_scene<Scene2d>(state);
  if (!sp) return;
  Scene2d& s = *sp;
  s.ui->set_pictures(state.range(0) != 0);
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.walk(++step);
    state.ResumeTiming();
    draw_frame(s);
  }
  frame_counters(state, s);
}
BENCHMARK(BM_HudFrameWalking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What any 2D layer costs on this driver at this moment: one small plate drawn and waited for,
// the floor under BM_HudFrame on a busy machine.
void BM_OnePlate(benchmark::State& state) {
  Scene2d* sp = bench::need_scene<Scene2d>(state);
  if (!sp) return;
  Scene2d& s = *sp;
  for (auto _ : state) {
    s.canvas.begin(1280, 720);
    s.canvas.fill_rounded_rect(Rect(100, 100, 200, 80), 8.0f, Color(0.12f, 0.09f, 0.06f, 0.82f));
    s.render();
  }
}
BENCHMARK(BM_OnePlate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of a picture inside a rectangle (pixels).
Image crop(const Image& img, const Rect& r) {
  Image out;
  out.width = int(r.w), out.height = int(r.h);
  out.pixels.resize(size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      std::copy_n(img.at(int(r.x) + x, int(r.y) + y), 4, out.at(x, y));
  return out;
}

// WZ_BENCH_SHOTS=DIR: before the benchmarks, the HUD of the scene over a plain ground is saved
// to DIR at 1280 x 720 and 800 x 600, standing (hud_<size>.png: what stands still from kept
// pictures) and after 40 walking frames (hud_walking_<size>.png), each also cut to the minimap
// (minimap_...). The same frames every run: with WZ_BENCH_SHOTS_BEFORE=DIR2 each picture is
// compared with the one of the same name there.
void save_shots(const std::string& dir, const char* before) {
  Scene2d& s = bench::scene<Scene2d>();
  if (!s.ok()) return;
  std::filesystem::create_directories(dir);
  const Vec2 pos = s.game->me_pos;
  const float yaw = s.game->cam_yaw;
  auto stand = [&] {
    s.game->me_pos = pos;
    s.game->cam_yaw = yaw;
    s.game->on_snapshot(s.snapshot);
    s.game->update(1.0 / 60.0);
  };
  s.ui->set_pictures(true);
  const glm::ivec2 sizes[] = {{1280, 720}, {800, 600}};
  for (glm::ivec2 size : sizes) {
    s.resize(size.x, size.y);
    const std::string tag = std::to_string(size.x) + "x" + std::to_string(size.y) + ".png";
    auto shoot = [&](const std::string& what) {
      glClearColor(0.3f, 0.36f, 0.24f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      draw_frame(s);
      const Image img = read_framebuffer(0, size.x, size.y);
      bench::save_compared(dir, before, "hud_" + what + tag, img);
      const Rect map = s.hud->minimap()->global_rect();
      const float k = s.ui->scale();
      const Rect px = Rect(std::floor(map.x * k) - 8.0f, std::floor(map.y * k) - 4.0f,
                           std::ceil(map.w * k) + 12.0f, std::ceil(map.h * k) + 8.0f)
                          .intersect(Rect(0, 0, float(size.x), float(size.y)));
      bench::save_compared(dir, before, "minimap_" + what + tag, crop(img, px));
    };
    stand();
    for (int i = 0; i < 4; ++i) draw_frame(s);
    shoot("");
    for (int step = 1; step <= 40; ++step) {
      s.walk(step);
      draw_frame(s);
    }
    shoot("walking_");
  }
  // The benchmarks start from the standing scene.
  s.resize(Scene2d::W, Scene2d::H);
  s.ui->set_pictures(false);
  stand();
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
