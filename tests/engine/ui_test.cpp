#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/gl_fixture.h"
#include "engine/gl_util.h"
#include "engine/input.h"
#include "engine/screenshot.h"
#include "engine/ui_panel_support.h"
#include "engine/ui_widgets.h"

namespace wz {
namespace {

using namespace wz::ui;

Font& test_font() {
  static Font font;
  static bool loaded = font.load_default();
  EXPECT_TRUE(loaded) << font.error();
  return font;
}

SDL_Event mouse_motion(glm::vec2 p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = int(p.x);
  e.motion.y = int(p.y);
  return e;
}

TEST(UiPicture, PanelWithEveryWidget) {
  WZ_REQUIRE_GL();
  Font& font = test_font();
  Input input;
  Ui ui(font, &input);
  const int W = 960, H = 640;
  ui.set_screen(W, H);
  test::WidgetGallery g = test::build_gallery(ui);

  // Stand-in for an off-screen 3D view: a figure-like disc on a transparent ground,
  // premultiplied, stored bottom row first like a render target.
  const int TS = 64;
  std::vector<uint8_t> px(TS * TS * 4, 0);
  for (int y = 0; y < TS; ++y)
    for (int x = 0; x < TS; ++x) {
      float dx = x - 31.5f, dy = (TS - 1 - y) - 24.0f;
      float a = std::clamp(22.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      if (y < 8 && std::abs(dx) < 24) a = 1;  // a floor strip at the bottom of the picture
      uint8_t* p = &px[(y * TS + x) * 4];
      p[0] = uint8_t(200 * a), p[1] = uint8_t(120 * a), p[2] = uint8_t(60 * a),
      p[3] = uint8_t(255 * a);
    }
  gl::Texture tex;
  tex.create(TS, TS, gl::TextureFormat::kRgba8, px.data(), {false, false, true});
  g.view->set_texture(CanvasTexture::gl(tex.id(), true), TS, TS);
  g.view->flip_v = true;

  ui.update(0.016f);
  g.fields[0]->grab_focus();
  g.fields[0]->set_caret(3);
  glm::vec2 hover = g.buttons[0]->global_rect().center();
  SDL_Event m = mouse_motion(hover);
  ui.handle(m, input.handle(m));
  for (int i = 0; i < 4; ++i) ui.update(0.2f);  // past the tooltip delay
  g.scroll->scroll_to(40);

  gl::Framebuffer fb;
  std::string err;
  ASSERT_TRUE(fb.create(W, H, {gl::TextureFormat::kRgba8}, false, &err)) << err;
  fb.bind();
  glViewport(0, 0, W, H);
  glClearColor(0.18f, 0.26f, 0.22f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Canvas canvas;
  canvas.set_font(&font);
  canvas.begin(W, H);
  ui.draw(canvas);
  CanvasRenderer renderer;
  ASSERT_TRUE(renderer.init(&err)) << err;
  renderer.render(canvas, font, W, H);
  // Plates, text and shapes share batches; the clipped scroll list and the texture split them.
  EXPECT_LE(renderer.last_draw_calls(), 6);
  for (auto& c : canvas.commands())
    printf("cmd kind=%d id=%u clip=%d %.0f,%.0f %.0fx%.0f n=%u\n", int(c.texture.kind),
           c.texture.id, c.clipped, c.clip.x, c.clip.y, c.clip.w, c.clip.h, c.index_count);
  Image img = read_framebuffer(fb.id(), W, H);
  gl::Framebuffer::bind_default(W, H);
  renderer.release();
  ASSERT_TRUE(save_png(test::output_dir() + "/ui_panel.png", img, &err)) << err;

  // Not blank: many colours, the panel plate differs from the ground around it, the title
  // is drawn in gold.
  std::set<uint32_t> colours;
  int gold = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = img.at(x, y);
      colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
      if (std::abs(p[0] - 230) < 20 && std::abs(p[1] - 189) < 20 && std::abs(p[2] - 107) < 25)
        ++gold;
    }
  EXPECT_GT(colours.size(), 500u);
  EXPECT_GT(gold, 200);
  Rect pr = g.panel->global_rect();
  const uint8_t* outside = img.at(4, 4);
  const uint8_t* plate = img.at(int(pr.x + 6), int(pr.center().y));
  EXPECT_GT(std::abs(outside[1] - plate[1]), 20);
  font.release_gl();
}

}  // namespace
}  // namespace wz
