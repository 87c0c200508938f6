/*
 * Draws a background, a fill scaled by fraction() and an optional centred text.
 */
#include "engine/ui_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas.h"
#include "engine/ui.h"

namespace wz::ui {

ProgressBar::ProgressBar(std::string name) : Widget(std::move(name)) {
  mouse_filter = MouseFilter::Ignore;
}

float ProgressBar::fraction() const {
  float span = max_value - min_value;
  // Written negated so that a NaN span gives 0 along with an empty or reversed range.
  if (!(span > 0)) return 0;
  float f = (value - min_value) / span;
  // f == f fails only for NaN, which clamp would let through. A value of 75 between 50 and 150
  // gives 0.25.
  return f == f ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

void ProgressBar::draw(Canvas& canvas, const Theme& t) {
  Rect r({0, 0}, size());
  const StyleBox& bg = background ? *background : t.bar_bg;
  bg.draw(canvas, r);
  // A copy, since the colour and radius are changed for this draw only.
  StyleBox f = fill ? *fill : t.bar_fill;
  if (fill_color) f.bg = *fill_color;
  float fw = r.w * fraction();
  if (fw > 0.25f) {
    // Narrow fills keep rounded ends by shrinking the corner radius with them.
    f.radius = std::min(f.radius, std::min(fw, r.h) * 0.5f);
    f.draw(canvas, Rect(0, 0, fw, r.h));
  }
  std::string text = label;
  if (text.empty() && show_percentage)
    text = std::to_string(int(std::lround(fraction() * 100))) + "%";
  if (text.empty()) return;
  Ui* u = ui();
  if (!u) return;
  TextStyle st;
  st.size = font_size;
  st.color = t.text;
  st.outline = 3;
  st.outline_color = Color(0, 0, 0, 0.8f);
  st.align = TextAlign::Center;
  // Text is placed by its baseline, so the ascent is added to the top of the centred line.
  float line = u->line_height(font_size);
  canvas.text({r.w * 0.5f, (r.h - line) * 0.5f + u->ascent(font_size)}, text, st);
}

}  // namespace wz::ui
