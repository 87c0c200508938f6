// The server world's tick and its snapshot round: 500 heroes spread over the meadows, and 50
// heroes standing in one 70 m circle (everyone sees everyone), with every camp's monsters.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "core/log.h"
#include "core/rng.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "server/server_world.h"
#include "server/world_transport.h"

namespace {

using namespace wz;

class CountingTransport : public WorldTransport {
 public:
  void send(PeerId, CallId, const SharedBytes& bytes) override { event_bytes += bytes->size(); }
  void send_snapshot(PeerId, std::string bytes) override {
    snapshot_bytes += bytes.size();
    ++snapshots;
  }
  // As the server's network takes them: the pieces as they are, never joined.
  void send_snapshot_pieces(PeerId, PieceMessage snapshot) override {
    snapshot_bytes += snapshot.size;
    ++snapshots;
  }
  void disconnect(PeerId) override {}
  bool online() const override { return true; }
  size_t event_bytes = 0;
  size_t snapshot_bytes = 0;
  size_t snapshots = 0;
};

struct Scene {
  CountingTransport transport;
  std::string dir;
  std::unique_ptr<ServerWorld> world;

  // `circle` > 0 puts every hero inside a circle of that diameter around the village's east;
  // otherwise the heroes stand anywhere in the meadows.
  Scene(int heroes, double circle) {
    set_log_sink([](const char*) {});
    char tmpl[] = "/tmp/wz_bench_world_XXXXXX";
    dir = mkdtemp(tmpl);
    WorldOptions o;
    o.data_dir = dir;
    o.clock = [] { return 1000.0; };
    o.env = [](const char*) { return std::string(); };
    o.save_thread = true;  // as the server runs: the periodic save on its writer thread
    world = std::make_unique<ServerWorld>(transport, o);
    SeededRng rng(42);
    static const char* CLASSES[] = {"warrior", "mage", "ranger"};
    for (int i = 0; i < heroes; ++i) {
      Hero h;
      h.id = (int64_t(1) << 30) + i;
      h.name = "Held" + std::to_string(i);
      h.cls = CLASSES[i % 3];
      h.level = 1 + i % 20;
      if (circle > 0) {
        // Uniform in a disc of diameter `circle` centred at (50, -50).
        double a = rng.range(0.0, 6.283185307179586), r = circle / 2 * std::sqrt(rng.randf());
        h.pos = {50.0 + r * std::cos(a), -50.0 + r * std::sin(a)};
      } else {
        h.pos = {rng.range(-108.0, 108.0), rng.range(-108.0, 108.0)};
      }
      h.yaw = rng.range(-3.0, 3.0);
      for (const char* slot : {"weapon", "armor", "head", "feet"}) {
        GameData::Offer offer{"gear"};
        offer.slot = slot;
        offer.r = i % 4;
        offer.lvl = 10;
        h.equip[slot] = Loot::shop_item(offer, h.cls, h.next_item++);
      }
      world->_apply_stats(h, true);
      world->players[h.id] = std::move(h);
    }
    world->_rebuild_grid();
  }
  ~Scene() {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    set_log_sink(nullptr);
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
    s.world->_rebuild_grid();
    s.world->begin_snapshot_round();
    for (auto& [id, p] : s.world->players) s.world->_send_snapshot(p, 1000.0);
  }
  report(state, s.transport);
}

BENCHMARK_CAPTURE(BM_PlainTick, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTick, circle_50, 50, 70.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotTick, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotTick, circle_50, 50, 70.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotRound, meadows_500, 500, 0.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SnapshotRound, circle_50, 50, 70.0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
