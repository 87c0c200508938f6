// The renderer's savings must not change the picture: equal draws (one mesh, one material) go
// out as one instanced draw with every copy and its shadow in its own place, equal skinned
// figures in their own poses too, each draw adds up only the point lights that reach it, each in
// its own colour, and shadows of casters that stand still, kept from frame to frame, are the
// shadows drawn afresh; the wall texture's two-lookup blend keeps a surface's colour on every
// normal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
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
#include "engine/shader_library.h"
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

// Pixels that differ between two pictures of the same size.
long differing_pixels(const Image& a, const Image& b) {
  long n = 0;
  for (size_t p = 0; p + 3 < a.pixels.size(); p += 4)
    if (a.pixels[p] != b.pixels[p] || a.pixels[p + 1] != b.pixels[p + 1] ||
        a.pixels[p + 2] != b.pixels[p + 2])
      ++n;
  return n;
}

// A plain stage lit by the sun, with a grey ground that throws no shadow when asked for.
class RenderBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    WZ_REQUIRE_GL();
    renderer = test::gl_renderer();
    ASSERT_NE(renderer, nullptr);
    plain_stage(scene);
  }
  void add_ground(Scene& in) {
    in.root().add<MeshNode>("ground", Mesh::create(primitives::plane(40, 40)), grey)->cast_shadows =
        false;
  }
  Image frame(Scene& in, const Camera& camera) {
    renderer->render(in, camera, W, H);
    return read_framebuffer(0, W, H);
  }
  Renderer* renderer = nullptr;
  Scene scene;
  MaterialPtr grey = Material::make_color(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  MaterialPtr red = Material::make_color(glm::vec4(0.9f, 0.1f, 0.1f, 1.0f));
};

