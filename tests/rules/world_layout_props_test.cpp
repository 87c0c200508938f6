// The obstacle list, its grid, the push-out and the camera's blocking height.
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace {

namespace WL = wz::WorldLayout;
namespace GD = wz::GameData;
using WL::Prop;
using WL::PropKind;
using wz::Vec2;

// Buildings, the lake and the tents stand at fixed places; the kinds that remain are the ones the
// placement rules below apply to.
bool scattered(const Prop& p) {
  return p.kind != PropKind::building && p.kind != PropKind::lake && p.kind != PropKind::tent;
}

// Radius at scale 1. The placement test multiplies it by the obstacle's scale, so a grove of scale
// 1.25 must have r = 3.2 * 1.25 = 4.
double base_radius(PropKind k) {
  switch (k) {
    case PropKind::rock:
      return 1.0;
    case PropKind::grove:
      return 3.2;
    case PropKind::pine:
      return 0.6;
    case PropKind::oak:
      return 0.7;
    // Fixed kinds carry their own radius, and the one caller skips them before it asks.
    default:
      return 0.0;
  }
}

TEST(WorldLayoutProps, FixedBuildingsLakeAndTents) {
  const auto& list = WL::props();
  // Stops the test before the fixed indices are read: ten buildings, then the lake at index 10,
  // with tents and scattered obstacles still to come.
  ASSERT_GT(list.size(), 11u);
  struct B {
    const char* model;
    Vec2 pos;
    double rot, r;
  };
  // The rows are in list order, and later tests rely on it: index 0 is the tavern and index 7 the
  // well.
  const B buildings[] = {
      {"tavern_red", {-11, -9}, 0.6, 5.0},    {"home_B_blue", {9, -11}, -0.4, 4.0},
      {"blacksmith_blue", {13, 4}, 1.4, 4.6}, {"home_A_red", {-13, 6}, -1.2, 3.3},
      {"home_A_blue", {2, -15}, 0.05, 4.0},   {"home_B_blue", {-11, 15}, 2.6, 4.0},
      {"tower_A_blue", {17, -14}, 0.0, 3.3},  {"well_blue", {2, 1}, 0.0, 1.3},
      {"market_red", {7, 6}, -0.5, 3.0},      {"windmill_red", {26, 16}, 0.8, 3.4},
  };
  for (size_t i = 0; i < std::size(buildings); ++i) {
    SCOPED_TRACE(buildings[i].model);
    EXPECT_EQ(list[i].kind, PropKind::building);
    EXPECT_EQ(list[i].model, buildings[i].model);
    EXPECT_EQ(list[i].pos, buildings[i].pos);
    EXPECT_EQ(list[i].rot, buildings[i].rot);
    EXPECT_EQ(list[i].r, buildings[i].r);
    EXPECT_EQ(list[i].scale, 1.0);
  }
  EXPECT_EQ(list[10].kind, PropKind::lake);
  EXPECT_EQ(list[10].pos, Vec2(40, 42));
  EXPECT_EQ(list[10].r, 15.0);
  EXPECT_EQ(WL::kind_name(list[10].kind), "lake");

  std::vector<Prop> tents;
  for (const Prop& p : list)
    if (p.kind == PropKind::tent) tents.push_back(p);
  // Must hold before the indexing below, which reads up to tents[2 * 3 + 2].
  ASSERT_EQ(tents.size(), 9u);
  // Camps in the order the list holds their tents, three in a row for each: the last tent of
  // FROST_CAMP is tents[1 * 3 + 2].
  const Vec2 camps[] = {GD::OUTPOST_CENTER, GD::FROST_CAMP, GD::DUSK_CAMP};
  for (size_t c = 0; c < 3; ++c)
    for (size_t t = 0; t < 3; ++t) {
      const Prop& tent = tents[c * 3 + t];
      // All three camps share one set of offsets and rotations, moved to the camp's centre.
      EXPECT_EQ(tent.pos, camps[c] + GD::OUTPOST_TENTS[t].offset);
      EXPECT_EQ(tent.rot, GD::OUTPOST_TENTS[t].rot);
      EXPECT_EQ(tent.r, 1.8);
      EXPECT_EQ(tent.scale, 1.0);
    }
  // The cached list is what a fresh build gives, and stays the same object.
  EXPECT_EQ(&WL::props(), &list);
  EXPECT_EQ(WL::build_props().size(), list.size());
}

// Every rule the placement promises, checked on the finished list.
TEST(WorldLayoutProps, ScatteredObstaclesKeepThePlacementRules) {
  const auto& list = WL::props();
  // What one region allows: half is half the side of its square, gap the free space kept from
  // earlier obstacles, scale_lo is included and scale_hi is not, and most caps the number of
  // obstacles.
  struct RegionRule {
    int zone;
    Vec2 center;
    double half, gap, scale_lo, scale_hi;
    int most;
    std::vector<PropKind> kinds;
  };
  // The position in this table must equal the zone number, because the loop below indexes it with
  // zone_of.
  const RegionRule rules[] = {
      {0,
       {0, 0},
       110,
       2.2,
       0.8,
       1.4,
       420,
       {PropKind::rock, PropKind::grove, PropKind::pine, PropKind::oak}},
      {1,
       GD::HIGH_CENTER,
       85,
       2.4,
       0.8,
       1.5,
       260,
       {PropKind::rock, PropKind::pine, PropKind::grove}},
      {2,
       GD::FROST_CENTER,
       85,
       2.4,
       0.8,
       1.5,
       220,
       {PropKind::rock, PropKind::pine, PropKind::grove}},
      {3,
       GD::DUSK_CENTER,
       85,
       2.3,
       0.9,
       1.6,
       260,
       {PropKind::rock, PropKind::grove, PropKind::pine, PropKind::oak}},
  };
  int count[4] = {0, 0, 0, 0};
  for (size_t j = 0; j < list.size(); ++j) {
    const Prop& p = list[j];
    if (!scattered(p)) continue;
    // zone_of also answers 0 for places between the regions, so only the two checks against half
    // show that the obstacle lies inside the square.
    const RegionRule& rule = rules[WL::zone_of(p.pos)];
    ++count[rule.zone];
    SCOPED_TRACE(testing::Message() << "entry " << j << " at " << p.pos.x << ", " << p.pos.z);
    ASSERT_NE(std::find(rule.kinds.begin(), rule.kinds.end(), p.kind), rule.kinds.end());
    ASSERT_LE(std::fabs(p.pos.x - rule.center.x), rule.half);
    ASSERT_LE(std::fabs(p.pos.z - rule.center.z), rule.half);
    ASSERT_GE(p.scale, rule.scale_lo);
    ASSERT_LT(p.scale, rule.scale_hi);
    ASSERT_DOUBLE_EQ(p.r, base_radius(p.kind) * p.scale);
    ASSERT_GE(p.rot, 0.0);
    ASSERT_LT(p.rot, 6.2831853072);
    // With an empty list and no gap, only the rules that do not depend on other obstacles are left
    // to refuse the spot.
    ASSERT_TRUE(WL::free_spot(p.pos, {}, 0.0));
    // Clear of everything placed before it, by its region's gap (groves of the meadows by 4).
    const double gap = rule.zone == 0 && p.kind == PropKind::grove ? 4.0 : rule.gap;
    // Measured from this centre to the earlier obstacle's edge; its own radius does not count. Two
    // meadow rocks of scale 1.25 need 1.25 + 2.2 = 3.45 between centres, which leaves 0.95 between
    // their edges. The gap is that of the later one, so list order matters.
    for (size_t i = 0; i < j; ++i) ASSERT_GE(p.pos.distance_to(list[i].pos), list[i].r + gap);
    if (rule.zone == 0) {
      ASSERT_GE(p.pos.distance_to(GD::ARENA_CENTER), 19.0);
    } else {
      ASSERT_GE(std::fabs(p.pos.x - rule.center.x), 4.0);  // the road
      ASSERT_GE(p.pos.distance_to(WL::zone_entry(rule.zone)), 12.0);
    }
    ASSERT_GE(p.pos.distance_to(GD::OUTPOST_CENTER), 15.0);
    ASSERT_GE(p.pos.distance_to(GD::FROST_CAMP), 15.0);
    ASSERT_GE(p.pos.distance_to(GD::DUSK_CAMP), 15.0);
    // Unlike the camps, a portal also counts the obstacle's own radius: a grove with r = 4 must
    // stand at least 16 away, so its edge stays 12 clear.
    ASSERT_GE(p.pos.distance_to(GD::EMBER_PORTAL), p.r + 12.0);
    ASSERT_GE(p.pos.distance_to(GD::REIF_PORTAL), p.r + 12.0);
    ASSERT_GE(p.pos.distance_to(GD::SHRINE_CENTER), 11.0);
  }
  for (const RegionRule& r : rules) {
    SCOPED_TRACE(r.zone);
    EXPECT_LE(count[r.zone], r.most);
    // Integer arithmetic: 420 * 3 / 4 = 315, so the meadows need at least 316. Without a lower
    // bound, a list with nothing scattered in it would pass every check in the loop above.
    EXPECT_GT(count[r.zone], r.most * 3 / 4);  // the generator fills its regions
  }
}

TEST(WorldLayoutProps, FreeSpotRules) {
  // The only listed obstacle, with radius 1. At gap 2.0 its limit is 3 from the centre, so 2.9 is
  // refused and 3.1 is free; at gap 2.2 the limit is 3.2 and 3.1 is refused.
  const std::vector<Prop> list = {{PropKind::rock, {}, {50, -70}, 1.0, 0, 1}};
  struct Case {
    Vec2 p;
    double gap;
    bool free;
  };
  // Some rows straddle a limit. (40, 59.9) is 17.9 from the lake's centre and refused, (40, 60.1)
  // is 18.1 away and free: the lake's radius 15 plus 3. The lake counts although the list passed
  // in does not hold it.
  const Case cases[] = {
      {{80, -80}, 2.0, true},         {{23.5, 3.5}, 2.0, false}, {{17, 17.5}, 2.0, true},
      {{2.9, 60}, 2.0, false},        {{60, -2.9}, 2.0, false},  {{-400, 2}, 2.0, false},
      {{40, 59.9}, 2.0, false},       {{40, 60.1}, 2.0, true},   {{28, -30 + 14.9}, 2.0, false},
      {{52.9, -70}, 2.0, false},      {{53.1, -70}, 2.0, true},  {{53.1, -70}, 2.2, false},
      {{-52, 50 + 14.5}, 0.0, false},  // the kobold camp (radius 12): 12 + 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.z << " gap " << c.gap);
    EXPECT_EQ(WL::free_spot(c.p, list, c.gap), c.free);
  }
}

TEST(WorldLayoutProps, ShrineAndPortalsAreClear) {
  for (const Prop& p : WL::props()) {
    // Tents are included here, which the placement test leaves out.
    if (p.kind != PropKind::building && p.kind != PropKind::lake) {
      EXPECT_GE(p.pos.distance_to(GD::SHRINE_CENTER), 11.0);
    }
    if (p.kind == PropKind::rock || p.kind == PropKind::pine || p.kind == PropKind::grove) {
      EXPECT_GE(p.pos.distance_to(GD::EMBER_PORTAL), p.r + 12.0);
      EXPECT_GE(p.pos.distance_to(GD::REIF_PORTAL), p.r + 12.0);
    }
  }
}

// The grid must hold every obstacle a body of up to GRID_MARGIN can touch, in list order.
TEST(WorldLayoutProps, GridCellHoldsEveryReachableObstacleInOrder) {
  const auto& list = WL::props();
  // A fixed seed, so a failure comes back at the same points on the next run.
  wz::SeededRng rng(4);
  for (int i = 0; i < 4000; ++i) {
    const int zone = i % 4;
    const Vec2 c = GD::REGIONS[size_t(zone)].center;
    // Reaches 5 past the square's edge, so cells along and just outside the border are sampled
    // too.
    const double h = GD::REGIONS[size_t(zone)].half + 5;
    const double x = c.x + rng.range(-h, h);
    const double z = c.z + rng.range(-h, h);
    const Vec2 p{x, z};
    const auto cell = WL::near(p);
    // The cell holds pointers into the list, so rising addresses mean list order, and the strict
    // comparison also rules out duplicates. Order matters because blocker_height takes the first
    // obstacle that covers the point.
    for (size_t k = 1; k < cell.size(); ++k) ASSERT_LT(cell[k - 1], cell[k]);  // list order
    for (const Prop& o : list) {
      // A cell may hold more than is reachable; only a reachable obstacle that is absent fails the
      // test.
      if (p.distance_to(o.pos) >= o.r + WL::GRID_MARGIN) continue;
      ASSERT_NE(std::find(cell.begin(), cell.end(), &o), cell.end())
          << "missing obstacle at " << o.pos.x << ", " << o.pos.z << " for " << x << ", " << z;
    }
  }
  EXPECT_TRUE(WL::near({5000, 5000}).empty());
  EXPECT_TRUE(WL::near({700, 0}).empty());
  EXPECT_TRUE(WL::near({std::numeric_limits<double>::quiet_NaN(), 1e300}).empty());
}

TEST(WorldLayoutResolve, PushOutAndRegionClamps) {
  struct Case {
    Vec2 in;
    double radius;
    Vec2 out;
  };
  // Obstacles push to the sum of both radii: at the lake's south shore 42 - (15 + 0.3) = 26.7.
  // Region edges clamp the centre itself without taking off the radius, so the meadows end at
  // exactly 110. Which square clamps follows from the zone: x = -200 is still zone 0 and goes to
  // -110, x = -300 is the highland and goes to -400 + 85 = -315.
  const Case cases[] = {
      {{2, 1}, 0.5, {3.8, 1}},         // the well's centre: pushed along +x
      {{40, 42}, 0.5, {55.5, 42}},     // the lake's centre
      {{50, 42}, 0.5, {55.5, 42}},     // into the lake: back to 15.5 from its centre
      {{40, 30}, 0.3, {40, 26.7}},     // loot on the lake's south shore
      {{0, -200}, 0.5, {0, -110}},     // wild land north of the meadows
      {{-200, 0}, 0.5, {-110, 0}},     // west of the meadows, east of the highland's margin
      {{-300, 0}, 0.5, {-315, 0}},     // in the highland's half-plane
      {{-400, 200}, 0.5, {-400, 85}},  // the highland test holds for any z
      {{0, -600}, 0.5, {0, -505}},    {{30, 300}, 0.5, {30, 335}},
      {{0, 9}, 0.5, {0, 9}},  // the spawn point is free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.z);
    const Vec2 r = WL::resolve(c.in, c.radius);
    EXPECT_NEAR(r.x, c.out.x, 1e-9);
    EXPECT_NEAR(r.z, c.out.z, 1e-9);
  }
}

TEST(WorldLayoutResolve, MovesIntoObstaclesEndOnTheirEdge) {
  // From the east, a little inside the edge: pushed straight back out along the way it came.
  auto push = [](const Prop& o) {
    // The result is the signed distance from exact contact: zero when the body just touches,
    // negative when it still overlaps.
    const Vec2 r = WL::resolve(o.pos + Vec2{o.r + 0.5 - 0.3, 0.0}, GD::PLAYER_RADIUS);
    return r.distance_to(o.pos) - (o.r + GD::PLAYER_RADIUS);
  };
  // The village houses stand alone: nothing else can push back.
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(push(WL::props()[i]), 0.0, 1e-9) << i;
  // Elsewhere one pass may end in a neighbour pushed into afterwards, but rarely.
  int total = 0, on_edge = 0;
  for (const Prop& o : WL::props()) {
    if (o.kind == PropKind::lake) continue;
    ++total;
    on_edge += std::fabs(push(o)) < 1e-9;
  }
  // Strictly more than 95 percent, in whole numbers: of 1000 obstacles at least 951 must end in
  // exact contact.
  EXPECT_GT(on_edge, total * 95 / 100);
  // Bodies up to the largest radius in use are stopped by an obstacle next to them.
  const Prop& tavern = WL::props()[0];
  // With radius 1.5 the body starts 6.4 from the tavern's centre and must end at 5 + 1.5 = 6.5.
  for (double radius : {0.3, 0.5, 0.9, 1.26, 1.5}) {
    const Vec2 r = WL::resolve(tavern.pos + Vec2{0, -(tavern.r + radius - 0.1)}, radius);
    EXPECT_NEAR(r.distance_to(tavern.pos), tavern.r + radius, 1e-9) << radius;
  }
}

TEST(WorldLayoutResolve, OddInputStaysInsideTheWorld) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Vec2 in;
    double radius;
  };
  // NaN and infinite coordinates, a huge one, and a NaN or negative radius. The loop asks only for
  // a finite result; the two exact results follow it.
  const Case cases[] = {{{nan, nan}, 0.5}, {{nan, 30}, 0.5}, {{-inf, 0}, 0.5}, {{3, inf}, 0.5},
                        {{1e300, 0}, 0.5}, {{20, 20}, nan},  {{20, 20}, -1.0}, {{inf, inf}, 0.5}};
  for (const Case& c : cases) {
    const Vec2 r = WL::resolve(c.in, c.radius);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.z)) << c.in.x << ", " << c.in.z;
  }
  EXPECT_EQ(WL::resolve({nan, nan}, 0.5), WL::resolve({0, 0}, 0.5));
  // An infinite coordinate is clamped like a distant one: minus infinity falls in the highland,
  // whose west edge is -400 - 85.
  EXPECT_EQ(WL::resolve({-inf, 0}, 0.5), Vec2(-485, 0));
}

