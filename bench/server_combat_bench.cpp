// Fighting on the server: every camp's 106 monsters awake and 200 heroes fighting them (ten at
// each camp, each pressing its skills on the nearest monster every tick); the tick with and
// without its snapshot round, the skill calls of one tick, one skill use, and one kill with
// its rewards.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "server/server_world.h"
#include "server_bench_support.h"

namespace {

using namespace wz;

struct Battle : bench::BenchWorld {
  std::vector<std::pair<PeerId, int64_t>> aims;  // hero, the monster he fights

  // `endless`: monsters and heroes cannot die, so the fight stays the same for every tick.
  explicit Battle(int heroes, bool endless = true) : BenchWorld(seeded()) {
    if (endless)
      for (auto& [id, m] : world->mobs) m.maxhp = m.hp = 1e12;
    SeededRng rng(42);
    static const char* CLASSES[] = {"warrior", "mage", "ranger"};
    const auto camps = GameData::CAMPS;
    for (int i = 0; i < heroes; ++i) {
      const GameData::Camp& camp = camps[size_t(i) % camps.size()];
      Hero h;
      h.id = (int64_t(1) << 30) + i;
      h.name = "Held" + std::to_string(i);
      h.cls = CLASSES[i % 3];
      h.level = 10;
      const double a = rng.range(0.0, 6.283185307179586);
      h.pos = camp.center + Vec2{std::cos(a), std::sin(a)} * (camp.radius * 0.8 + 2.0);
      bench::wear_offers(h, {"weapon", "armor", "head", "feet"}, i % 4, 10);
      world->_apply_stats(h, true);
      if (endless) h.maxhp = h.hp = 1e12;
      h.maxmp = h.mp = 1e9;
      int64_t nearest = 0;
      double best = 1e18;
      for (const auto& [mid, m] : world->mobs)
        if (double d = m.pos.distance_squared_to(h.pos); d < best) {
          best = d;
          nearest = mid;
        }
      aims.emplace_back(h.id, nearest);
      world->players[h.id] = std::move(h);
    }
    world->_rebuild_grid();
    // Let every monster find its hero and close in before measuring.
    for (int i = 0; i < 200; ++i) step();
  }
  // The monsters' draws are the same in every run.
  static WorldOptions seeded() {
    seed_global_rng(7);
    return {};
  }

  // What the clients send in one tick: every hero presses his basic skill and his area skill
  // (most presses meet a running cooldown and are dropped).
  void press() {
    for (const auto& [pid, mid] : aims) {
      world->on_skill(pid, 0, mid);
      world->on_skill(pid, 1, mid);
    }
  }
  void tick() {
    clock += 0.05;
    world->_save_timer = 0.0;
    world->tick(0.05);
  }
  void step() {
    press();
    tick();
  }
};

// One tick of the fight with the skill calls that precede it: `snapshot` picks the ticks with
// the snapshot round (every second one), otherwise the plain ones.
void BM_FightTick(benchmark::State& state, bool snapshot) {
  Battle b(200);
  size_t awake = 0, n = 0, events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The tick that comes next sends snapshots when its number will be even.
    if (((b.world->_tick + 1) % 2 == 0) != snapshot) b.step();
    const size_t before = b.transport.events;
    state.ResumeTiming();
    b.step();
    state.PauseTiming();
    events += b.transport.events - before;
    awake += size_t(b.world->awake_last_tick);
    ++n;
    state.ResumeTiming();
  }
  state.counters["awake_monsters"] = double(awake) / double(n);
  state.counters["events_per_tick"] = double(events) / double(n);
}

// The skill calls of one tick alone: 400 presses, of which the ready ones are cast.
void BM_SkillPresses(benchmark::State& state) {
  Battle b(200);
  for (auto _ : state) {
    b.press();
    state.PauseTiming();
    b.tick();
    state.ResumeTiming();
  }
}

// One accepted area skill (whirl) among the fighting crowd: tests every monster and hero.
void BM_OneWhirl(benchmark::State& state) {
  Battle b(200);
  const PeerId caster = b.aims[0].first;
  for (auto _ : state) {
    b.world->players[caster].cds.clear();
    b.world->on_skill(caster, 1, 0);
  }
}

// One kill of an ashwalker by five heroes standing by: experience, gold, card roll, gear and
// rune rolls, ground drops and the inventory messages.
void BM_Kill(benchmark::State& state) {
  Battle b(200, false);
  std::vector<PeerId> five;
  for (int i = 0; i < 5; ++i) five.push_back(b.aims[size_t(i)].first);
  for (auto _ : state) {
    state.PauseTiming();
    Monster& m = b.world->_spawn_mob("ashwalker", b.world->players[five[0]].pos, 0.0);
    for (PeerId id : five) m.threat.emplace_back(id, 10.0);
    b.world->ground_loot.clear();
    for (PeerId id : five) b.world->players[id].level = 8;
    state.ResumeTiming();
    b.world->_kill_mob(m);
    state.PauseTiming();
    b.world->mobs.erase(m.id);
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(BM_FightTick, plain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FightTick, with_snapshots, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkillPresses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneWhirl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
