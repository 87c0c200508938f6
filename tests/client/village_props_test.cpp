// The built props: the kit material cache, the well, lantern, notice board and banner, the sails,
// and the portal arch and chest the dungeons reuse.
#include <gtest/gtest.h>

#include <cmath>

#include "client/client_gl_support.h"
#include "client/dungeon_props.h"
#include "client/spinner.h"
#include "client/village_props.h"
#include "client/world_builder.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/scene.h"

namespace wz {
namespace {

// Hangs props under the root of a fresh scene and reads them back through the node tree: bounds,
// world positions, materials and lights. The two helpers below flatten a subtree, so a test need
// not know how a prop is put together. Materials are cached beyond a single test, so the suite
// drops the caches once at its end, and the test that counts cached materials empties its cache
// first.
class VillagePropsTest : public ::testing::Test {
 protected:
  void SetUp() override { WZ_CLIENT_REQUIRE_GL(); }
  static void TearDownTestSuite() { WorldBuilder::clear_caches(); }
};

std::vector<MeshNode*> meshes(Node& n) {
  std::vector<MeshNode*> out;
  n.for_each([&](Node& c) {
    if (auto* m = dynamic_cast<MeshNode*>(&c)) out.push_back(m);
  });
  return out;
}

// The last light visited wins if there are several; null means the subtree has none.
PointLight* light_of(Node& n) {
  PointLight* out = nullptr;
  n.for_each([&](Node& c) {
    if (auto* l = dynamic_cast<PointLight*>(&c)) out = l;
  });
  return out;
}

TEST_F(VillagePropsTest, KitMaterialsAreCachedByTextureTintAndScale) {
  // Other tests may have filled this cache already; without the reset the count of 3 below would
  // depend on the test order.
  VillageProps::clear_cache();
  const MaterialPtr a = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.8f, 0.7f, 0.6f}, 1.2f);
  const MaterialPtr b = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.8f, 0.7f, 0.6f}, 1.2f);
  const MaterialPtr c = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.8f, 0.7f, 0.6f}, 0.5f);
  const MaterialPtr d = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.7f, 0.7f, 0.6f}, 1.2f);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  // Four requests but three keys: a and b share an entry, c differs in scale and d in the red of
  // its tint.
  EXPECT_EQ(VillageProps::cached_materials(), 3u);
  // Textured from three sides in world space at the scale asked for, tinted, rough.
  ASSERT_TRUE(a->albedo_texture);
  EXPECT_FLOAT_EQ(a->triplanar_scale, 1.2f);
  EXPECT_FLOAT_EQ(c->triplanar_scale, 0.5f);
  EXPECT_EQ(a->albedo, glm::vec4(0.8f, 0.7f, 0.6f, 1.0f));
  EXPECT_FLOAT_EQ(a->roughness, 0.85f);
  EXPECT_EQ(VillageProps::iron(), WorldBuilder::mat({0.12f, 0.12f, 0.13f}, 0.0f, 0.5f));
}

TEST_F(VillagePropsTest, PropsStandWhereTheyArePutAndGlowWhereTheyShould) {
  Scene scene;
  const glm::vec3 at(3.0f, 1.5f, -2.0f);
  Node* well = VillageProps::well(scene.root(), at);
  Node* lantern = VillageProps::lantern(scene.root(), at, 1.0f);
  Node* board = VillageProps::notice_board(scene.root(), at, 0.5f);
  Node* banner = VillageProps::banner(scene.root(), at);
  for (Node* n : {well, lantern, board, banner}) {
    ASSERT_NE(n, nullptr);
    // An exact comparison works because 3, 1.5 and -2 have exact float values.
    EXPECT_EQ(n->world_position(), at);
    EXPECT_FALSE(meshes(*n).empty());
    const Aabb b = n->subtree_bounds();
    EXPECT_NEAR(b.min.y, at.y, 0.05f) << n->name() << " stands on the ground";
  }
  // Heights count from the foot at 1.5, so the lantern's top lies near 4.4 and the banner's near
  // 4.5.
  EXPECT_NEAR(lantern->subtree_bounds().max.y - at.y, 2.9f, 0.05f);
  EXPECT_NEAR(banner->subtree_bounds().max.y - at.y, 3.0f, 0.05f);
  // The lamp box glows at 3 and the lantern casts no light of its own.
  bool lamp = false;
  for (MeshNode* m : meshes(*lantern)) lamp = lamp || m->material()->emission_energy == 3.0f;
  EXPECT_TRUE(lamp);
  EXPECT_EQ(light_of(*lantern), nullptr);
  // The lantern's arm reaches along its own +z, turned by its yaw.
  const glm::vec3 c = lantern->subtree_bounds().center() - at;
  // A yaw of 1 turns +z to (sin 1, cos 1), about (0.84, 0.54), and the dot product measures the
  // lean that way. An arm turned by -1 would give a negative value, since cos 2 is about -0.42.
  EXPECT_GT(c.x * std::sin(1.0f) + c.z * std::cos(1.0f), 0.1f);
}

