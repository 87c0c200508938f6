#pragma once
// A text of one style: one line or several (at newlines), optionally wrapped to its width or cut
// with "…" to fit, with an optional outline. Labels let the pointer through by default.
#include <optional>
#include <string>

#include "engine/color.h"
#include "engine/font.h"
#include "engine/ui_widget.h"

namespace wz::ui {

class Label : public Widget {
 public:
  explicit Label(std::string text = "", std::string name = "");

  void set_text(std::string text);
  const std::string& text() const { return text_; }

  float font_size = 0;  // 0: the theme's
  FontStyle font_style = FontStyle::Regular;
  std::optional<Color> color;  // default: the theme's text colour
  float outline = 0;           // full stroke width
  Color outline_color{0, 0, 0, 1};
  TextAlign align = TextAlign::Left;
  float valign = 0.5f;  // 0 top, 0.5 middle, 1 bottom
  bool wrap = false;
  bool elide = false;  // cut to the width with "…" (one line)

  float effective_size() const;
  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  void draw(Canvas& canvas, const Theme& theme) override;

 private:
  std::string text_;
};

}  // namespace wz::ui
