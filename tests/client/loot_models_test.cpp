// Ground loot as shaped miniatures: every item base has its own model, fitted to its slot's
// drop size; weapons of rarity 3 turn ornate; runes and unknown bases keep the plain shapes;
// the beam follows the rarity; the ground-loot filter is kept in the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "client/avatar.h"
#include "client/client_gl_support.h"
#include "client/loot_marker.h"
#include "client/world/loot_models.h"
#include "client/world_builder.h"
#include "engine/camera.h"
#include "engine/gl_util.h"
#include "engine/gltf_model.h"
#include "engine/image.h"
#include "engine/mesh_node.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "rules/game_data_items.h"

namespace wz {
namespace {

json item(std::string_view base, int rarity) {
  return json{{"id", 1}, {"base", std::string(base)}, {"r", rarity}, {"lvl", 5}};
}

float longest(const Aabb& b) {
  const glm::vec3 s = b.size();
  return std::max({s.x, s.y, s.z});
}

TEST(LootModels, EveryBaseHasItsOwnShapeFittedToItsSlot) {
  std::set<size_t> seen_shapes;
  for (const GameData::ItemBase& b : GameData::ITEM_BASES) {
    SCOPED_TRACE(std::string(b.key));
    const std::string key = LootModels::model_key(item(b.key, 1));
    EXPECT_EQ(key, std::string(b.key));
    const MeshData m = LootModels::fitted(key);
    ASSERT_FALSE(m.positions.empty());
    EXPECT_LT(m.triangle_count(), 1500u) << "a drop stays cheap";
    const std::string_view slot = GameData::SLOTS[size_t(b.slot)].key;
    // Fitting scales the longest side to the slot's size before tilting; a tilt only shortens
    // the box's longest side or keeps it within the diagonal.
    const Aabb box = m.bounds();
    EXPECT_NEAR(glm::length(box.center()), 0.0f, 0.6f * LootModels::drop_size(slot));
    EXPECT_LE(longest(box), LootModels::drop_size(slot) * 1.42f);
    EXPECT_GE(longest(box), LootModels::drop_size(slot) * 0.7f);
    seen_shapes.insert(LootModels::shape(b.key, false).positions.size());
  }
  // Shapes differ between bases (the class-wide chest pieces and a few trinkets share theirs).
  EXPECT_GE(seen_shapes.size(), 20u);
}

// A weapon on the ground is the one the hands hold: the figure models' mesh of that name, or
// every mesh of the weapon's own file (the ornate orb with its gem), in grey levels, never with
// the meshes' low-detail copies.
TEST(LootModels, DroppedWeaponsAreTheWeaponsTheHeroesHold) {
  if (Avatar::find_asset("chars/Knight.glb").empty()) GTEST_SKIP() << "no figure models built";
  auto triangles = [](const char* file, std::string_view mesh) {
    const auto model = GltfModel::load_cached(Avatar::find_asset(file));
    size_t n = 0;
    if (!model) return n;
    for (const GltfModel::MeshDesc& d : model->meshes())
      if ((mesh.empty() || d.name == mesh) && !d.name.ends_with(Avatar::LOD_SUFFIX))
        for (const GltfModel::Primitive& p : d.primitives) n += p.data.triangle_count();
    return n;
  };
  const struct {
    const char* base;
    bool ornate;
    const char* file;
    const char* mesh;
  } cases[] = {{"sword", false, "chars/Knight.glb", "1H_Sword"},
               {"staff", false, "chars/Mage.glb", "2H_Staff"},
               {"crossbow", false, "chars/Rogue_Hooded.glb", "2H_Crossbow"},
               {"axe", false, "chars/Barbarian.glb", "1H_Axe"},
               {"mace", false, "gear/weapon_mace.glb", ""},
               {"sword", true, "gear/weapon_epic_sword.glb", ""},
               {"orb", true, "gear/weapon_epic_orb.glb", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + (c.ornate ? "+" : ""));
    const MeshData m = LootModels::shape(c.base, c.ornate);
    EXPECT_EQ(m.triangle_count(), triangles(c.file, c.mesh));
    EXPECT_GT(m.triangle_count(), 0u);
    EXPECT_TRUE(m.joints.empty()) << "a drop does not follow bones";
    for (const glm::vec4& col : m.colors) ASSERT_TRUE(col.r == col.g && col.g == col.b);
  }
}

TEST(LootModels, OrnateWeaponsFromRarityThreeAndPlainShapesForTheRest) {
  EXPECT_EQ(LootModels::model_key(item("sword", 3)), "sword+");
  EXPECT_EQ(LootModels::model_key(item("sword", 2)), "sword");
  EXPECT_EQ(LootModels::model_key(item("plate", 4)), "plate") << "only weapons turn ornate";
  EXPECT_EQ(LootModels::model_key(item("nonsense", 2)), "");
  EXPECT_EQ(LootModels::model_key(json{{"id", 1}, {"base", "rune"}, {"kind", "might"}}), "");
  EXPECT_GT(LootModels::shape("sword", true).positions.size(),
            LootModels::shape("sword", false).positions.size());
  EXPECT_TRUE(LootModels::fitted("").positions.empty());
}

class LootMarkerModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WZ_CLIENT_REQUIRE_GL();
    meshes = MarkerMeshes::make();
  }
  static void TearDownTestSuite() { WorldBuilder::clear_caches(); }
  MeshNode* shape_of(LootMarker& m) { return m.body()->find_as<MeshNode>("shape"); }
  std::shared_ptr<MarkerMeshes> meshes;
};

