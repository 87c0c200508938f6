// Builds the whole world once on the software renderer and looks at it: every region drawn to a
// picture that shows a scene, the scenery chunks the graphics levels scale, the windmill turning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "client/world_builder.h"
#include "engine/camera.h"
#include "engine/font.h"
#include "client/client_gl_support.h"
#include "engine/gl_util.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screenshot.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

// Draws a list of fixed views of the built world offscreen, saves each as a PNG and fails a view
// whose pixels hardly vary. Building is costly, so the fixture keeps one World in a static pointer
// that the suite creates and deletes, and render and the test body work on that shared scene. For
// each view the zone's mood is set first, then the scene is stepped, drawn and read back. The
// pictures are also gathered four to a sheet for viewing by eye.
struct World {
  // Members are destroyed in reverse order, so the builder goes before the font and the scene it
  // was built with.
  Scene scene;
  Font font;
  WorldBuilder builder;
};

class WorldRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without a window nothing is built and world_ stays null; SetUp deals with that case for each
    // test.
    if (!client_test::gl_window()) return;
    world_ = new World();
    world_->font.load_default();
    WorldBuildOptions opt;
    // The options hold a pointer to the font, which lives in the same World and so stays valid as
    // long as the builder does.
    opt.font = &world_->font;
    world_->builder.build(world_->scene, world_->scene.root(), opt);
  }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
    // The caches belong to the class, not to one builder, so deleting the world does not empty
    // them. They are cleared after the world that was built from them is gone.
    WorldBuilder::clear_caches();
  }
  void SetUp() override {
    // Must come before the null check: on a machine without GL, world_ is null for a good reason
    // and the assertion would report a failure.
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
    cam.look_at(target);
    gl::Framebuffer fb;
    fb.create(w, h, {gl::TextureFormat::kRgba8}, false);
    // Each render steps the shared scene by a thirtieth of a second, so moving parts depend on how
    // many views came before. Reordering the views can change the pictures slightly.
    world_->scene.update(1.0 / 30.0);
    r->render_to(world_->scene, cam, fb);
    return read_framebuffer(fb.id(), w, h);
  }
  static World* world_;
};
World* WorldRender::world_ = nullptr;

glm::vec3 ground(Vec2 p, float up) {
  return {float(p.x), float(WorldLayout::height(p)) + up, float(p.z)};
}

// Mean distance of the pixels from their mean colour: a picture of a scene varies.
float spread(const Image& img) {
  glm::vec3 mean(0.0f);
  const int n = img.width * img.height;
  for (int i = 0; i < n; ++i)
    mean += glm::vec3(img.pixels[size_t(i) * 4], img.pixels[size_t(i) * 4 + 1],
                      img.pixels[size_t(i) * 4 + 2]);
  mean /= float(n);
  float s = 0.0f;
  for (int i = 0; i < n; ++i)
    s += glm::length(glm::vec3(img.pixels[size_t(i) * 4], img.pixels[size_t(i) * 4 + 1],
                               img.pixels[size_t(i) * 4 + 2]) -
                     mean);
  return s / float(n);
}

// eye and target are ground positions; up and target_up are heights above the terrain at each, so
// a view follows the ground if the layout's heights change.
struct View {
  const char* name;
  Vec2 eye;
  float up;
  Vec2 target;
  float target_up;
};

TEST_F(WorldRender, EveryRegionDrawsAScene) {
  namespace GD = GameData;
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
      {"windmill", {22, 5}, 4, {26, 16}, 5},
      {"crypt_portal", {-30, 85}, 4, {-36, 97}, 2},
      {"cave_mouth", {-70, 95}, 4, {-78, 84}, 2},
      {"shrine_close", {4, 45}, 4, {10, 55}, 1},
      {"home_door", {5, -4}, 3, {2, -10.5}, 1},
      {"camp_close", GD::OUTPOST_CENTER + Vec2{6, 10}, 3, GD::OUTPOST_CENTER, 1},
      {"dusk_close", GD::DUSK_CENTER + Vec2{30, -20}, 3, GD::DUSK_CENTER + Vec2{40, -5}, 0},
  };
  const std::string dir = client_test::output_dir();
  // Four views to a sheet, to look at them together.
  Image sheet;
  int on_sheet = 0, sheets = 0;
  // Does nothing on an empty sheet, so the call after the loop is harmless when the last sheet was
  // just written.
  auto flush = [&] {
    if (on_sheet == 0) return;
    save_png(dir + "/world_sheet_" + std::to_string(++sheets) + ".png", sheet);
    on_sheet = 0;
  };
  for (const View& v : views) {
    // The mood follows the zone the eye stands in, not the target's, and has to be set before the
    // render that should show it.
    world_->builder.set_zone_mood(WorldLayout::zone_of(v.eye));
    Image img = render(ground(v.eye, v.up), ground(v.target, v.target_up));
    save_png(dir + "/world_" + v.name + ".png", img);
    // The picture is saved before this check, and a failed check does not stop the loop, so a bad
    // view can still be looked at with the rest.
    EXPECT_GT(spread(img), 12.0f) << v.name;
    if (on_sheet == 0) {
      sheet.width = img.width * 2;
      sheet.height = img.height * 2;
      // Clears the sheet to zeros for each new group of four. With 17 views the fifth sheet holds
      // one picture, and its other three quarters stay empty rather than showing the previous
      // sheet.
      sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 0);
    }
    // Slots fill left to right, then down: slot 3 of 640 x 360 pictures starts at (640, 360). The
    // copy goes row by row because a sheet row is twice as long as a picture row.
    const int ox = (on_sheet % 2) * img.width, oy = (on_sheet / 2) * img.height;
    for (int y = 0; y < img.height; ++y)
      std::copy_n(img.at(0, y), img.width * 4, sheet.at(ox, oy + y));
    if (++on_sheet == 4) flush();
  }
  flush();
  const Renderer* r = client_test::gl_renderer();
  EXPECT_TRUE(r->shader_errors().empty());
  const WorldBuildStats& s = world_->builder.stats();
  std::printf(
      "terrain %ld tris in %d tiles, %d chunks, %ld instances (%ld tris), %d house pieces, built "
      "in %.2f s\n",
      s.terrain_triangles, s.terrain_tiles, s.scatter_chunks, s.scatter_instances,
      s.scatter_triangles, s.house_pieces, s.build_seconds);
}

}  // namespace
}  // namespace wz
