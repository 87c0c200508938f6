/*
 * Checks the easing curves, the tweens that move values along them, and the timers, all on
 * simulated time. Nothing here waits for a clock: each update call passes the elapsed seconds, so
 * a test can stop at an exact point within a step. Tweens run their steps in sequence and carry
 * time left over from one step into the next. Callbacks write to local variables captured by
 * reference, which therefore have to outlive the updates.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/timers.h"

namespace wz {
namespace {

// The loops cast integers to the enums and end at Bounce and OutIn. A curve or mode added after
// those two would not be covered until the bounds change.
TEST(Easing, EveryCurveRunsFromZeroToOne) {
  for (int t = 0; t <= int(Trans::Bounce); ++t)
    for (int e = 0; e <= int(Ease::OutIn); ++e) {
      EXPECT_FLOAT_EQ(ease(Trans(t), Ease(e), 0.0f), 0.0f) << t << "/" << e;
      EXPECT_NEAR(ease(Trans(t), Ease(e), 1.0f), 1.0f, 1e-5f) << t << "/" << e;
      // Times outside 0..1 are clamped, so a late update cannot push a value past its end.
      EXPECT_FLOAT_EQ(ease(Trans(t), Ease(e), -3.0f), 0.0f);
      EXPECT_FLOAT_EQ(ease(Trans(t), Ease(e), 7.0f), 1.0f);
    }
  // Plain curves climb steadily; in and out mirror each other.
  for (Trans t :
       {Trans::Linear, Trans::Sine, Trans::Quad, Trans::Cubic, Trans::Expo, Trans::Circ}) {
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
      float v = ease(t, Ease::InOut, i / 100.0f);
      EXPECT_GE(v, last - 1e-6f);
      last = v;
    }
    // In at time t equals one minus Out at 1 - t, checked here with 0.3 and 0.7.
    EXPECT_NEAR(ease(t, Ease::In, 0.3f), 1 - ease(t, Ease::Out, 0.7f), 1e-5f);
    EXPECT_NEAR(ease(t, Ease::InOut, 0.5f), 0.5f, 1e-5f);
  }
  // Quad In is the square of time, 0.5 * 0.5 = 0.25; its mirror image gives 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(ease(Trans::Quad, Ease::In, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(ease(Trans::Quad, Ease::Out, 0.5f), 0.75f);
}

TEST(Easing, BackOvershootsAndBounceStaysInRange) {
  // The starting values lie at the opposite ends of the range, so the sampled curve has to produce
  // the extremes itself.
  float lowest = 1, highest = 0;
  for (int i = 1; i < 100; ++i) {
    lowest = std::min(lowest, ease(Trans::Back, Ease::In, i / 100.0f));
    highest = std::max(highest, ease(Trans::Back, Ease::Out, i / 100.0f));
  }
  EXPECT_LT(lowest, -0.09f);  // dips about 10 % below the start
  EXPECT_GT(highest, 1.09f);  // and past the end on the way out
  for (int i = 0; i <= 100; ++i) {
    float b = ease(Trans::Bounce, Ease::Out, i / 100.0f);
    EXPECT_GE(b, -1e-6f);
    EXPECT_LE(b, 1.0f + 1e-6f);
  }
}

// On the timeline, a moves from 0 to 1 s and b from 1 to 2 s. The call joined to b by parallel()
// fires after its delay at 1.5 s, the interval lasts from 2 to 2.5 s, and the last call follows at
// once.
TEST(Tween, StepsRunInSequenceWithDelaysAndParallelGroups) {
  Tweens tweens;
  float a = 0, b = 10;
  std::string log;
  auto t = tweens.create();
  t->to(&a, 1.0f, 1.0f)
      .to(&b, 20.0f, 1.0f)
      .parallel()
      .call([&] { log += "c"; })
      .delay(0.5f)
      .interval(0.5f)
      .call([&] { log += "d"; });
  tweens.update(0.5f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 10.0f);
  tweens.update(0.5f);  // a done; the group of b and the delayed call begins
  EXPECT_FLOAT_EQ(a, 1.0f);
  tweens.update(0.25f);
  // A quarter of the way from 10 to 20 is 12.5.
  EXPECT_FLOAT_EQ(b, 12.5f);
  EXPECT_EQ(log, "");
  tweens.update(0.25f);
  EXPECT_EQ(log, "c");
  tweens.update(0.5f);
  EXPECT_FLOAT_EQ(b, 20.0f);
  EXPECT_EQ(log, "c");
  tweens.update(0.5f);
  EXPECT_EQ(log, "cd");
  // The tween can still be asked for its state through the handle, although the update has already
  // dropped it from the active ones.
  EXPECT_TRUE(t->finished());
  EXPECT_EQ(tweens.active(), 0u);
}

TEST(Tween, ToReadsItsStartWhenItsStepBegins) {
  Tweens tweens;
  float v = 0;
  tweens.create()->interval(1.0f).to(&v, 10.0f, 1.0f);
  tweens.update(0.5f);
  v = 6.0f;  // changed by someone else before the step starts
  // The first half second finishes the interval and the other half goes into the movement: 6 + 0.5
  // * (10 - 6) = 8. A start value read at creation would give 5 instead.
  tweens.update(1.0f);
  EXPECT_FLOAT_EQ(v, 8.0f);  // half-way from 6 to 10
}

TEST(Tween, LoopsRepeatAndEndlessLoopsNeverHang) {
  Tweens tweens;
  int calls = 0;
  float v = 0;
  auto t = tweens.create();
  // One round is a second of movement followed by a call that takes no time, and there are three
  // rounds.
  t->method([&](float x) { v = x; }, 0.0f, 1.0f, 1.0f).call([&] { ++calls; }).loops(3);
  tweens.update(2.5f);  // two rounds and half of the third at once
  EXPECT_EQ(calls, 2);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // Half a second completes the third round; the other half is left over, because no further round
  // may begin.
  tweens.update(1.0f);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(t->finished());
  // Endless repetition keeps going; a round of no length runs once per update instead of
  // spinning forever inside one.
  int spins = 0;
  auto endless = tweens.create();
  // A loop count of 0 means without end. The round holds a single call and uses up no time, which
  // is the case that could trap an update.
  endless->call([&] { ++spins; }).loops(0);
  for (int i = 0; i < 10; ++i) tweens.update(0.016f);
  EXPECT_EQ(spins, 10);
  EXPECT_TRUE(endless->running());
  endless->kill();
  tweens.update(0.016f);
  EXPECT_EQ(tweens.active(), 0u);
}

TEST(Tween, EasedStepsFollowTheirCurve) {
  Tweens tweens;
  float v = 0;
  tweens.create()->to(&v, 100.0f, 1.0f).with(Trans::Back, Ease::Out);
  // Back with Out passes its target before the end, so 100 is exceeded at 0.7 s, and the full
  // duration must still land on exactly 100.
  tweens.update(0.7f);
  EXPECT_GT(v, 100.0f);  // overshoot before settling
  tweens.update(0.3f);
  EXPECT_FLOAT_EQ(v, 100.0f);
}

TEST(Tween, BoundOwnerEndsTheTweenAndNewTweensWaitForTheNextUpdate) {
  Tweens tweens;
  auto owner = std::make_shared<int>(0);
  float v = 0;
  tweens.create()->to(&v, 1.0f, 1.0f).bind(owner);
  tweens.update(0.5f);
  // The tween does not keep its owner alive. Once the last shared pointer is gone, the next update
  // ends the tween without writing, so v stays at 0.5 instead of reaching 0.75.
  owner.reset();
  tweens.update(0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_EQ(tweens.active(), 0u);
  float w = 0;
  // The inner tween is created while an update is running. It gets none of that update's half
  // second, so w moves only in the following one.
  tweens.create()->call([&] { tweens.create()->to(&w, 1.0f, 1.0f); });
  tweens.update(0.5f);
  EXPECT_FLOAT_EQ(w, 0.0f);
  tweens.update(0.5f);
  EXPECT_FLOAT_EQ(w, 0.5f);
}

TEST(Timers, FireInOrderOnceAndMayCancelEachOther) {
  Timers timers;
  std::string log;
  Timers::Id late = timers.after(3.0, [&] { log += "late "; });
  timers.after(1.0, [&] {
    log += "retry ";
    timers.cancel(late);
    timers.after(0.0, [&] { log += "next "; });  // waits for the following update
  });
  timers.after(0.5, [&] { log += "first "; });
  EXPECT_NEAR(timers.remaining(late), 3.0, 1e-9);
  // One step of 4 s passes all three due times. Timers fire by due time and not by order of
  // creation, so the one at 1 s can still cancel the one at 3 s.
  timers.update(4.0);
  EXPECT_EQ(log, "first retry ");
  EXPECT_FALSE(timers.pending(late));
  timers.update(0.0);
  EXPECT_EQ(log, "first retry next ");
  EXPECT_EQ(timers.count(), 0u);
  EXPECT_FALSE(timers.cancel(late));
  // A delay that is not a number still yields a valid id and fires at the next update, instead of
  // waiting forever on comparisons that are never true.
  Timers::Id nan = timers.after(std::nan(""), [&] { log += "nan"; });
  EXPECT_NE(nan, 0u);
  timers.update(0.01);
  EXPECT_EQ(log, "first retry next nan");
}

TEST(Timers, ATwoPressConfirmationExpires) {
  // The delete button's pattern: armed by the first press, disarmed after 4 s.
  Timers timers;
  bool armed = true;
  timers.after(4.0, [&] { armed = false; });
  timers.update(3.9);
  EXPECT_TRUE(armed);
  // The total is now 4.1 s, just past the limit of 4 s; the update before stopped at 3.9 s.
  timers.update(0.2);
  EXPECT_FALSE(armed);
}

}  // namespace
}  // namespace wz
