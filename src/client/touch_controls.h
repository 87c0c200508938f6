#pragma once
// The on-screen controls: the joystick that walks the hero, the altitude lever of dragon flight,
// and the circular buttons of the HUD (skills, target, interact, potion, mount, fly and the top
// row). They see every press before the game view does and keep what lands on them: a press on
// the joystick is never also a camera drag, with a finger or with the mouse.
#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/color.h"
#include "engine/ui_widget.h"

namespace wz {

struct InputEvent;

struct TouchControls {
  static constexpr int NO_POINTER = -2;

  // A mouse event that SDL did not make from a touch.
  static bool is_real_mouse(const InputEvent& e);

  class Joystick;
  class AltLever;
  class SkillButton;
};

class TouchControls::Joystick : public ui::Widget {
 public:
  static constexpr float RADIUS = 80.0f;
  static constexpr float KNOB_RADIUS = 34.0f;

  Joystick();
  // Where the thumb is, relative to where it came down, in RADIUS units (length up to 1).
  glm::vec2 value{0.0f, 0.0f};
  int tracked() const { return pointer_; }
  glm::vec2 centre() const;

  bool on_pointer(const ui::PointerEvent& e) override;
  void draw(Canvas& canvas, const ui::Theme& theme) override;

 private:
  int pointer_ = NO_POINTER;
  glm::vec2 centre_{0.0f, 0.0f};
};

class TouchControls::AltLever : public ui::Widget {
 public:
  static constexpr float TRAVEL = 110.0f;
  static constexpr float TRACK_WIDTH = 52.0f;
  static constexpr float KNOB_RADIUS = 30.0f;

  AltLever();
  // -1 … 1, up positive; back to 0 when let go.
  float value = 0.0f;
  int tracked() const { return pointer_; }

  bool on_pointer(const ui::PointerEvent& e) override;
  void draw(Canvas& canvas, const ui::Theme& theme) override;

 private:
  int pointer_ = NO_POINTER;
};

class TouchControls::SkillButton : public ui::Widget {
 public:
  SkillButton(std::string label = "", std::string hint = "", Color color = {0.4f, 0.4f, 0.4f});

  std::function<void()> pressed;
  std::string label;
  std::string hint;
  Color color;
  float cooldown = 0.0f;  // seconds left
  float cooldown_total = 0.0f;
  bool usable = true;
  float flash = 0.0f;

  // Presses it as a tap would.
  void press();
  // Whether a point (own units) lies on the round face.
  bool on_face(glm::vec2 p) const;
  // The text in the middle: the label, or the whole seconds left while cooling down.
  std::string face_text() const;

  bool on_pointer(const ui::PointerEvent& e) override;
  void update(float dt) override;
  void draw(Canvas& canvas, const ui::Theme& theme) override;
};

}  // namespace wz
