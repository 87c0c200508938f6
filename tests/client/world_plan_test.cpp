// Where the world builder puts its scenery: fixed seeds give the same lists every time and in
// every build, cover keeps off roads, water, arena and shrine, dead trees grow in the moor, and
// the fence, palisades and moor have the counts and places they are drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "client/world_builder.h"
#include "client/world_builder_plan.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

namespace GD = GameData;
namespace WL = WorldLayout;
using namespace WorldPlan;

// Checks the placement functions of WorldPlan by calling them and measuring the lists they return;
// nothing is drawn. Most tests take a list, drop each place to its ground position with xz, and
// compare distances, heights and scales with the layout's constants, so a moved landmark moves the
// limits with it. Fixed counts and checksums pin the results of the seeded scatter as well. The
// tests share no state, so they can run in any order.
Vec2 xz(const Place& p) {
  return {p.pos.x, p.pos.z};
}

// A checksum of places rounded to centimetres: equal lists give equal sums, and a change of
// generator, draw order or rule shows up in the number.
uint32_t checksum(const PlaceMap& m) {
  // These are the start value and prime of 32-bit FNV-1a. Each value goes in as eight bytes,
  // lowest first, and the multiply after each xor makes the sum depend on order, so the same
  // places listed in another order give another number.
  uint32_t h = 2166136261u;
  auto mix = [&](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= uint8_t(v >> (8 * i));
      h *= 16777619u;
    }
  };
  for (const auto& [model, places] : m) {
    for (char c : model) mix(c);
    for (const Place& p : places) {
      // Rounding to whole numbers hides float noise below the step: x = 1.234 enters as 123.
      // Height and the y and z scales are left out, so a change in those alone does not move the
      // sum.
      mix(std::llround(p.pos.x * 100));
      mix(std::llround(p.pos.z * 100));
      mix(std::llround(p.yaw * 1000));
      mix(std::llround(p.scale.x * 1000));
    }
  }
  return h;
}

// Groups the trees by the model they are drawn with, which gives them the PlaceMap form that
// checksum takes and makes the choice of model part of the comparison.
PlaceMap as_map(const std::vector<TreePlace>& trees) {
  return tree_models(trees);
}

// Calling each function twice catches a generator whose state survives from one call to the next.
// The fixed sums further down catch what two calls in one process cannot show: a result that is
// stable here but differs elsewhere.
TEST(WorldPlan, ScatterIsTheSameOnEveryBuild) {
  EXPECT_EQ(ground_cover(false), ground_cover(false));
  EXPECT_EQ(as_map(wild_trees()), as_map(wild_trees()));
  EXPECT_EQ(dusk_mushrooms(false), dusk_mushrooms(false));
  const auto a = moor_puddles(), b = moor_puddles();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].place, b[i].place);

  // The sums of this build's lists. Another compiler, library or machine must draw the same
  // world: a different number here means clients would disagree about where things stand
  // (when the scatter rules are changed on purpose, the numbers change with them).
  const uint32_t cover = checksum(ground_cover(false));
  const uint32_t wild = checksum(as_map(wild_trees()));
  // The two tint lists are keyed "0" and "1" so that checksum can take them. The key is mixed in
  // too, so a mushroom that changes tint changes the sum even if it stays in place.
  PlaceMap dusk;
  dusk["0"] = dusk_mushrooms(false)[0];
  dusk["1"] = dusk_mushrooms(false)[1];
  const uint32_t mush = checksum(dusk);
  EXPECT_EQ(cover, 687544108u) << "cover";
  EXPECT_EQ(wild, 4031929966u) << "wild";
  EXPECT_EQ(mush, 3752238366u) << "dusk";
}

