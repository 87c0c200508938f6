// Dungeon slots and their rooms, landing and flight.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace {

namespace WL = wz::WorldLayout;
namespace GD = wz::GameData;
using wz::Vec2;

TEST(WorldLayoutDungeon, SlotOfAPosition) {
  struct Case {
    double x;
    int slot;
  };
  const Case cases[] = {
      {539.9, -1}, {540, 0},   {600, 0},  {699.9, 0},           {700, 1},
      {701, 1},    {900, 2},   {2100, 8}, {600 + 200 * 95, 95}, {600 + 200 * 95.49, 95},
      {1e7, 95},   {-1e9, -1}, {0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WL::dungeon_slot({c.x, 0}), c.slot) << c.x;
    EXPECT_EQ(WL::dungeon_slot({c.x, -3000}), c.slot) << c.x;  // z plays no part
  }
  EXPECT_EQ(WL::dungeon_slot({std::numeric_limits<double>::quiet_NaN(), 0}), -1);
  EXPECT_EQ(WL::dungeon_slot({std::numeric_limits<double>::infinity(), 0}), 95);
  EXPECT_EQ(WL::dungeon_origin(0), Vec2(600, 0));
  EXPECT_EQ(WL::dungeon_origin(95), Vec2(19600, 0));
  for (int s = 0; s < 96; ++s) ASSERT_EQ(WL::dungeon_slot(WL::dungeon_origin(s)), s);
}

TEST(WorldLayoutDungeon, KindOfASlot) {
  const int cases[][2] = {{0, 0},  {15, 0}, {16, 1}, {31, 1}, {32, 2},  {48, 3},
                          {64, 4}, {79, 4}, {80, 5}, {95, 5}, {200, 5}, {-3, 0}};
  for (const auto& c : cases) EXPECT_EQ(WL::dungeon_kind_index(c[0]), c[1]) << c[0];
  EXPECT_EQ(GD::DUNGEON_KINDS[size_t(WL::dungeon_kind_index(70))], "home");
  const WL::DungeonRooms& crypt = WL::dungeon_rooms(3);
  EXPECT_EQ(crypt.hall.min_x(), -7);
  EXPECT_EQ(crypt.hall.max_z(), 69);
  EXPECT_EQ(crypt.boss_room.min_z(), 66);
  EXPECT_EQ(crypt.boss_room.max_z(), 96);
  EXPECT_EQ(WL::dungeon_rooms(64).boss_room.max_z(), 11.5);
}

// Local positions in, local positions out, for a body of radius 0.5.
TEST(WorldLayoutDungeon, RoomPushOut) {
  struct Case {
    int slot;
    Vec2 in, out;
  };
  const Case cases[] = {
      {0, {10, 20}, {6.5, 20}},         // crypt hall
      {0, {10, 80}, {10, 80}},          // crypt boss room is wider
      {0, {0, -5}, {0, -2.5}},          // behind the entrance
      {0, {0, 100}, {0, 95.5}},         // past the boss room's far wall
      {0, {-20, 66.5}, {-13.5, 66.5}},  // the boss room starts at its lower z + radius
      {0, {-20, 66.4}, {-6.5, 66.4}},   // just before: still the hall
      {5, {-20, 200}, {-13.5, 95.5}},  {16, {0, 60}, {0, 51.5}},  // cave
      {16, {-9, 20}, {-4.5, 20}},                                 // cave hall
      {40, {14.9, 50}, {14.5, 50}},                               // ember boss room
      {50, {0, 37}, {0, 37}},                                     // reif boss room, unchanged
      {64, {10, 20}, {5.5, 11}},                                  // home: the far end of the room
      {64, {-10, -9}, {-5.5, -2.5}},   {90, {2, 10}, {2, 10}},    // veil hall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.in.x << ", " << c.in.z);
    const Vec2 origin = WL::dungeon_origin(c.slot);
    const Vec2 r = WL::resolve_dungeon(origin + c.in, c.slot, 0.5);
    EXPECT_NEAR(r.x - origin.x, c.out.x, 1e-9);
    EXPECT_NEAR(r.z - origin.z, c.out.z, 1e-9);
    // resolve takes the same way for any position in the strip.
    EXPECT_EQ(WL::resolve(origin + c.in, 0.5), r);
  }
  // Between two slots the nearer one's rooms hold the body.
  const Vec2 r = WL::resolve({699, 20}, 0.5);
  EXPECT_NEAR(r.x, 606.5, 1e-9);
  // A body wider than a room ends on a defined spot, not on garbage.
  const Vec2 wide = WL::resolve_dungeon(WL::dungeon_origin(16) + Vec2{9, 9}, 16, 8.0);
  EXPECT_TRUE(std::isfinite(wide.x) && std::isfinite(wide.z));
}

