// Loot rules that run on every kill (roll) and every gear change or snapshot (bonuses, looks).
#include <benchmark/benchmark.h>

#include "core/rng.h"
#include "rules/loot.h"

namespace {

using wz::json;

// Times the loot rules on fixed input: random rolls for two kinds of monster, and evaluations of
// one fully equipped hero. This helper makes a single item, with an empty rune list that
// full_equipment then fills. The gear is built before each timed loop, so only the rule calls are
// measured.
json piece(const char* base, int r, int atk, int hp, int mp) {
  return {{"id", 1},
          {"base", base},
          {"r", r},
          {"lvl", 18},
          {"suffix", " der alten Runen"},
          {"runes", json::array()},
          {"atk", atk},
          {"hp", hp},
          {"mp", mp},
          {"ex", {{"str", 5}, {"sta", 4}, {"wis", 2}}},
          {"up", 6},
          {"ember", 1}};
}

// A level-20 warrior in full gear: three resonating might pieces (the bond), six set pieces,
// runes in every socket, extras everywhere.
json full_equipment() {
  json e = json::object();
  e["weapon"] = piece("sword", 3, 60, 0, 0);
  e["armor"] = piece("plate", 3, 0, 180, 0);
  e["trinket"] = piece("ring", 3, 20, 40, 0);
  e["head"] = piece("helm", 2, 0, 70, 0);
  e["shoulders"] = piece("pauldrons", 2, 0, 55, 0);
  e["hands"] = piece("gauntlets", 2, 8, 40, 0);
  e["waist"] = piece("belt", 2, 0, 40, 25);
  e["legs"] = piece("greaves", 2, 0, 80, 0);
  e["feet"] = piece("sabatons", 2, 0, 55, 0);
  // Must follow the assignments above, which would otherwise replace the filled lists. Three slots
  // get three might runes each, nine in all; the next loop adds ten life runes, and the waist
  // keeps its empty list.
  for (const char* slot : {"weapon", "armor", "trinket"})
    for (int i = 0; i < 3; ++i)
      e[slot]["runes"].push_back({{"base", "rune"}, {"rune", "might"}, {"tier", 2}});
  for (const char* slot : {"head", "shoulders", "hands", "legs", "feet"})
    for (int i = 0; i < 2; ++i)
      e[slot]["runes"].push_back({{"base", "rune"}, {"rune", "life"}, {"tier", 1}});
  for (const char* slot : {"head", "shoulders", "armor", "hands", "legs", "feet"})
    e[slot]["set"] = "reif";
  return e;
}

void BM_RollWolf(benchmark::State& state) {
  // A fixed seed starts every run on the same random sequence, so results can be compared.
  wz::seed_global_rng(1);
  int64_t id = 1;
  for (auto _ : state) benchmark::DoNotOptimize(wz::Loot::roll("wolf", "warrior", id++, 1));
}
BENCHMARK(BM_RollWolf);

void BM_RollBoss(benchmark::State& state) {
  wz::seed_global_rng(2);
  int64_t id = 1;
  for (auto _ : state) benchmark::DoNotOptimize(wz::Loot::roll("veil_queen", "mage", id++, 3));
}
BENCHMARK(BM_RollBoss);

void BM_Bonuses(benchmark::State& state) {
  const json equip = full_equipment();
  for (auto _ : state) benchmark::DoNotOptimize(wz::Loot::bonuses(equip, "warrior"));
}
BENCHMARK(BM_Bonuses);

void BM_GearLookAndGlow(benchmark::State& state) {
  const json equip = full_equipment();
  for (auto _ : state) {
    // Both look-ups share one pass, so the reported time is their sum.
    benchmark::DoNotOptimize(wz::Loot::gear_look(equip));
    benchmark::DoNotOptimize(wz::Loot::weapon_glow(equip));
  }
}
BENCHMARK(BM_GearLookAndGlow);

void BM_UpgradeDir(benchmark::State& state) {
  const json equip = full_equipment();
  // Compared with a worn helm of r 2 and 70 hp that also has two life runes and a set, which this
  // one lacks.
  const json candidate = piece("helm", 3, 0, 120, 0);
  for (auto _ : state) benchmark::DoNotOptimize(wz::Loot::upgrade_dir(candidate, equip, "warrior"));
}
BENCHMARK(BM_UpgradeDir);

}  // namespace

BENCHMARK_MAIN();
