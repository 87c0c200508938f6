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
  float line = u->line_height(px, font_style);
  if (wrap) return {0, line};
  if (elide) return {0, line};
  float w = 0;
  int lines = 0;
  size_t start = 0;
  while (true) {
    size_t nl = text_.find('\n', start);
    w = std::max(w,
                 u->text_size(std::string_view(text_).substr(
                                  start, nl == std::string::npos ? std::string::npos : nl - start),
                              px, font_style)
                     .x);
    ++lines;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return {std::ceil(w + outline), line * float(lines)};
}

float Label::height_for_width(float width) const {
  Ui* u = ui();
  if (!u || !wrap) return min_size().y;
  float px = effective_size();
  auto lines = u->wrap(text_, px, width, font_style);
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
  Rect r({0, 0}, size());
  if (wrap) {
    canvas.text_block(r, text_, st, valign);
    return;
  }
  // Lines only at newlines, each aligned in the width and cut when elide is set.
  Ui* u = ui();
  if (!u) return;
  if (elide) st.max_width = r.w;
  std::vector<std::string_view> lines;
  std::string_view all = text_;
  for (size_t start = 0;;) {
    size_t nl = all.find('\n', start);
    lines.push_back(all.substr(start, nl == all.npos ? all.npos : nl - start));
    if (nl == all.npos) break;
    start = nl + 1;
  }
  float line_h = u->line_height(st.size, font_style);
  float top = (r.h - line_h * float(lines.size())) * valign;
  float ascent = u->ascent(st.size, font_style);
  float x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? r.w * 0.5f : r.w;
  for (size_t i = 0; i < lines.size(); ++i)
    canvas.text({x, top + ascent + line_h * float(i)}, lines[i], st);
}

}  // namespace wz::ui
