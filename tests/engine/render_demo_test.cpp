// Draws the demo scene headless and checks the picture, plus the GL-side behaviour that only a
// real context shows: every named shader builds, off-screen views are transparent around what
// they show, and a missing model is reported and skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/log.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/demo_scene_support.h"
#include "engine/font.h"
#include "engine/gl_fixture.h"
#include "engine/gl_util.h"
#include "engine/gltf_model.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/particles.h"
#include "engine/primitives.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/screenshot.h"
#include "engine/shader_library.h"
#include "engine/text3d.h"
#include "engine/render_queue.h"
#include "engine/view3d.h"
#include "engine/ui_panel_support.h"
#include "engine/ui_widgets.h"
#include "engine/window.h"

namespace wz {
namespace {

const std::string FIGURE = std::string(WZ_SOURCE_ROOT) + "/assets/test/figure.gltf";

struct Stats {
  glm::vec3 mean{0.0f};
  float spread = 0.0f;  // mean distance from the mean colour
};

Stats region(const Image& img, int x0, int y0, int x1, int y1) {
  Stats s;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.at(x, y);
      s.mean += glm::vec3(p[0], p[1], p[2]);
      ++n;
    }
  }
  s.mean /= float(std::max(n, 1));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = img.at(x, y);
      s.spread += glm::length(glm::vec3(p[0], p[1], p[2]) - s.mean);
    }
  }
  s.spread /= float(std::max(n, 1));
  return s;
}

