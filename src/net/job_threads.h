#pragma once
// A few threads that take jobs in the order they were given: the server's compression of the
// messages it writes, beside the main thread. A job hands its result back itself (posting it
// to the main thread's loop), so nothing here waits for it.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wz {

class JobThreads {
 public:
  // With 0 threads a job runs at once, inside submit(). The threads start with the first job.
  explicit JobThreads(int threads) : wanted_(threads < 0 ? 0 : threads) {}
  // Lets the running jobs finish; the waiting ones are dropped (on the calling thread).
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  void submit(std::function<void()> job);
  int threads() const { return wanted_; }

 private:
  void work();

  int wanted_;
  std::vector<std::thread> threads_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
};

}  // namespace wz
