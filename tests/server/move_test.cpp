// Movement: the plausibility check with its shortening and sequence numbers, the push-out, the
// zone message for flyers, and clients that send too often or try to jump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rules/world_layout.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// A point of the meadows from which 30 metres due north are free of every obstacle, so that
// the push-out leaves the steps of these tests alone.
Vec2 clear_start() {
  for (double x = -100; x <= 100; x += 1.0)
    for (double z = -60; z <= 100; z += 5.0) {
      bool clear = true;
      for (double d = 0; d <= 30.0 && clear; d += 0.1)
        clear = WorldLayout::resolve({x, z - d}, 0.5) == Vec2(x, z - d);
      if (clear) return {x, z};
    }
  return {};
}

class MoveTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  Vec2 start;
  void SetUp() override {
    start = clear_start();
    ASSERT_NE(start, Vec2());
    h = &f.enter(1, "Wanda");
    h->pos = start;
    h->last_move = f.clock;
  }
  Vec2 north(double d) const { return start + Vec2{0.0, -d}; }
  void move(Vec2 to, double after, int64_t seq = -1) {
    f.advance(after);
    f.world->on_move(1, GroundPos(to), 0.3, seq < 0 ? h->seq : seq);
  }
};

TEST_F(MoveTest, StepsAgainstTheAllowance) {
  struct Case {
    const char* what;
    double speed_mult;  // 1 on foot, 1.6 riding, 2.6 flying
    double after;
    double distance;
    double expected;
    bool corrected;
  } cases[] = {
      {"walking report", 1.0, 1.0 / 15, 0.43, 0.43, false},
      {"too long after 0.1 s", 1.0, 0.1, 20.0, 6.5 * 0.1 * 1.35 + 0.6, true},
      {"20 after a 3 s pause", 1.0, 3.0, 20.0, 20.0, false},
      {"riding", 1.6, 0.1, 20.0, 6.5 * 1.6 * 0.1 * 1.35 + 0.6, true},
      {"flying", 2.6, 0.1, 20.0, 6.5 * 2.6 * 0.1 * 1.35 + 0.6, true},
  };
  for (const auto& c : cases) {
    h->pos = start;
    h->move_slack = 0.6;
    h->mounted = c.speed_mult > 1.0;
    h->flying = c.speed_mult > 2.0;
    h->last_move = f.clock;
    const int64_t seq = h->seq;
    move(north(c.distance), c.after);
    EXPECT_NEAR(start.z - h->pos.z, c.expected, 1e-5) << c.what;
    EXPECT_EQ(h->seq, seq + (c.corrected ? 1 : 0)) << c.what;
    EXPECT_DOUBLE_EQ(h->yaw, 0.3) << c.what;
  }
}

TEST_F(MoveTest, OldAndNewerSequenceNumbersAreDropped) {
  move(north(20.0), 0.1);  // shortened: seq 1 -> 2
  ASSERT_EQ(h->seq, 2);
  Vec2 at = h->pos;
  move(north(2.0), 1.0, 1);  // the client has not adopted the correction yet
  EXPECT_EQ(h->pos, at);
  move(north(2.0), 1.0, 3);
  EXPECT_EQ(h->pos, at);
  move(north(2.5), 0.1, 2);
  EXPECT_NEAR(h->pos.z, north(2.5).z, 1e-5);
}

TEST_F(MoveTest, PushOutDoesNotRaiseTheSequence) {
  h->pos = {40.0, 20.0};  // north of the lake (centre (40, 42), radius 15)
  move({40.0, 30.0}, 3.0);
  EXPECT_EQ(h->pos, WorldLayout::resolve({40.0, 30.0}, 0.5));
  EXPECT_GE(h->pos.distance_to({40.0, 42.0}), 15.5 - 1e-9);
  EXPECT_EQ(h->seq, 1);
  EXPECT_GT(h->move_dir.length(), 0.0);
  EXPECT_DOUBLE_EQ(h->moved_at, f.clock);
}

TEST_F(MoveTest, ReportsSentFasterThanAllowedGainNothing) {
  // A thousand reports in one second, each a little further: no more ground than one report a
  // second would have covered.
  const double z0 = h->pos.z;
  for (int i = 0; i < 1000; ++i) move({start.x, h->pos.z - 5.0}, 0.001);
  EXPECT_LE(z0 - h->pos.z, 6.5 * 1.0 * 1.35 + 0.6 + 1e-6);
}

TEST_F(MoveTest, WalkersCannotStepIntoAnotherRegionOrADungeon) {
  // A long pause allows a long step, but not out of the meadows into the highland or a slot.
  move({-400.0, 60.0}, 120.0);
  EXPECT_EQ(h->pos, start);
  EXPECT_EQ(h->seq, 2);
  move({610.0, 10.0}, 120.0);
  EXPECT_EQ(h->pos, start);
  EXPECT_EQ(h->seq, 3);
  // Inside the meadows the same pause lets the hero cross them.
  move({90.0, -90.0}, 120.0);
  EXPECT_EQ(h->pos, WorldLayout::resolve({90.0, -90.0}, 0.5));
}

TEST_F(MoveTest, FlyersGetTheZoneWhenTheyCrossAndStayInTheFlightBounds) {
  h->mounted = h->flying = true;
  h->pos = {-250.0, 0.0};  // zone 0 side
  move({-260.0, 0.0}, 1.0);
  EXPECT_EQ(f.transport.events(1, "zone").back(), json({{"t", "zone"}, {"zone", 1}}));
  move({-600.0, 0.0}, 100.0);
  EXPECT_EQ(h->pos.x, -520.0);
  EXPECT_EQ(f.transport.events(1, "zone").size(), 1u);
  // Walkers never get a zone event from moving.
  h->mounted = h->flying = false;
  h->pos = start;
  move(north(1.0), 1.0);
  EXPECT_EQ(f.transport.events(1, "zone").size(), 1u);
}

TEST_F(MoveTest, DeadStunnedAndJunkMovesAreDropped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  f.advance(1.0);
  f.world->on_move(1, GroundPos(float(nan), 30.0f), 0.0, 1);
  f.world->on_move(1, GroundPos(north(1.0)), std::numeric_limits<double>::infinity(), 1);
  EXPECT_EQ(h->pos, start);
  h->stun_until = f.clock + 1.0;
  move(north(1.0), 0.5);
  EXPECT_EQ(h->pos, start);
  h->stun_until = 0.0;
  h->dead = true;
  move(north(1.0), 0.5);
  EXPECT_EQ(h->pos, start);
  test::deliver(*f.world, 77, CallId::c_move, {GroundPos(1.0f, 1.0f), 0.0, 1});  // no hero
}

}  // namespace
}  // namespace wz
