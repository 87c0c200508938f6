// The village square with 50 heroes in full gear (rare to legendary weapons with glow, painted
// armour, every slot piece, pauldrons and head pieces, bond rings, set motes) walking small
// circles 4 to 25 m in front of the own hero, against the same square with nobody else, at
// 1280 x 720 on the machine's GL driver (Mesa's software renderer on headless machines). A frame
// is one whole frame of the client's own loop plus glFinish, with a fresh snapshot every sixth
// frame as at 60 frames a second.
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
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "render_bench_support.h"
#include "net/wire_schema.h"

namespace {

constexpr int HEROES = 50;
constexpr double HOME_X = 0.0, HOME_Z = 9.0;

wz::GameClient* client() {
  static wz::GameClient* const c =
      wz::bench::start_welcomed_client("client_gear_crowd_bench", HOME_X, HOME_Z);
  return c;
}

// Full gear of rarity 3 or 4 for a class, with a bond, a set on every other hero and a glow.
wz::json full_gear(int i, const char* cls) {
  static const char* WEAPONS[3][3] = {
      {"sword", "axe", "mace"}, {"staff", "wand", "orb"}, {"crossbow", "bow", "longbow"}};
  static const char* BONDS[] = {"might", "life", "mind"};
  const int c = cls[0] == 'w' ? 0 : (cls[0] == 'm' ? 1 : 2);
  const int r = 3 + i % 2;
  return wz::json::array({WEAPONS[c][i % 3], r, r, BONDS[i % 3],
                          wz::json::array({r, r, r, r, r, r}), i % 2 ? "crypt" : ""});
}

wz::json crowd(double t, int heroes_n, bool geared) {
  using C = wz::HeroCol;
  static const char* CLASSES[] = {"warrior", "mage", "ranger"};
  wz::json heroes = wz::json::array();
  for (int i = 0; i < heroes_n; ++i) {
    const double a = t * 0.8 + i;
    const double x = HOME_X - 13.5 + (i % 10) * 3.0 + std::cos(a) * 1.0;
    const double z = HOME_Z - 5.0 - (i / 10) * 4.2 + std::sin(a) * 1.0;
    const char* cls = CLASSES[i % 3];
    wz::json row = wz::json::array();
    row.get_ref<wz::json::array_t&>().resize(C::COUNT);
    row[C::id] = 1000 + i;
    row[C::name] = "Held" + std::to_string(i);
    row[C::cls] = cls;
    row[C::x] = x;
    row[C::z] = z;
    row[C::yaw] = a + 1.57;
    row[C::hp] = 100;
    row[C::maxhp] = 120;
    row[C::level] = 18;
    row[C::dead] = false;
    row[C::shield] = false;
    row[C::glow] = geared ? 2 + i % 5 : 0;
    row[C::glow_kind] = geared ? (i % 4 == 0 ? "forge" : "might") : "";
    row[C::cape] = i % 8;
    row[C::helm] = true;
    row[C::gear] = geared ? full_gear(i, cls) : wz::json::array({"", -1, -1});
    row[C::mounted] = false;
    row[C::flying] = false;
    heroes.push_back(row);
  }
  return {{"me", {{"seq", 1}, {"x", HOME_X}, {"z", HOME_Z}, {"hp", 150}, {"maxhp", 150}}},
          {"p", heroes},
          {"m", wz::json::array()}};
}

void BM_GearCrowdFrame(benchmark::State& state) {
  wz::GameClient* c = wz::bench::need_client(state, client());
  if (!c) return;
  c->gfx().apply(int(state.range(0)));
  const int heroes = int(state.range(1));
  const bool geared = state.range(2) != 0;
  double t = 0.0;
  int frame = 0;
  auto step = [&] {
    if (frame++ % 6 == 0) c->game().on_snapshot(crowd(t, heroes, geared));
    t += 1.0 / 60.0;
    wz::bench::client_frame(*c);
  };
  for (int i = 0; i < 3; ++i) step();
  const wz::bench::CpuMeter cpu;
  for (auto _ : state) step();
  cpu.report(state);
  state.counters["figures"] = double(c->game().players.size());
  wz::bench::report_fps(state);
  wz::bench::report_pass_times(state, c->renderer(), step);
}
// Arguments: graphics level ("Niedrig", "Mittel", "Hoch"), heroes in view, in full gear (1) or
// without any (0).
BENCHMARK(BM_GearCrowdFrame)
    ->Args({1, 0, 0})
    ->Args({1, HEROES, 0})
    ->Args({1, HEROES, 1})
    ->Args({0, HEROES, 1})
    ->Args({2, HEROES, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// WZ_BENCH_SHOTS=DIR: before the benchmarks, the 50 geared heroes at each level are saved to
// DIR (gear_crowd_<level>.png), posed by fixed steps; with WZ_BENCH_SHOTS_BEFORE=DIR2 each is
// compared with the picture of the same name there.
void save_shots(const std::string& dir, const char* before) {
  wz::GameClient* c = client();
  if (!c) return;
  std::filesystem::create_directories(dir);
  for (int level = 0; level < 3; ++level) {
    c->gfx().apply(level);
    c->game().on_snapshot(crowd(0.0, HEROES, true));
    wz::bench::save_client_shot(*c, dir, before, "gear_crowd_" + std::to_string(level) + ".png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("WZ_BENCH_SHOTS"))
    save_shots(dir, std::getenv("WZ_BENCH_SHOTS_BEFORE"));
  return wz::bench::run_client_benchmarks(argc, argv);
}