TEST(WorldPlan, GroundCoverKeepsOffRoadsWaterArenaShrineAndHouses) {
  const PlaceMap cover = ground_cover(false);
  size_t total = 0;
  for (const auto& [model, places] : cover) {
    for (const Place& p : places) {
      const Vec2 q = xz(p);
      ++total;
      EXPECT_GE(q.length(), 9.0) << model;
      // The road strips are checked within 60 m of the origin; farther out this test allows cover
      // on the axes. Both coordinates must be at least 2.5 because the two roads cross at the
      // origin.
      if (q.length() < 60.0) {
        EXPECT_GE(std::fabs(q.x), 2.5) << model << " on the north-south road";
        EXPECT_GE(std::fabs(q.z), 2.5) << model << " on the east-west road";
      }
      EXPECT_GE(q.distance_to(WL::LAKE_CENTER), WL::LAKE_RADIUS + 1.0) << model;
      EXPECT_GE(q.distance_to(GD::ARENA_CENTER), GD::ARENA_RADIUS + 1.5) << model;
      EXPECT_GE(q.distance_to(GD::SHRINE_CENTER), GD::SHRINE_RING + 2.2) << model;
      for (const WL::Prop& o : WL::props())
        if (o.kind == WL::PropKind::building) {
          // The margin is added to each building's own radius, so a house with r = 4 needs cover
          // at least 5 m from its centre.
          EXPECT_GE(q.distance_to(o.pos), o.r + 1.0) << model;
        }
      EXPECT_LE(std::fabs(q.x), GD::WORLD_HALF + 8.0);
      EXPECT_LE(std::fabs(q.z), GD::WORLD_HALF + 8.0);
      EXPECT_NEAR(p.pos.y, WL::height(q) - 0.05, 1e-3);
      EXPECT_GE(p.scale.x, 0.8f);
      EXPECT_LT(p.scale.x, 1.3f);
    }
  }
  // Most of the 9000 tries land on open meadow; a phone gets fewer.
  EXPECT_GT(total, 6000u);
  // A strict bound: at least one try must have been dropped, which would fail if the placement
  // rules stopped rejecting anything.
  EXPECT_LT(total, 9000u);
  size_t mobile = 0;
  for (const auto& [model, places] : ground_cover(true)) mobile += places.size();
  EXPECT_LT(mobile, total);
  EXPECT_GT(mobile, total / 2);
}

TEST(WorldPlan, CoverKindsFollowThePlace) {
  const std::set<std::string> moor{"Grass_Wispy_Tall", "Fern_1", "Mushroom_Common"};
  const std::set<std::string> village{"Grass_Common_Short", "Flower_3_Group", "Clover_1"};
  std::set<std::string> seen;
  for (const auto& [model, places] : ground_cover(false)) {
    seen.insert(model);
    for (const Place& p : places) {
      const Vec2 q = xz(p);
      // The moor is tested before the village, so a place inside both circles would have to carry
      // moor plants. Cover outside both may be of any kind here.
      if (q.distance_to(WL::MOOR_CENTER) < WL::MOOR_RADIUS) {
        EXPECT_TRUE(moor.count(model)) << model << " in the moor";
      } else if (q.length() < WL::VILLAGE_RADIUS) {
        EXPECT_TRUE(village.count(model)) << model << " in the village";
      }
    }
  }
  // Guards the other direction: a listed cover model that the scatter never picks fails here,
  // although the place checks above would pass without it.
  for (std::string_view m : cover_models()) EXPECT_TRUE(seen.count(std::string(m))) << m;
}