TEST(WorldLayoutResolve, BlockerHeight) {
  const auto& list = WL::props();
  EXPECT_EQ(WL::blocker_height(list[0].pos), 8.0);                        // tavern
  // An obstacle covers points up to 0.8 beyond its radius, so 0.79 past the well's rim still
  // blocks and 0.81 does not.
  EXPECT_EQ(WL::blocker_height(list[7].pos + Vec2{1.3 + 0.79, 0}), 4.5);  // at the well's rim, low
  EXPECT_EQ(WL::blocker_height(list[7].pos + Vec2{1.3 + 0.81, 0}), 0.0);
  EXPECT_EQ(WL::blocker_height(WL::LAKE_CENTER), 0.0);  // water never blocks
  EXPECT_EQ(WL::blocker_height(GD::OUTPOST_CENTER + GD::OUTPOST_TENTS[0].offset), 0.0);
  EXPECT_EQ(WL::blocker_height(GD::SPAWN_POINT), 0.0);
  bool seen[7] = {};
  for (const Prop& o : list) {
    // Height per unit of scale; -1 marks the fixed kinds, which the next check skips.
    const double per_scale = o.kind == PropKind::pine    ? 8.4
                             : o.kind == PropKind::oak   ? 8.0
                             : o.kind == PropKind::grove ? 7.4
                             : o.kind == PropKind::rock  ? 1.2
                                                         : -1;
    if (per_scale < 0 || seen[int(o.kind)]) continue;
    // The first obstacle of the cell decides; pick one that stands alone at its centre.
    const auto cell = WL::near(o.pos);
    // The obstacle counts itself, so 1 means that nothing else covers its centre. The lake is left
    // out because water never blocks.
    int covering = 0;
    for (const Prop* q : cell)
      covering += q->kind != PropKind::lake && o.pos.distance_to(q->pos) < q->r + 0.8;
    if (covering != 1) continue;
    seen[int(o.kind)] = true;
    // Height grows with scale: a pine of scale 1.25 blocks up to 8.4 * 1.25 = 10.5.
    EXPECT_DOUBLE_EQ(WL::blocker_height(o.pos), per_scale * o.scale) << WL::kind_name(o.kind);
  }
  // Fails if no obstacle of some kind stood alone, since the loop would then have skipped that
  // kind without checking its height.
  EXPECT_TRUE(seen[int(PropKind::pine)] && seen[int(PropKind::oak)] && seen[int(PropKind::grove)] &&
              seen[int(PropKind::rock)]);
}

}  // namespace
