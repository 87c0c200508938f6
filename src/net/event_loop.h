#pragma once
// The one event loop of a process: every connection, the server's tick and the client's frame
// polling run their handlers on the thread that drives it. No Boost in this header; the network
// code reaches the loop underneath through event_loop_impl.h.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace wz {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  using TimerId = uint64_t;

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs handlers until stop() (or until nothing is left to wait for).
  void run();
  // Runs handlers for at most this long; returns the number run.
  size_t run_for(double seconds);
  // Runs the handlers that are ready now, without waiting.
  size_t poll();
  // Runs handlers until done() holds or the time is up; returns done(). For tests and bots.
  bool run_until(const std::function<bool()>& done, double timeout_seconds);
  // Makes run() return soon; a later run(), poll() or run_for() starts it again.
  void stop();
  bool stopped() const;

  // Calls fn once at an absolute steady time (at once if that has passed). A callback that
  // throws is logged and the loop goes on.
  TimerId schedule_at(TimePoint when, std::function<void()> fn);
  TimerId schedule_in(double seconds, std::function<void()> fn) {
    return schedule_at(Clock::now() + to_duration(seconds), std::move(fn));
  }
  // A cancelled timer's callback is not called. Unknown or fired ids are ignored.
  void cancel(TimerId id);
  // Runs fn soon, from the loop, not from inside the caller.
  void post(std::function<void()> fn);

  // Calls fn(signal number) on SIGINT, SIGTERM or SIGHUP (a closed terminal), from the loop,
  // every time one arrives.
  void on_stop_signal(std::function<void(int)> fn);

  static Clock::duration to_duration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wz
