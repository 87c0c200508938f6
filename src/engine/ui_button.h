#pragma once
// A pressable plate with (multi-line) text. Fires on_pressed when a press is released over it,
// or on ui_accept while focused. In toggle mode every press flips `pressed` and fires
// on_toggled. Disabled buttons draw dimmed and take no presses (their tooltip still shows).
// Styles and the text colour can be overridden per button (the class buttons are restyled by
// what is chosen).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/font.h"
#include "engine/ui_style.h"
#include "engine/ui_widget.h"

namespace wz::ui {

class Button : public Widget {
 public:
  explicit Button(std::string text = "", std::string name = "");

  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }

  bool toggle_mode = false;
  // In toggle mode, whether it is switched on. Setting it fires nothing.
  bool pressed = false;
  float font_size = 0;  // 0: the theme's
  FontStyle font_style = FontStyle::Regular;
  TextAlign align = TextAlign::Center;
  bool wrap = false;  // wrap the text to the button's width
  // With wrap: never break inside a word. The text shrinks (to FIT_MIN of its size at most) until
  // its widest word fits; a word still too wide is cut with "…".
  bool fit_words = false;
  static constexpr float FIT_MIN = 0.75f;
  std::optional<Color> text_color, text_hover_color;
  std::optional<StyleBox> style_normal, style_hover, style_pressed, style_disabled, style_toggled;

  std::function<void()> on_pressed;
  std::function<void(bool)> on_toggled;

  // Presses it as a click would (fires the callbacks unless disabled).
  void press();
  bool armed() const { return armed_; }  // held down right now

  // The lines drawn into a content width and the size they are drawn at.
  std::vector<std::string> text_lines(float width, float* px) const;

  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  bool on_pointer(const PointerEvent& e) override;
  bool on_action(const InputEvent& e) override;
  void draw(Canvas& canvas, const Theme& theme) override;
  void draw_over(Canvas& canvas, const Theme& theme) override;
  void set_disabled(bool d) override;

 protected:
  const StyleBox& style_for(const Theme& theme) const;
  float text_size() const;
  // Draws the label inside a rectangle (own units).
  void draw_label(Canvas& canvas, const Theme& theme, const Rect& r);

 private:
  std::string text_;
  bool armed_ = false;
};

}  // namespace wz::ui
