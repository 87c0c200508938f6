#pragma once
// What F1 shows over the game: every action with its keys and pad buttons as they are bound now,
// in two columns, while the hero can still move. F1 again or Escape hides it.
#include "engine/ui_panel.h"

namespace wz {

class KeyBindings;
namespace ui {
class Grid;
}

class ControlsOverlay : public ui::Panel {
 public:
  static constexpr const char* TITLE = "Steuerung (F1)";

  explicit ControlsOverlay(const KeyBindings& bindings);
  // Shows it filled with the bindings in force, or hides it.
  void toggle();
  // The text of one action's line: "Tasten · Pad".
  static std::string binding_text(const KeyBindings& bindings, const std::string& action);

 private:
  void fill();
  const KeyBindings& bindings_;
  ui::Grid* grid_ = nullptr;
};

}  // namespace wz
