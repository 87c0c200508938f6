/*
 * Three widgets turn pointer events into plain state for other code to read or into a callback.
 * The joystick and the lever each claim one pointer on press, follow it until release or cancel,
 * then return to zero; other pointers are refused by returning false, which leaves them free for
 * someone else. The skill button acts on the press itself and claims no pointer. Its cooldown and
 * flash run down in update(), while the draw methods only read state.
 */
#include "client/touch_controls.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/ui_style.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
using PE = ui::PointerEvent;

bool is_press(const PE& e) {
  return e.type == PE::Type::Press && e.button == 1;
}
bool is_end(const PE& e) {
  return e.type == PE::Type::Release || e.type == PE::Type::Cancel;
}

// Only vectors longer than 1 are shortened: (3, 4) becomes (0.6, 0.8), while (0.3, 0) stays, so a
// small push remains a small push. Zero is never divided.
glm::vec2 limited(glm::vec2 v) {
  const float l = glm::length(v);
  return l > 1.0f ? v / l : v;
}

}  // namespace

bool TouchControls::is_real_mouse(const InputEvent& e) {
  using S = InputEvent::Source;
  return (e.source == S::Mouse || e.source == S::Wheel) && !e.emulated;
}

// ---- joystick --------------------------------------------------------------------------------

TouchControls::Joystick::Joystick() : ui::Widget("joystick") {
  mouse_filter = ui::MouseFilter::Pass;
}

// Idle, the ring rests in the middle of the widget; held, it sits where the finger came down.
glm::vec2 TouchControls::Joystick::centre() const {
  return pointer_ == NO_POINTER ? size() * 0.5f : centre_;
}

bool TouchControls::Joystick::on_pointer(const PE& e) {
  if (is_press(e)) {
    // A second finger is not the joystick's; it may turn the camera.
    if (pointer_ != NO_POINTER || !e.inside) return false;
    pointer_ = e.pointer;
    // The press point becomes the zero point, so touching off-centre causes no jump. Pressed at x
    // 30 and moved to x 70, the stick reads 40 / 80 = 0.5.
    centre_ = e.pos;
    value = {0.0f, 0.0f};
    return true;
  }
  // A cancel (the control hidden, the window unfocused) lets go whichever pointer held it.
  if (e.pointer != pointer_ && e.type != PE::Type::Cancel) return false;
  if (e.type == PE::Type::Move) {
    value = limited((e.pos - centre_) / RADIUS);
    return true;
  }
  if (is_end(e)) {
    // The value has to be cleared along with the pointer, or readers would go on seeing the last
    // push. A cancel with nothing held also passes here and just resets again.
    value = {0.0f, 0.0f};
    pointer_ = NO_POINTER;
    return true;
  }
  return false;
}

void TouchControls::Joystick::draw(Canvas& canvas, const ui::Theme&) {
  const glm::vec2 c = centre();
  canvas.fill_circle(c, RADIUS, Color(0.05f, 0.04f, 0.03f, 0.28f));
  canvas.stroke_circle(c, RADIUS, 4.0f, Color(0.9f, 0.74f, 0.42f, 0.8f));
  canvas.fill_circle(c + value * RADIUS, KNOB_RADIUS, Color(0.95f, 0.92f, 0.85f, 0.5f));
}

// ---- altitude lever --------------------------------------------------------------------------

TouchControls::AltLever::AltLever() : ui::Widget("alt_lever") {
  mouse_filter = ui::MouseFilter::Pass;
}

bool TouchControls::AltLever::on_pointer(const PE& e) {
  // Unlike the joystick, the lever measures from the middle of the widget, not from the press
  // point. y grows downwards, hence middle minus position: in a widget 300 high, y 95 gives (150 -
  // 95) / 110 = 0.5, and anything above y 40 stays at 1.
  auto follow = [&] { value = std::clamp((size().y * 0.5f - e.pos.y) / TRAVEL, -1.0f, 1.0f); };
  if (is_press(e)) {
    if (pointer_ != NO_POINTER || !e.inside) return false;
    pointer_ = e.pointer;
    // The press already sets the value, so a touch away from the middle takes effect before any
    // move.
    follow();
    return true;
  }
  if (e.pointer != pointer_ && e.type != PE::Type::Cancel) return false;
  if (e.type == PE::Type::Move) {
    follow();
    return true;
  }
  if (is_end(e)) {
    value = 0.0f;
    pointer_ = NO_POINTER;
    return true;
  }
  return false;
}

void TouchControls::AltLever::draw(Canvas& canvas, const ui::Theme&) {
  const glm::vec2 mid = size() * 0.5f;
  // The extra 60 is one KNOB_RADIUS at each end, which keeps the knob inside the track at -1 and
  // 1. It has to change if the knob does.
  const float h = 2.0f * TRAVEL + 60.0f;
  const Rect track(mid.x - TRACK_WIDTH * 0.5f, mid.y - h * 0.5f, TRACK_WIDTH, h);
  canvas.fill_rounded_rect(track, TRACK_WIDTH * 0.5f, Color(0.05f, 0.04f, 0.03f, 0.45f));
  canvas.stroke_rounded_rect(track, TRACK_WIDTH * 0.5f, 2.0f, Color(0.9f, 0.74f, 0.42f, 0.6f));
  const Color arrow(0.95f, 0.92f, 0.85f, 0.7f);
  const float top = track.y + 10.0f, bottom = track.bottom() - 10.0f;
  canvas.fill_polygon({{mid.x, top}, {mid.x + 12.0f, top + 14.0f}, {mid.x - 12.0f, top + 14.0f}},
                      arrow);
  canvas.fill_polygon(
      {{mid.x, bottom}, {mid.x - 12.0f, bottom - 14.0f}, {mid.x + 12.0f, bottom - 14.0f}}, arrow);
  canvas.fill_circle({mid.x, mid.y - value * TRAVEL}, KNOB_RADIUS,
                     Color(0.95f, 0.92f, 0.85f, 0.6f));
}

