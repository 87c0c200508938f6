#pragma once
// A styled plate that holds its children inside its content margins (each child fills the
// content area unless its align flags say otherwise). Without a style of its own it uses the
// theme's panel style.
#include <optional>

#include "engine/ui_style.h"
#include "engine/ui_widget.h"

namespace wz::ui {

class Panel : public Widget {
 public:
  explicit Panel(std::string name = "");
  std::optional<StyleBox> style;

  const StyleBox& current_style() const;
  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  void layout_children() override;
  void draw(Canvas& canvas, const Theme& theme) override;
};

}  // namespace wz::ui
