// Frames of the game client inside a dungeon at 1280 x 720 on the machine's GL driver (Mesa's
// software renderer on headless machines), at each graphics level: the crypt hall right after
// entering with all ten of its monsters in their packs (nine guards, the lord in the boss
// room), and the home with its decoration. One iteration is one frame of the client's own loop
// (network poll, game view, scene update, 3D render, 2D layer) plus glFinish; the triangles and
// draws of the interior are reported as counters. WZ_BENCH_SHOTS saves pictures (below).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/game.h"
#include "client/game_client.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "client_bench_support.h"
#include "engine/frame_loop.h"
#include "engine/mesh_node.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "render_bench_support.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace {

wz::GameClient* client() {
  static wz::GameClient* const c = wz::bench::start_client("client_dungeon_bench");
  return c;
}

// The instance's monsters where the server spawns its packs, spread on their circles.
wz::json pack_rows(int slot) {
  const wz::GameData::Dungeon& def = wz::GameData::dungeon_def(slot);
  const wz::Vec2 o = wz::WorldLayout::dungeon_origin(slot);
  wz::json rows = wz::json::array();
  int64_t id = 5000;
  for (int p = 0; p < def.pack_count; ++p) {
    const wz::GameData::DungeonPack& pack = def.packs[size_t(p)];
    const wz::GameData::MobType* t = wz::GameData::find_mob(pack.type);
    for (int i = 0; i < pack.count; ++i) {
      const double a = 6.2831853 * i / pack.count;
      const double r = pack.count > 1 ? pack.r : 0.0;
      rows.push_back(wz::json::array(
          {id++, std::string(pack.type), o.x + pack.at.x + r * std::sin(a),
           o.z + pack.at.z + r * std::cos(a), 3.14159, t->hp, t->hp, false, false}));
    }
  }
  return rows;
}

void enter(wz::GameClient& c, int slot, const wz::json& monsters) {
  const wz::Vec2 o = wz::WorldLayout::dungeon_origin(slot);
  wz::Game& g = c.game();
  c.login().on_welcomed(
      7,
      wz::json{
          {"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}, {"x", o.x}, {"z", o.z + 3.0}});
  g.on_event(wz::json{{"t", "inv"}, {"cards", wz::json::array({"troll", "crypt_lord", "wolf"})}});
  g.on_event(wz::json{{"t", "dungeon"}, {"slot", slot}});
  wz::json me = {{"seq", 1}, {"x", o.x}, {"z", o.z + 3.0}};
  g.on_snapshot(wz::json{{"me", me}, {"p", wz::json::array()}, {"m", monsters}});
}

void frames(benchmark::State& state, wz::GameClient& c) {
  auto step = [&] { wz::bench::client_frame(c); };
  for (int i = 0; i < 5; ++i) step();  // settle: figures placed, caches warm
  const wz::bench::CpuMeter cpu;
  for (auto _ : state) step();
  cpu.report(state);
  wz::bench::report_fps(state);
  wz::bench::report_pass_times(state, c.renderer(), step);
  long tris = 0, meshes = 0;
  if (wz::Node* d = c.game().dungeon)
    d->for_each([&](wz::Node& n) {
      if (auto* m = dynamic_cast<wz::MeshNode*>(&n))
        for (const wz::Surface& s : m->surfaces)
          if (s.mesh) {
            tris += long(s.mesh->triangle_count());
            ++meshes;
          }
    });
  state.counters["interior_tris"] = double(tris);
  state.counters["interior_meshes"] = double(meshes);
}

void BM_CryptHallFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  enter(*c, 0, pack_rows(0));
  c->gfx().apply(state.range(0));
  frames(state, *c);
  state.counters["monsters"] = double(c->game().mobs.size());
  c->game().stop();
}
BENCHMARK(BM_CryptHallFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HomeFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  const int home = 4 * wz::GameData::DUNGEON_SLOTS;
  enter(*c, home, wz::json::array());
  c->gfx().apply(state.range(0));
  frames(state, *c);
  c->game().stop();
}
BENCHMARK(BM_HomeFrame)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// WZ_BENCH_SHOTS=DIR: before the benchmarks, the crypt hall with its monsters at each level is
// saved to DIR (crypt_<level>.png); with WZ_BENCH_SHOTS_BEFORE=DIR2 each is compared with the
// picture of the same name there.
void save_shots(const std::string& dir, const char* before) {
  wz::GameClient* c = client();
  if (!c) return;
  std::filesystem::create_directories(dir);
  for (int level = 0; level < 3; ++level) {
    enter(*c, 0, pack_rows(0));
    c->gfx().apply(level);
    wz::bench::save_client_shot(*c, dir, before, "crypt_" + std::to_string(level) + ".png", 20);
    c->game().stop();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("WZ_BENCH_SHOTS"))
    save_shots(dir, std::getenv("WZ_BENCH_SHOTS_BEFORE"));
  return wz::bench::run_client_benchmarks(argc, argv);
}
