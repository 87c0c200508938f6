#include <benchmark/benchmark.h>

#include "core/auth.h"
#include "core/store.h"

static void BM_PasswordCheck(benchmark::State& state) {
  wz::json auth = wz::json::object();
  wz::Auth::verify(auth, "geheimes-passwort");
  for (auto _ : state) benchmark::DoNotOptimize(wz::Auth::verify(auth, "geheimes-passwort"));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMicrosecond);

static void BM_TokenCheck(benchmark::State& state) {
  wz::json auth = wz::json::object();
  wz::Auth::verify(auth, "geheimes-passwort");
  std::string token = "tok:" + wz::Auth::issue_token(auth);
  for (auto _ : state) benchmark::DoNotOptimize(wz::Auth::verify(auth, token));
}
BENCHMARK(BM_TokenCheck)->Unit(benchmark::kMicrosecond);

static void BM_StoreWrite(benchmark::State& state) {
  wz::json hero = {{"name", "Aldric"}, {"level", 12}, {"bag", wz::json::array()}};
  for (int i = 0; i < 30; ++i)
    hero["bag"].push_back({{"id", i}, {"base", "sword"}, {"rarity", 2}, {"level", 10}, {"str", 4}});
  std::string path = "/tmp/wz_bench_store.json";
  for (auto _ : state) benchmark::DoNotOptimize(wz::Store::write(path, hero));
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