TEST(WorldLayoutFlight, CanLand) {
  struct Case {
    Vec2 p;
    bool land;
  };
  const Case cases[] = {
      {{200, 0}, false},   {{0, 0}, true},    {{-110, -110}, true}, {{110, 0}, false},
      {{109.99, 0}, true}, {{0, 110}, false}, {{-400, 84.9}, true}, {{-400, 85}, false},
      {{-485, -85}, true}, {{0, -505}, true}, {{0, -335}, false},   {{0, 335}, true},
      {{-200, 0}, false},  {{700, 0}, false}, {{19600, 0}, false},  {{-300, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(WL::can_land(c.p), c.land) << c.p.x << ", " << c.p.z;
}

TEST(WorldLayoutFlight, FlyExtra) {
  struct Case {
    Vec2 p;
    double extra;
  };
  const Case cases[] = {
      {{110, 0}, 18}, {{-110, 40}, 18}, {{0, 0}, 0},     {{-400, 0}, 0},
      {{0, -420}, 0}, {{0, 420}, 0},    {{-210, 0}, 0},  {{0, 210}, 0},
      {{140, 0}, 18}, {{155, 0}, 18},   {{167.5, 0}, 9}, {{180, 0}, 0},
      {{92.5, 0}, 9}, {{85, 0}, 0},     {{100, 0}, 18},  {{-400, 85 + 20}, 18},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(WL::fly_extra(c.p), c.extra, 1e-9) << c.p.x << ", " << c.p.z;
  // Inside the fading band of one square only.
  EXPECT_NEAR(WL::fly_extra({0, 275}), 18.0 * (1 - WL::smooth(45, 70, 60)), 1e-9);
  EXPECT_EQ(WL::fly_extra({std::numeric_limits<double>::quiet_NaN(), 0}), 0.0);
}

TEST(WorldLayoutFlight, FlightResolve) {
  struct Case {
    Vec2 in, out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {{1000, 0}, {150, 0}},      {{-600, -600}, {-520, -540}}, {{-300, 300}, {-300, 300}},
      {{150, 540}, {150, 540}},   {{0, 2000}, {0, 540}},        {{nan, nan}, {0, 0}},
      {{-inf, inf}, {-520, 540}}, {{23, 5}, {23, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WL::flight_resolve(c.in), c.out) << c.in.x << ", " << c.in.z;
  // A flight over a building does not collide with it.
  EXPECT_EQ(WL::flight_resolve({2, 1}), Vec2(2, 1));
}

TEST(WorldLayoutMove, TheStepOfAHero) {
  struct Case {
    const char* what;
    Vec2 from, to;
    bool flying;
    Vec2 pos;
    bool refused;
  };
  const Vec2 slot3 = WL::dungeon_origin(3);
  const Case cases[] = {
      {"on foot in the meadows",
       {0, 9},
       {0, 10},
       false,
       WL::resolve({0, 10}, GD::PLAYER_RADIUS),
       false},
      {"into another region on foot", {0, 9}, GD::HIGH_CENTER, false, {0, 9}, true},
      {"into a dungeon on foot", {0, 9}, WL::dungeon_origin(0), false, {0, 9}, true},
      {"inside a dungeon's hall", slot3, slot3 + Vec2{1, 0}, false,
       WL::resolve_dungeon(slot3 + Vec2{1, 0}, 3, GD::PLAYER_RADIUS), false},
      {"into another region in the air",
       {0, 9},
       GD::HIGH_CENTER,
       true,
       WL::flight_resolve(GD::HIGH_CENTER),
       false},
      {"out of the flight bounds", {0, 9}, {0, 2000}, true, {0, 540}, false},
  };
  for (const Case& c : cases) {
    const WL::Step s = WL::step(c.from, c.to, c.flying);
    EXPECT_EQ(s.pos, c.pos) << c.what;
    EXPECT_EQ(s.refused, c.refused) << c.what;
  }
  EXPECT_EQ(WL::walk_area(slot3), 103);
  EXPECT_EQ(WL::walk_area(GD::HIGH_CENTER), 1);
  EXPECT_EQ(WL::speed_factor(false, false), 1.0);
  EXPECT_EQ(WL::speed_factor(true, false), GD::MOUNT_SPEED_MULT);
  EXPECT_EQ(WL::speed_factor(true, true), GD::DRAGON_SPEED_MULT);
}

}  // namespace
