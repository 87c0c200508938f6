// The renderer's savings must not change the picture: equal draws (one mesh, one material) go
// out as one instanced draw with every copy and its shadow in its own place, each draw adds up
// only the point lights that reach it, each in its own colour, and shadows of casters that stand
// still, kept from frame to frame, are the shadows drawn afresh; the wall texture's two-lookup
// blend keeps a surface's colour on every normal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/image.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screenshot.h"
#include "gl_fixture.h"

namespace wz {
namespace {

constexpr int W = 320, H = 200;

void plain_stage(Scene& scene) {
  scene.environment.sky = false;
  scene.environment.fog = false;
  scene.environment.bloom = false;
  scene.environment.background = {0.5f, 0.5f, 0.5f, 1.0f};
  scene.sun.direction = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
  scene.sun.energy = 1.5f;
}

Camera top_camera() {
  Camera camera;
  camera.set_position({0.0f, 16.0f, 0.01f});
  camera.look_at({0.0f, 0.0f, 0.0f});
  return camera;
}

const uint8_t* pixel(const Image& img, const Camera& camera, const glm::vec3& at) {
  glm::vec2 p = camera.world_to_screen(at, glm::vec2(W, H));
  return img.at(int(p.x), int(p.y));
}

TEST(RenderBatch, EqualDrawsGoOutAsOneDrawWithEveryCopyAndItsShadowInPlace) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Scene scene;
  plain_stage(scene);
  scene.sun.shadows = true;
  auto grey = Material::make_color(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  auto red = Material::make_color(glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
  scene.root()
      .add<MeshNode>("ground", Mesh::create(primitives::plane(40, 40)), grey)
      ->cast_shadows = false;
  std::shared_ptr<Mesh> cube = Mesh::create(primitives::box({1.5f, 1.5f, 1.5f}));
  const float xs[] = {-9.0f, -4.5f, 0.0f, 4.5f, 9.0f};
  for (float x : xs) scene.root().add<MeshNode>("box", cube, red)->set_position({x, 0.75f, 0.0f});
  // Blue glass panes between the boxes, all at one height.
  auto glass = Material::make_color(glm::vec4(0.1f, 0.2f, 0.9f, 0.6f));
  glass->blend = BlendMode::kAlpha;
  std::shared_ptr<Mesh> pane = Mesh::create(primitives::box({1.0f, 0.05f, 1.0f}));
  for (float x : xs)
    scene.root().add<MeshNode>("pane", pane, glass)->set_position({x + 2.25f, 1.0f, 0.0f});
  const Camera camera = top_camera();
  renderer->render(scene, camera, W, H);
  const RenderStats st = renderer->stats();
  Image img = read_framebuffer(0, W, H);
  save_png(test::output_dir() + "/render_batch.png", img);

  EXPECT_EQ(st.draw_calls, 3) << "the ground, one draw for the five boxes, one for the panes";
  EXPECT_EQ(st.triangles, long(2 + 5 * cube->triangle_count() + 5 * pane->triangle_count()));
  EXPECT_LE(st.shadow_draw_calls, 2) << "one draw of the boxes per cascade";
  EXPECT_EQ(st.transparent_draw_calls, 1) << "the glass panes, neighbours back to front";
  for (float x : xs) {
    const uint8_t* top = pixel(img, camera, {x, 1.5f, 0.0f});
    EXPECT_GT(top[0], top[1] + 60) << "box at " << x;
    // The sun shines toward +x: the ground just past the box lies in its shadow.
    const uint8_t* shade = pixel(img, camera, {x + 1.3f, 0.0f, 0.0f});
    const uint8_t* open = pixel(img, camera, {x, 0.0f, 2.5f});
    EXPECT_LT(shade[1] + 25, open[1]) << "shadow of the box at " << x;
  }
}

// Pixels that differ between two pictures of the same size.
long differing_pixels(const Image& a, const Image& b) {
  long n = 0;
  for (size_t p = 0; p + 3 < a.pixels.size(); p += 4)
    if (a.pixels[p] != b.pixels[p] || a.pixels[p + 1] != b.pixels[p + 1] ||
        a.pixels[p + 2] != b.pixels[p + 2])
      ++n;
  return n;
}

TEST(RenderBatch, KeptShadowsOfStillCastersMatchShadowsDrawnAfresh) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Scene scene;
  plain_stage(scene);
  scene.sun.shadows = true;
  auto grey = Material::make_color(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  auto red = Material::make_color(glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
  scene.root()
      .add<MeshNode>("ground", Mesh::create(primitives::plane(40, 40)), grey)
      ->cast_shadows = false;
  std::shared_ptr<Mesh> cube = Mesh::create(primitives::box({1.5f, 1.5f, 1.5f}));
  std::vector<MeshNode*> boxes;
  for (float x : {-6.0f, 0.0f, 6.0f}) {
    boxes.push_back(scene.root().add<MeshNode>("box", cube, red));
    boxes.back()->set_position({x, 0.75f, -4.0f});
  }
  auto* mover = scene.root().add<MeshNode>("mover", Mesh::create(primitives::box({1, 2, 1})), red);
  const Camera camera = top_camera();
  auto frame = [&](bool keep) {
    renderer->set_keep_still_shadows(keep);
    renderer->render(scene, camera, W, H);
    return read_framebuffer(0, W, H);
  };
  // The mover walks every frame; the boxes stand: from the third frame on their shadows come
  // from the kept map.
  Image kept;
  for (int i = 0; i < 4; ++i) {
    mover->set_position({-8.0f + 2.0f * float(i), 1.0f, 4.0f});
    kept = frame(true);
  }
  EXPECT_GE(renderer->stats().kept_shadow_casters, 3);
  EXPECT_LE(renderer->stats().shadow_triangles, long(2 * 12)) << "only the mover drawn";
  EXPECT_EQ(differing_pixels(kept, frame(false)), 0);

  // A box that moves leaves its old shadow behind at once, and is kept again where it stops.
  boxes[1]->set_position({0.0f, 0.75f, 1.0f});
  const Image moved = frame(true);
  EXPECT_EQ(differing_pixels(moved, frame(false)), 0);
  for (int i = 0; i < 3; ++i) kept = frame(true);
  EXPECT_GE(renderer->stats().kept_shadow_casters, 3);
  EXPECT_EQ(differing_pixels(kept, frame(false)), 0);
  save_png(test::output_dir() + "/render_kept_shadows.png", kept);
  renderer->set_keep_still_shadows(true);
}

TEST(RenderBatch, EachDrawAddsOnlyThePointLightsThatReachIt) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Scene scene;
  plain_stage(scene);
  scene.sun.enabled = false;
  scene.environment.ambient_color = glm::vec3(1.0f);
  scene.environment.ambient_energy = 0.3f;
  auto white = Material::make_color(glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
  std::shared_ptr<Mesh> cube = Mesh::create(primitives::box({2.0f, 2.0f, 2.0f}));
  const glm::vec3 left(-6.0f, 1.0f, 0.0f), right(6.0f, 1.0f, 0.0f), middle(0.0f, 1.0f, 0.0f);
  for (const glm::vec3& at : {left, right, middle})
    scene.root().add<MeshNode>("box", cube, white)->set_position(at);
  // A red light over the left box, a green one over the right; neither reaches the middle.
  auto* red = scene.root().add<PointLight>("red", glm::vec3(1.0f, 0.0f, 0.0f), 4.0f, 3.5f);
  red->set_position(left + glm::vec3(0.0f, 2.0f, 0.0f));
  auto* green = scene.root().add<PointLight>("green", glm::vec3(0.0f, 1.0f, 0.0f), 4.0f, 3.5f);
  green->set_position(right + glm::vec3(0.0f, 2.0f, 0.0f));
  const Camera camera = top_camera();
  renderer->render(scene, camera, W, H);
  EXPECT_EQ(renderer->stats().lights, 2);
  Image img = read_framebuffer(0, W, H);
  save_png(test::output_dir() + "/render_lights.png", img);

  const uint8_t* l = pixel(img, camera, left + glm::vec3(0, 1, 0));
  const uint8_t* r = pixel(img, camera, right + glm::vec3(0, 1, 0));
  const uint8_t* m = pixel(img, camera, middle + glm::vec3(0, 1, 0));
  EXPECT_GT(l[0], l[1] + 40) << "the left box is lit red";
  EXPECT_GT(r[1], r[0] + 40) << "the right box is lit green";
  EXPECT_NEAR(m[0], m[1], 6) << "the middle box gets neither";
  EXPECT_LT(m[0] + 40, l[0]);
}

// One draw reached by three lights (a program with four slots, one left over): each light
// colours the part under it, and where none reaches the surface keeps its plain grey.
TEST(RenderBatch, ADrawReachedBySeveralLightsAddsEachOfThem) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Scene scene;
  plain_stage(scene);
  scene.sun.enabled = false;
  scene.environment.ambient_color = glm::vec3(1.0f);
  scene.environment.ambient_energy = 0.3f;
  auto white = Material::make_color(glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
  scene.root().add<MeshNode>("bar", Mesh::create(primitives::box({18.0f, 0.5f, 2.0f})), white);
  const glm::vec3 colors[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    auto* light = scene.root().add<PointLight>("light", colors[i], 4.0f, 3.0f);
    light->set_position({-5.0f + 5.0f * float(i), 2.0f, 0.0f});
  }
  const Camera camera = top_camera();
  renderer->render(scene, camera, W, H);
  EXPECT_EQ(renderer->stats().lights, 3);
  const Image img = read_framebuffer(0, W, H);
  for (int i = 0; i < 3; ++i) {
    const uint8_t* p = pixel(img, camera, {-5.0f + 5.0f * float(i), 0.25f, 0.0f});
    for (int c = 0; c < 3; ++c)
      if (c != i) EXPECT_GT(int(p[i]), int(p[c]) + 40) << "light " << i << " channel " << c;
  }
  const uint8_t* unlit = pixel(img, camera, {-8.5f, 0.25f, 0.0f});
  EXPECT_NEAR(unlit[0], unlit[1], 3);
  EXPECT_NEAR(unlit[1], unlit[2], 3);
}

// The wall texture's projection blends its lookups by shares that add up to one on every
// normal: a sphere, a box turned about the vertical and one turned about a slanted axis, mapped
// with a plain white texture, look exactly as the same shapes in the plain colour.
TEST(RenderBatch, WallTextureBlendKeepsThePlainColourOnEveryNormal) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Image white;
  white.width = white.height = 4;
  white.pixels.assign(4 * 4 * 4, 255);
  auto frame = [&](bool textured) {
    Scene scene;
    plain_stage(scene);
    auto m = Material::make_color(glm::vec4(0.7f, 0.5f, 0.3f, 1.0f));
    if (textured) {
      m->albedo_texture = make_texture(white, false, true);
      m->triplanar_scale = 0.7f;
    }
    scene.root()
        .add<MeshNode>("ball", Mesh::create(primitives::sphere(2.0f)), m)
        ->set_position({-5.0f, 1.0f, 0.0f});
    auto* turned =
        scene.root().add<MeshNode>("turned", Mesh::create(primitives::box({3, 2, 3})), m);
    turned->set_rotation(glm::angleAxis(0.6f, glm::vec3(0, 1, 0)));
    auto* slanted =
        scene.root().add<MeshNode>("slanted", Mesh::create(primitives::box({3, 3, 3})), m);
    slanted->set_position({5.0f, 1.0f, 0.0f});
    slanted->set_rotation(glm::angleAxis(0.9f, glm::normalize(glm::vec3(1, 1, 1))));
    Camera camera;
    camera.set_position({0.0f, 9.0f, 10.0f});
    camera.look_at({0.0f, 0.0f, 0.0f});
    renderer->render(scene, camera, W, H);
    return read_framebuffer(0, W, H);
  };
  const Image plain = frame(false), textured = frame(true);
  int largest = 0;
  for (size_t p = 0; p + 3 < plain.pixels.size(); p += 4)
    for (int c = 0; c < 3; ++c)
      largest = std::max(largest, std::abs(int(plain.pixels[p + c]) - int(textured.pixels[p + c])));
  EXPECT_LE(largest, 2);
  save_png(test::output_dir() + "/render_wall_blend.png", textured);
}

}  // namespace
}  // namespace wz
