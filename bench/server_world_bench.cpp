// The server world's tick and its snapshot round: 500 heroes spread over the meadows, and 50
// heroes standing in one 70 m circle (everyone sees everyone), with every camp's monsters.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/rng.h"
#include "rules/game_data_items.h"
#include "rules/game_data_places.h"
#include "rules/loot.h"
#include "net/call_encoder.h"
#include "rules/game_data_world.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server_bench_support.h"

namespace {

using namespace wz;

using bench::CountingTransport;

struct Scene : bench::BenchWorld {
  // `circle` > 0 puts every hero inside a circle of that diameter around `centre` (by default
  // the village's east); otherwise the heroes stand anywhere in the meadows.
  Scene(int heroes, double circle, Vec2 centre = {50.0, -50.0}) {
    SeededRng rng(42);
    static const char* CLASSES[] = {"warrior", "mage", "ranger"};
    for (int i = 0; i < heroes; ++i) {
      Hero h;
      h.id = (int64_t(1) << 30) + i;
      h.name = "Held" + std::to_string(i);
      h.cls = CLASSES[i % 3];
      h.level = 1 + i % 20;
      if (circle > 0) {
        // Uniform in a disc of diameter `circle`.
        double a = rng.range(0.0, 6.283185307179586), r = circle / 2 * std::sqrt(rng.randf());
        h.pos = {centre.x + r * std::cos(a), centre.z + r * std::sin(a)};
      } else {
        h.pos = {rng.range(-108.0, 108.0), rng.range(-108.0, 108.0)};
      }
      h.yaw = rng.range(-3.0, 3.0);
      bench::wear_offers(h, {"weapon", "armor", "head", "feet"}, i % 4, 10);
      world->_apply_stats(h, true);
      world->players[h.id] = std::move(h);
    }
    world->_rebuild_grid();
  }
};

void report(benchmark::State& state, const CountingTransport& t) {
  state.counters["bytes_per_snapshot"] =
      t.snapshots ? double(t.snapshot_bytes) / double(t.snapshots) : 0.0;
  state.counters["snapshots"] =
      benchmark::Counter(double(t.snapshots), benchmark::Counter::kIsRate);
}

// A tick that only regenerates heroes and updates monsters (odd ticks).
void BM_PlainTick(benchmark::State& state, int heroes, double circle) {
  Scene s(heroes, circle);
  for (auto _ : state) {
    s.world->_tick = 0;
    s.world->_save_timer = 0.0;
    s.world->tick(0.05);
  }
}

// A login storm's world: a thousand new heroes in the village, the camps around it awake, their
// monsters wandering without a foe in reach (each looks around every tick).
void BM_StormTick(benchmark::State& state) {
  Scene s(1000, 40.0, GameData::SPAWN_POINT);
  for (auto _ : state) {
    s.world->_tick = 0;
    s.world->_save_timer = 0.0;
    s.world->tick(0.05);
  }
  state.counters["monsters_awake"] = s.world->awake_last_tick;
}

// The interest grid rebuilt alone (heroes and monsters into their cells, the awake cells).
void BM_GridRebuild(benchmark::State& state, int heroes, double circle) {
  Scene s(heroes, circle);
  for (auto _ : state) s.world->_rebuild_grid();
}

// A tick with the snapshot round (every second tick): ground loot, grid, one snapshot per hero.
void BM_SnapshotTick(benchmark::State& state, int heroes, double circle) {
  Scene s(heroes, circle);
  for (auto _ : state) {
    s.world->_tick = 1;
    s.world->_save_timer = 0.0;
    s.world->tick(0.05);
  }
  report(state, s.transport);
}

// The snapshot round alone: rebuilding the grid and building and sending every snapshot.
void BM_SnapshotRound(benchmark::State& state, int heroes, double circle) {
  Scene s(heroes, circle);
  for (auto _ : state) {
    s.world->_snapshot_round(1000.0);
  }
  report(state, s.transport);
}

// The snapshot round while four heroes in five walk (on float32 positions, as clients send
// them), in the complete form or in the delta form with every client acknowledging each
// snapshot before the next round: what the delta form costs the server and saves on the wire.
void BM_WalkingRound(benchmark::State& state, int heroes, double circle, bool delta) {
  Scene s(heroes, circle);
  if (delta)
    for (auto& [id, p] : s.world->players) p.snaps.ack(0);
  int64_t round = 0;
  for (auto _ : state) {
    ++round;
    const double step = round % 20 < 10 ? 0.4 : -0.4;
    int i = 0;
    for (auto& [id, p] : s.world->players)
      if (i++ % 5) p.pos = {double(float(p.pos.x + step)), double(float(p.pos.z))};
    s.world->_snapshot_round(1000.0);
    if (delta)
      for (auto& [id, p] : s.world->players) p.snaps.ack(round);
  }
  report(state, s.transport);
}

// An event for everyone within view of a hero, 2,000 heroes over 800 x 800 m: through the grid
// that follows every move (what the world does), or by testing every hero's distance (what it
// did before), with the same sends.
void BM_EventAudience(benchmark::State& state, bool grid) {
  bench::BenchWorld b;
  SeededRng rng(42);
  for (int i = 0; i < 2000; ++i) {
    Hero h;
    h.id = (int64_t(1) << 30) + i;
    h.name = "Held" + std::to_string(i);
    h.pos = {rng.range(-400.0, 400.0), rng.range(-400.0, 400.0)};
    b.world->players[h.id] = std::move(h);
  }
  std::vector<Vec2> at;
  for (const auto& [id, h] : b.world->players) at.push_back(h.pos);
  const json event = Events::chat("", "Hallo");
  size_t i = 0;
  for (auto _ : state) {
    const Vec2 pos = at[i++ % at.size()];
    if (grid) {
      b.world->_broadcast(pos, event);
    } else {
      SharedBytes bytes;
      const double r2 = GameData::VIEW_RADIUS * GameData::VIEW_RADIUS;
      for (const auto& [id, p] : b.world->players) {
        if (p.pos.distance_squared_to(pos) > r2) continue;
        if (!bytes) bytes = share_bytes(encode_event(event));
        b.world->transport().send(id, CallId::s_event, bytes);
      }
    }
  }
  state.counters["heard"] = double(b.transport.events) / double(state.iterations());
}

BENCHMARK_CAPTURE(BM_EventAudience, grid, true);
BENCHMARK_CAPTURE(BM_EventAudience, walk_every_hero, false);
BENCHMARK_CAPTURE(BM_PlainTick, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTick, circle_50, 50, 70.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTick, meadows_1000, 1000, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StormTick)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GridRebuild, meadows_1000, 1000, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotTick, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotTick, circle_50, 50, 70.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotRound, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotRound, circle_50, 50, 70.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WalkingRound, meadows_500_complete, 500, 0.0, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WalkingRound, meadows_500_delta, 500, 0.0, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WalkingRound, circle_200_complete, 200, 70.0, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WalkingRound, circle_200_delta, 200, 70.0, true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
