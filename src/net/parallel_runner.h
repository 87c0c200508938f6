#pragma once
// Runs n independent jobs on a few threads and the calling one, and returns when all are done:
// the server's compression of a round's messages, spread over the cores the machine lends it.
// The threads start when first needed.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wz {

class ParallelRunner {
 public:
  // `threads` beside the calling one (0: everything runs on the caller).
  explicit ParallelRunner(int threads) : wanted_(threads < 0 ? 0 : threads) {}
  ~ParallelRunner();
  ParallelRunner(const ParallelRunner&) = delete;
  ParallelRunner& operator=(const ParallelRunner&) = delete;

  // job(i) for every i < n, in any order and on any of the threads; one at a time per i.
  void run(size_t n, const std::function<void(size_t)>& job);
  int threads() const { return wanted_; }

 private:
  // One run's jobs. A thread that wakes after the run is over finds every index taken and
  // never calls the job, which may be gone by then.
  struct Batch {
    const std::function<void(size_t)>* job = nullptr;
    size_t n = 0;
    std::atomic<size_t> next{0};
    size_t active = 0;  // threads taking jobs, under mu_
  };
  void work();
  static void take_jobs(Batch& b);

  int wanted_;
  std::vector<std::thread> threads_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  std::shared_ptr<Batch> batch_;
  uint64_t generation_ = 0;  // one per run
  bool stop_ = false;
};

}  // namespace wz
