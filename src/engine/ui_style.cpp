/*
 * Paints flat boxes and fills in the default look of the widgets. StyleBox::draw() layers shadow,
 * background and border, skipping those that are transparent or have no size, so a default
 * StyleBox paints nothing. Theme::hud() builds a base style for buttons and one for fields, copies
 * it into each state and changes what differs; theme values it does not set keep the defaults from
 * their declarations.
 */
#include "engine/ui_style.h"

#include "engine/canvas.h"

namespace wz::ui {

void StyleBox::draw(Canvas& canvas, const Rect& r) const {
  if (r.empty()) return;
  if (shadow.a > 0 && shadow_size > 0) {
    Rect s = r;
    // Only the shadow is shifted; background and border stay on r.
    s.x += shadow_offset.x;
    s.y += shadow_offset.y;
    canvas.fill_rounded_rect_shadow(s, radius, shadow_size, shadow);
  }
  if (bg.a > 0) canvas.fill_rounded_rect(r, radius, bg);
  if (border.a > 0 && border_width > 0) canvas.stroke_rounded_rect(r, radius, border_width, border);
}

// shadow_offset stays zero, so the shadow spreads evenly on all sides.
StyleBox Theme::panel_style(float alpha) {
  StyleBox s;
  s.bg = Color(0.12f, 0.09f, 0.06f, alpha);
  s.border = GOLD.darkened(0.15f);
  s.border_width = 2;
  s.radius = 8;
  s.margins(10);
  s.shadow = Color(0, 0, 0, 0.4f);
  s.shadow_size = 4;
  return s;
}

StyleBox Theme::bar_background() {
  StyleBox s;
  s.bg = Color(0.05f, 0.04f, 0.03f, 0.9f);
  s.radius = 4;
  return s;
}

StyleBox Theme::bar_fill_style(Color fill) {
  StyleBox s;
  s.bg = fill;
  // Same radius as bar_background(), so the corners of the fill follow those of the bar.
  s.radius = 4;
  return s;
}

Theme Theme::hud() {
  Theme t;
  t.panel = panel_style();
  StyleBox b;
  b.bg = Color(0.16f, 0.12f, 0.08f, 0.95f);
  b.border = Color(0.45f, 0.34f, 0.2f, 1.0f);
  b.border_width = 1;
  b.radius = 6;
  b.margins(12, 6);
  // b must be complete before it is copied; later changes to it would not reach the states.
  t.button = b;
  t.button_hover = b;
  t.button_hover.bg = Color(0.24f, 0.18f, 0.11f, 0.95f);
  t.button_hover.border = GOLD.darkened(0.15f);
  t.button_pressed = b;
  t.button_pressed.bg = Color(0.09f, 0.07f, 0.05f, 0.95f);
  t.button_pressed.border = GOLD;
  // The border gets thicker but the margins stay, so the content area does not move when the
  // button is pressed.
  t.button_pressed.border_width = 2;
  t.button_disabled = b;
  t.button_disabled.bg = Color(0.12f, 0.1f, 0.08f, 0.7f);
  t.button_disabled.border = Color(0.3f, 0.25f, 0.2f, 0.8f);
  t.button_toggled = b;
  t.button_toggled.bg = Color(0.33f, 0.24f, 0.11f, 0.95f);
  t.button_toggled.border = GOLD;
  t.button_toggled.border_width = 2;
  // The background is left transparent, as this box is drawn over the focused widget and must not
  // cover it.
  t.focus.border = GOLD.lightened(0.2f);
  t.focus.border_width = 2;
  t.focus.radius = 7;
  StyleBox f;
  f.bg = Color(0.06f, 0.045f, 0.03f, 0.92f);
  f.border = Color(0.42f, 0.32f, 0.2f, 1.0f);
  f.border_width = 1;
  f.radius = 5;
  f.margins(8, 5);
  t.field = f;
  // Keep the margins of the three field styles equal: TextField draws with the style of its state,
  // but takes its minimum height, pointer offsets and input area from field.
  t.field_focus = f;
  t.field_focus.border = GOLD;
  t.field_focus.border_width = 1.5f;
  t.field_read_only = f;
  t.field_read_only.bg = Color(0.1f, 0.08f, 0.06f, 0.7f);
  t.bar_bg = bar_background();
  t.bar_fill = bar_fill_style(Color(0.85f, 0.65f, 0.2f, 1.0f));
  t.tooltip = panel_style(0.95f);
  // Replaces the panel's radius and margins; its colours, border and shadow remain.
  t.tooltip.radius = 6;
  t.tooltip.margins(8, 6);
  t.scroll_track.bg = Color(0.05f, 0.04f, 0.03f, 0.5f);
  t.scroll_track.radius = 3;
  t.scroll_grabber.bg = GOLD.darkened(0.3f).with_alpha(0.85f);
  t.scroll_grabber.radius = 3;
  return t;
}

}  // namespace wz::ui
