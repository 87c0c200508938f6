// Zones, region squares, gate routing and terrain heights.
#include "rules/world_layout.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/noise.h"

namespace {

namespace WL = wz::WorldLayout;
namespace GD = wz::GameData;
using wz::Vec2;

TEST(WorldLayoutZones, ZoneOfWithItsMargins) {
  struct Case {
    Vec2 p;
    int zone;
  };
  const Case cases[] = {
      {{0, 0}, 0},
      {{-260, 300}, 1},  // west of the highland's margin, whatever z
      {{-260, -450}, 1},
      {{0, -300}, 2},
      {{0, 300}, 3},
      {{0, -270}, 0},
      {{700, 0}, 0},  // the dungeon strip
      {{-255, 0}, 0},
      {{-255.001, 0}, 1},
      {{0, -275}, 0},
      {{0, -275.001}, 2},
      {{0, 275}, 0},
      {{0, 275.001}, 3},
      {{-200, -400}, 0},  // west end of the frost
                          // half-plane, still east of
                          // the highland's
      {{-199.999, -400}, 2},
      {{539.999, -400}, 2},
      {{540, -400}, 0},
      {{540, 400}, 0},
      {{-300, -400}, 1},  // the highland test comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.z << ")");
    EXPECT_EQ(WL::zone_of(c.p), c.zone);
  }
  EXPECT_FALSE(WL::in_frost({600, -400}));
  EXPECT_FALSE(WL::in_dusk({600, 400}));
  EXPECT_TRUE(WL::in_highland({-300, 1000}));
}

TEST(WorldLayoutZones, ArenaCircle) {
  EXPECT_TRUE(WL::in_arena(GD::ARENA_CENTER));
  EXPECT_TRUE(WL::in_arena(GD::ARENA_CENTER + Vec2{12.99, 0}));
  EXPECT_TRUE(WL::in_arena(GD::ARENA_CENTER + Vec2{-9, 9}));
  EXPECT_FALSE(WL::in_arena(GD::ARENA_CENTER + Vec2{0, 13}));
  EXPECT_FALSE(WL::in_arena({0, 0}));
}

TEST(WorldLayoutZones, RegionSquaresNamesAndEntries) {
  const auto rects = WL::region_rects();
  const double expected[4][4] = {
      {-110, -110, 220, 220}, {-485, -85, 170, 170}, {-85, -505, 170, 170}, {-85, 335, 170, 170}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rects[i].origin, Vec2(expected[i][0], expected[i][1]));
    EXPECT_EQ(rects[i].size, Vec2(expected[i][2], expected[i][3]));
    // Each square's centre belongs to its own zone.
    EXPECT_EQ(WL::zone_of(rects[i].center()), i);
  }
  EXPECT_EQ(WL::region_name(0), "Wildwiesen");
  EXPECT_EQ(WL::region_name(1), "Aschenhöhen");
  EXPECT_EQ(WL::region_name(2), "Frostmark");
  EXPECT_EQ(WL::region_name(3), "Dämmerhain");
  EXPECT_EQ(WL::region_name(7), "Wildwiesen");
  EXPECT_EQ(WL::zone_entry(0), Vec2(0, 9));
  EXPECT_EQ(WL::zone_entry(1), Vec2(-400, 74));
  EXPECT_EQ(WL::zone_entry(2), Vec2(0, -346));
  EXPECT_EQ(WL::zone_entry(3), Vec2(0, 346));
  EXPECT_EQ(WL::zone_entry(-1), GD::SPAWN_POINT);
  // Every entry lies in its own zone; the gates of each zone too.
  for (int z = 0; z < 4; ++z) EXPECT_EQ(WL::zone_of(WL::zone_entry(z)), z);
  EXPECT_EQ(WL::zone_of(GD::HIGH_NORTH_ENTRY), 1);
}

