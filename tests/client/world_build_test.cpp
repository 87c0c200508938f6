// Builds the whole world on the software renderer and checks it: every obstacle of the layout
// is drawn where the server has it, nothing solid is left without a mesh, the scenery chunks
// answer the graphics levels, moods and shrine plates switch, the windmill turns, two builds
// are the same, a model file under assets/ replaces a stand-in, and every region draws a
// picture (saved to look at).
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "client/client_gl_support.h"
#include "client/spinner.h"
#include "client/world_builder.h"
#include "engine/camera.h"
#include "engine/font.h"
#include "engine/gl_util.h"
#include "engine/gltf_model.h"
#include "engine/image.h"
#include "engine/material.h"
#include "engine/mesh_instances.h"
#include "engine/mesh_node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screenshot.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

namespace GD = GameData;
namespace WL = WorldLayout;

// Builds one world for the whole suite and checks it from two sides: by walking its node tree
// against the layout, and by rendering views of it into pictures. The fixture's tests share that
// world, so those that change moods, shrine plates or view distances set them back before they
// end. Time is not set back: updates and renders keep turning the sails, which is why their test
// measures a difference. A second world is built only to compare it with the first.
struct World {
  Scene scene;
  Font font;
  // Declared last and so destroyed first, while the scene and the font it was given still exist.
  WorldBuilder builder;
};

class WorldBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without a GL window nothing is built and world_ stays null, which is why SetUp asks for GL
    // before it insists on the world.
    if (!client_test::gl_window()) return;
    world_ = new World();
    world_->font.load_default();
    WorldBuildOptions opt;
    // The builder gets a pointer to the font, so the font must stay in place; it does, as a member
    // of the heap-allocated World.
    opt.font = &world_->font;
    world_->builder.build(world_->scene, world_->scene.root(), opt);
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
    // The caches go after the world whose nodes use their meshes and materials. Deleting a null
    // world is harmless, so this also runs when nothing was built.
    WorldBuilder::clear_caches();
  }
  void SetUp() override {
    WZ_CLIENT_REQUIRE_GL();
    ASSERT_NE(world_, nullptr);
  }

  // Renders a view from `eye` toward `target` into a picture of that size.
  static Image render(const glm::vec3& eye, const glm::vec3& target, int w = 640, int h = 360) {
    Renderer* r = client_test::gl_renderer();
    Camera cam;
    cam.fov_y_degrees = 55.0f;
    cam.far_plane = 260.0f;
    cam.set_position(eye);
    // Only the target is passed here, so the eye has to be set before.
    cam.look_at(target);
    gl::Framebuffer fb;
    fb.create(w, h, {gl::TextureFormat::kRgba8}, false);
    // This step also moves the shared world on by a thirtieth of a second, so no test may count on
    // the absolute angle of the sails.
    world_->scene.update(1.0 / 30.0);
    r->render_to(world_->scene, cam, fb);
    Image img = read_framebuffer(fb.id(), w, h);
    // An off-screen picture keeps the scene's coverage in alpha; the window's frame is opaque.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
  }
  // Owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, null without a
  // window.
  static World* world_;
};
World* WorldBuild::world_ = nullptr;

// A point `up` metres above the terrain at p, so that views follow the lie of the land.
glm::vec3 ground(Vec2 p, float up) {
  return {float(p.x), float(WL::height(p)) + up, float(p.z)};
}

// Where every instance of every chunk stands, by rounded ground cell.
std::multimap<std::pair<int, int>, glm::vec3> instance_origins(Node& root) {
  std::multimap<std::pair<int, int>, glm::vec3> out;
  root.for_each([&](Node& n) {
    auto* mi = dynamic_cast<MeshInstances*>(&n);
    if (!mi) return;
    for (const glm::mat4& m : mi->transforms()) {
      // Column 3 of an instance's matrix is its origin within the chunk; the chunk's own matrix
      // takes it into the world.
      const glm::vec3 p = glm::vec3(mi->world_matrix() * m[3]);
      // Floor rather than a plain cast, which would put -0.5 into cell 0 instead of -1. The
      // look-up below floors the same way, and the two must agree.
      out.emplace(std::make_pair(int(std::floor(p.x)), int(std::floor(p.z))), p);
    }
  });
  return out;
}