// The whole platform in one picture at 1280 x 720: the demo world drawn by the renderer, and
// over it the 2D layer with a panel holding every widget, whose 3D view shows the test figure
// from an off-screen view.
TEST(RenderDemo, DemoSceneAndWidgetPanelDrawHeadlessToAPictureWithDistinctParts) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Font font;
  ASSERT_TRUE(font.load_default()) << font.error();
  const int W = 1280, H = 720;

  Scene scene;
  Camera camera;
  DemoOptions opt;
  opt.model_path = FIGURE;
  opt.font = &font;
  opt.terrain_cells = 64;  // a light scene: llvmpipe is slow
  opt.trees = 120;
  DemoScene demo = build_demo_scene(scene, camera, opt);
  ASSERT_NE(demo.figure, nullptr) << "the test figure did not load";
  ASSERT_NE(demo.title, nullptr);
  // Keep the figure in the left half; the panel takes the right.
  camera.look_at({3.2f, demo_height(0, 0) + 1.6f, 0.0f});

  View3d preview(220, 260);
  preview.scene().environment.ambient_color = {1.0f, 0.9f, 0.75f};
  auto model = GltfModel::load_cached(FIGURE);
  ASSERT_NE(model, nullptr);
  auto fig = model->instantiate();
  ASSERT_NE(fig, nullptr);
  fig->animation().set_loop("walk", true);
  fig->animation().play("walk");
  preview.scene().root().add_child(std::move(fig));
  preview.camera().set_position({0.0f, 1.25f, 7.0f});
  preview.camera().look_at({0.0f, 0.95f, 0.0f});

  Ui ui(font);
  ui.set_screen(W, H);
  ui.set_scale(0.62f);
  test::WidgetGallery gallery = test::build_gallery(ui);
  gallery.panel->place(ui::Preset::TopRight, {0, 0}, 10);

  gl::Framebuffer target;
  std::string err;
  ASSERT_TRUE(target.create(W, H, {gl::TextureFormat::kRgba8}, false, &err)) << err;
  Node* hand = demo.figure->bone_node("lowerarm.r");
  ASSERT_NE(hand, nullptr);
  glm::vec3 hand_start = hand->world_position();
  for (int frame = 0; frame < 6; ++frame) {
    scene.update(1.0 / 15.0);
    preview.update(1.0 / 15.0);
    ui.update(1.0f / 15.0f);
    ASSERT_TRUE(preview.render(*renderer));
    renderer->render_to(scene, camera, target);
  }
  EXPECT_EQ(gl::check_error("rendering the demo"), "");
  EXPECT_TRUE(renderer->shader_errors().empty()) << renderer->shader_errors().front();
  EXPECT_GT(renderer->stats().draw_calls, 10);
  EXPECT_GT(renderer->stats().triangles, 15000);
  // The wave clip lifts the right forearm well away from its rest place.
  EXPECT_GT(glm::length(hand->world_position() - hand_start), 0.3f);
  EXPECT_GT(demo.fire->alive(), 10u);

  gallery.view->set_texture(CanvasTexture::gl(preview.texture(), true), preview.width(),
                            preview.height());
  gallery.view->flip_v = true;
  target.bind();
  Canvas canvas;
  canvas.set_font(&font);
  canvas.begin(W, H);
  ui.draw(canvas);
  CanvasRenderer canvas_renderer;
  ASSERT_TRUE(canvas_renderer.init(&err)) << err;
  canvas_renderer.render(canvas, font, W, H);
  Image img = read_framebuffer(target.id(), W, H);
  canvas_renderer.release();
  font.release_gl();
  gl::Framebuffer::bind_default(W, H);
  std::string path = test::output_dir() + "/render_demo.png";
  ASSERT_TRUE(save_png(path, img));
  std::printf("demo picture: %s\n", path.c_str());

  std::set<uint32_t> colors;
  for (int y = 0; y < H; y += 2) {
    for (int x = 0; x < W; x += 2) {
      const uint8_t* p = img.at(x, y);
      colors.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  EXPECT_GT(colors.size(), 1000u) << "the picture is nearly one colour";

  Rect panel = gallery.panel->global_rect();
  int left = int(panel.x) - 4;  // the 3D world shows left of the panel
  ASSERT_GT(left, W / 3);
  Stats sky = region(img, 0, 0, left, H / 10);
  Stats ground = region(img, 0, H * 9 / 10, left, H);
  Stats middle = region(img, left / 4, H / 4, left * 3 / 4, H * 3 / 4);
  Stats plate =
      region(img, int(panel.x) + 8, int(panel.y) + 8, int(panel.x) + 40, int(panel.y) + 40);
  // The sky is bluer than the ground below, and brighter.
  EXPECT_GT(sky.mean.b - sky.mean.g * 0.5f, ground.mean.b - ground.mean.g * 0.5f);
  EXPECT_GT(glm::length(sky.mean - ground.mean), 40.0f);
  // The figure, text and effects in the middle make it busier than the open ground.
  EXPECT_GT(middle.spread, 8.0f);
  EXPECT_GT(glm::length(middle.mean - sky.mean), 20.0f);
  // The panel's dark plate stands apart from the bright sky behind it.
  EXPECT_GT(glm::length(plate.mean - sky.mean), 60.0f);
  // The 3D view in the panel shows the figure: its middle differs from its clear corners.
  Rect vr = gallery.view->global_rect();
  Stats view_mid = region(img, int(vr.center().x) - 6, int(vr.center().y) - 10,
                          int(vr.center().x) + 6, int(vr.center().y) + 10);
  Stats view_corner = region(img, int(vr.x) + 1, int(vr.y) + 1, int(vr.x) + 8, int(vr.y) + 8);
  EXPECT_GT(glm::length(view_mid.mean - view_corner.mean), 30.0f);
}

// A box on a plane under a sun shining toward +x: the ground on the box's +x side is darker
// than the open ground, with shadows on; with them off both are alike.
TEST(RenderDemo, SunShadowDarkensTheGroundBesideABox) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Scene scene;
  scene.environment.sky = false;
  scene.environment.fog = false;
  scene.environment.bloom = false;
  scene.environment.background = {0.5f, 0.5f, 0.5f, 1.0f};
  scene.sun.direction = glm::normalize(glm::vec3(1.0f, -1.0f, 0.0f));
  scene.sun.energy = 1.5f;
  Node& root = scene.root();
  auto white = Material::make_color(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
  root.add<MeshNode>("ground", Mesh::create(primitives::plane(20, 20)), white)->cast_shadows =
      false;
  auto* box = root.add<MeshNode>("box", Mesh::create(primitives::box({2, 2, 2})), white);
  box->set_position({0.0f, 1.0f, 0.0f});
  Camera camera;
  camera.set_position({0.0f, 14.0f, 0.01f});
  camera.look_at({0.0f, 0.0f, 0.0f});
  glm::vec2 size(200, 200);
  glm::vec2 shade = camera.world_to_screen({2.0f, 0.0f, 0.0f}, size);
  glm::vec2 open = camera.world_to_screen({-4.0f, 0.0f, 2.0f}, size);
  auto brightness = [&](bool shadows) {
    scene.sun.shadows = shadows;
    renderer->render(scene, camera, 200, 200);
    Image img = read_framebuffer(0, 200, 200);
    save_png(test::output_dir() + (shadows ? "/shadow_on.png" : "/shadow_off.png"), img);
    auto lum = [&](glm::vec2 p) {
      const uint8_t* c = img.at(int(p.x), int(p.y));
      return (c[0] + c[1] + c[2]) / 3.0f;
    };
    return std::make_pair(lum(shade), lum(open));
  };
  auto [shade_off, open_off] = brightness(false);
  auto [shade_on, open_on] = brightness(true);
  EXPECT_NEAR(shade_off, open_off, 3.0f);
  EXPECT_LT(shade_on, open_on - 25.0f) << "shade " << shade_on << " open " << open_on;
  EXPECT_NEAR(open_on, open_off, 3.0f);
}

TEST(RenderDemo, TextInTheWorldIsCentredOnItsNodeAndSizedByPixelSize) {
  WZ_REQUIRE_GL();
  Font font;
  ASSERT_TRUE(font.load_default()) << font.error();
  Scene scene;
  auto* text = scene.root().add<Text3d>("label", &font, "Kraft");
  text->font_size = 40.0f;
  text->outline_size = 8;
  text->set_position({0.0f, 3.0f, 0.0f});
  RenderQueue queue;
  text->collect(queue);
  ASSERT_FALSE(queue.items.empty()) << "outline and fill";
  Aabb small = text->local_bounds();
  ASSERT_FALSE(small.empty());
  EXPECT_NEAR(small.center().x, 0.0f, 0.02f);
  EXPECT_NEAR(small.center().y, 0.0f, 0.05f);
  // 40 px at 5 mm a pixel: letters about 0.2 m tall.
  EXPECT_GT(small.size().y, 0.12f);
  EXPECT_LT(small.size().y, 0.4f);
  text->set_text("Kraft und Leben");
  text->collect(queue);
  EXPECT_GT(text->local_bounds().size().x, small.size().x * 2.0f);
  text->pixel_size = 0.01f;
  text->collect(queue);
  EXPECT_NEAR(text->local_bounds().size().y, small.size().y * 2.0f, 0.02f);
  text->set_text("");
  queue.items.clear();
  text->collect(queue);
  EXPECT_TRUE(queue.items.empty());
  font.release_gl();
}

TEST(RenderDemo, EveryNamedShaderBuildsInEveryVariant) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  ShaderLibrary& lib = renderer->shaders();
  for (const char* name : {"standard", "terrain", "water", "rune_circle", "light_column", "tint",
                           "armor_rim", "text3d"}) {
    ASSERT_TRUE(lib.exists(name)) << name;
    // Each feature alone, every feature of a lit surface at once, and the shadow pass.
    std::vector<unsigned> variants = {0};
    for (unsigned bit = 1; bit <= kVariantBillboard; bit <<= 1) variants.push_back(bit);
    unsigned all = kVariantSkinned | kVariantTexture | kVariantVertexColor | kVariantFog |
                   kVariantShadows | kVariantPointLights | kVariantCutout | kVariantTriplanar;
    variants.insert(variants.end(),
                    {all, all | kVariantUnshaded | kVariantAdditive,
                     kVariantInstanced | kVariantBillboard | kVariantFog,
                     kVariantShadow | kVariantCutout | kVariantTexture | kVariantSkinned});
    for (unsigned v : variants) {
      EXPECT_NE(lib.surface(name, v), nullptr) << name << " variant " << v;
    }
  }
  EXPECT_NE(lib.sky("sky", false), nullptr);
  EXPECT_NE(lib.sky("sky", true), nullptr);
  for (const char* post :
       {"bloom_bright.frag", "bloom_down.frag", "bloom_up.frag", "tonemap.frag"}) {
    EXPECT_NE(lib.program("fullscreen.vert", post), nullptr) << post;
  }
  EXPECT_NE(lib.program("fullscreen.vert", "tonemap.frag",
                        "#define WZ_BLOOM 1\n#define WZ_FILMIC 1\n#define WZ_SAME_SIZE 1\n"),
            nullptr);
  EXPECT_TRUE(lib.errors().empty()) << *lib.errors().begin();
  EXPECT_EQ(lib.surface("no_such_shader", 0), nullptr);
}

