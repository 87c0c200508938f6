/*
 * Builds animations as groups of steps and plays them. Chained calls append steps, run_group
 * applies the current group at a given time, and advance carries the time left over into the next
 * group or round. Tweens holds the running list and a waiting list for new tweens. Calls such as
 * with and delay change the last step added, so they must come after it.
 */
#include "engine/tween.h"

#include <algorithm>

namespace wz {

Tween::Step& Tween::add(Step s) {
  // Copied now, so a later trans() or ease() leaves this step alone.
  s.trans = trans_;
  s.ease = ease_;
  // The first step opens a group even after parallel(). No group is ever left empty, which with()
  // and delay() need for back().back().
  if (groups_.empty() || !(join_next_ || all_parallel_)) groups_.emplace_back();
  join_next_ = false;
  groups_.back().push_back(std::move(s));
  return groups_.back().back();
}

Tween& Tween::method(std::function<void(float)> apply, float from, float to, float duration) {
  Step s;
  s.kind = Step::Value;
  s.apply = std::move(apply);
  s.from = from;
  s.to = to;
  s.duration = std::max(0.0f, duration);
  add(std::move(s));
  return *this;
}

Tween& Tween::to(float* target, float to, float duration) {
  Step s;
  s.kind = Step::Value;
  s.target = target;
  s.to = to;
  s.duration = std::max(0.0f, duration);
  add(std::move(s));
  return *this;
}

Tween& Tween::interval(float seconds) {
  Step s;
  s.kind = Step::Pause;
  s.duration = std::max(0.0f, seconds);
  add(std::move(s));
  return *this;
}

Tween& Tween::call(std::function<void()> fn) {
  Step s;
  s.kind = Step::Call;
  s.fn = std::move(fn);
  add(std::move(s));
  return *this;
}

Tween& Tween::parallel() {
  join_next_ = true;
  return *this;
}

Tween& Tween::set_parallel(bool on) {
  all_parallel_ = on;
  return *this;
}

Tween& Tween::trans(Trans t) {
  trans_ = t;
  return *this;
}

Tween& Tween::ease(Ease e) {
  ease_ = e;
  return *this;
}

Tween& Tween::with(Trans t, Ease e) {
  if (!groups_.empty()) {
    groups_.back().back().trans = t;
    groups_.back().back().ease = e;
  }
  return *this;
}

Tween& Tween::delay(float seconds) {
  if (!groups_.empty()) groups_.back().back().delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::loops(int rounds) {
  loops_ = std::max(0, rounds);
  return *this;
}

Tween& Tween::speed(float factor) {
  speed_ = std::max(0.0f, factor);
  return *this;
}

Tween& Tween::on_finished(std::function<void()> fn) {
  on_finished_ = std::move(fn);
  return *this;
}

Tween& Tween::bind(std::weak_ptr<const void> owner) {
  owner_ = std::move(owner);
  // An empty weak_ptr also counts as expired, so a flag has to tell an unbound tween from one
  // whose owner is gone.
  bound_ = true;
  return *this;
}

float Tween::run_group(float t) {
  std::vector<Step>& group = groups_[group_];
  float length = 0;
  for (Step& s : group) {
    // Taken before the skips below, so waiting and finished steps still count toward the group's
    // length.
    length = std::max(length, s.end());
    if (s.done || t < s.delay) continue;
    if (!s.started) {
      s.started = true;
      // Read once the delay is over, so the step continues from wherever earlier steps left the
      // value.
      if (s.kind == Step::Value && s.target) s.from = *s.target;
    }
    float local = t - s.delay;
    if (s.kind == Step::Call) {
      s.done = true;
      if (s.fn) s.fn();
    } else if (s.kind == Step::Value) {
      // Capped at 1, so a long frame still lands on the curve's end; a step without duration jumps
      // there at once.
      float p = s.duration > 0 ? std::min(1.0f, local / s.duration) : 1.0f;
      float v = s.from + (s.to - s.from) * wz::ease(s.trans, s.ease, p);
      if (s.target) *s.target = v;
      if (s.apply) s.apply(v);
      if (p >= 1.0f) s.done = true;
    } else if (local >= s.duration) {
      s.done = true;
    }
    // A callback may have killed the tween; the remaining steps must not write to their targets
    // then.
    if (killed_) return -1;
  }
  // A group of 0.5 s at time 0.7 hands on 0.2. Ending exactly on time gives 0, which counts as
  // complete, unlike -1.
  return t >= length ? t - length : -1;
}

bool Tween::advance(float dt) {
  if (killed_ || finished_) return false;
  if (bound_ && owner_.expired()) {
    killed_ = true;
    return false;
  }
  if (paused_) return true;
  if (groups_.empty()) {
    finished_ = true;
    if (on_finished_) on_finished_();
    return false;
  }
  group_time_ += std::max(0.0f, dt) * speed_;
  // Time at the start of the current round, to notice a round that takes no time at all.
  float round_start = group_ == 0 ? group_time_ : -1.0f;
  while (true) {
    float left = run_group(group_time_);
    if (killed_) return false;
    if (left < 0) return true;
    group_time_ = left;
    if (++group_ < groups_.size()) continue;
    ++loops_done_;
    if (loops_ != 0 && loops_done_ >= loops_) {
      finished_ = true;
      if (on_finished_) on_finished_();
      return false;
    }
    group_ = 0;
    // Clearing started also makes to() steps read their start value afresh in the next round.
    for (auto& g : groups_)
      for (Step& s : g) s.started = s.done = false;
    // An endless round of no length runs once per advance rather than hanging the frame.
    if (round_start >= 0 && left >= round_start) {
      group_time_ = 0;
      return true;
    }
    round_start = left;
  }
}

std::shared_ptr<Tween> Tweens::create() {
  auto t = std::make_shared<Tween>();
  added_.push_back(t);
  return t;
}

void Tweens::update(float dt) {
  // New tweens join before this update, except those made inside it.
  std::vector<std::shared_ptr<Tween>> fresh;
  // Swapped out, so create() called from a callback fills the emptied waiting list and not the
  // list being walked.
  fresh.swap(added_);
  list_.insert(list_.end(), fresh.begin(), fresh.end());
  for (size_t i = 0; i < list_.size(); ++i) {
    std::shared_ptr<Tween> t = list_[i];  // keeps it alive while its callbacks run
    if (!t->advance(dt)) list_[i] = nullptr;
  }
  list_.erase(std::remove(list_.begin(), list_.end(), nullptr), list_.end());
}

void Tweens::kill_all() {
  // Killed as well as dropped, since callers may still hold a pointer and ask for its state.
  for (auto& t : list_) t->kill();
  for (auto& t : added_) t->kill();
  list_.clear();
  added_.clear();
}

}  // namespace wz