TEST(WorldLayoutZones, RouteGate) {
  const Vec2 none = WL::NO_GATE;
  // route[from][to]
  const Vec2 route[4][4] = {
      {none, GD::PASS_GATE, GD::PASS_GATE, GD::PASS_GATE},
      {GD::HIGH_GATE, none, GD::FROST_GATE_HIGH, GD::FROST_GATE_HIGH},
      {GD::FROST_GATE, GD::FROST_GATE, none, GD::DUSK_GATE_FROST},
      {GD::DUSK_GATE, GD::DUSK_GATE, GD::DUSK_GATE, none},
  };
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      SCOPED_TRACE(testing::Message() << a << " -> " << b);
      const Vec2 g = WL::route_gate(a, b);
      EXPECT_EQ(WL::is_no_gate(g), a == b);
      if (a != b) {
        EXPECT_EQ(g, route[a][b]);
        EXPECT_EQ(WL::zone_of(g), a);  // a gate stands in the zone it leaves
      } else {
        EXPECT_TRUE(std::isinf(g.x) && std::isinf(g.z));
      }
    }
  EXPECT_TRUE(WL::is_no_gate(WL::route_gate(-1, 2)));
  EXPECT_TRUE(WL::is_no_gate(WL::route_gate(0, 4)));
  EXPECT_EQ(GD::DUSK_GATE_FROST, Vec2(0, -460));
  EXPECT_EQ(GD::FROST_GATE_HIGH, Vec2(-400, -80));
}

// Flat places are flat to the last bit: figures stand on them and the arena floor is drawn there.
TEST(WorldLayoutHeight, ExactFlatPlaces) {
  EXPECT_EQ(WL::height(0, 0), 0.0);
  for (Vec2 p : {Vec2{540.001, 0}, Vec2{700, -300}, Vec2{19600, 80}, Vec2{1e7, 0}}) {
    EXPECT_EQ(WL::height(p), 0.0) << p.x;
  }
  EXPECT_EQ(WL::height(WL::LAKE_CENTER), -1.4);
  EXPECT_EQ(WL::height(GD::ARENA_CENTER), 0.4);
  int village = 0, arena = 0, lake = 0;
  for (double x = -60; x <= 60; x += 0.5)
    for (double z = -60; z <= 60; z += 0.5) {
      const Vec2 p{x, z};
      const double h = WL::height(p);
      if (p.length() <= 22 && p.distance_to(GD::ARENA_CENTER) >= 25) {
        ASSERT_EQ(h, 0.0) << x << ", " << z;
        ++village;
      }
      if (p.distance_to(GD::ARENA_CENTER) <= 14) {
        ASSERT_EQ(h, 0.4) << x << ", " << z;
        ++arena;
      }
      if (p.distance_to(WL::LAKE_CENTER) <= 13) {
        ASSERT_EQ(h, -1.4) << x << ", " << z;
        ++lake;
      }
    }
  EXPECT_GT(village, 4000);
  EXPECT_GT(arena, 2000);
  EXPECT_GT(lake, 2000);
  // The arrival places of the outer regions are level ground at 0.
  for (Vec2 e : {GD::HIGH_ENTRY, GD::FROST_ENTRY, GD::DUSK_ENTRY}) {
    EXPECT_EQ(WL::height(e), 0.0);
    EXPECT_EQ(WL::height(e + Vec2{4, 0}), 0.0);
    EXPECT_EQ(WL::height(e + Vec2{-5.5, 0}), 0.0);
  }
}

TEST(WorldLayoutHeight, BetweenRegionsIsWildLand) {
  for (Vec2 p : {Vec2{-200, 0}, Vec2{-200, -250}, Vec2{0, -222}, Vec2{0, 222}, Vec2{300, 0},
                 Vec2{-300, 300}}) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.z);
    EXPECT_GE(WL::region_distance(p), 60);
    EXPECT_EQ(WL::height(p), WL::wild_height(p));
    EXPECT_GE(WL::height(p), 3.0);
    EXPECT_NE(WL::region_height(p), WL::wild_height(p));  // the blend is not a no-op
  }
  // Within 30 of a square the region's own shape holds; between 30 and 60 it blends.
  const Vec2 near_meadow{125, 40}, blend{155, 40};
  EXPECT_EQ(WL::height(near_meadow), WL::region_height(near_meadow));
  const double lo = std::min(WL::region_height(blend), WL::wild_height(blend));
  const double hi = std::max(WL::region_height(blend), WL::wild_height(blend));
  EXPECT_GT(WL::height(blend), lo);
  EXPECT_LT(WL::height(blend), hi);
}

