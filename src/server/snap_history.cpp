#include "server/snap_history.h"

#include <algorithm>

namespace wz {

void SnapHistory::ack(int64_t number) {
  if (number <= 0) {
    delta_ = true;
    clear();
    return;
  }
  if (!delta_) return;
  base_ = -1;
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].number == uint64_t(number)) base_ = int(i);
  if (base_ < 0) return;
  // Older states can no longer be a base: the client acknowledges in order.
  const uint32_t n = states_[size_t(base_)].number;
  std::erase_if(states_, [n](const State& s) { return s.number < n; });
  base_ = 0;
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].number == n) base_ = int(i);
}

const SnapHistory::State* SnapHistory::base() const {
  if (base_ < 0) return nullptr;
  const State& b = states_[size_t(base_)];
  // The client may have let a base this old go (next_ - 1 is the snapshot being written).
  if (next_ - 1 - b.number > KEEP) return nullptr;
  return &b;
}

SnapHistory::State& SnapHistory::start_next() {
  // One more than a base and KEEP states in flight is never needed; the oldest state that is
  // not the base makes room (its memory is reused).
  State recycled;
  if (states_.size() > KEEP) {
    size_t drop = 0;
    while (int(drop) == base_) ++drop;
    recycled = std::move(states_[drop]);
    states_.erase(states_.begin() + std::ptrdiff_t(drop));
    if (base_ > int(drop)) --base_;
  }
  recycled.number = next_++;
  if (next_ == 0) next_ = 1;  // after four billion snapshots
  recycled.heroes.clear();
  recycled.mobs.clear();
  recycled.ground.clear();
  recycled.own.clear();
  recycled.own_at.clear();
  states_.push_back(std::move(recycled));
  return states_.back();
}

void SnapHistory::clear() {
  base_ = -1;
  states_.clear();
  states_.shrink_to_fit();
}

}  // namespace wz
