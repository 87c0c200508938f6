/*
 * Draws a texture into the widget's box, stretched, fitted whole or cropped to fill. placement()
 * turns the fit mode and both aspect ratios into a target rectangle and texture coordinates, which
 * draw() hands to the canvas.
 */
#include "engine/ui_texture_view.h"

#include <algorithm>

namespace wz::ui {

TextureView::TextureView(std::string name) : Widget(std::move(name)) {
  mouse_filter = MouseFilter::Ignore;
}

void TextureView::set_texture(CanvasTexture tex, int width, int height) {
  texture = tex;
  texture_w = width;
  texture_h = height;
}

void TextureView::placement(Rect* where, Rect* uv) const {
  Rect r({0, 0}, size());
  Rect u(0, 0, 1, 1);
  // Without a usable size there is no aspect ratio, so the texture is stretched.
  if (fit != Fit::Stretch && texture_w > 0 && texture_h > 0 && r.w > 0 && r.h > 0) {
    float ta = float(texture_w) / float(texture_h), ra = r.w / r.h;
    if (fit == Fit::Contain) {
      if (ta > ra) {
        // A 200x100 texture in a 100x100 box becomes 50 high and starts at y = 25.
        float h = r.w / ta;
        r = Rect(0, (r.h - h) * 0.5f, r.w, h);
      } else {
        float w = r.h * ta;
        r = Rect((r.w - w) * 0.5f, 0, w, r.h);
      }
    } else if (ta > ra) {
      // The same texture filling that box shows its middle half: u from 0.25 to 0.75.
      float part = ra / ta;
      u = Rect((1 - part) * 0.5f, 0, part, 1);
    } else {
      float part = ta / ra;
      u = Rect(0, (1 - part) * 0.5f, 1, part);
    }
  }
  // Applied after cropping, so it mirrors just the visible part.
  if (flip_v) u = Rect(u.x, u.bottom(), u.w, -u.h);
  if (where) *where = r;
  if (uv) *uv = u;
}

void TextureView::draw(Canvas& canvas, const Theme&) {
  // OpenGL reserves the name 0 for no texture.
  if (texture.kind == CanvasTexture::Kind::Gl && texture.id == 0) return;
  Rect where, uv;
  placement(&where, &uv);
  canvas.textured_rect(where, texture, uv, tint);
}

}  // namespace wz::ui
