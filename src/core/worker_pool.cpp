/*
 * Moves slow work to threads and its results back. submit queues a job in jobs_, a worker in run
 * executes it and puts its completion in done_, and poll calls the completions on its own thread.
 * The mutex mu_ guards both queues, stop_ and pending_.
 */
#include "core/worker_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iterator>

#include "core/log.h"

namespace wz {

namespace {

// The lowest priority of the normal class, not the idle class: an idle-class thread gets nothing
// while any other program wants its core, and on a busy machine logins waited for seconds.
void lower_this_thread() {
  // Linux applies this to the single thread whose id is given, so the other threads keep their
  // priority.
  if (::setpriority(PRIO_PROCESS, ::gettid(), 19) != 0)
    log_warning("[server] the background threads run at normal priority");
}

}  // namespace

WorkerPool::WorkerPool(int threads, Priority priority) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this, priority] { run(priority); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    // Set under the lock, so a worker about to wait cannot miss the wake-up and leave join()
    // hanging.
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::submit(Job job) {
  if (threads_.empty()) {
    if (Completion done = job()) done();
    return;
  }
  {
    std::lock_guard lock(mu_);
    jobs_.push_back(std::move(job));
    ++pending_;
  }
  wake_.notify_one();
}

size_t WorkerPool::poll(size_t max) {
  std::vector<Completion> ready;
  {
    std::lock_guard lock(mu_);
    const size_t n = std::min(max, done_.size());
    ready.assign(std::make_move_iterator(done_.begin()),
                 std::make_move_iterator(done_.begin() + n));
    done_.erase(done_.begin(), done_.begin() + n);
    pending_ -= n;
  }
  // Run without the lock, so a completion may itself call submit() or pending(). Empty ones are
  // skipped but still count in the return value.
  for (Completion& c : ready)
    if (c) c();
  return ready.size();
}

size_t WorkerPool::pending() const {
  std::lock_guard lock(mu_);
  return pending_;
}

void WorkerPool::run(Priority priority) {
  if (priority == Priority::background) lower_this_thread();
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The lock is released while the job runs, so submit() and poll() do not wait for slow work.
    lock.unlock();
    Completion done;
    try {
      done = job();
    } catch (const std::exception& e) {
      log_warning("[server] background job failed: %s", e.what());
    }
    lock.lock();
    // After a caught exception done is empty but is queued all the same; otherwise pending_ would
    // never come down for that job.
    done_.push_back(std::move(done));
  }
}

}  // namespace wz
