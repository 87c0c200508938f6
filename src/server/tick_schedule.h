#pragma once
// The fixed tick on absolute deadlines: a tick that fires late runs at once and the next keeps
// the schedule; when even the next deadline has already passed (a long stall) the schedule
// skips ahead to its first point in the future instead of running the missed ticks in a burst.
#include <cstdint>

namespace wz {

class TickSchedule {
 public:
  // Ticks every `period` seconds; the first deadline is start + period.
  TickSchedule(double period, double start) : period_(period), next_(start + period) {}

  double period() const { return period_; }
  // The absolute time of the next tick.
  double next_deadline() const { return next_; }
  // Called when the timer fires at `now`: true when a tick is due now (the caller runs it);
  // advances the deadline.
  bool fire(double now);
  // Ticks dropped by skipping ahead since the start.
  int64_t skipped() const { return skipped_; }

 private:
  double period_;
  double next_;
  int64_t skipped_ = 0;
};

}  // namespace wz
