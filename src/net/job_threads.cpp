/*
 * Runs submitted jobs on threads that share one queue, guarded by mu_ and signalled through wake_.
 */
#include "net/job_threads.h"

namespace wz {

JobThreads::~JobThreads() {
  // Declared outside the lock so that the waiting jobs are destroyed after the join and without
  // mu_ held.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void JobThreads::submit(std::function<void()> job) {
  if (wanted_ == 0) {
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (threads_.empty())
      for (int t = 0; t < wanted_; ++t) threads_.emplace_back([this] { work(); });
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void JobThreads::work() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked while the job runs, so that submit() and the other threads can reach the queue.
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before the lock is taken again
    lock.lock();
  }
}

}  // namespace wz
