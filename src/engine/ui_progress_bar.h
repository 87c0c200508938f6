#pragma once
// A bar filled to value / (max - min), optionally labelled (a percentage or any text, e.g.
// "120 / 300"). The default look is the theme's bar style; fill_color recolours the fill.
#include <optional>
#include <string>

#include "engine/color.h"
#include "engine/ui_style.h"
#include "engine/ui_widget.h"

namespace wz::ui {

class ProgressBar : public Widget {
 public:
  explicit ProgressBar(std::string name = "");
  float min_value = 0, max_value = 100, value = 0;
  bool show_percentage = false;
  std::string label;  // drawn centred when not empty (instead of a percentage)
  float font_size = 12;
  std::optional<Color> fill_color;
  std::optional<StyleBox> background, fill;

  float fraction() const;
  glm::vec2 content_min_size() const override { return {20, 8}; }
  void draw(Canvas& canvas, const Theme& theme) override;
};

}  // namespace wz::ui
