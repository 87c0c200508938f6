/*
 * Moves a deadline along a fixed grid of periods and counts the grid points it passes over.
 */
#include "server/tick_schedule.h"

#include <cmath>

namespace wz {

bool TickSchedule::fire(double now) {
  if (now < next_) return false;
  next_ += period_;
  if (next_ <= now) {
    // With period 1, next_ now 6 and now 7.5, behind is 2: next_ becomes 8 and two ticks count as
    // skipped.
    double behind = std::floor((now - next_) / period_) + 1.0;
    skipped_ += int64_t(behind);
    next_ += behind * period_;
    while (next_ <= now) {  // rounding in the division
      next_ += period_;
      ++skipped_;
    }
  }
  return true;
}

}  // namespace wz