// Walking across every region margin and blend band, the ground never jumps: a wrong margin or
// an unblended switch between two region shapes shows as a cliff.
TEST(WorldLayoutHeight, ContinuousAcrossMarginsAndBlends) {
  struct Line {
    Vec2 from, to;
  };
  const Line lines[] = {
      {{-100, 10}, {-340, 10}},   {{-100, 70}, {-340, 70}},     {{20, -100}, {20, -360}},
      {{20, 100}, {20, 360}},     {{-120, -420}, {-300, -420}}, {{-120, 420}, {-300, 420}},
      {{100, -420}, {539, -420}}, {{100, 30}, {539, 30}},       {{-60, -60}, {-330, -330}},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message()
                 << l.from.x << "," << l.from.z << " -> " << l.to.x << "," << l.to.z);
    const int steps = int(l.from.distance_to(l.to) / 0.05);
    double prev = WL::height(l.from), worst = 0;
    for (int i = 1; i <= steps; ++i) {
      const Vec2 p = l.from + (l.to - l.from) * (double(i) / steps);
      const double h = WL::height(p);
      worst = std::max(worst, std::fabs(h - prev));
      prev = h;
    }
    EXPECT_LT(worst, 0.3);
  }
}

// The region shapes at points where only the noise term is left, computed from the shared
// field: the meadows' base, an outer region's road (0.4 of its ground) and the ground beside it.
TEST(WorldLayoutHeight, RegionShapesFromTheSharedField) {
  auto n = [](double u, double v) { return WL::noise().sample(u, v); };
  EXPECT_DOUBLE_EQ(WL::height(60, -60), 7 * n(60, -60) + 2.5);
  struct Case {
    Vec2 center;
    double k, o, a, b;
  };
  const Case regions[] = {{GD::HIGH_CENTER, 1.3, 500, 11, 6},
                          {GD::FROST_CENTER, 1.1, -700, 12, 7},
                          {GD::DUSK_CENTER, 1.2, 900, 8, 4}};
  for (const Case& r : regions) {
    SCOPED_TRACE(r.center.z);
    for (double qx : {0.0, 9.0, -20.0}) {
      const Vec2 q{qx, 20};  // far from the entry, inside the walls
      const double ground = r.a * n(r.k * q.x + r.o, r.k * q.z) + r.b;
      EXPECT_DOUBLE_EQ(WL::height(r.center + q), qx == 0.0 ? 0.4 * ground : ground);
    }
  }
  const Vec2 w{-230, 250};
  EXPECT_DOUBLE_EQ(WL::height(w), std::max(3.0, 14 + 26 * n(0.35 * w.x + 1300, 0.35 * w.z) +
                                                    6 * n(0.9 * w.x - 300, 0.9 * w.z)));
  // The meadows' rim and an outer region's wall.
  EXPECT_DOUBLE_EQ(WL::height(140, 60), 7 * n(140, 60) + 2.5 + 16 * WL::smooth(98, 145, 140));
  const Vec2 q{40, 84};
  EXPECT_DOUBLE_EQ(WL::height(GD::HIGH_CENTER + q),
                   11 * n(1.3 * q.x + 500, 1.3 * q.z) + 6 + 20 * WL::smooth(75, 115, 84));
  // Odd input gives level ground instead of NaN.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(WL::height(nan, 3), 0.0);
  EXPECT_EQ(WL::height(3, std::numeric_limits<double>::infinity()), 0.0);
}

TEST(WorldLayoutHeight, SmoothStepAndMix) {
  EXPECT_EQ(WL::smooth(2, 4, 1), 0.0);
  EXPECT_EQ(WL::smooth(2, 4, 2), 0.0);
  EXPECT_EQ(WL::smooth(2, 4, 3), 0.5);
  EXPECT_EQ(WL::smooth(2, 4, 4), 1.0);
  EXPECT_NEAR(WL::smooth(0, 1, 0.25), 0.15625, 1e-15);
  EXPECT_EQ(WL::mix(-1.4, 7.3, 1.0), 7.3);
  EXPECT_EQ(WL::mix(-1.4, 7.3, 0.0), -1.4);
  EXPECT_EQ(WL::mix(0.0, 10.0, 0.25), 2.5);
}

}  // namespace
