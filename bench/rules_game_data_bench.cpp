// The rule look-ups that run per snapshot, per frame or per interaction.
#include <benchmark/benchmark.h>

#include "core/record.h"
#include "rules/game_data.h"

namespace gd = wz::GameData;

// Every snapshot orders each hero's cooldowns by his bar (10 per second per hero).
static void BM_SkillBarWithSwaps(benchmark::State& state) {
  const wz::json swaps = {{"2", "earthsplit"}};
  for (auto _ : state) benchmark::DoNotOptimize(gd::skill_bar("warrior", "mage", swaps));
}
BENCHMARK(BM_SkillBarWithSwaps);

// The client asks for the nearest NPC every frame; the server on every interaction.
static void BM_NpcAt(benchmark::State& state) {
  const wz::Vec2 p{-392.0, 66.5};
  for (auto _ : state) benchmark::DoNotOptimize(gd::npc_at(p, 5.5));
}
BENCHMARK(BM_NpcAt);

static void BM_DailyPick(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gd::daily_pick("2024-05-17", "Aldric", 20));
}
BENCHMARK(BM_DailyPick);

static void BM_QuestTarget(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gd::quest_target("night_weaver"));
}
BENCHMARK(BM_QuestTarget);

BENCHMARK_MAIN();
