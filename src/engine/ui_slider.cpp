/*
 * Maps a horizontal position or a step action to a number and draws it as a track with a round
 * handle. User input goes through change(), which snaps, stores and then reports a real change;
 * set_value() snaps and stores silently. value_from_x() and draw() use the same inset of GRAB_R at
 * both ends, so the handle's centre stays under the pointer, apart from snapping.
 */
#include "engine/ui_slider.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace wz::ui {

static constexpr float GRAB_R = 9;

Slider::Slider(float mn, float mx, float st, std::string name)
    : Widget(std::move(name)), min_value(mn), max_value(std::max(mn, mx)), step(st) {
  mouse_filter = MouseFilter::Stop;
  focusable = true;
  // The upper limit was raised to at least min_value above, as std::clamp needs ordered bounds.
  value_ = min_value;
}

float Slider::snap(float v) const {
  // NaN is the one value unequal to itself; std::clamp would let it through.
  if (!(v == v)) v = min_value;
  v = std::clamp(v, min_value, max_value);
  // The grid starts at min_value, not at zero. The second clamp matters when the range is no whole
  // number of steps: for 0 to 1 by 0.6, 1 rounds to two steps, 1.2, and comes back to 1.
  if (step > 0)
    v = std::clamp(min_value + std::round((v - min_value) / step) * step, min_value, max_value);
  return v;
}

void Slider::set_value(float v) {
  value_ = snap(v);
}

void Slider::change(float v) {
  v = snap(v);
  // Compared after snapping, so a drag within one step fires nothing.
  if (v == value_) return;
  value_ = v;
  if (on_changed) {
    // Calls a copy, so the handler may replace on_changed while it runs.
    auto fn = on_changed;
    fn(v);
  }
}

float Slider::value_from_x(float x) const {
  float w = size().x - 2 * GRAB_R;
  // At a width of 200 the travel is 182, so x = 100 gives 91 / 182 = 0.5. Without any travel the
  // result is min_value.
  float f = w > 0 ? (x - GRAB_R) / w : 0;
  return min_value + std::clamp(f, 0.0f, 1.0f) * (max_value - min_value);
}

bool Slider::on_pointer(const PointerEvent& e) {
  using T = PointerEvent::Type;
  // A disabled slider still claims the press, but does nothing with it.
  if (disabled()) return e.type == T::Press;
  switch (e.type) {
    case T::Press:
      if (e.button != 1) return false;
      dragging_ = true;
      change(value_from_x(e.pos.x));
      return true;
    case T::Move:
      if (!dragging_) return false;
      change(value_from_x(e.pos.x));
      return true;
    case T::Release:
    case T::Cancel:
      dragging_ = false;
      return true;
    default:
      return false;
  }
}

bool Slider::on_action(const InputEvent& e) {
  if (disabled()) return false;
  // Without a step, an action moves by a twentieth of the range.
  float s = step > 0 ? step : (max_value - min_value) / 20.0f;
  if (e.pressed("ui_left", true)) {
    change(value_ - s);
    return true;
  }
  if (e.pressed("ui_right", true)) {
    change(value_ + s);
    return true;
  }
  return false;
}

void Slider::draw(Canvas& canvas, const Theme& t) {
  glm::vec2 sz = size();
  float cy = sz.y * 0.5f;
  Rect track(GRAB_R, cy - 3, std::max(0.0f, sz.x - 2 * GRAB_R), 6);
  canvas.fill_rounded_rect(track, 3, t.slider_track);
  // An empty range would divide by zero; the handle then rests at the left end.
  float f = max_value > min_value ? (value_ - min_value) / (max_value - min_value) : 0;
  Rect fill = track;
  fill.w *= f;
  Color fc = disabled() ? t.slider_fill.darkened(0.5f) : t.slider_fill;
  if (fill.w > 0.5f) canvas.fill_rounded_rect(fill, 3, fc);
  glm::vec2 g(track.x + track.w * f, cy);
  canvas.fill_circle(g + glm::vec2(0, 1.5f), GRAB_R, Color(0, 0, 0, 0.35f));
  canvas.fill_circle(g, GRAB_R, disabled() ? t.grabber.darkened(0.5f) : t.grabber);
  canvas.stroke_circle(g, GRAB_R - 1, 2, t.grabber_border);
}

void Slider::draw_over(Canvas& canvas, const Theme& t) {
  if (has_focus() && ui()->focus_visible()) t.focus.draw(canvas, Rect({0, 0}, size()).grown(2));
}

}  // namespace wz::ui
