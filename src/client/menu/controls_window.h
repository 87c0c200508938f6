#pragma once
// "Steuerung": every action of the input table with its two keys and its pad button. Pressing
// a field waits for the next key (by its physical position) or pad button and puts it there;
// a key another action held swaps over, and the window says where. Backspace empties the field,
// Escape stops waiting. "Standard" brings back the table; the mouse sensitivity and the camera
// inversion sit below the list. Every change is handed on at once (`changed`), so the client
// stores it and gives it to the input.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/key_bindings.h"
#include "client/panels/panel_window.h"

union SDL_Event;

namespace wz {

namespace ui {
class Slider;
class Toggle;
}  // namespace ui

class ControlsWindow : public PanelWindow {
 public:
  static constexpr float WIDTH = 760.0f;
  static constexpr float LIST_HEIGHT = 330.0f;
  static constexpr const char* TITLE = "Steuerung";
  static constexpr const char* TEXT_STANDARD = "Alle Tasten und Knöpfe wieder wie am Anfang.";
  static constexpr Color CONFLICT{1.0f, 0.45f, 0.35f};

  explicit ControlsWindow(KeyBindings& bindings);

  // The bindings changed (already in `bindings`): store them and hand them to the input.
  std::function<void()> changed;
  std::function<void(double)> sensitivity_changed;
  std::function<void(bool)> invert_changed;
  void set_camera(double sensitivity, bool invert);

  // Shows it with the focus on the first field.
  void open_window();
  // Starts waiting for a key (kind key) or pad button for a slot of an action.
  void start_capture(const std::string& action, KeyBindings::Kind kind, int slot);
  bool capturing() const { return !capture_action_.empty(); }
  // Every event while waiting: true when the window took it (nothing else may see it then).
  bool capture_event(const SDL_Event& e);
  void press_standard();

  const std::string& status() const { return status_text_; }
  // The field of an action's slot (key slots 0 and 1, the pad button as slot 2).
  ui::Button* field(const std::string& action, int column) const;

 protected:
  void refresh() override;

 private:
  struct Row {
    std::string action;
    std::array<ui::Button*, 3> fields{};
  };
  void finish(const KeyBindings::Change& change, const std::string& name, KeyBindings::Kind kind);
  void set_status(const std::string& text, bool error);
  void stop_capture();
  std::string label_of(const std::string& action) const;

  KeyBindings& bindings_;
  std::vector<Row> rows_;
  ui::Label* status_ = nullptr;
  std::string status_text_;
  ui::Label* sensitivity_label_ = nullptr;
  ui::Slider* sensitivity_ = nullptr;
  ui::Toggle* invert_ = nullptr;
  std::string capture_action_;
  KeyBindings::Kind capture_kind_ = KeyBindings::Kind::key;
  int capture_slot_ = 0;
  // The release of what was just captured is swallowed as well.
  int swallow_key_ = -1, swallow_button_ = -1;
};

}  // namespace wz
