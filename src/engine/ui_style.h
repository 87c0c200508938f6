#pragma once
// The look of the widgets: flat style boxes (background, border, rounded corners, content
// margins, soft shadow) and the theme that gives every widget its default. Theme::hud() is the
// game's look: dark brown plates, gold borders and titles.
#include <glm/vec2.hpp>

#include "engine/color.h"
#include "engine/rect.h"

namespace wz {
class Canvas;
}

namespace wz::ui {

struct StyleBox {
  Color bg{0, 0, 0, 0};
  Color border{0, 0, 0, 0};
  float border_width = 0;
  float radius = 0;
  float margin_l = 0, margin_t = 0, margin_r = 0, margin_b = 0;  // content margins
  Color shadow{0, 0, 0, 0};
  float shadow_size = 0;
  glm::vec2 shadow_offset{0, 0};

  StyleBox& margins(float all) { return margins(all, all, all, all); }
  StyleBox& margins(float h, float v) { return margins(h, v, h, v); }
  StyleBox& margins(float l, float t, float r, float b) {
    margin_l = l, margin_t = t, margin_r = r, margin_b = b;
    return *this;
  }
  float margin_h() const { return margin_l + margin_r; }
  float margin_v() const { return margin_t + margin_b; }
  Rect content(const Rect& r) const { return r.inset(margin_l, margin_t, margin_r, margin_b); }
  void draw(Canvas& canvas, const Rect& r) const;
};

struct Theme {
  static constexpr Color GOLD{0.9f, 0.74f, 0.42f, 1.0f};

  float font_size = 16;
  Color text{0.95f, 0.92f, 0.85f, 1.0f};
  Color text_dim{0.66f, 0.63f, 0.58f, 1.0f};
  Color text_disabled{0.5f, 0.47f, 0.43f, 1.0f};
  Color text_error{1.0f, 0.56f, 0.5f, 1.0f};
  Color gold = GOLD;
  Color outline{0, 0, 0, 1};
  Color selection{0.9f, 0.74f, 0.42f, 0.35f};
  Color caret{0.95f, 0.92f, 0.85f, 1.0f};

  StyleBox panel;
  StyleBox button, button_hover, button_pressed, button_disabled, button_toggled;
  StyleBox focus;  // drawn over a focused widget
  StyleBox field, field_focus, field_read_only;
  StyleBox bar_bg, bar_fill;
  StyleBox tooltip;
  StyleBox scroll_track, scroll_grabber;
  Color slider_track{0.05f, 0.04f, 0.03f, 0.9f};
  Color slider_fill{0.72f, 0.59f, 0.34f, 1.0f};
  Color grabber = GOLD;
  Color grabber_border{0.12f, 0.09f, 0.06f, 1.0f};
  Color switch_off{0.28f, 0.22f, 0.16f, 1.0f};
  Color switch_on{0.81f, 0.67f, 0.38f, 1.0f};
  Color knob{0.96f, 0.93f, 0.86f, 1.0f};
  float button_min_height = 36;
  float field_min_height = 34;
  float separation = 8;
  float scrollbar_width = 6;

  // The shared panel look: background (0.12, 0.09, 0.06) at the opacity, a 2 px border of the
  // gold darkened by 0.15, corner radius 8, content margin 10, shadow black at 0.4, size 4.
  static StyleBox panel_style(float alpha = 0.82f);
  // A progress bar's background and fill (corner radius 4).
  static StyleBox bar_background();
  static StyleBox bar_fill_style(Color fill);
  static Theme hud();
};

}  // namespace wz::ui
