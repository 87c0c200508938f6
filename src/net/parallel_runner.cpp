/*
 * Workers sleep until run() publishes a batch under the mutex; then they and the caller draw
 * indexes from one shared counter until it reaches n. run() returns once no worker is counted in
 * the batch, so the job need only live that long.
 */
#include "net/parallel_runner.h"

namespace wz {

ParallelRunner::~ParallelRunner() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ParallelRunner::take_jobs(Batch& b) {
  for (;;) {
    const size_t i = b.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= b.n) return;
    (*b.job)(i);
  }
}

void ParallelRunner::work() {
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    // Comparing generations catches a run published before this thread began to wait, when the
    // notification itself would be missed.
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    std::shared_ptr<Batch> b = batch_;
    if (!b) continue;  // that run is over already
    // Counted before the lock is released, so run() cannot see zero while this thread may hold an
    // index.
    ++b->active;
    lock.unlock();
    take_jobs(*b);
    lock.lock();
    if (--b->active == 0) done_.notify_all();
  }
}

void ParallelRunner::run(size_t n, const std::function<void(size_t)>& job) {
  if (n == 0) return;
  if (wanted_ == 0 || n == 1) {
    for (size_t i = 0; i < n; ++i) job(i);
    return;
  }
  auto b = std::make_shared<Batch>();
  b->job = &job;
  b->n = n;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (threads_.empty())
      for (int t = 0; t < wanted_; ++t) threads_.emplace_back([this] { work(); });
    batch_ = b;
    ++generation_;
  }
  wake_.notify_all();
  take_jobs(*b);
  // Every index is taken; wait for the jobs still running on the threads.
  std::unique_lock<std::mutex> lock(mu_);
  done_.wait(lock, [&] { return b->active == 0; });
  batch_.reset();
}

}  // namespace wz