TEST_F(RenderBatch, EqualDrawsGoOutAsOneDrawWithEveryCopyAndItsShadowInPlace) {
  scene.sun.shadows = true;
  add_ground(scene);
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

// A small skinned figure: a body on joint 0 and an arm on joint 1, the arm either wholly on its
// joint or blended with the body's.
MeshData skinned_figure(bool blended) {
  MeshData body = primitives::box({0.8f, 1.2f, 0.5f});
  body.joints.assign(body.vertex_count(), glm::vec4(0.0f));
  body.weights.assign(body.vertex_count(), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
  MeshData arm = primitives::box({1.0f, 0.25f, 0.25f});
  arm.joints.assign(arm.vertex_count(), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
  arm.weights.assign(arm.vertex_count(), blended ? glm::vec4(0.6f, 0.4f, 0.0f, 0.0f)
                                                 : glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
  body.append(arm, glm::translate(glm::mat4(1.0f), {0.9f, 0.3f, 0.0f}));
  body.joints.insert(body.joints.end(), arm.joints.begin(), arm.joints.end());
  body.weights.insert(body.weights.end(), arm.weights.begin(), arm.weights.end());
  return body;
}

struct SkinnedCrowd {
  const char* what;
  int bones;  // palette size of each figure (joints beyond the first two unused)
  bool blended;
  bool stretched;  // figures scaled unevenly, so normals need their own matrix
  int figures;     // 0: one more block's worth than a draw holds
};

// Equal skinned figures in their own poses go out as one draw (as many as a block of palettes
// holds), in the main pass and the shadows, and look exactly as drawn one by one.
TEST_F(RenderBatch, EqualSkinnedFiguresGoOutAsOneDrawAndLookAsDrawnOneByOne) {
  const SkinnedCrowd CASES[] = {
      {"one bone a vertex", 2, false, false, 9},
      {"blended bones", 2, true, false, 9},
      {"stretched figures", 2, false, true, 9},
      {"more figures than a block holds", 96, false, false, 0},
  };
  Camera camera;
  camera.set_position({0.0f, 6.5f, 7.0f});
  camera.look_at({0.0f, 0.5f, -1.2f});
  for (const SkinnedCrowd& c : CASES) {
    SCOPED_TRACE(c.what);
    const int per_draw = renderer->shaders().bone_block() / (c.bones + 1);
    const int n = c.figures ? c.figures : per_draw + 3;
    std::vector<std::vector<glm::mat4>> palettes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      // Each figure its own pose: a turn of the body and a raised arm.
      std::vector<glm::mat4>& p = palettes[size_t(i)];
      p.assign(size_t(c.bones), glm::mat4(1.0f));
      p[0] = glm::rotate(glm::mat4(1.0f), 0.4f * float(i), glm::vec3(0.0f, 1.0f, 0.0f));
      p[1] = p[0] * glm::translate(glm::mat4(1.0f), {0.45f, 0.3f, 0.0f}) *
             glm::rotate(glm::mat4(1.0f), 0.25f * float(i % 5), glm::vec3(0.0f, 0.0f, 1.0f)) *
             glm::translate(glm::mat4(1.0f), {-0.45f, -0.3f, 0.0f});
    }
    const MeshData shape = skinned_figure(c.blended);
    // The crowd with one mesh for all, and the same crowd with a mesh of its own each.
    auto crowd = [&](Scene& in, bool shared) {
      plain_stage(in);
      in.sun.shadows = true;
      add_ground(in);
      std::shared_ptr<Mesh> one = Mesh::create(shape);
      for (int i = 0; i < n; ++i) {
        Node* root = in.root().add<Node>("figure");
        root->set_position({float(i % 6) * 2.4f - 6.0f, 0.6f, float(i / 6) * 2.4f - 3.6f});
        if (c.stretched) root->set_scale({1.0f, 0.7f + 0.1f * float(i % 4), 1.3f});
        auto* body = root->add<MeshNode>("body", shared ? one : Mesh::create(shape), red);
        body->set_skin(&palettes[size_t(i)], root);
      }
    };
    Scene batched, one_by_one;
    crowd(batched, true);
    crowd(one_by_one, false);
    const Image a = frame(batched, camera);
    const RenderStats st = renderer->stats();
    const Image b = frame(one_by_one, camera);
    EXPECT_EQ(renderer->stats().draw_calls, 1 + n);
    const int draws = (n + per_draw - 1) / per_draw;
    EXPECT_EQ(st.draw_calls, 1 + draws) << "the ground and the figures in blocks";
    EXPECT_LE(st.shadow_draw_calls, 2 * draws);
    EXPECT_EQ(st.triangles, renderer->stats().triangles);
    EXPECT_EQ(differing_pixels(a, b), 0);
    const uint8_t* first = pixel(a, camera, {-6.0f, 0.8f, -3.6f});
    EXPECT_GT(first[0], first[1] + 60) << "the first figure is there";
    if (c.blended) save_png(test::output_dir() + "/render_skinned_batch.png", a);
  }
}

TEST_F(RenderBatch, KeptShadowsOfStillCastersMatchShadowsDrawnAfresh) {
  scene.sun.shadows = true;
  add_ground(scene);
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
    return this->frame(scene, camera);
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

TEST_F(RenderBatch, EachDrawAddsOnlyThePointLightsThatReachIt) {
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
TEST_F(RenderBatch, ADrawReachedBySeveralLightsAddsEachOfThem) {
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
    for (int c = 0; c < 3; ++c) {
      if (c == i) continue;
      EXPECT_GT(int(p[i]), int(p[c]) + 40) << "light " << i << " channel " << c;
    }
  }
  const uint8_t* unlit = pixel(img, camera, {-8.5f, 0.25f, 0.0f});
  EXPECT_NEAR(unlit[0], unlit[1], 3);
  EXPECT_NEAR(unlit[1], unlit[2], 3);
}

// The wall texture's projection blends its lookups by shares that add up to one on every
// normal: a sphere, a box turned about the vertical and one turned about a slanted axis, mapped
// with a plain white texture, look exactly as the same shapes in the plain colour.
TEST_F(RenderBatch, WallTextureBlendKeepsThePlainColourOnEveryNormal) {
  Image white;
  white.width = white.height = 4;
  white.pixels.assign(4 * 4 * 4, 255);
  auto draw = [&](bool textured) {
    Scene shapes;
    plain_stage(shapes);
    auto m = Material::make_color(glm::vec4(0.7f, 0.5f, 0.3f, 1.0f));
    if (textured) {
      m->albedo_texture = make_texture(white, false, true);
      m->triplanar_scale = 0.7f;
    }
    shapes.root()
        .add<MeshNode>("ball", Mesh::create(primitives::sphere(2.0f)), m)
        ->set_position({-5.0f, 1.0f, 0.0f});
    auto* turned =
        shapes.root().add<MeshNode>("turned", Mesh::create(primitives::box({3, 2, 3})), m);
    turned->set_rotation(glm::angleAxis(0.6f, glm::vec3(0, 1, 0)));
    auto* slanted =
        shapes.root().add<MeshNode>("slanted", Mesh::create(primitives::box({3, 3, 3})), m);
    slanted->set_position({5.0f, 1.0f, 0.0f});
    slanted->set_rotation(glm::angleAxis(0.9f, glm::normalize(glm::vec3(1, 1, 1))));
    Camera camera;
    camera.set_position({0.0f, 9.0f, 10.0f});
    camera.look_at({0.0f, 0.0f, 0.0f});
    return frame(shapes, camera);
  };
  const Image plain = draw(false), textured = draw(true);
  int largest = 0;
  for (size_t p = 0; p + 3 < plain.pixels.size(); p += 4)
    for (int c = 0; c < 3; ++c)
      largest = std::max(largest, std::abs(int(plain.pixels[p + c]) - int(textured.pixels[p + c])));
  EXPECT_LE(largest, 2);
  save_png(test::output_dir() + "/render_wall_blend.png", textured);
}

}  // namespace
}  // namespace wz
