#pragma once
// Shows a GL texture (an image, or the colour target of an off-screen 3D view) in its
// rectangle: stretched, or keeping its aspect inside or covering the rectangle.
#include "engine/canvas.h"
#include "engine/ui_widget.h"

namespace wz::ui {

class TextureView : public Widget {
 public:
  enum class Fit : uint8_t { Stretch, Contain, Cover };
  explicit TextureView(std::string name = "");

  void set_texture(CanvasTexture tex, int width, int height);
  CanvasTexture texture = CanvasTexture::gl(0);  // none until set
  int texture_w = 0, texture_h = 0;
  Fit fit = Fit::Contain;
  // Render targets are stored bottom row first.
  bool flip_v = false;
  Color tint = colors::WHITE;

  // Where the texture lands inside the widget, and which part of it (for Cover).
  void placement(Rect* where, Rect* uv) const;
  void draw(Canvas& canvas, const Theme& theme) override;
};

}  // namespace wz::ui
