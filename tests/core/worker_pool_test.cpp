#include "core/worker_pool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using wz::WorkerPool;

// Runs one job on a pool of that priority and gives back the nice value it ran at.
int policy_of_a_job(WorkerPool::Priority priority) {
  WorkerPool pool(1, priority);
  std::atomic<int> policy{-2};
  pool.submit([&] {
    policy = ::getpriority(PRIO_PROCESS, ::gettid());
    return WorkerPool::Completion{};
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pool.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    pool.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return policy;
}

// Password checks share the tick's core on a pinned server: they must give way to it at once.
TEST(WorkerPool, BackgroundThreadsRunAtTheLowestPriorityOthersAsTheProcess) {
  EXPECT_EQ(policy_of_a_job(WorkerPool::Priority::background), 19);
  EXPECT_EQ(policy_of_a_job(WorkerPool::Priority::normal), ::getpriority(PRIO_PROCESS, 0));
}

TEST(WorkerPool, CompletionsRunOnThePollingThreadAndAtOnceWithoutThreads) {
  WorkerPool pool(2, WorkerPool::Priority::background);
  const std::thread::id polling = std::this_thread::get_id();
  std::vector<int> done;
  bool all_here = true;
  for (int i = 0; i < 6; ++i)
    pool.submit([&, i] {
      return WorkerPool::Completion([&, i] {
        all_here &= std::this_thread::get_id() == polling;
        done.push_back(i);
      });
    });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pool.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    pool.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(done.size(), 6u);
  EXPECT_TRUE(all_here);
  // At most `max` completions per poll; the rest wait for the next one.
  std::vector<int> order;
  for (int i = 0; i < 5; ++i)
    pool.submit([&, i] { return WorkerPool::Completion([&, i] { order.push_back(i); }); });
  bool bounded = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (order.size() < 5 && std::chrono::steady_clock::now() < until) {
    const size_t before = pool.pending();
    const size_t ran = pool.poll(2);
    bounded &= ran <= 2 && pool.pending() == before - ran;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(order.size(), 5u);
  EXPECT_TRUE(bounded);
  // Without threads a job and its completion run at once.
  WorkerPool inline_pool(0);
  int ran = 0;
  inline_pool.submit([&] { return WorkerPool::Completion([&] { ++ran; }); });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(inline_pool.pending(), 0u);
}

}  // namespace
