/*
 * Measures and draws a text in a single style. The wrap and elide flags decide whether the width
 * comes from the text or from the parent, and drawing breaks lines by the same flags.
 */
#include "engine/ui_label.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/ui.h"

namespace wz::ui {

Label::Label(std::string text, std::string name) : Widget(std::move(name)), text_(std::move(text)) {
  mouse_filter = MouseFilter::Ignore;
}

void Label::set_text(std::string text) {
  text_ = std::move(text);
}

float Label::effective_size() const {
  if (font_size > 0) return font_size;
  Ui* u = ui();
  return u ? u->theme().font_size : 16.0f;
}

glm::vec2 Label::content_min_size() const {
  Ui* u = ui();
  if (!u) return {0, 0};
  float px = effective_size();
  // A wrapped or elided label asks for no width, so its parent may make it as narrow as it likes;
  // the height covers one line.
  if (wrap || elide) return {0, u->line_height(px, font_style)};
  glm::vec2 m = u->lines_size(u->lines(text_, px, font_style), px, font_style);
  return {m.x + std::ceil(outline), m.y};
}

float Label::height_for_width(float width) const {
  Ui* u = ui();
  if (!u || !wrap) return min_size().y;
  float px = effective_size();
  auto lines = u->wrap(text_, px, width, font_style);
  // Counts at least one line, so an empty label keeps its height.
  return std::max(custom_min_size().y,
                  u->line_height(px, font_style) * float(std::max<size_t>(1, lines.size())));
}

void Label::draw(Canvas& canvas, const Theme& theme) {
  if (text_.empty()) return;
  TextStyle st;
  st.size = effective_size();
  st.color = color.value_or(theme.text);
  st.style = font_style;
  st.outline = outline;
  st.outline_color = outline_color;
  st.align = align;
  Ui* u = ui();
  if (!u) return;
  Rect r({0, 0}, size());
  // Wrapped to the width, or broken only at newlines with each line cut to fit when elide is set.
  if (elide && !wrap) st.max_width = r.w;
  // A wrap width of 0 means breaking only at newlines.
  u->draw_lines(canvas, u->lines(text_, st.size, font_style, wrap ? r.w : 0), r, st, valign);
}

}  // namespace wz::ui
