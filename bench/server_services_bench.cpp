// The services between fights at their busiest: the inventory message with a full bag (sent
// after every item change), an equip and unequip round, the task check that every kill makes,
// and one world chat line to 500 heroes.
#include <benchmark/benchmark.h>

#include <memory>

#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "server/server_world.h"
#include "server_bench_support.h"

namespace {

using namespace wz;

struct Scene : bench::BenchWorld {
  explicit Scene(int heroes) : BenchWorld(options()) {
    for (int i = 0; i < heroes; ++i) {
      Hero h;
      h.id = (int64_t(1) << 30) + i;
      h.name = "Held" + std::to_string(i);
      h.cls = "warrior";
      h.level = 1 + i % 20;
      // A full bag of offer pieces, all nine slots worn.
      for (const auto& slot : GameData::SLOTS) {
        GameData::Offer offer{"gear"};
        offer.slot = slot.key;
        offer.base = slot.key == "trinket" ? "ring" : "";
        offer.r = 2;
        offer.lvl = 10;
        h.equip[std::string(slot.key)] = Loot::shop_item(offer, h.cls, h.next_item++);
        for (int k = 0; k < 3; ++k) h.bag.push_back(Loot::shop_item(offer, h.cls, h.next_item++));
      }
      h.bag.push_back(Loot::make_rune("might", 1, h.next_item++));
      h.bag.push_back(Loot::make_rune("life", 0, h.next_item++));
      h.bag.push_back(Loot::make_rune("mind", 2, h.next_item++));
      world->_apply_stats(h, true);
      world->players[h.id] = std::move(h);
    }
  }
  static WorldOptions options() {
    WorldOptions o;
    o.unix_clock = [] { return int64_t(1715947200); };  // 2024-05-17 12:00 UTC
    o.spawn_camps = false;
    return o;
  }
  Hero& first() { return world->players.begin()->second; }
};

void BM_InventoryMessage(benchmark::State& state) {
  Scene s(1);
  Hero& p = s.first();
  for (auto _ : state) s.world->_send_inv(p);
  state.counters["bytes"] = double(s.transport.event_bytes) / double(s.transport.events);
}

// Armour off into the bag and back on: two stat recomputations and two inventory messages.
void BM_EquipRound(benchmark::State& state) {
  Scene s(1);
  Hero& p = s.first();
  p.bag.erase(p.bag.begin());  // room for the worn piece
  const int64_t armour = get_int(p.equip["armor"], "id");
  for (auto _ : state) {
    s.world->on_unequip(p.id, "armor");
    s.world->on_equip(p.id, armour);
  }
}

// What every kill asks of the tasks: a monster type none of the hero's tasks hunts.
void BM_KillTaskCheck(benchmark::State& state) {
  Scene s(1);
  Hero& p = s.first();
  s.world->_daily(p);
  s.world->_weekly(p);
  for (auto _ : state) s.world->_daily_progress(p, "kill", "ice_crystal", 1);
}

void BM_WorldChat(benchmark::State& state) {
  Scene s(int(state.range(0)));
  const PeerId speaker = s.first().id;
  for (auto _ : state) s.world->on_chat(speaker, "Wer kommt mit in die Moderkrypta?");
}

BENCHMARK(BM_InventoryMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EquipRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KillTaskCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldChat)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
