#include <argon2.h>
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/auth.h"
#include "core/store.h"
#include "core/worker_pool.h"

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

namespace {

double resident_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

// What two password threads keep of the process's memory once their hashes are done (while
// the threads live on, as the server's do): Auth's hashes against the library's own encoded
// function, which takes its block from malloc. Ours run first: the library's kept blocks stay
// in the process for good.
void BM_PasswordThreadsKeep(benchmark::State& state, bool library) {
  for (auto _ : state) {
    const double before = resident_mb();
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    std::atomic<bool> measured{false};
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 3; ++i) {
          if (library) {
            const unsigned char salt[16] = {1, 2, 3};
            char out[128];
            argon2id_hash_encoded(wz::Auth::ARGON2_PASSES, wz::Auth::ARGON2_MEMORY_KIB,
                                  wz::Auth::ARGON2_LANES, "geheim12", 8, salt, sizeof salt, 32, out,
                                  sizeof out);
          } else {
            benchmark::DoNotOptimize(wz::Auth::hash_password("geheim12"));
          }
        }
        ++done;
        while (!measured) std::this_thread::yield();
      });
    while (done < 2) std::this_thread::yield();
    state.counters["kept_MB"] = resident_mb() - before;
    measured = true;
    for (std::thread& t : threads) t.join();
  }
}
BENCHMARK_CAPTURE(BM_PasswordThreadsKeep, auth, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PasswordThreadsKeep, library_malloc, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A tick beside two password threads that hash without pause, all three on one core (a server
// pinned to a core): every 50 ms the tick does 3 ms of work; its wall time from the moment it
// was due to its end counts what it waited for the core. With the threads in the background
// class it should not wait at all.
void BM_TickBesidePasswordThreads(benchmark::State& state, wz::WorkerPool::Priority priority) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  cpu_set_t before;
  sched_getaffinity(0, sizeof before, &before);
  sched_setaffinity(0, sizeof one, &one);  // the threads made from here on inherit it
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    std::vector<double> late_ms;
    {
      wz::WorkerPool pool(2, priority);
      std::atomic<bool> stop{false};
      std::function<void()> more = [&] {
        pool.submit([&] {
          benchmark::DoNotOptimize(wz::Auth::hash_password("geheim12"));
          return wz::WorkerPool::Completion([&] {
            if (!stop) more();
          });
        });
      };
      more();
      more();
      Clock::time_point due = Clock::now();
      for (int i = 0; i < 60; ++i) {
        due += std::chrono::milliseconds(50);
        std::this_thread::sleep_until(due);
        pool.poll();
        const Clock::time_point work_end = Clock::now() + std::chrono::milliseconds(3);
        while (Clock::now() < work_end) {
        }
        late_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
      }
      stop = true;
    }
    std::sort(late_ms.begin(), late_ms.end());
    state.counters["tick_wall_median_ms"] = late_ms[late_ms.size() / 2];
    state.counters["tick_wall_max_ms"] = late_ms.back();
  }
  sched_setaffinity(0, sizeof before, &before);
}
BENCHMARK_CAPTURE(BM_TickBesidePasswordThreads, normal, wz::WorkerPool::Priority::normal)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TickBesidePasswordThreads, background, wz::WorkerPool::Priority::background)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