TEST(RenderDemo, CompileErrorsQuoteTheOffendingLine) {
  WZ_REQUIRE_GL();
  gl::Program p;
  std::string error;
  std::string vs = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  std::string fs =
      "#version 330 core\nout vec4 c;\nvoid main() {\n  c = vec4(undefined_name);\n}\n";
  EXPECT_FALSE(p.build(vs, fs, &error, "broken"));
  EXPECT_NE(error.find("broken"), std::string::npos) << error;
  EXPECT_NE(error.find("4 |   c = vec4(undefined_name);"), std::string::npos) << error;
}

TEST(RenderDemo, OffscreenViewIsTransparentAroundItsFigure) {
  WZ_REQUIRE_GL();
  Renderer* renderer = test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  View3d view(160, 200);
  view.scene().environment.ambient_color = {1.0f, 0.9f, 0.75f};
  view.scene().sun.set_angles(-40.0f, 20.0f);
  auto model = GltfModel::load_cached(FIGURE);
  ASSERT_NE(model, nullptr);
  auto fig = model->instantiate();
  ASSERT_NE(fig, nullptr);
  fig->animation().play("idle");
  view.scene().root().add_child(std::move(fig));
  view.camera().set_position({0.0f, 1.25f, 7.0f});
  view.camera().look_at({0.0f, 1.0f, 0.0f});
  view.update(0.1);
  ASSERT_TRUE(view.render(*renderer));
  ASSERT_NE(view.texture(), 0u);
  gl::Framebuffer probe;
  // Read the view's picture back through a framebuffer of its own texture.
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, view.texture(), 0);
  Image img = read_framebuffer(fbo, view.width(), view.height());
  glDeleteFramebuffers(1, &fbo);
  save_png(test::output_dir() + "/view3d.png", img);
  EXPECT_EQ(img.at(2, 2)[3], 0) << "corner should be clear";
  EXPECT_EQ(img.at(view.width() - 3, view.height() - 3)[3], 0);
  int covered = 0;
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) covered += img.at(x, y)[3] > 200;
  }
  // The figure stands in the middle and covers a few percent of the picture.
  EXPECT_GT(covered, view.width() * view.height() / 50);
  EXPECT_LT(covered, view.width() * view.height() / 2);
}

TEST(RenderDemo, MissingOrBrokenModelIsReportedAndSkipped) {
  WZ_REQUIRE_GL();
  static std::vector<std::string> lines;
  lines.clear();
  set_log_sink([](const char* line) { lines.push_back(line); });
  std::string missing = test::output_dir() + "/no_such_model.glb";
  EXPECT_EQ(GltfModel::load_cached(missing), nullptr);
  EXPECT_EQ(GltfModel::load_cached(missing), nullptr);
  set_log_sink(nullptr);
  ASSERT_EQ(lines.size(), 1u) << "reported once, not on every request";
  EXPECT_NE(lines[0].find("model skipped: " + missing), std::string::npos) << lines[0];

  // A scene whose model is missing still renders.
  Scene scene;
  Camera camera;
  DemoOptions opt;
  opt.model_path = missing;
  opt.terrain_cells = 8;
  opt.trees = 4;
  DemoScene demo = build_demo_scene(scene, camera, opt);
  EXPECT_EQ(demo.figure, nullptr);
  scene.update(0.05);
  test::gl_renderer()->render(scene, camera, 64, 64);
}

}  // namespace
}  // namespace wz