TEST_F(VillagePropsTest, SailsTurnInTheHouseFrame) {
  Scene scene;
  const glm::mat4 house = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
  Spinner* s = VillageProps::sails(scene.root(), house, 2.0f, 5.3f);
  ASSERT_NE(s, nullptr);
  // The x comes from the house matrix and the 5.3 is the height passed in, so the sails are placed
  // in the house's frame.
  EXPECT_EQ(s->world_position(), glm::vec3(10.0f, 5.3f, 3.3f));
  const glm::vec3 tip0 = s->subtree_bounds().max;
  scene.update(1.0);
  // One update of a whole second, so the angle read back is the speed itself.
  EXPECT_NEAR(s->angle(), Spinner::SPEED, 1e-5f);
  EXPECT_EQ(s->world_position(), glm::vec3(10.0f, 5.3f, 3.3f));
  EXPECT_NE(s->subtree_bounds().max, tip0);
}

TEST_F(VillagePropsTest, OpenChestHasARaisedLidAndADimmerLight) {
  Scene scene;
  // The chest takes a ground position: the second number becomes z, and the height is 0.
  Node* closed = DungeonProps::chest(scene.root(), {2.0, 5.0}, false);
  Node* open = DungeonProps::chest(scene.root(), {2.0, 5.0}, true);
  EXPECT_EQ(closed->world_position(), glm::vec3(2.0f, 0.0f, 5.0f));
  ASSERT_NE(light_of(*closed), nullptr);
  ASSERT_NE(light_of(*open), nullptr);
  EXPECT_FLOAT_EQ(light_of(*closed)->energy, 1.2f);
  EXPECT_FLOAT_EQ(light_of(*open)->energy, 0.5f);
  EXPECT_FLOAT_EQ(light_of(*closed)->range, 7.0f);
  // The open lid rises above the box; the closed one lies flat on it.
  EXPECT_NEAR(closed->find("chest_lid")->subtree_bounds().max.y, 1.2f, 0.05f);
  EXPECT_GT(open->find("chest_lid")->subtree_bounds().max.y, 1.7f);
  // Only the closed chest has the glowing seam along the lid's front edge.
  auto seam = [](Node& n) {
    // Both conditions count: emission alone would also match an opaque glowing part.
    for (MeshNode* m : meshes(n))
      if (m->material()->emission_energy > 0.0f && m->material()->albedo.a < 1.0f) return true;
    return false;
  };
  EXPECT_TRUE(seam(*closed));
  EXPECT_FALSE(seam(*open));
}

TEST_F(VillagePropsTest, PortalArchWithRuneCircleAndVeilInItsColour) {
  Scene scene;
  const Color c{0.7f, 0.9f, 1.0f};
  Node* p = DungeonProps::portal(scene.root(), {5.0f, 2.0f, 5.0f}, c);
  const Aabb b = p->subtree_bounds();
  EXPECT_NEAR(b.max.y - 2.0f, 4.9f, 0.05f);  // the lintel's top
  EXPECT_NEAR(b.size().x, 5.0f, 0.05f);
  int circles = 0, veils = 0;
  for (MeshNode* m : meshes(*p)) {
    const Material& mat = *m->material();
    if (mat.shader == "rune_circle") {
      ++circles;
      // The colour is given without alpha and must arrive with alpha 1. std::get throws if the
      // parameter is held as another type.
      EXPECT_EQ(std::get<glm::vec4>(*mat.param("tint")), glm::vec4(0.7f, 0.9f, 1.0f, 1.0f));
      EXPECT_FLOAT_EQ(mat.param_float("fade"), 1.0f);
    }
    if (mat.transparent() && mat.shader == "standard") {
      ++veils;
      EXPECT_FLOAT_EQ(mat.albedo.a, 0.6f);
    }
  }
  // The counts keep the checks in the loop from passing on a portal that has no circle or veil.
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(veils, 1);
}

}  // namespace
}  // namespace wz
