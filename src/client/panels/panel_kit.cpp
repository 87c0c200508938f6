/*
 * Gives the panels their formatted strings, choice frames and wrapping labels.
 */
#include "client/panels/panel_kit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "client/hud/hud.h"
#include "engine/ui_label.h"

namespace wz::PanelKit {

std::string format(const char* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  // The measuring pass uses up ap, so the second pass needs its own copy.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(size_t(std::max(n, 0)), '\0');
  // The extra byte is the terminator, written onto the string's own trailing null; a failed
  // measurement gives an empty string.
  std::vsnprintf(out.data(), out.size() + 1, fmt, again);
  va_end(again);
  return out;
}

ui::StyleBox choice_style(const Color& color, bool selected) {
  ui::StyleBox st;
  st.bg = Color(0.1f, 0.09f, 0.08f, 0.92f);
  st.border = selected ? Hud::GOLD : color.darkened(0.4f);
  st.border_width = selected ? 3.0f : 1.0f;
  st.margins(8.0f, 6.0f);
  return st;
}

ui::Label* text_label(ui::Widget& parent, const std::string& text, float size, Color color) {
  auto* l = parent.add<ui::Label>(text);
  l->font_size = size;
  l->color = color;
  l->wrap = true;
  return l;
}

}  // namespace wz::PanelKit
