#pragma once
// A few threads for work too slow for the tick thread (password hashing). A job runs on a
// worker and returns its completion; completions run on the thread that calls poll(), so what
// they touch needs no lock. With no threads a job and its completion run at once, in submit().
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wz {

class WorkerPool {
 public:
  using Completion = std::function<void()>;
  using Job = std::function<Completion()>;

  // `background` threads run at the lowest priority (nice 19): sharing the tick's core, they
  // give way to the tick at once and take only a sliver of the core while it runs.
  enum class Priority { normal, background };

  explicit WorkerPool(int threads, Priority priority = Priority::normal);
  // Waits for the jobs that are running; jobs still waiting and all completions are dropped.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(Job job);
  // Runs the completions of the jobs finished so far, at most `max` of them (the oldest);
  // returns how many ran.
  size_t poll(size_t max = SIZE_MAX);
  // Jobs submitted whose completion has not run yet.
  size_t pending() const;
  int threads() const { return int(threads_.size()); }

 private:
  void run(Priority priority);

  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<Completion> done_;
  size_t pending_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace wz
