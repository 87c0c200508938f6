// Heap memory the world holds per hero: a thousand heroes joined through the login path as new
// players join, then each with loot on the ground, then with that loot picked up. The counters
// are bytes in use (malloc's count, chunk overhead included); the network's share per connection
// is measured by the load swarm.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "server/server_world.h"
#include "server_bench_support.h"

namespace {

using namespace wz;

// One arena for every thread, so the save writer's allocations are counted too.
const int one_arena = mallopt(M_ARENA_MAX, 1);

size_t heap_in_use() {
  return mallinfo2().uordblks;
}

void BM_HeroMemory(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    bench::BenchWorld w;
    auto& world = *w.world;
    world.flush_saves();
    const size_t empty = heap_in_use();
    static const char* CLASSES[] = {"warrior", "mage", "ranger"};
    for (int i = 0; i < n; ++i)
      world.on_join(PeerId(1000 + i), "Held" + std::to_string(i), CLASSES[i % 3], "", "geheim12");
    world.flush_saves();
    const size_t joined = heap_in_use();

    for (auto& [id, p] : world.players)
      for (int k = 0; k < 4; ++k) world._give_loot(p, "wolf", p.pos, 3, "mob");
    size_t on_ground = 0;
    for (const auto& [owner, list] : world.ground_loot) on_ground += list.size();
    const size_t dropped = heap_in_use();

    // Everyone picks up what lies at his feet (the items lie within a few metres).
    for (int t = 0; t < 4; ++t) {
      w.clock += 0.05;
      world.tick(0.05);
    }
    size_t held = 0;
    for (const auto& [id, p] : world.players) held += size_t(item_count(p.bag));
    world.flush_saves();
    const size_t picked = heap_in_use();

    state.counters["bytes_per_hero"] = double(joined - empty) / n;
    const double per_ground =
        on_ground ? (double(dropped) - double(joined)) / double(on_ground) : 0.0;
    state.counters["bytes_per_ground_item"] = per_ground;
    // What the bag gained per item, plus what the ground gave back for it.
    state.counters["bytes_per_bag_item"] =
        held ? (double(picked) - double(dropped)) / double(held) + per_ground : 0.0;
    state.counters["ground_items"] = double(on_ground);
    state.counters["picked_up"] = double(held);
  }
  benchmark::DoNotOptimize(one_arena);
}
BENCHMARK(BM_HeroMemory)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long-played hero: a full bag and a full stash of gear pieces of every rarity from the
// troll camp's level, the way years of play leave them.
void BM_FullHeroMemory(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    bench::BenchWorld w;
    auto& world = *w.world;
    for (int i = 0; i < n; ++i)
      world.on_join(PeerId(1000 + i), "Held" + std::to_string(i), "warrior", "", "geheim12");
    world.flush_saves();
    const size_t before = heap_in_use();
    size_t items = 0;
    for (auto& [id, p] : world.players) {
      for (int k = 0; k < GameData::BAG_SIZE; ++k, ++items)
        p.bag.push_back(Loot::make_gear("troll", p.cls, p.next_item++, k % 5, k % 2 == 0));
      json stash = json::array();
      for (int k = 0; k < GameData::HOME_STASH_SIZE; ++k, ++items)
        stash.push_back(Loot::make_gear("troll", p.cls, p.next_item++, k % 5, k % 2 == 1));
      p.stash.assign(stash);
    }
    const size_t after = heap_in_use();
    state.counters["bytes_per_item"] = double(after - before) / double(items);
    state.counters["bytes_per_full_hero"] = double(after - before) / n;
  }
}
BENCHMARK(BM_FullHeroMemory)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
