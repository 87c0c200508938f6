// World layout costs: terrain height (asked many times per frame by the client), the push-out
// (every hero move and monster step on the server) and building the obstacle list (once per
// process, at start-up).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/noise.h"
#include "core/rng.h"
#include "rules/world_layout.h"

namespace {

namespace WL = wz::WorldLayout;
using wz::Vec2;

// Points spread over a box: every query of a run walks the same list.
std::vector<Vec2> points(double x0, double x1, double z0, double z1, uint64_t seed) {
  wz::SeededRng rng(seed);
  std::vector<Vec2> out(4096);
  for (Vec2& p : out) {
    const double x = rng.range(x0, x1);
    const double z = rng.range(z0, z1);
    p = {x, z};
  }
  return out;
}

// The whole playable box: regions, wild land and everything between.
const std::vector<Vec2>& world_points() {
  static const auto pts = points(-520, 150, -540, 540, 1);
  return pts;
}

void BM_Height(benchmark::State& state) {
  const auto& pts = world_points();
  WL::height(0, 0);  // the field is built on first use, not here
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WL::height(pts[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_Height);

// The dearest case: the band 30 … 60 outside a region, where region and wild land blend
// (three samples of the field).
void BM_HeightBlendBand(benchmark::State& state) {
  static const auto pts = points(145, 165, -100, 100, 2);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WL::height(pts[i]));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_HeightBlendBand);

void BM_NoiseSample(benchmark::State& state) {
  const auto& pts = world_points();
  const wz::NoiseField& n = WL::noise();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(n.sample(pts[i].x, pts[i].z));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_NoiseSample);

// Bodies inside the village and the meadows, where the cells are fullest.
void BM_Resolve(benchmark::State& state) {
  static const auto pts = points(-110, 110, -110, 110, 3);
  WL::props();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WL::resolve(pts[i], 0.5));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_Resolve);

void BM_ResolveWorld(benchmark::State& state) {
  const auto& pts = world_points();
  WL::props();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WL::resolve(pts[i], 0.5));
    i = (i + 1) & 4095;
  }
}
BENCHMARK(BM_ResolveWorld);

void BM_BuildProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WL::build_props());
}
BENCHMARK(BM_BuildProps)->Unit(benchmark::kMillisecond);

void BM_BuildGatherSpots(benchmark::State& state) {
  const auto& list = WL::props();
  for (auto _ : state) benchmark::DoNotOptimize(WL::build_gather_spots(list));
}
BENCHMARK(BM_BuildGatherSpots)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