// ---- circular button -------------------------------------------------------------------------

TouchControls::SkillButton::SkillButton(std::string l, std::string h, Color c)
    : ui::Widget("skill_button"), label(std::move(l)), hint(std::move(h)), color(c) {
  mouse_filter = ui::MouseFilter::Pass;
}

// Neither cooldown nor usable is looked at here: the handler is called in those states too and has
// to decide for itself.
void TouchControls::SkillButton::press() {
  flash = 1.0f;
  if (pressed) {
    // The copy keeps the callable alive if the handler replaces or clears pressed while it runs.
    auto fn = pressed;
    fn();
  }
}

// The radius comes from the width alone, so the widget is expected to be square. Its corners lie
// outside the face, and on_pointer lets presses there go by.
bool TouchControls::SkillButton::on_face(glm::vec2 p) const {
  const float r = size().x * 0.5f;
  return glm::distance(p, size() * 0.5f) <= r;
}

std::string TouchControls::SkillButton::face_text() const {
  // Rounding up means 0.2 s still shows 1, so a running cooldown never reads 0.
  if (cooldown > 0.0f) return std::to_string(int(std::ceil(cooldown)));
  return label;
}

bool TouchControls::SkillButton::on_pointer(const PE& e) {
  if (is_press(e)) {
    if (!on_face(e.pos)) return false;
    press();
    return true;
  }
  return false;
}

void TouchControls::SkillButton::update(float dt) {
  cooldown = std::max(0.0f, cooldown - dt);
  // A full flash fades in a quarter of a second.
  flash = std::max(0.0f, flash - 4.0f * dt);
}

void TouchControls::SkillButton::draw(Canvas& canvas, const ui::Theme& theme) {
  const glm::vec2 c = size() * 0.5f;
  const float r = size().x * 0.5f;
  // Round quads: a button with a running cooldown is drawn anew every frame.
  canvas.fill_disc_quad(c, r, Color(0.06f, 0.05f, 0.04f, 0.85f));
  canvas.fill_disc_quad(c, r * 0.86f, color.darkened(usable ? 0.1f : 0.6f));
  // Without a total there is no share to work out, and the test also prevents a division by zero;
  // the number from face_text() still shows.
  if (cooldown > 0.0f && cooldown_total > 0.0f) {
    const float share = std::clamp(cooldown / cooldown_total, 0.0f, 1.0f);
    // The dark slice shrinks with the time left: 3 s of 12 gives a share of 0.25, a slice from
    // -PI/2 to 0.
    canvas.fill_pie(c, r * 0.86f, -0.5f * PI, -0.5f * PI + 2.0f * PI * share,
                    Color(0.0f, 0.0f, 0.0f, 0.55f));
  }
  canvas.stroke_circle_quad(c, r - 1.5f, 3.0f, theme.gold.lerp(colors::WHITE, flash));
  canvas.stroke_circle_quad(c, r * 0.86f, 1.0f, Color(0.0f, 0.0f, 0.0f, 0.6f));
  TextStyle style;
  style.size = std::clamp(0.32f * r, 12.0f, 20.0f);
  style.align = TextAlign::Center;
  style.outline = 3.0f;
  style.color = theme.text;
  style.max_width = size().x - 8.0f;
  // A long word on a small button ("Charakter") gets a smaller size before it would be cut.
  const std::string text = face_text();
  TextStyle free = style;
  free.max_width = 0.0f;
  const float wide = canvas.measure_text(text, free).x;
  // On a button 80 wide the size starts at 0.32 * 40 = 12.8 and 72 units are free. A word
  // measuring 96 is set at 12.8 * 72 / 96 = 9.6. Below 9 it shrinks no further, and max_width
  // still applies.
  if (wide > style.max_width) style.size = std::max(9.0f, style.size * style.max_width / wide);
  canvas.text({c.x, c.y + style.size * 0.35f}, text, style);
  if (!hint.empty()) {
    TextStyle hs;
    hs.size = 12.0f;
    hs.align = TextAlign::Center;
    hs.color = theme.text;
    const float w = std::max(18.0f, canvas.measure_text(hint, hs).x + 8.0f);
    // The right edge stays 2 units beyond the button whatever the width, so a longer hint grows to
    // the left.
    const Rect bubble(size().x - w + 2.0f, -2.0f, w, 18.0f);
    canvas.fill_rounded_rect(bubble, 6.0f, Color(0.05f, 0.04f, 0.03f, 0.85f));
    canvas.text({bubble.center().x, bubble.y + 13.0f}, hint, hs);
  }
}

}  // namespace wz
