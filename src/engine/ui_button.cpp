/*
 * Measures, draws and operates a pressable text plate. A press of button 1 sets armed_, a release
 * inside the button then calls press(), and ui_accept calls press() directly, so both callbacks
 * start from that one method. Measuring for a width and drawing both go through style_for() and
 * text_lines(), which keeps the reported height in step with the lines drawn.
 */
#include "engine/ui_button.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace wz::ui {

Button::Button(std::string text, std::string name)
    : Widget(std::move(name)), text_(std::move(text)) {
  mouse_filter = MouseFilter::Stop;
  focusable = true;
}

float Button::text_size() const {
  if (font_size > 0) return font_size;
  Ui* u = ui();
  return u ? u->theme().font_size : 16.0f;
}

std::vector<std::string> Button::text_lines(float width, float* px) const {
  Ui* u = ui();
  float size = text_size();
  if (!u || !wrap) {
    if (px) *px = size;
    return u ? u->lines(text_, size, font_style) : std::vector<std::string>{};
  }
  std::string text = text_;
  if (fit_words) {
    auto widest = [&](float at) {
      float w = 0;
      size_t i = 0;
      while (i < text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", i), text.size());
        if (end > i)
          w = std::max(w,
                       u->text_size(std::string_view(text).substr(i, end - i), at, font_style).x);
        i = end + 1;
      }
      return w;
    };
    const float least = size * FIT_MIN;
    while (size > least && widest(size) > width) size = std::max(least, size - 0.5f);
    if (widest(size) > width) {
      // Still too wide at the least size: cut the long words rather than split them.
      std::string cut;
      size_t i = 0;
      while (i <= text.size()) {
        const size_t end = std::min(text.find_first_of(" \n", i), text.size());
        const std::string_view word = std::string_view(text).substr(i, end - i);
        cut += u->text_size(word, size, font_style).x > width
                   ? u->elide(word, size, width, font_style)
                   : std::string(word);
        // Copying the blank or newline back keeps the word boundaries, so the cut text still
        // breaks where the original could.
        if (end < text.size()) cut += text[end];
        i = end + 1;
      }
      text = std::move(cut);
    }
  }
  if (px) *px = size;
  return u->lines(text, size, font_style, width);
}

// The order of the tests is the priority: disabled beats armed, armed beats toggled, and toggled
// beats hover, so a switched-on button shows no hover style.
const StyleBox& Button::style_for(const Theme& t) const {
  if (disabled()) return style_disabled ? *style_disabled : t.button_disabled;
  if (armed_) return style_pressed ? *style_pressed : t.button_pressed;
  if (toggle_mode && pressed) return style_toggled ? *style_toggled : t.button_toggled;
  if (hovered()) return style_hover ? *style_hover : t.button_hover;
  return style_normal ? *style_normal : t.button;
}

glm::vec2 Button::content_min_size() const {
  Ui* u = ui();
  if (!u) return {0, 0};
  const StyleBox& s = style_for(u->theme());
  float px = text_size();
  glm::vec2 text = u->lines_size(u->lines(text_, px, font_style), px, font_style);
  // A wrapping button may be as narrow as its parent makes it.
  glm::vec2 m(wrap ? s.margin_h() : text.x + s.margin_h(), text.y + s.margin_v());
  m.y = std::max(m.y, u->theme().button_min_height);
  return m;
}

float Button::height_for_width(float width) const {
  Ui* u = ui();
  if (!u || !wrap) return min_size().y;
  const StyleBox& s = style_for(u->theme());
  float px = 0;
  // At width 120 with margins of 20 the text wraps to 100. The floor of 1 keeps the width positive
  // when the margins are wider than the button, and px returns the shrunken size for the line
  // height below.
  auto lines = text_lines(std::max(1.0f, width - s.margin_h()), &px);
  float h = u->line_height(px, font_style) * float(lines.size()) + s.margin_v();
  return std::max({h, min_size().y});
}

void Button::press() {
  if (disabled()) return;
  if (toggle_mode) {
    pressed = !pressed;
    bool state = pressed;
    auto toggled = on_toggled;
    auto fn = on_pressed;
    // Either callback may destroy this button: only locals from here on.
    if (toggled) toggled(state);
    if (fn) fn();
  } else {
    fire(on_pressed);
  }
}

bool Button::on_pointer(const PointerEvent& e) {
  using T = PointerEvent::Type;
  if (e.type == T::Press) {
    // A disabled button consumes the press without arming; an enabled one leaves buttons other
    // than 1 unhandled.
    if (e.button != 1 || disabled()) return disabled();
    armed_ = true;
    return true;
  }
  if (e.type == T::Release) {
    bool was = armed_;
    // Disarmed before press(), because a callback may destroy this button and no member may be
    // touched afterwards.
    armed_ = false;
    if (was && e.inside) press();
    return true;
  }
  if (e.type == T::Cancel) {
    armed_ = false;
    return true;
  }
  return false;
}

bool Button::on_action(const InputEvent& e) {
  if (e.pressed("ui_accept")) {
    press();
    return true;
  }
  return false;
}

void Button::set_disabled(bool d) {
  Widget::set_disabled(d);
  // Without this, a button disabled while held would stay armed and could fire on release if
  // enabled again in between.
  if (d) armed_ = false;
}

void Button::draw_label(Canvas& canvas, const Theme& t, const Rect& r) {
  if (text_.empty()) return;
  Ui* u = ui();
  if (!u) return;
  TextStyle st;
  // text_lines() also writes the fitted size into st.size, so the text is drawn at the size it was
  // wrapped at.
  std::vector<std::string> lines = text_lines(wrap ? r.w : 0, &st.size);
  st.style = font_style;
  st.align = align;
  if (disabled())
    st.color = t.text_disabled;
  else if ((hovered() || armed_) && text_hover_color)
    st.color = *text_hover_color;
  else
    st.color = text_color.value_or(t.text);
  st.max_width = r.w;
  u->draw_lines(canvas, lines, r, st);
}

void Button::draw(Canvas& canvas, const Theme& t) {
  const StyleBox& s = style_for(t);
  Rect r({0, 0}, size());
  s.draw(canvas, r);
  draw_label(canvas, t, s.content(r));
}

void Button::draw_over(Canvas& canvas, const Theme& t) {
  if (has_focus() && ui()->focus_visible()) t.focus.draw(canvas, Rect({0, 0}, size()).grown(2));
}

}  // namespace wz::ui
