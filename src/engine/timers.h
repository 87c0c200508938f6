#pragma once
// One-shot timers: "call this in N seconds". The client waits with these (login retries, the
// window of a two-press confirmation). Advanced by the frame loop; a callback may start or cancel
// timers, and one started with no delay fires on the next update, never inside the current one.
#include <cstdint>
#include <functional>
#include <map>

namespace wz {

class Timers {
 public:
  using Id = uint64_t;  // never 0

  Id after(double seconds, std::function<void()> fn);
  // False when the timer already fired or was cancelled.
  bool cancel(Id id);
  bool pending(Id id) const { return timers_.count(id) > 0; }
  // Seconds until it fires, 0 when not pending.
  double remaining(Id id) const;
  // Fires every timer that is due, the earliest first (equal times in starting order).
  void update(double dt);
  void clear() { timers_.clear(); }
  size_t count() const { return timers_.size(); }
  double now() const { return now_; }

 private:
  struct Timer {
    double due;
    std::function<void()> fn;
  };
  std::map<Id, Timer> timers_;
  Id next_ = 1;
  double now_ = 0;
};

}  // namespace wz