TEST(WorldPlan, TreesInTheMoorAreDeadRocksStayRocks) {
  const Vec2 moor = WL::MOOR_CENTER + Vec2{5, -3};
  const Vec2 meadow{60, -60};
  using K = WL::PropKind;
  struct Case {
    K kind;
    Vec2 at;
    std::string_view set;
  };
  const Case cases[] = {{K::pine, moor, "moor"},     {K::oak, moor, "moor"},
                        {K::grove, moor, "moor"},    {K::rock, moor, "rock"},
                        {K::pine, meadow, "pine"},   {K::oak, meadow, "oak"},
                        {K::grove, meadow, "grove"}, {K::rock, meadow, "rock"}};
  for (const Case& c : cases) EXPECT_EQ(tree_set_for(c.kind, c.at), c.set) << int(c.kind);

  // The look depends only on the place: |int(7x + 13z)| modulo the set's models.
  EXPECT_EQ(tree_model(*find_tree_set("pine"), 1.0, 1.0), "Pine_3");         // 20 % 3
  // The sum is cut toward zero before the modulo: 7 x -2 + 13 x -1.5 = -33.5 gives 33, and 33 % 5
  // = 3 picks the fourth model. Rounding down first would give 34 and the fifth, so negative
  // coordinates are where a changed rounding shows.
  EXPECT_EQ(tree_model(*find_tree_set("oak"), -2.0, -1.5), "CommonTree_4");  // |-33.5| -> 33 % 5
  EXPECT_EQ(tree_model(*find_tree_set("moor"), 0.5, 0.0), "DeadTree_3");     // 3 % 2

  // Every tree of the layout is drawn, sunk 0.15 m, in the set its place asks for.
  size_t layout = 0;
  for (const WL::Prop& o : WL::props())
    if (o.kind == K::pine || o.kind == K::oak || o.kind == K::grove || o.kind == K::rock) ++layout;
  const std::vector<TreePlace> trees = layout_trees(WL::props());
  EXPECT_EQ(trees.size(), layout);
  const PlaceMap drawn = tree_models(trees);
  size_t count = 0;
  for (const auto& [model, places] : drawn) {
    // Works back from the drawn model to its set, since the map keeps no record of the tree's
    // original kind. A model that belongs to no set stops the test before the pointer is used.
    const TreeSet* set = set_of_model(model);
    ASSERT_NE(set, nullptr) << model;
    for (const Place& p : places) {
      ++count;
      const Vec2 q = xz(p);
      EXPECT_NEAR(p.pos.y, WL::height(q) - 0.15, 1e-3);
      const bool in_moor = q.distance_to(WL::MOOR_CENTER) < WL::MOOR_RADIUS;
      // Rocks are exempt because they keep their set inside the moor. For the others the equality
      // works both ways: no living tree inside, no dead one outside.
      if (set->key != "rock") {
        EXPECT_EQ(set->key == "moor", in_moor) << model;
      }
    }
  }
  EXPECT_EQ(count, layout);
  EXPECT_GT(drawn.count("DeadTree_1") + drawn.count("DeadTree_3"), 0u);
}

TEST(WorldPlan, WildLandLeavesTheTerrainSquaresAlone) {
  const auto squares = terrain_squares();
  // Index 0 is the home square and 1 the first region. With cells of 5 m, 350 m is 70 cells and
  // 280 m is 56, the numbers used in the count below.
  EXPECT_EQ(squares[0].size.x, 350.0);
  EXPECT_EQ(squares[1].size.x, 280.0);
  int kept = 0;
  for (int row = 0; row < WILD_ROWS; ++row) {
    for (int col = 0; col < WILD_COLS; ++col) {
      // The middle of the cell is tested rather than a corner, because a corner can lie exactly on
      // a square's border, where the answer would hang on how contains treats edges.
      const Vec2 mid{WILD_X0 + 5.0 * col + 2.5, WILD_Z0 + 5.0 * row + 2.5};
      bool inside = false;
      for (const GroundRect& s : squares) inside = inside || s.contains(mid);
      EXPECT_EQ(wild_cell_kept(col, row), !inside) << col << "," << row;
      kept += wild_cell_kept(col, row);
    }
  }
  // The box less the home square (70 x 70 cells) and three region squares (56 x 56 each).
  EXPECT_EQ(kept, WILD_COLS * WILD_ROWS - 70 * 70 - 3 * 56 * 56);

  const std::vector<TreePlace> trees = wild_trees();
  EXPECT_GT(trees.size(), 1000u);
  int rocks = 0;
  for (const TreePlace& t : trees) {
    for (const GroundRect& s : squares) EXPECT_FALSE(s.contains(t.pos));
    EXPECT_GE(t.scale, 0.9);
    EXPECT_LT(t.scale, 1.5);
    const double h = WL::height(t.pos);
    // The height bands overlap: at 24 m both a rock and a pine are allowed, above 26 m just rocks,
    // between 14 and 22 m just pines, and at 14 m or below any kind but rock.
    if (t.kind == WL::PropKind::rock) {
      ++rocks;
      EXPECT_GT(h, 22.0);
    } else {
      EXPECT_LT(h, 26.0);
      if (h > 14.0) {
        EXPECT_EQ(t.kind, WL::PropKind::pine);
      }
    }
  }
  EXPECT_GT(rocks, 0);
}

