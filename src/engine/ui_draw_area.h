#pragma once
// A widget drawn by a callback (the HUD's frames, minimap and overlays draw themselves with the
// canvas). Lets the pointer through unless its filter is changed.
#include <functional>

#include "engine/ui_widget.h"

namespace wz::ui {

class DrawArea : public Widget {
 public:
  explicit DrawArea(std::string name = "");
  std::function<void(Canvas&, glm::vec2 size)> on_draw;
  std::function<void(float dt)> on_update;

  void update(float dt) override;
  void draw(Canvas& canvas, const Theme& theme) override;
};

}  // namespace wz::ui
