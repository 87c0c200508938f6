/*
 * Stacks its children in one shared content area rather than side by side, and draws a plate
 * behind them. Sizing, layout and drawing take their style from current_style(), so the margins
 * agree.
 */
#include "engine/ui_panel.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/ui.h"

namespace wz::ui {

Panel::Panel(std::string name) : Widget(std::move(name)) {
  mouse_filter = MouseFilter::Stop;
}

const StyleBox& Panel::current_style() const {
  if (style) return *style;
  // Static because a reference is returned, which must outlive the call.
  static const StyleBox fallback = Theme::panel_style();
  Ui* u = ui();
  return u ? u->theme().panel : fallback;
}

glm::vec2 Panel::content_min_size() const {
  const StyleBox& s = current_style();
  glm::vec2 m(0, 0);
  // Children overlap, so the largest one counts, not the sum.
  for (const auto& c : children())
    if (c->visible()) m = glm::max(m, c->min_size());
  return m + glm::vec2(s.margin_h(), s.margin_v());
}

float Panel::height_for_width(float width) const {
  const StyleBox& s = current_style();
  // At width 200 with horizontal margins of 24, children are measured at 176.
  float inner = std::max(0.0f, width - s.margin_h());
  float h = 0;
  for (const auto& c : children())
    if (c->visible()) h = std::max(h, c->height_for_width(inner));
  return std::max(min_size().y, h + s.margin_v());
}

void Panel::layout_children() {
  Rect content = current_style().content(Rect({0, 0}, size()));
  for (const auto& c : children())
    if (c->visible()) fit_in_slot(*c, content);
}

void Panel::draw(Canvas& canvas, const Theme&) {
  current_style().draw(canvas, Rect({0, 0}, size()));
}

}  // namespace wz::ui