TEST(WorldPlan, FenceRingLeavesTheFourRoadsOpen) {
  // Of the 53 places around the ring, 42 receive a piece; the other 11 are left empty. Changing
  // the ring's radius or spacing or the road gap moves both numbers together.
  EXPECT_EQ(fence_places(), 53);
  const std::vector<FencePiece> fence = fence_ring();
  EXPECT_EQ(fence.size(), 42u);
  int singles = 0;
  for (const FencePiece& f : fence) {
    const Vec2 q = xz(f.place);
    EXPECT_NEAR(q.length(), WL::VILLAGE_RADIUS, 1e-3);
    EXPECT_GE(std::fabs(q.x), 3.5);
    EXPECT_GE(std::fabs(q.z), 3.5);
    EXPECT_FLOAT_EQ(f.place.scale.x, 1.15f);
    singles += f.model == "Prop_WoodenFence_Single";
    // Each piece runs along the ring: its local x is the circle's tangent.
    const glm::vec3 along = glm::vec3(f.place.matrix() * glm::vec4(1, 0, 0, 0));
    // Both vectors are scaled to length 1, so the dot product is the cosine of the angle between
    // piece and radius; zero means a right angle. A yaw with the wrong sign would fail on the
    // slanted parts of the ring.
    EXPECT_NEAR(
        glm::dot(glm::normalize(glm::vec2(along.x, along.z)), glm::normalize(glm::vec2(q.x, q.z))),
        0.0f, 1e-4f);
  }
  EXPECT_GT(singles, 10);
  EXPECT_LT(singles, 20);
  EXPECT_EQ(village_lanterns().size(), 4u);
}

TEST(WorldPlan, ArenaAndCampPalisades) {
  const std::vector<Place> posts = arena_posts();
  ASSERT_EQ(posts.size(), 38u);
  for (size_t i = 0; i < posts.size(); ++i) {
    const Vec2 d = xz(posts[i]) - GD::ARENA_CENTER;
    EXPECT_NEAR(d.length(), GD::ARENA_RADIUS + 0.7, 1e-3);
    // d.z / length is the sine of the post's bearing from the east-west axis, so 0.16 keeps about
    // 9 degrees clear on either side of it at both ends.
    EXPECT_GE(std::fabs(d.z / d.length()), 0.16) << "a post in the east or west opening";
    // The heights alternate by index in the returned list, so posts left out for the openings must
    // not take up a turn.
    EXPECT_FLOAT_EQ(posts[i].scale.y, i % 2 == 0 ? 2.0f : 2.4f);
  }
  for (Vec2 camp : {GD::OUTPOST_CENTER, GD::FROST_CAMP, GD::DUSK_CAMP}) {
    const std::vector<Place> p = camp_posts(camp);
    ASSERT_EQ(p.size(), 14u);
    for (const Place& q : p) EXPECT_NEAR((xz(q) - camp).length(), 9.5, 1e-3);
    // The tent offsets are relative to a camp's centre and are applied to all three camps, so one
    // table must fit every ring.
    for (const GD::TentPlace& t : GD::OUTPOST_TENTS) {
      for (const Place& q : p) EXPECT_GT(xz(q).distance_to(camp + t.offset), 1.8);
    }
  }
}

