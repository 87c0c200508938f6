#pragma once
// Value animations over time. A tween is a list of steps (value changes, pauses, calls) run one
// after another; a step added after parallel() runs together with the one before it. Each value
// step has its own delay and easing curve. The whole list repeats for loops(n) rounds, or
// forever with loops(0). Tweens are owned by a Tweens runner that the frame loop advances.
//
//   tweens.create()->to(&alpha, 1.0f, 0.3f).with(Trans::Back, Ease::Out)
//       .interval(2.0f).to(&alpha, 0.0f, 0.5f).call([&] { hide(); });
#include <functional>
#include <memory>
#include <vector>

#include "engine/easing.h"

namespace wz {

class Tween {
 public:
  // Drives apply(v) from `from` to `to` over the duration.
  Tween& method(std::function<void(float)> apply, float from, float to, float duration);
  // Moves *target to `to`, starting from the value it holds when the step begins.
  Tween& to(float* target, float to, float duration);
  Tween& interval(float seconds);
  Tween& call(std::function<void()> fn);

  // The next step starts together with the previous one.
  Tween& parallel();
  // From now on every step joins the group before it (true) or starts a new one (false).
  Tween& set_parallel(bool on);
  // Curve of later steps, and of the last added one with with().
  Tween& trans(Trans t);
  Tween& ease(Ease e);
  Tween& with(Trans t, Ease e);
  // Delay of the last added step inside its group.
  Tween& delay(float seconds);
  // Rounds to play; 0 = endless.
  Tween& loops(int rounds = 0);
  Tween& speed(float factor);
  Tween& on_finished(std::function<void()> fn);
  // The tween stops by itself once the owner is gone (callbacks may point into it).
  Tween& bind(std::weak_ptr<const void> owner);

  void kill() { killed_ = true; }
  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  bool killed() const { return killed_; }
  bool finished() const { return finished_; }
  bool running() const { return !killed_ && !finished_ && !paused_; }
  int loops_done() const { return loops_done_; }

  // Advances by dt seconds; false once finished or killed.
  bool advance(float dt);

 private:
  struct Step {
    enum Kind { Value, Pause, Call } kind = Value;
    std::function<void(float)> apply;
    std::function<void()> fn;
    float* target = nullptr;
    float from = 0, to = 0, duration = 0, delay = 0;
    Trans trans = Trans::Linear;
    Ease ease = Ease::InOut;
    bool started = false, done = false;
    float end() const { return delay + duration; }
  };
  Step& add(Step s);
  // Runs the current group up to time t; answers the time left over once it completes, or -1.
  float run_group(float t);

  std::vector<std::vector<Step>> groups_;
  bool join_next_ = false, all_parallel_ = false;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;
  int loops_ = 1, loops_done_ = 0;
  float speed_ = 1.0f;
  size_t group_ = 0;
  float group_time_ = 0;
  bool killed_ = false, finished_ = false, paused_ = false, bound_ = false;
  std::weak_ptr<const void> owner_;
  std::function<void()> on_finished_;
};

class Tweens {
 public:
  std::shared_ptr<Tween> create();
  // Advances every tween; finished and killed ones are dropped. A tween created during the
  // update starts with the next one.
  void update(float dt);
  void kill_all();
  size_t active() const { return list_.size() + added_.size(); }

 private:
  std::vector<std::shared_ptr<Tween>> list_, added_;
};

}  // namespace wz
