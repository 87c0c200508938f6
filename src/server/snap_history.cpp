#include "server/snap_history.h"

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
    if (states_[i].number != 0 && states_[i].number == uint64_t(number)) base_ = int(i);
  if (base_ < 0) return;
  // Older states can no longer be a base: the client acknowledges in order.
  const uint32_t n = states_[size_t(base_)].number;
  for (State& s : states_)
    if (s.number != 0 && s.number < n) s.number = 0;
}

const SnapHistory::State* SnapHistory::base() const {
  if (base_ < 0) return nullptr;
  const State& b = states_[size_t(base_)];
  // The client may have let a base this old go (next_ - 1 is the snapshot being written).
  if (b.number == 0 || next_ - 1 - b.number > KEEP) return nullptr;
  return &b;
}

SnapHistory::State& SnapHistory::start_next(bool replacing) {
  State* slot = nullptr;
  if (replacing)
    for (size_t i = 0; i < states_.size(); ++i)
      if (int(i) != base_ && states_[i].number != 0 && states_[i].number == next_ - 1) {
        slot = &states_[i];
        --next_;
      }
  // Else a free place, else the oldest state that is not the base.
  if (!slot) {
    for (size_t i = 0; i < states_.size(); ++i) {
      State& s = states_[i];
      if (int(i) == base_ && s.number != 0) continue;
      if (s.number == 0) {
        slot = &s;
        break;
      }
      if (!slot || s.number < slot->number) slot = &s;
    }
  }
  slot->number = next_++;
  if (next_ == 0) next_ = 1;  // after four billion snapshots
  slot->heroes.clear();
  slot->mobs.clear();
  slot->hero_runs.clear();
  slot->mob_runs.clear();
  slot->ground.clear();
  slot->own.clear();
  slot->own_at.clear();
  return *slot;
}

void SnapHistory::clear() {
  base_ = -1;
  for (State& s : states_) s = State();
}

}  // namespace wz