TEST(WorldPlan, DuskMushroomsKeepOffRoadCampAndEntry) {
  const auto tints = dusk_mushrooms(false);
  size_t total = 0;
  for (const auto& list : tints) {
    total += list.size();
    for (const Place& p : list) {
      const Vec2 q = xz(p);
      // A cluster's centre keeps the distances; its mushrooms spread 1.4 m around it.
      EXPECT_GE(std::fabs(q.x - GD::DUSK_CENTER.x), 3.5 - 1.4);
      // An offset of up to 1.4 on both axes moves a mushroom 1.4 x 1.414 = 1.98 m at most, so
      // distances get 2.0 of slack where x alone gets 1.4.
      EXPECT_GE(q.distance_to(GD::DUSK_CAMP), 11.0 - 2.0);
      EXPECT_GE(q.distance_to(GD::DUSK_ENTRY), 6.0 - 2.0);
      EXPECT_GE(p.scale.x, 1.1f);
      EXPECT_LT(p.scale.x, 2.6f);
    }
  }
  EXPECT_FALSE(tints[0].empty());
  EXPECT_FALSE(tints[1].empty());
  // 170 tries at 2 to 5 mushrooms, a few dropped.
  EXPECT_GT(total, 2u * 140u);
  EXPECT_LE(total, 5u * 170u);
  size_t mobile = dusk_mushrooms(true)[0].size() + dusk_mushrooms(true)[1].size();
  EXPECT_LT(mobile, total);
  // One point for each rule: 4.24 m from the camp where 11 is needed, 1 m from the road's line
  // where 3.5 is needed, and 4.92 m from the entry where 6 is needed.
  EXPECT_FALSE(dusk_cluster_allowed(GD::DUSK_CAMP + Vec2{3, 3}));
  EXPECT_FALSE(dusk_cluster_allowed(GD::DUSK_CENTER + Vec2{1, 40}));
  EXPECT_FALSE(dusk_cluster_allowed(GD::DUSK_ENTRY + Vec2{-4.5, 2}));
}

TEST(WorldPlan, MoorPuddlesWispsAndStones) {
  const std::vector<Puddle> puddles = moor_puddles();
  ASSERT_EQ(puddles.size(), 26u);
  int wisps = 0;
  for (const Puddle& p : puddles) {
    // The puddles fill a square 56 m on a side, centred on (-60, 64). The lower ends are inclusive
    // and the upper ones are not, like the scale range below.
    EXPECT_GE(p.place.pos.x, -88.0f);
    EXPECT_LT(p.place.pos.x, -32.0f);
    EXPECT_GE(p.place.pos.z, 36.0f);
    EXPECT_LT(p.place.pos.z, 92.0f);
    EXPECT_NEAR(p.place.pos.y, WL::height(xz(p.place)) + 0.04, 1e-3);
    EXPECT_GE(p.place.scale.x, 0.8f);
    EXPECT_LT(p.place.scale.z, 2.2f);
    if (p.wisp) {
      ++wisps;
      EXPECT_GE(p.wisp_height, 1.0f);
      EXPECT_LT(p.wisp_height, 2.5f);
    }
  }
  EXPECT_EQ(wisps, 13);
  const std::vector<Place> stones = moor_stones();
  ASSERT_EQ(stones.size(), 7u);
  for (const Place& s : stones) {
    EXPECT_NEAR(xz(s).distance_to(MOOR_RING_CENTER), 9.0, 1e-3);
    EXPECT_NEAR(s.pos.y, WL::height(xz(s)) + 1.3, 1e-3);
  }
}

TEST(WorldPlan, ChunksAreThirtyTwoMetresFromTheOrigin) {
  EXPECT_EQ(chunk_of(0.0, 0.0), (ChunkKey{0, 0}));
  EXPECT_EQ(chunk_of(31.9, 32.0), (ChunkKey{0, 1}));
  // Division must round down, not toward zero: -0.1 belongs to chunk -1, otherwise the chunks
  // beside the origin would be twice as wide. Exactly -32.0 still belongs to -1, while -32.1
  // starts -2.
  EXPECT_EQ(chunk_of(-0.1, -32.0), (ChunkKey{-1, -1}));
  EXPECT_EQ(chunk_of(-32.1, 95.0), (ChunkKey{-2, 2}));
}

}  // namespace
}  // namespace wz
