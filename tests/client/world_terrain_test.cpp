// The terrain meshes: their triangle counts, heights from the shared layout, the blend weights
// the terrain shader reads, no wild land under the home or region terrain, and borders that meet
// the coarser wild land without cracks.
#include <gtest/gtest.h>

#include <cmath>

#include "client/world_builder.h"
#include "client/world_builder_plan.h"
#include "client/world_builder_terrain.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

namespace GD = GameData;
namespace WL = WorldLayout;

long vertex_count(const WorldTerrain::Piece& p) {
  long n = 0;
  for (const auto& t : p.tiles) n += long(t.mesh.positions.size());
  return n;
}

TEST(WorldTerrain, TriangleCountsOfTheFiveMeshes) {
  const WorldTerrain::Piece home = WorldTerrain::home();
  EXPECT_EQ(home.triangles(), 140L * 140 * 2);
  EXPECT_EQ(home.tiles.size(), 49u);  // 7 x 7 tiles of 20 cells
  long total = home.triangles();
  for (int zone = 1; zone <= 3; ++zone) {
    const WorldTerrain::Piece r = WorldTerrain::region(zone);
    EXPECT_EQ(r.triangles(), 112L * 112 * 2) << zone;
    total += r.triangles();
  }
  const WorldTerrain::Piece wild = WorldTerrain::wild();
  long kept = 0;
  for (int row = 0; row < WorldPlan::WILD_ROWS; ++row)
    for (int col = 0; col < WorldPlan::WILD_COLS; ++col)
      kept += WorldPlan::wild_cell_kept(col, row);
  EXPECT_EQ(wild.triangles(), kept * 2);
  total += wild.triangles();
  // The whole ground of the open world, drawn in tiles so the view culls most of it.
  EXPECT_LT(total, 160000);
  // Vertices are shared inside a tile (a grid of n cells has (n+1)^2, not 6n).
  EXPECT_LT(vertex_count(home), 49L * 21 * 21 + 1);
}

TEST(WorldTerrain, WildLandHasNoGroundUnderTheOtherTerrains) {
  const auto squares = WorldPlan::terrain_squares();
  const WorldTerrain::Piece wild = WorldTerrain::wild();
  for (const auto& tile : wild.tiles) {
    const MeshData& m = tile.mesh;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const glm::vec3 c = (m.positions[m.indices[i]] + m.positions[m.indices[i + 1]] +
                           m.positions[m.indices[i + 2]]) /
                          3.0f;
      for (const GroundRect& s : squares) ASSERT_FALSE(s.contains({c.x, c.z})) << c.x << "," << c.z;
    }
  }
}

TEST(WorldTerrain, HeightsComeFromTheLayoutAndBordersMeetTheWildLand) {
  const WorldTerrain::Piece home = WorldTerrain::home();
  const double half = WorldBuilder::TERRAIN_HALF;
  int border_mid = 0;
  for (const auto& tile : home.tiles) {
    const MeshData& m = tile.mesh;
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.colors.size(), m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const glm::vec3 p = m.positions[i];
      EXPECT_NEAR(m.uvs[i].x, p.x, 1e-4);
      EXPECT_GT(m.normals[i].y, 0.0f);
      const bool on_border =
          std::fabs(std::fabs(p.x) - half) < 1e-3 || std::fabs(std::fabs(p.z) - half) < 1e-3;
      const bool coarse = std::fmod(std::fabs(p.x) + 1e-3, 5.0) < 2e-3 &&
                          std::fmod(std::fabs(p.z) + 1e-3, 5.0) < 2e-3;
      if (!on_border || coarse) {
        EXPECT_NEAR(p.y, WL::height(p.x, p.z), 1e-3) << p.x << "," << p.z;
      } else {
        // Halfway between two wild-land vertices: on their straight line.
        const bool along_x = std::fabs(std::fabs(p.z) - half) < 1e-3;
        const double a = along_x ? WL::height(p.x - 2.5, p.z) : WL::height(p.x, p.z - 2.5);
        const double b = along_x ? WL::height(p.x + 2.5, p.z) : WL::height(p.x, p.z + 2.5);
        EXPECT_NEAR(p.y, 0.5 * (a + b), 1e-3) << p.x << "," << p.z;
        ++border_mid;
      }
    }
  }
  EXPECT_GT(border_mid, 100);
}

TEST(WorldTerrain, BlendWeightsMarkRoadsMudAndForest) {
  // Roads along both axes and the village square are path.
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(0.0, 60.0).r, 1.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(-90.0, 1.5).r, 1.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(5.0, 5.0).r, 1.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(40.0, 70.0).r, 0.0f);
  // Mud in the moor and around the lake; no forest inside the village.
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(WL::MOOR_CENTER.x, WL::MOOR_CENTER.z).g, 1.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(WL::LAKE_CENTER.x, WL::LAKE_CENTER.z).g, 1.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::home_weights(80.0, -80.0).g, 0.0f);
  for (double a = 0.0; a < 6.28; a += 0.3)
    EXPECT_FLOAT_EQ(WorldTerrain::home_weights(15.0 * std::cos(a), 15.0 * std::sin(a)).b, 0.0f);
  // Some forest out in the meadows.
  float forest = 0.0f;
  for (double x = -100; x <= 100; x += 10)
    for (double z = -100; z <= 100; z += 10)
      forest = std::max(forest, WorldTerrain::home_weights(x, z).b);
  EXPECT_GT(forest, 0.5f);

  for (int zone = 1; zone <= 3; ++zone) {
    const Vec2 c = GD::REGIONS[size_t(zone)].center;
    EXPECT_FLOAT_EQ(WorldTerrain::region_weights(zone, c.x, c.z + 30.0).r, 1.0f) << zone;
    EXPECT_FLOAT_EQ(WorldTerrain::region_weights(zone, c.x + 50.0, c.z).b, 0.5f) << zone;
  }
  // Bare rock high up in the wild land, forest only below it.
  EXPECT_FLOAT_EQ(WorldTerrain::wild_weights(0, 0, 40.0).r, 1.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::wild_weights(0, 0, 40.0).b, 0.0f);
  EXPECT_FLOAT_EQ(WorldTerrain::wild_weights(0, 0, 5.0).r, 0.0f);

  EXPECT_EQ(WorldTerrain::region_layers(2).grass_tint, glm::vec3(0.82f, 0.86f, 0.92f));
  EXPECT_EQ(WorldTerrain::region_layers(3).mud, "brown_mud_leaves_01");
  EXPECT_EQ(WorldTerrain::home_layers().grass, "grass_ground");
}

}  // namespace
}  // namespace wz
