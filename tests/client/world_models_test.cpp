// Stand-ins for the nature models and the generated textures: one for every name the world's
// tables use, about the size the layout gives its obstacles, and textures that tile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "client/proc_textures.h"
#include "client/world_builder_models.h"
#include "client/world_builder_plan.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

TEST(WorldModels, EveryNatureModelHasAStandInOfAboutTheRightSize) {
  for (std::string_view name : WorldModels::nature_models()) {
    const WorldModels::StandIn s = WorldModels::stand_in(name);
    ASSERT_GT(s.mesh.triangle_count(), 0u) << name;
    std::string why;
    EXPECT_TRUE(s.mesh.validate(&why)) << name << ": " << why;
    EXPECT_EQ(s.mesh.colors.size(), s.mesh.positions.size()) << name;
    EXPECT_NEAR(s.mesh.bounds().min.y, 0.0f, 0.35f) << name << " should stand on the ground";
  }
  EXPECT_EQ(WorldModels::stand_in("Unknown_Thing").mesh.triangle_count(), 0u);

  // Drawn at its set's base scale, a tree is about as tall as the camera thinks it is
  // (WorldLayout::blocker_height at scale 1) and a rock about as wide as it blocks.
  struct Case {
    const char* set;
    double height;  // blocker height at scale 1
    double radius;  // collision radius at scale 1
  };
  const Case cases[] = {
      {"pine", 8.4, 0.6}, {"oak", 8.0, 0.7}, {"grove", 7.4, 3.2}, {"rock", 1.2, 1.0}};
  for (const Case& c : cases) {
    const WorldPlan::TreeSet* set = WorldPlan::find_tree_set(c.set);
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < set->model_count; ++i) {
      const Aabb b = WorldModels::stand_in(set->models[size_t(i)]).mesh.bounds();
      const double h = b.size().y * set->base_scale;
      const double w = 0.5 * std::max(b.size().x, b.size().z) * set->base_scale;
      EXPECT_GT(h, c.height * 0.6) << set->models[size_t(i)];
      EXPECT_LT(h, c.height * 1.5) << set->models[size_t(i)];
      EXPECT_GT(w, c.radius * 0.8) << set->models[size_t(i)];
    }
  }
  // Cover stays low; the bush is the tallest of it.
  for (std::string_view m : WorldPlan::cover_models()) {
    const float h = WorldModels::stand_in(m).mesh.bounds().size().y * WorldPlan::COVER_SCALE;
    EXPECT_LT(h, 1.5f) << m;
  }
  EXPECT_TRUE(WorldModels::stand_in("Grass_Common_Short").two_sided);
  EXPECT_TRUE(WorldModels::stand_in("Bush_Common").leaf_cover);
}

// Mean colour step across the picture's wrap (last column to first, last row to first), and
// the largest mean step across any line inside it: a brick's mortar or a plank's edge makes a
// strong line inside as well, a seam in a noise does not.
void steps(const Image& img, double& inside, double& across) {
  const int w = img.width, h = img.height;
  auto diff = [&](int x0, int y0, int x1, int y1) {
    double d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(img.at(x0, y0)[c]) - int(img.at(x1, y1)[c]));
    return d;
  };
  inside = 0;
  for (int x = 0; x + 1 < w; ++x) {
    double line = 0;
    for (int y = 0; y < h; ++y) line += diff(x, y, x + 1, y);
    inside = std::max(inside, line / h);
  }
  for (int y = 0; y + 1 < h; ++y) {
    double line = 0;
    for (int x = 0; x < w; ++x) line += diff(x, y, x, y + 1);
    inside = std::max(inside, line / w);
  }
  double wrap_x = 0, wrap_y = 0;
  for (int y = 0; y < h; ++y) wrap_x += diff(w - 1, y, 0, y);
  for (int x = 0; x < w; ++x) wrap_y += diff(x, h - 1, x, 0);
  across = std::max(wrap_x / h, wrap_y / w);
}

TEST(ProcTextures, EveryNamedTextureIsMadeAndTiles) {
  const char* names[] = {"grass_ground",
                         "forrest_ground_01",
                         "rocky_trail",
                         "brown_mud_leaves_01",
                         "T_UnevenBrick_BaseColor",
                         "T_Brick_BaseColor",
                         "T_WoodTrim_BaseColor",
                         "T_RockTrim_BaseColor",
                         "T_RoofTiles_BaseColor",
                         "Leaves_NormalTree_C",
                         "Mushrooms"};
  for (const char* name : names) {
    ASSERT_TRUE(ProcTextures::knows(name)) << name;
    const Image img = ProcTextures::generate(name, 128);
    ASSERT_EQ(img.width, 128) << name;
    double inside = 0, across = 0;
    steps(img, inside, across);
    EXPECT_LE(across, inside * 1.25 + 2.0) << name << " has a seam";
    EXPECT_GT(inside, 1.0) << name << " is flat";
  }
  EXPECT_TRUE(ProcTextures::generate("no_such_texture").empty());
  EXPECT_EQ(ProcTextures::generate("rocky_trail", 64).pixels,
            ProcTextures::generate("rocky_trail", 64).pixels);

  // Leaves are cut out: a good share of the picture is clear, a good share solid.
  const Image leaves = ProcTextures::generate("Leaves_NormalTree_C", 256);
  int clear = 0;
  for (int i = 0; i < 256 * 256; ++i) clear += leaves.pixels[size_t(i) * 4 + 3] < 128;
  EXPECT_GT(clear, 256 * 256 / 10);
  EXPECT_LT(clear, 256 * 256 * 6 / 10);
}

TEST(ProcTextures, CloudsAndWaterNormalsTileAndPointUp) {
  const Image clouds = ProcTextures::cloud_noise(128, 0.006 * 4, 11, 4);
  double inside = 0, across = 0;
  steps(clouds, inside, across);
  EXPECT_LE(across, inside * 1.25 + 2.0);
  const Image normals = ProcTextures::normal_noise(128, 0.03 * 2, 3, 4, 6.0f);
  steps(normals, inside, across);
  EXPECT_LE(across, inside * 1.25 + 2.0);
  for (int i = 0; i < 128 * 128; ++i) EXPECT_GT(normals.pixels[size_t(i) * 4 + 2], 128);
}

}  // namespace
}  // namespace wz
