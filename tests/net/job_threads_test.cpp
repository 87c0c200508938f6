// The threads that compress the server's messages: every job runs once, and a pool that goes
// away lets the running ones finish and drops the rest.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "net/job_threads.h"

namespace wz {
namespace {

TEST(JobThreads, EveryJobRunsOnceAndWaitingOnesGoWithThePool) {
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    std::atomic<int> ran{0};
    {
      JobThreads pool(threads);
      for (int i = 0; i < 500; ++i) pool.submit([&] { ++ran; });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (ran.load() < 500 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(ran.load(), 500);
    }
    // Jobs still waiting when the pool goes are dropped, never run afterwards.
    if (threads == 0) continue;
    auto held = std::make_shared<int>(0);
    std::atomic<int> late{0};
    std::atomic<bool> release{false};
    {
      JobThreads pool(threads);
      for (int t = 0; t < threads; ++t)
        pool.submit([&] {
          while (!release.load()) std::this_thread::yield();
        });
      pool.submit([&late, held] { ++late; });
      release.store(true);
    }
    const int after = late.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(late.load(), after);
    EXPECT_EQ(held.use_count(), 1);
  }
}

}  // namespace
}  // namespace wz
