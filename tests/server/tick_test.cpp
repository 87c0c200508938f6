// The tick: cadences, regeneration timing, the interest grid's awake cells, the periodic save,
// and the schedule of absolute deadlines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "server/tick_schedule.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::WorldFixture;

TEST(TickTest, SnapshotsGoOutEverySecondTickAndSavesEvery600) {
  WorldFixture f;
  f.enter(1, "Ada");
  f.transport.clear();
  f.ticks(1);
  EXPECT_EQ(f.transport.count(1, CallId::s_snapshot), 0);
  f.ticks(1);
  EXPECT_EQ(f.transport.count(1, CallId::s_snapshot), 1);
  f.ticks(18);
  EXPECT_EQ(f.transport.count(1, CallId::s_snapshot), 10);

  f.world->players.at(1).gold = 42;
  f.ticks(579);  // tick 599
  EXPECT_EQ(f.read_file("ada.json")["gold"], 0);
  EXPECT_FALSE(f.log.contains("heroes online"));
  f.ticks(1);  // tick 600
  EXPECT_EQ(f.read_file("ada.json")["gold"], 42);
  EXPECT_TRUE(f.log.has("[server] 1 heroes online, 0 of 0 monsters awake"));
}

TEST(TickTest, WithNobodyOnlineNothingIsSentNorLogged) {
  WorldFixture f(true);
  f.ticks(600);
  EXPECT_TRUE(f.transport.sent.empty());
  EXPECT_FALSE(f.log.contains("heroes online"));
  EXPECT_EQ(f.world->awake_last_tick, 0);
  EXPECT_TRUE(f.log.contains("[server] world ready: 106 monsters, "));
}

TEST(TickTest, MonstersNextToAHerosCellAreSimulatedAndFartherOnesRest) {
  WorldFixture f;
  Hero& h = f.enter(1, "Bodo");
  h.pos = {75.0, 10.0};                             // cell (1, 0)
  f.world->_spawn_mob("wolf", {205.0, 10.0}, 0.0);  // 130 away, neighbouring cell (2, 0)
  f.world->_spawn_mob("wolf", {215.0, 10.0}, 0.0);  // cell (3, 0): two cells away
  Monster& busy = f.world->_spawn_mob("wolf", {-150.0, 10.0}, 0.0);  // cell (-3, 0)
  f.ticks(1);
  EXPECT_EQ(f.world->awake_last_tick, 0);  // no grid before the first snapshot tick
  f.ticks(2);
  EXPECT_EQ(f.world->awake_last_tick, 1);
  // A busy monster is simulated wherever it stands.
  busy.target = 1;
  f.ticks(1);
  EXPECT_EQ(f.world->awake_last_tick, 2);
  busy.target = 0;
  busy.dead = true;  // dead monsters are never idle: their respawn runs
  f.ticks(1);
  EXPECT_EQ(f.world->awake_last_tick, 2);
}

TEST(TickTest, LifeReturnsOnlySixSecondsAfterTheLastHit) {
  WorldFixture f;
  Hero& h = f.enter(1, "Carla", "mage");
  h.hp = 10.0;
  h.mp = 10.0;
  h.last_hit = f.clock - 5.0;
  f.ticks(1);
  EXPECT_DOUBLE_EQ(h.hp, 10.0);
  EXPECT_NEAR(h.mp, 10.0 + 0.025 * h.maxmp * 0.05, 1e-9);
  h.last_hit = f.clock - 6.05;
  f.ticks(1);  // 6.1 seconds after the hit
  EXPECT_NEAR(h.hp, 10.0 + 0.04 * h.maxhp * 0.05, 1e-9);

  // Wisdom from the gear adds 0.04 mana per point and second.
  h.ex[4] = 10;
  double before = h.mp;
  f.ticks(1);
  EXPECT_NEAR(h.mp, before + (0.025 * h.maxmp + 10 * 0.04) * 0.05, 1e-9);

  // A dead hero keeps what he has.
  h.dead = true;
  h.hp = 0.0;
  before = h.mp;
  f.ticks(20);
  EXPECT_EQ(h.hp, 0.0);
  EXPECT_EQ(h.mp, before);
}

TEST(TickTest, YawFacesFromOnePointToAnother) {
  EXPECT_DOUBLE_EQ(test::TestWorld::_yaw_to({0, 0}, {0, 1}), 0.0);
  EXPECT_DOUBLE_EQ(test::TestWorld::_yaw_to({0, 0}, {1, 0}), std::numbers::pi / 2);
}

TEST(TickScheduleTest, LateTicksRunAtOnceAndLongStallsSkipAhead) {
  TickSchedule s(0.05, 0.0);
  EXPECT_FALSE(s.fire(0.04));
  EXPECT_TRUE(s.fire(0.05));
  EXPECT_DOUBLE_EQ(s.next_deadline(), 0.10);
  // 30 ms late: runs now, the next one keeps its place on the schedule.
  EXPECT_TRUE(s.fire(0.13));
  EXPECT_NEAR(s.next_deadline(), 0.15, 1e-12);
  // A stall of a second: one tick now, then the schedule resumes after now, not in a burst.
  EXPECT_TRUE(s.fire(1.17));
  EXPECT_GT(s.next_deadline(), 1.17);
  EXPECT_NEAR(s.next_deadline(), 1.20, 1e-9);
  EXPECT_FALSE(s.fire(1.18));
  EXPECT_EQ(s.skipped(), 20);
}

}  // namespace
}  // namespace wz
