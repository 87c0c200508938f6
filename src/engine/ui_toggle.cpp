/*
 * Draws a toggle-mode button as a label with a sliding switch at its right. The inherited pressed
 * flag holds the state; update() eases knob_ towards it, and draw() turns knob_ into the track's
 * colour and the knob's place.
 */
#include "engine/ui_toggle.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/ui.h"

namespace wz::ui {

Toggle::Toggle(std::string text, bool on, std::string name)
    : Button(std::move(text), std::move(name)) {
  toggle_mode = true;
  pressed = on;
  align = TextAlign::Left;
  StyleBox plain;
  plain.margins(4, 4);
  style_normal = style_pressed = style_toggled = style_disabled = plain;
  style_hover = plain;
  style_hover->bg = Color(1, 1, 1, 0.05f);
  style_hover->radius = 6;
}

glm::vec2 Toggle::content_min_size() const {
  glm::vec2 m = Button::content_min_size();
  m.x += TRACK_W + 12;
  return m;
}

void Toggle::update(float dt) {
  float target = pressed ? 1.0f : 0.0f;
  // A negative knob_ means no update has run yet, so the first one snaps to the state instead of
  // sliding.
  if (knob_ < 0) knob_ = target;
  // A full slide takes an eighth of a second; min and max stop it exactly at the target.
  float step = dt * 8.0f;
  knob_ = knob_ < target ? std::min(target, knob_ + step) : std::max(target, knob_ - step);
}

void Toggle::draw(Canvas& canvas, const Theme& t) {
  const StyleBox& s = style_for(t);
  Rect r({0, 0}, size());
  s.draw(canvas, r);
  Rect content = s.content(r);
  Rect label = content;
  label.w = std::max(0.0f, label.w - TRACK_W - 12);
  draw_label(canvas, t, label);
  float k = knob_ < 0 ? (pressed ? 1.0f : 0.0f) : knob_;
  Rect track(content.right() - TRACK_W, content.center().y - TRACK_H * 0.5f, TRACK_W, TRACK_H);
  Color on = t.switch_on, off = t.switch_off;
  Color fill = off.lerp(on, k);
  if (disabled()) fill = fill.with_alpha(0.5f);
  canvas.fill_rounded_rect(track, TRACK_H * 0.5f, fill);
  canvas.stroke_rounded_rect(track, TRACK_H * 0.5f, 1, t.gold.darkened(0.35f));
  float rad = TRACK_H * 0.5f - 3;
  // With TRACK_H 22 the radius is 8, so the centre runs from track.x + 11 (off) to track.x + 31
  // (on).
  glm::vec2 c(track.x + 3 + rad + (TRACK_W - 6 - 2 * rad) * k, track.center().y);
  canvas.fill_circle(c + glm::vec2(0, 1), rad, Color(0, 0, 0, 0.35f));
  canvas.fill_circle(c, rad, disabled() ? t.knob.darkened(0.4f) : t.knob);
}

}  // namespace wz::ui
