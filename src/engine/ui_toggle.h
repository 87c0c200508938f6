#pragma once
// An on/off switch with its label on the left and a sliding knob on the right ("Musik und Ton",
// "Helm"). A Button in toggle mode that draws itself as a switch.
#include "engine/ui_button.h"

namespace wz::ui {

class Toggle : public Button {
 public:
  static constexpr float TRACK_W = 42, TRACK_H = 22;
  explicit Toggle(std::string text = "", bool on = false, std::string name = "");

  glm::vec2 content_min_size() const override;
  void update(float dt) override;
  void draw(Canvas& canvas, const Theme& theme) override;

 private:
  float knob_ = -1;  // eased knob position 0..1
};

}  // namespace wz::ui
