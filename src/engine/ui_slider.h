#pragma once
// A horizontal value slider: drag or click to set, ui_left/ui_right (keys, d-pad, stick) to
// step while focused. The value is kept within [min, max] and on the step grid.
#include <functional>

#include "engine/ui_widget.h"

namespace wz::ui {

class Slider : public Widget {
 public:
  explicit Slider(float min = 0, float max = 1, float step = 0.05f, std::string name = "");
  float min_value, max_value, step;

  float value() const { return value_; }
  // Sets without firing on_changed.
  void set_value(float v);
  std::function<void(float)> on_changed;

  glm::vec2 content_min_size() const override { return {140, 28}; }
  bool on_pointer(const PointerEvent& e) override;
  bool on_action(const InputEvent& e) override;
  bool keeps_drag() const override { return true; }
  void draw(Canvas& canvas, const Theme& theme) override;
  void draw_over(Canvas& canvas, const Theme& theme) override;

 private:
  float snap(float v) const;
  void change(float v);
  float value_from_x(float x) const;
  float value_ = 0;
  bool dragging_ = false;
};

}  // namespace wz::ui
