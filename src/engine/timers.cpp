/*
 * Keeps one-shot callbacks by id against a clock that moves only in update, which first gathers
 * the due timers and then runs them by due time and id.
 */
#include "engine/timers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wz {

Timers::Id Timers::after(double seconds, std::function<void()> fn) {
  if (!(seconds >= 0)) seconds = 0;  // NaN and negatives fire next update
  Id id = next_++;
  timers_.emplace(id, Timer{now_ + seconds, std::move(fn)});
  return id;
}

bool Timers::cancel(Id id) {
  return timers_.erase(id) > 0;
}

double Timers::remaining(Id id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0.0 : std::max(0.0, it->second.due - now_);
}

void Timers::update(double dt) {
  if (dt > 0) now_ += dt;
  std::vector<std::pair<double, Id>> due;
  for (const auto& [id, t] : timers_)
    if (t.due <= now_) due.emplace_back(t.due, id);
  std::sort(due.begin(), due.end());
  for (const auto& [when, id] : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // cancelled by an earlier callback
    // Moved out and erased before the call, so the callback finds its own timer no longer pending
    // and may change the map.
    std::function<void()> fn = std::move(it->second.fn);
    timers_.erase(it);
    if (fn) fn();
  }
}

}  // namespace wz