TEST_F(LootMarkerModelTest, DropsShowTheirBasesModelAndTheBeamOfTheirRarity) {
  Scene scene;
  auto make = [&](const json& it) {
    auto* m = scene.root().add<LootMarker>(meshes);
    m->setup(it);
    return m;
  };
  LootMarker* sword = make(item("sword", 3));
  LootMarker* mace = make(item("mace", 2));
  LootMarker* bow = make(item("bow", 1));
  LootMarker* ring = make(item("ring", 0));
  LootMarker* rune = make(json{{"id", 9}, {"base", "rune"}, {"kind", "might"}, {"tier", 1}});
  EXPECT_EQ(shape_of(*sword)->surfaces[0].mesh, meshes->item("sword+"));
  EXPECT_EQ(shape_of(*mace)->surfaces[0].mesh, meshes->item("mace"));
  EXPECT_EQ(shape_of(*bow)->surfaces[0].mesh, meshes->item("bow"));
  EXPECT_EQ(shape_of(*ring)->surfaces[0].mesh, meshes->item("ring"));
  EXPECT_EQ(shape_of(*rune)->surfaces[0].mesh, meshes->rune);
  EXPECT_NE(meshes->item("sword+"), meshes->item("sword"));
  EXPECT_EQ(meshes->item("mace"), meshes->item("mace")) << "built once";
  // One material per drop, in the item's colour, with the grey levels of the parts.
  EXPECT_TRUE(shape_of(*sword)->material()->vertex_color_albedo);
  ASSERT_TRUE(sword->beam());
  ASSERT_TRUE(mace->beam());
  EXPECT_FALSE(bow->beam());
  EXPECT_FALSE(rune->beam());
  for (int i = 0; i < 60; ++i) scene.update(1.0 / 60.0);
  EXPECT_NEAR(sword->beam()->scale().y, 8.0f, 1e-4f) << "rarity 3 beams 8 m high";
  EXPECT_NEAR(mace->beam()->scale().y, 6.0f, 1e-4f);
}

TEST_F(LootMarkerModelTest, EveryBaseDrawnInARowShowsUpInThePicture) {
  // A sheet of every base at two rarities, written for a look (wz_client_tests/loot_*.png).
  for (int rarity : {1, 3}) {
    Scene scene;
    scene.sun.set_angles(-50.0f, 30.0f);
    int i = 0;
    for (const GameData::ItemBase& b : GameData::ITEM_BASES) {
      auto* m = scene.root().add<LootMarker>(meshes);
      m->setup(item(b.key, rarity));
      m->set_position({float(i % 9) * 1.6f - 6.4f, 0.0f, float(i / 9) * 1.8f - 2.7f});
      ++i;
    }
    for (int f = 0; f < 50; ++f) scene.update(1.0 / 60.0);
    Camera cam;
    cam.fov_y_degrees = 50.0f;
    cam.set_position({0.0f, 7.5f, 9.5f});
    cam.look_at({0.0f, 0.0f, 0.2f});
    gl::Framebuffer fb;
    constexpr int W = 1280, H = 720;
    fb.create(W, H, {gl::TextureFormat::kRgba8}, false);
    client_test::gl_renderer()->render_to(scene, cam, fb);
    Image img = read_framebuffer(fb.id(), W, H);
    for (size_t p = 3; p < img.pixels.size(); p += 4) img.pixels[p] = 255;
    save_png(client_test::output_dir() + "/loot_" + std::to_string(rarity) + ".png", img);
    // Every cell of the grid has something bright in it.
    int lit_cells = 0;
    for (int c = 0; c < 34; ++c) {
      const glm::vec3 at(float(c % 9) * 1.6f - 6.4f, 0.3f, float(c / 9) * 1.8f - 2.7f);
      const glm::vec4 clip =
          cam.projection_matrix(float(W) / float(H)) * cam.view_matrix() * glm::vec4(at, 1);
      const int px = int((clip.x / clip.w * 0.5f + 0.5f) * W);
      const int py = int((0.5f - clip.y / clip.w * 0.5f) * H);
      int bright = 0;
      for (int y = std::max(0, py - 25); y < std::min(H, py + 25); ++y)
        for (int x = std::max(0, px - 25); x < std::min(W, px + 25); ++x) {
          const uint8_t* q = &img.pixels[size_t(y * W + x) * 4];
          bright += q[0] + q[1] + q[2] > 240;
        }
      lit_cells += bright > 20;
    }
    EXPECT_EQ(lit_cells, 34) << "rarity " << rarity;
  }
}

}  // namespace
}  // namespace wz
