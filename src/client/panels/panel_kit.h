#pragma once
// Small pieces every panel builds with: printf-style texts and the panels' text labels.
#include <string>

#include "engine/color.h"
#include "engine/ui_style.h"

namespace wz {
namespace ui {
class Label;
class Widget;
}  // namespace ui

namespace PanelKit {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A wrapping label of this size and colour.
ui::Label* text_label(ui::Widget& parent, const std::string& text, float size, Color color);

// A choice in a panel's grid (an offer, an item): framed in its colour, in gold when chosen.
ui::StyleBox choice_style(const Color& color, bool selected);

inline constexpr Color TEXT{0.95f, 0.92f, 0.85f};
inline constexpr Color DIM{0.78f, 0.74f, 0.66f};

}  // namespace PanelKit
}  // namespace wz