bool has_instance_near(const std::multimap<std::pair<int, int>, glm::vec3>& origins, Vec2 at,
                       double reach) {
  // Rounded up to whole cells so that no candidate is missed: a reach of 0.01 still searches 3 by
  // 3 cells, because an obstacle at x = 2.0 may have its instance at 1.999, in cell 1.
  const int r = int(std::ceil(reach));
  for (int dx = -r; dx <= r; ++dx) {
    for (int dz = -r; dz <= r; ++dz) {
      auto range = origins.equal_range({int(std::floor(at.x)) + dx, int(std::floor(at.z)) + dz});
      // The cells are only a coarse filter; the true distance decides.
      for (auto it = range.first; it != range.second; ++it)
        if (Vec2(it->second.x, it->second.z).distance_to(at) <= reach) return true;
    }
  }
  return false;
}

TEST_F(WorldBuild, EveryObstacleIsDrawnWhereTheServerHasIt) {
  Node& root = world_->scene.root();
  const auto origins = instance_origins(*root.find("scenery"));
  std::vector<Aabb> tents;
  root.for_each([&](Node& n) {
    if (n.name() == "camp_tents") tents.push_back(n.subtree_bounds());
  });
  ASSERT_EQ(tents.size(), 3u);
  int checked = 0;
  for (const WL::Prop& o : WL::props()) {
    switch (o.kind) {
      case WL::PropKind::pine:
      case WL::PropKind::oak:
      case WL::PropKind::grove:
      case WL::PropKind::rock:
        // The trunk or rock stands exactly on the obstacle's centre.
        EXPECT_TRUE(has_instance_near(origins, o.pos, 0.01))
            << WL::kind_name(o.kind) << " at " << o.pos.x << "," << o.pos.z;
        break;
      case WL::PropKind::building:
        // The well has a node of its own, found by name, so its position is compared directly
        // instead of among the instances.
        if (o.model == "well_blue") {
          Node* well = root.find("well");
          ASSERT_NE(well, nullptr);
          EXPECT_LT(Vec2(well->world_position().x, well->world_position().z).distance_to(o.pos),
                    0.01);
        } else {
          // House pieces (or the market's wagon and crates) stand within its radius.
          EXPECT_TRUE(has_instance_near(origins, o.pos, o.r)) << o.model;
        }
        break;
      // The braces keep `lake` local: without them the jump to the next case would cross its
      // initialisation and not compile.
      case WL::PropKind::lake: {
        Node* lake = root.find("lake");
        ASSERT_NE(lake, nullptr);
        EXPECT_LT(Vec2(lake->world_position().x, lake->world_position().z).distance_to(o.pos),
                  0.01);
        break;
      }
      case WL::PropKind::tent: {
        // Tents are checked against the bounds of a whole camp, so this shows that a tent lies
        // inside some camp's box, not that it stands on its exact spot.
        bool inside = false;
        for (const Aabb& b : tents)
          inside = inside || (o.pos.x > b.min.x && o.pos.x < b.max.x && o.pos.z > b.min.z &&
                              o.pos.z < b.max.z);
        EXPECT_TRUE(inside) << "tent at " << o.pos.x << "," << o.pos.z;
        break;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, int(WL::props().size()));
}

TEST_F(WorldBuild, NothingSolidIsWithoutAMesh) {
  int meshes = 0, instanced = 0;
  // An ASSERT in this lambda returns from the lambda only: the rest of the node is skipped and the
  // walk goes on with the next one.
  world_->scene.root().for_each([&](Node& n) {
    if (auto* mn = dynamic_cast<MeshNode*>(&n)) {
      ASSERT_FALSE(mn->surfaces.empty()) << n.name();
      for (const Surface& s : mn->surfaces) {
        ASSERT_TRUE(s.mesh) << n.name();
        EXPECT_GT(s.mesh->triangle_count(), 0u) << n.name();
        // A surface may lack a material of its own if the node overrides it for all of them.
        EXPECT_TRUE(s.material || mn->material_override) << n.name();
      }
      ++meshes;
    } else if (auto* mi = dynamic_cast<MeshInstances*>(&n)) {
      ASSERT_TRUE(mi->mesh) << n.name();
      EXPECT_GT(mi->mesh->triangle_count(), 0u);
      EXPECT_GT(mi->instance_count(), 0u);
      EXPECT_TRUE(mi->material);
      ++instanced;
    }
  });
  // Lower bounds, so that a walk that finds next to nothing cannot pass.
  EXPECT_GT(meshes, 300);
  EXPECT_GT(instanced, 1000);
  const WorldBuildStats& s = world_->builder.stats();
  // 49 + 108 = 157 fixed tiles, plus one for each child of terrain_wild.
  EXPECT_EQ(s.terrain_tiles,
            49 + 3 * 36 + int(world_->scene.root().find("terrain_wild")->children().size()));
  EXPECT_GT(s.house_pieces, 300);
}

TEST_F(WorldBuild, ScenerySitsInItsChunkAndAnswersTheGraphicsLevels) {
  Scene& scene = world_->scene;
  const std::vector<Node*> chunks = scene.group(WorldBuilder::SCATTER_GROUP);
  ASSERT_EQ(int(chunks.size()), world_->builder.stats().scatter_chunks);
  int cover = 0, trees = 0;
  for (Node* n : chunks) {
    auto* mi = dynamic_cast<MeshInstances*>(n);
    ASSERT_NE(mi, nullptr);
    // The unscaled distance is kept in the node's data, since the view distance itself changes
    // with the graphics level.
    const float base = n->data()[WorldBuilder::VIEW_BASE_KEY].get<float>();
    EXPECT_FLOAT_EQ(n->view_distance(), base);
    EXPECT_FLOAT_EQ(n->view_margin(), WorldBuilder::VIEW_MARGIN);
    const bool is_cover = n->data()[WorldBuilder::COVER_KEY].get<bool>();
    // The flag and the distance must agree: a chunk is cover exactly when its base is COVER_VIEW.
    EXPECT_EQ(is_cover, base == float(WorldBuilder::COVER_VIEW));
    cover += is_cover;
    trees += base == float(WorldBuilder::TREE_VIEW);
    // Every instance of a chunk has its origin in the chunk's 32 m square.
    const glm::vec3 c = n->world_position();
    for (const glm::mat4& m : mi->transforms()) {
      const glm::vec3 p = glm::vec3(n->world_matrix() * m[3]);
      // The node stands in the middle of its square, so half of 32 m is the limit; the extra
      // millimetre allows for float rounding.
      EXPECT_LE(std::fabs(p.x - c.x), 16.0f + 1e-3f);
      EXPECT_LE(std::fabs(p.z - c.z), 16.0f + 1e-3f);
    }
  }
  EXPECT_GT(cover, 50);
  EXPECT_GT(trees, 200);

  // "Niedrig": cover and mushrooms gone, trees to 52.25 m; back to "Hoch".
  WorldBuilder::scale_scenery(scene, 0.55, false);
  for (Node* n : chunks) {
    const float base = n->data()[WorldBuilder::VIEW_BASE_KEY].get<float>();
    EXPECT_FLOAT_EQ(n->view_distance(), base * 0.55f);
    if (n->data()[WorldBuilder::COVER_KEY].get<bool>()) {
      EXPECT_FALSE(n->visible());
    }
  }
  const Node* tree = *std::find_if(chunks.begin(), chunks.end(), [](Node* n) {
    return n->data()[WorldBuilder::VIEW_BASE_KEY].get<float>() == 95.0f;
  });
  EXPECT_NEAR(tree->view_distance(), 52.25f, 1e-4f);
  // Puts the shared world back and shows that scaling starts from the stored base: applied to the
  // current distance, 1.0 would leave the trees at 52.25 m instead of 95.
  WorldBuilder::scale_scenery(scene, 1.0, true);
  for (Node* n : chunks) {
    EXPECT_FLOAT_EQ(n->view_distance(), n->data()[WorldBuilder::VIEW_BASE_KEY].get<float>());
    EXPECT_TRUE(n->visible());
  }
}

TEST_F(WorldBuild, MoodsAndTheShrinePlates) {
  WorldBuilder& wb = world_->builder;
  Scene& scene = world_->scene;
  wb.set_dungeon_mood(true);
  // Read from the scene rather than from the mood table, so this shows that the call reaches what
  // is drawn.
  EXPECT_FLOAT_EQ(scene.environment.fog_density, 0.035f);
  EXPECT_EQ(scene.environment.fog_color, glm::vec3(0.12f, 0.1f, 0.16f));
  EXPECT_FLOAT_EQ(scene.environment.ambient_energy, 0.3f);
  EXPECT_FLOAT_EQ(scene.sun.energy, 0.25f);
  // Leaving: the game view applies the zone's own mood again.
  wb.set_dungeon_mood(false);
  wb.set_zone_mood(3);
  EXPECT_FLOAT_EQ(scene.environment.fog_density, 0.007f);
  EXPECT_EQ(scene.environment.fog_color, glm::vec3(0.3f, 0.26f, 0.42f));
  EXPECT_EQ(scene.sun.color, glm::vec3(0.78f, 0.7f, 0.95f));
  EXPECT_FLOAT_EQ(scene.sun.energy, 0.95f);
  EXPECT_FLOAT_EQ(scene.environment.ambient_energy, 0.55f);
  wb.set_zone_mood(0);
  EXPECT_EQ(scene.sun.color, glm::vec3(1.0f, 0.95f, 0.85f));
  EXPECT_FLOAT_EQ(scene.environment.fog_density, 0.005f);

  // The entries point to the plates' materials, so the effect of each light_shrine call below can
  // be read through this list.
  const auto& plates = wb.shrine_plates();
  ASSERT_EQ(plates.size(), 3u);
  for (const auto& p : plates) EXPECT_FLOAT_EQ(p->emission_energy, 0.4f);
  // The list holds the indices of the lit stones: {1} raises the second plate to 3 and leaves the
  // others at 0.4.
  wb.light_shrine({1}, false);
  EXPECT_FLOAT_EQ(plates[0]->emission_energy, 0.4f);
  EXPECT_FLOAT_EQ(plates[1]->emission_energy, 3.0f);
  EXPECT_FLOAT_EQ(plates[2]->emission_energy, 0.4f);
  // With true, the list no longer decides which plates glow: it names two stones, yet all three go
  // to 6.
  wb.light_shrine({1, 0}, true);
  for (const auto& p : plates) EXPECT_FLOAT_EQ(p->emission_energy, 6.0f);
  wb.light_shrine({}, false);  // a wrong stone darkens them all
  for (const auto& p : plates) EXPECT_FLOAT_EQ(p->emission_energy, 0.4f);
  // The plates glow in their rune's colour (might, life, mind).
  EXPECT_EQ(plates[0]->albedo, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
  EXPECT_EQ(plates[2]->albedo, glm::vec4(0.45f, 0.7f, 1.0f, 1.0f));
}

// A plain TEST without the fixture: it needs neither a window nor the shared world, because this
// builder never gets a scene to write to.
TEST(WorldBuilderUnbuilt, MoodAndShrineCallsBeforeTheBuildDoNothing) {
  WorldBuilder wb;
  EXPECT_FALSE(wb.built());
  wb.set_zone_mood(2);
  wb.set_dungeon_mood(true);
  wb.light_shrine({0, 1, 2}, true);
  EXPECT_TRUE(wb.shrine_plates().empty());
  EXPECT_FLOAT_EQ(WorldBuilder::zone_mood(7).fog_density, 0.005f);  // unknown zones: meadows
  EXPECT_FLOAT_EQ(WorldBuilder::zone_mood(1).fog_density, 0.0065f);
}

TEST_F(WorldBuild, TheWindmillsSailsKeepTurning) {
  auto* sails = world_->scene.root().find_as<Spinner>("sails");
  ASSERT_NE(sails, nullptr);
  const float before = sails->angle();
  const glm::vec3 hub = sails->world_position();
  for (int i = 0; i < 10; ++i) world_->scene.update(0.1);
  // The remainder folds the difference into -pi to pi, so a wrap at the full turn does no harm:
  // from 6.0 to 0.317 is -5.683, which folds to 0.6. Ten steps of 0.1 s make one second, so 0.6 is
  // the speed in radians per second.
  EXPECT_NEAR(std::remainder(sails->angle() - before, 6.2831853f), 0.6f, 1e-3f);
  EXPECT_LT(glm::length(sails->world_position() - hub), 1e-4f);
  // The hub sits in front of the windmill (26, 16), up under its roof.
  EXPECT_LT(Vec2(hub.x, hub.z).distance_to({26, 16}), 6.0);
  EXPECT_GT(hub.y - WL::height(26, 16), 4.0f);
}

TEST_F(WorldBuild, TwoBuildsDrawTheSameWorld) {
  World other;
  // This build gets no font. The summary looks at instanced chunks only, so it does not depend on
  // that.
  other.builder.build(other.scene, other.scene.root());
  auto summary = [](Node& root) {
    std::vector<std::tuple<long, long, long, size_t>> out;
    root.for_each([&](Node& n) {
      if (auto* mi = dynamic_cast<MeshInstances*>(&n)) {
        const glm::vec3 p = mi->world_position();
        long sx = 0, sz = 0;
        for (const glm::mat4& m : mi->transforms()) {
          // Centimetres rounded to whole numbers: the sums are exact and do not depend on the
          // order of the instances within a chunk.
          sx += std::lround(m[3].x * 100);
          sz += std::lround(m[3].z * 100);
        }
        // The factor 31 keeps x and z apart: sums of 5 and 2 give 157, swapped they give 67.
        out.emplace_back(std::lround(p.x), std::lround(p.z), sx * 31 + sz, mi->instance_count());
      }
    });
    // Sorted, so that the order in which the tree is walked does not matter.
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto mine = summary(world_->scene.root());
  EXPECT_GT(mine.size(), 1000u);
  EXPECT_EQ(mine, summary(other.scene.root()));
  EXPECT_EQ(world_->builder.stats().scatter_instances, other.builder.stats().scatter_instances);
  EXPECT_EQ(world_->builder.stats().terrain_triangles, other.builder.stats().terrain_triangles);
}

TEST_F(WorldBuild, AModelFileUnderAssetsReplacesTheStandIn) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path root =
      fs::temp_directory_path() / ("wz_world_models_" + std::to_string(::getpid()));
  fs::create_directories(root / "assets/nature");
  fs::create_directories(root / "assets/village");
  const std::string figure = std::string(WZ_SOURCE_ROOT) + "/assets/test/figure.gltf";
  // Overwriting matters if a folder of the same name was left behind: copy_file would otherwise
  // fail on the existing file.
  fs::copy_file(figure, root / "assets/nature/Pine_2.gltf", fs::copy_options::overwrite_existing);
  fs::copy_file(figure, root / "assets/village/Prop_Crate.gltf",
                fs::copy_options::overwrite_existing);

  auto model = GltfModel::load(figure);
  ASSERT_NE(model, nullptr);
  auto triangles = [](const ScatterModel& m) {
    size_t n = 0;
    for (const ScatterPart& p : m) n += p.mesh->triangle_count();
    return n;
  };
  // This reference is used again after the later model calls, so whatever holds the models must
  // not move them when another is added.
  const ScatterModel& loaded = WorldBuilder::nature_model("Pine_2", root.string());
  EXPECT_EQ(triangles(loaded), model->triangle_count());
  const ScatterModel& crate = WorldBuilder::kit_model("Prop_Crate", root.string());
  EXPECT_EQ(triangles(crate), model->triangle_count());
  // Without the file the stand-in is drawn; the file's parts bring their own materials.
  const ScatterModel& stand_in = WorldBuilder::nature_model("Pine_1", root.string());
  ASSERT_EQ(stand_in.size(), 1u);
  EXPECT_NE(triangles(stand_in), model->triangle_count());
  for (const ScatterPart& p : loaded) EXPECT_NE(p.material, stand_in[0].material);
  fs::remove_all(root);
}

// Mean distance of the pixels from their mean colour: a picture of a scene varies.
float spread(const Image& img) {
  glm::vec3 mean(0.0f);
  const int n = img.width * img.height;
  auto px = [&](int i) {
    return glm::vec3(img.pixels[size_t(i) * 4], img.pixels[size_t(i) * 4 + 1],
                     img.pixels[size_t(i) * 4 + 2]);
  };
  for (int i = 0; i < n; ++i) mean += px(i);
  // Needs a picture with at least one pixel, as both means divide by n.
  mean /= float(n);
  float s = 0.0f;
  // A picture in one colour gives 0; one half black and half white gives 127.5 times the root of
  // 3, about 221.
  for (int i = 0; i < n; ++i) s += glm::length(px(i) - mean);
  return s / float(n);
}

// Eye and target are ground positions, and the two heights count from the terrain there. The name
// becomes part of the picture's file name.
struct View {
  const char* name;
  Vec2 eye;
  float up;
  Vec2 target;
  float target_up;
};

TEST_F(WorldBuild, EveryRegionDrawsAScene) {
  const View views[] = {
      {"village", {30, 30}, 15, {0, 0}, 3},
      {"lake_shrine", {25, 22}, 9, {20, 50}, 1},
      {"arena", {-16, 18}, 8, {-36, 4}, 1},
      {"moor", {-40, 40}, 8, {-70, 75}, 1},
      {"highland", GD::HIGH_ENTRY + Vec2{8, 14}, 8, GD::OUTPOST_CENTER, 1},
      {"frost", GD::FROST_ENTRY + Vec2{8, 12}, 8, GD::FROST_CAMP, 1},
      {"dusk", GD::DUSK_ENTRY + Vec2{-10, -10}, 7, GD::DUSK_CAMP, 1},
      {"wild", {-200, 150}, 40, {-300, 60}, 0},
      {"square", {6, -6}, 3, {3, 4}, 1},
      {"houses", {-2, -2}, 4, {-12, -10}, 2},
      {"windmill", {18, 4}, 3, {26, 16}, 6},
      {"crypt_portal", {-30, 85}, 4, {-36, 97}, 2},
      {"cave_mouth", {-70, 95}, 4, {-78, 84}, 2},
      {"shrine_close", {4, 45}, 4, {10, 55}, 1},
      {"home_door", {5, -4}, 3, {2, -10.5}, 1},
      {"camp_close", GD::OUTPOST_CENTER + Vec2{6, 10}, 3, GD::OUTPOST_CENTER, 1},
      {"dusk_close", GD::DUSK_CENTER + Vec2{30, -20}, 3, GD::DUSK_CENTER + Vec2{40, -5}, 0},
      {"frost_gate", GD::FROST_GATE + Vec2{6, -12}, 4, GD::FROST_GATE, 2},
      {"meadow_rock", {-26, -10}, 2.5, {-19.8, -14.2}, 0.5},
      {"bush", {-3.5, 96}, 1.5, {-0.5, 100.2}, 0.5},
  };
  const std::string dir = client_test::output_dir();
  // Four views to a sheet, to look at them together.
  Image sheet;
  int on_sheet = 0, sheets = 0;
  auto flush = [&] {
    // Makes the last call harmless when the views fill their sheets: these 20 make five full ones,
    // and nothing is left to write.
    if (on_sheet == 0) return;
    save_png(dir + "/world_sheet_" + std::to_string(++sheets) + ".png", sheet);
    on_sheet = 0;
  };
  for (const View& v : views) {
    // Set before rendering, as fog and sun depend on the zone the eye stands in.
    world_->builder.set_zone_mood(WL::zone_of(v.eye));
    Image img = render(ground(v.eye, v.up), ground(v.target, v.target_up));
    save_png(dir + "/world_" + v.name + ".png", img);
    EXPECT_GT(spread(img), 12.0f) << v.name;
    // The first picture of four sets the sheet's size, 1280 by 720 here, so the four must be
    // equally large. Zeroed pixels leave unused quarters empty.
    if (on_sheet == 0) {
      sheet.width = img.width * 2;
      sheet.height = img.height * 2;
      sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 0);
    }
    // Column and row from the running number: the third picture, number 2, goes to x 0 and y 360.
    const int ox = (on_sheet % 2) * img.width, oy = (on_sheet / 2) * img.height;
    // Copied row by row, because a row of the sheet is twice as long as one of the picture.
    for (int y = 0; y < img.height; ++y)
      std::copy_n(img.at(0, y), img.width * 4, sheet.at(ox, oy + y));
    if (++on_sheet == 4) flush();
  }
  flush();
  world_->builder.set_zone_mood(0);
  EXPECT_TRUE(client_test::gl_renderer()->shader_errors().empty());
}

TEST_F(WorldBuild, TheLoginOrbitStaysWithinTheTriangleBudget) {
  // The view behind the login screen at the lowest level: no cover, trees to 52 m.
  WorldBuilder::scale_scenery(world_->scene, 0.55, false);
  long worst = 0;
  int draws = 0;
  for (double t : {0.0, 30.0, 60.0, 90.0}) {
    // The times give angles of 0, 1.5, 3 and 4.5 radians, nearly a quarter turn apart, so four
    // pictures sample the whole circle.
    const double a = 0.05 * t;
    // These heights are absolute, not above the terrain. The smaller picture keeps the 16:9 shape
    // and with it the same field of view.
    render({float(30 * std::sin(a)), 15.0f, float(30 * std::cos(a))}, {0.0f, 3.0f, 0.0f}, 320, 180);
    worst = std::max(worst, client_test::gl_renderer()->stats().triangles);
    draws = std::max(draws, client_test::gl_renderer()->stats().draw_calls);
  }
  // Full distances and cover again for the tests that share this world.
  WorldBuilder::scale_scenery(world_->scene, 1.0, true);
  EXPECT_LT(worst, 120000);
  EXPECT_LT(draws, 400);
  std::printf("login orbit at the lowest level: up to %ld triangles in %d draws\n", worst, draws);
}

}  // namespace
}  // namespace wz
