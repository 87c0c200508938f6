/*
 * Declares a builder for a sample panel and the struct of pointers through which tests reach its
 * widgets; forward declarations suffice for pointers, so code that uses the widgets includes their
 * header itself.
 */
#pragma once
#include <vector>

#include "engine/ui.h"

namespace wz::ui {
class Panel;
class RichText;
class Button;
class Toggle;
class Slider;
class TextField;
class ProgressBar;
class Scroll;
class TextureView;
class DrawArea;
}  // namespace wz::ui

namespace wz::test {

// Owns nothing: the pointers dangle once the panel leaves its Ui.
struct WidgetGallery {
  ui::Panel* panel = nullptr;
  ui::RichText* rich = nullptr;
  std::vector<ui::Button*> buttons;  // normal, multi-line, toggled on, disabled
  std::vector<ui::Toggle*> toggles;
  ui::Slider* slider = nullptr;
  std::vector<ui::TextField*> fields;  // name, password, placeholder, read-only
  std::vector<ui::ProgressBar*> bars;
  ui::Scroll* scroll = nullptr;
  std::vector<ui::Button*> grid_buttons;
  ui::TextureView* view = nullptr;
  ui::DrawArea* shapes = nullptr;
};

WidgetGallery build_gallery(Ui& ui);

}  // namespace wz::test
