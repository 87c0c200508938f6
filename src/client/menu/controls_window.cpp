/*
 * Shows the bindings as a grid of buttons and turns the next key or pad press into a change of one
 * of them. Pressing a field runs start_capture(); capture_event() then calls assign() or clear()
 * on the shared bindings and passes the outcome to finish(), which ends the wait, writes the
 * status line, redraws and calls `changed`. A non-empty capture_action_ is the only mark of a
 * wait. Events must come here before the interface sees them, or the key being captured would also
 * act there.
 */
#include "client/menu/controls_window.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "core/input_actions.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_scroll.h"
#include "engine/ui_slider.h"
#include "engine/ui_toggle.h"

namespace wz {

namespace {

// Columns 0 and 1 are the key slots of the same number; the pad column maps to button slot 0.
constexpr int PAD_COLUMN = 2;
constexpr const char* EMPTY_FIELD = "–";

std::string quoted(const std::string& s) {
  return "„" + s + "“";
}

}  // namespace

ControlsWindow::ControlsWindow(KeyBindings& bindings)
    : PanelWindow("controls_window", WIDTH, 10.0f), bindings_(bindings) {
  auto* title = PanelKit::text_label(*content(), TITLE, 22.0f, Hud::GOLD);
  title->wrap = false;
  PanelKit::text_label(*content(),
                       "Feld anklicken, dann die neue Taste oder den Knopf am Pad drücken. "
                       "Tasten gelten nach ihrer Lage auf der Tastatur.",
                       14.0f, PanelKit::DIM);

  auto* scroll = content()->add<ui::Scroll>("controls_list");
  scroll->set_min_size({0.0f, LIST_HEIGHT});
  auto* grid = scroll->add<ui::Grid>(4, 8.0f, 4.0f);
  for (const char* head : {"Aktion", "Taste", "Zweite Taste", "Pad"}) {
    auto* h = PanelKit::text_label(*grid, head, 14.0f, Hud::GOLD);
    h->wrap = false;
  }
  // Rows keep action names rather than entry pointers, because reset() rebuilds the entries and
  // would leave such pointers dangling.
  for (const KeyBindings::Entry& e : bindings_.entries()) {
    Row row{e.action, {}};
    auto* name = PanelKit::text_label(*grid, label_of(e.action), 14.0f, PanelKit::TEXT);
    name->expand_h = true;
    for (int c = 0; c < 3; ++c) {
      auto* b = grid->add<ui::Button>(EMPTY_FIELD);
      b->set_min_size({150.0f, 30.0f});
      b->font_size = 14.0f;
      const KeyBindings::Kind kind =
          c == PAD_COLUMN ? KeyBindings::Kind::button : KeyBindings::Kind::key;
      const int slot = c == PAD_COLUMN ? 0 : c;
      const std::string action = e.action;
      // The handler outlives this loop, so it holds its own copies of action, kind and slot.
      b->on_pressed = [this, action, kind, slot] { start_capture(action, kind, slot); };
      b->set_disabled(!KeyBindings::rebindable(e.action));
      row.fields[size_t(c)] = b;
    }
    rows_.push_back(row);
  }

  status_ = PanelKit::text_label(*content(), "", 14.0f, PanelKit::TEXT);
  status_->set_min_size({0.0f, 20.0f});

  auto* camera = content()->add<ui::HBox>(12.0f);
  sensitivity_label_ = PanelKit::text_label(*camera, "", 14.0f, PanelKit::TEXT);
  sensitivity_label_->wrap = false;
  sensitivity_label_->set_min_size({210.0f, 0.0f});
  sensitivity_ = camera->add<ui::Slider>(25.0f, 300.0f, 5.0f);
  sensitivity_->expand_h = true;
  // The slider works in percent, the signal in factors: 125 is handed on as 1.25. Passing the
  // toggle's present state leaves the inversion as it is.
  sensitivity_->on_changed = [this](float percent) {
    set_camera(double(percent) / 100.0, invert_->pressed);
    if (sensitivity_changed) sensitivity_changed(double(percent) / 100.0);
  };
  invert_ = content()->add<ui::Toggle>("Kamera hoch und runter umkehren", false);
  invert_->on_toggled = [this](bool on) {
    if (invert_changed) invert_changed(on);
  };

  auto* buttons = content()->add<ui::HBox>(10.0f);
  buttons->alignment = ui::Align::Center;
  auto* standard = buttons->add<ui::Button>("Standard");
  standard->set_min_size({180.0f, 40.0f});
  standard->on_pressed = [this] { press_standard(); };
  auto* close_button = buttons->add<ui::Button>("Schließen");
  close_button->set_min_size({180.0f, 40.0f});
  close_button->on_pressed = [this] { close(); };
  on_cancel = [this] {
    if (capturing()) {
      stop_capture();
    } else {
      close();
    }
    return true;
  };
  set_camera(1.0, false);
  refresh();
  hide();
}

// Stick and trigger axes are added to the name because they have no field of their own; an action
// missing from the table shows its raw name.
std::string ControlsWindow::label_of(const std::string& action) const {
  const InputActionDef* d = find_input_action(action);
  if (!d) return action;
  std::string out = d->label;
  for (const PadAxisBinding& a : d->axes)
    out += " · " + KeyBindings::axis_label(a.axis, a.direction);
  return out;
}

void ControlsWindow::set_camera(double sensitivity, bool invert) {
  const int percent = int(std::lround(sensitivity * 100.0));
  sensitivity_->set_value(float(percent));
  sensitivity_label_->set_text(PanelKit::format("Kamera-Empfindlichkeit: %d %%", percent));
  invert_->pressed = invert;
}

// A wait or message left from the last visit is dropped first; with the status empty, refresh()
// can then report a double binding.
void ControlsWindow::open_window() {
  stop_capture();
  set_status("", false);
  open();
  refresh();
  for (const Row& r : rows_)
    if (!r.fields[0]->disabled()) {
      r.fields[0]->grab_focus();
      break;
    }
}

ui::Button* ControlsWindow::field(const std::string& action, int column) const {
  for (const Row& r : rows_)
    if (r.action == action && column >= 0 && column < 3) return r.fields[size_t(column)];
  return nullptr;
}

void ControlsWindow::refresh() {
  for (const Row& r : rows_) {
    // Used below without a null check: rows and entries both stem from the action table, which
    // reset() reads too, so each row's action has an entry.
    const KeyBindings::Entry* e = bindings_.find(r.action);
    const bool clash = !bindings_.conflicts(r.action).empty();
    for (int c = 0; c < 3; ++c) {
      const auto& list = c == PAD_COLUMN ? e->buttons : e->keys;
      const size_t slot = c == PAD_COLUMN ? 0 : size_t(c);
      ui::Button* b = r.fields[size_t(c)];
      std::string text = EMPTY_FIELD;
      if (slot < list.size())
        text = c == PAD_COLUMN ? KeyBindings::button_label(list[slot])
                               : KeyBindings::key_label(list[slot]);
      // The pad column has a single slot and skips the slot test; a key column must also match its
      // number, so just one field shows the dots.
      const bool waiting = capture_action_ == r.action &&
                           (c == PAD_COLUMN) == (capture_kind_ == KeyBindings::Kind::button) &&
                           (c == PAD_COLUMN || capture_slot_ == c);
      b->set_text(waiting ? "…" : text);
      if (clash && slot < list.size()) {
        b->text_color = CONFLICT;
      } else {
        b->text_color.reset();
      }
    }
  }
  // Only with no wait and no message does the line name a double binding, and then just the first
  // in row order.
  if (!capturing() && status_text_.empty()) {
    for (const Row& r : rows_) {
      const std::vector<std::string> other = bindings_.conflicts(r.action);
      if (other.empty()) continue;
      set_status("Doppelt belegt: " + quoted(label_of(r.action)) + " und " +
                     quoted(label_of(other.front())) + ".",
                 true);
      break;
    }
  }
}

void ControlsWindow::set_status(const std::string& text, bool error) {
  status_text_ = text;
  status_->set_text(text);
  status_->color = error ? CONFLICT : PanelKit::TEXT;
}

void ControlsWindow::start_capture(const std::string& action, KeyBindings::Kind kind, int slot) {
  if (!KeyBindings::rebindable(action)) return;
  capture_action_ = action;
  capture_kind_ = kind;
  capture_slot_ = slot;
  const std::string what =
      kind == KeyBindings::Kind::key ? "die neue Taste" : "den neuen Knopf am Pad";
  set_status("Drücke " + what + " für " + quoted(label_of(action)) +
                 " (Rücktaste: Feld leeren, Esc: abbrechen).",
             false);
  refresh();
}

void ControlsWindow::stop_capture() {
  capture_action_.clear();
  refresh();
}

// Ends the wait before redrawing, so the field shows its binding again instead of the dots. A
// refusal shows its reason. A swap names the action that lost the key and what it got: if the
// field held E and takes Q from another action, the line says that Q was there and E is there now.
// `changed` runs last, and only for an accepted change, even one that set the same key again.
void ControlsWindow::finish(const KeyBindings::Change& change, const std::string& name,
                            KeyBindings::Kind kind) {
  const std::string action = capture_action_;
  capture_action_.clear();
  if (!change.ok) {
    set_status(change.refused, true);
  } else if (!change.swapped_action.empty()) {
    const std::string shown = kind == KeyBindings::Kind::key ? KeyBindings::key_label(name)
                                                             : KeyBindings::button_label(name);
    std::string then = "dort ist es jetzt frei.";
    if (!change.swapped_to.empty())
      then = "dort liegt jetzt " +
             quoted(kind == KeyBindings::Kind::key ? KeyBindings::key_label(change.swapped_to)
                                                   : KeyBindings::button_label(change.swapped_to)) +
             ".";
    set_status(quoted(shown) + " lag auf " + quoted(label_of(change.swapped_action)) + " – " + then,
               false);
  } else {
    set_status("", false);
  }
  refresh();
  if (change.ok && changed) changed();
}

bool ControlsWindow::capture_event(const SDL_Event& e) {
  // Handled before the test for a wait, because a captured press has already ended the wait when
  // its release arrives; -1 means no release is due.
  if (e.type == SDL_KEYUP && int(e.key.keysym.scancode) == swallow_key_) {
    swallow_key_ = -1;
    return true;
  }
  if (e.type == SDL_CONTROLLERBUTTONUP && int(e.cbutton.button) == swallow_button_) {
    swallow_button_ = -1;
    return true;
  }
  if (!capturing() || !visible()) return false;
  switch (e.type) {
    case SDL_KEYDOWN: {
      // Auto-repeat from a key held since before the wait is not a new press and must not be taken
      // as the choice.
      if (e.key.repeat) return true;
      // Set ahead of the branches below, so the release is also swallowed for Escape, Backspace
      // and keys pressed while a pad button is wanted.
      swallow_key_ = int(e.key.keysym.scancode);
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (sc == SDL_SCANCODE_ESCAPE) {
        // The status is emptied first because stop_capture() redraws, and the redraw reports a
        // double binding only when there is no message.
        set_status("", false);
        stop_capture();
        return true;
      }
      if (sc == SDL_SCANCODE_BACKSPACE) {
        bindings_.clear(capture_action_, capture_kind_, capture_slot_);
        // Clearing counts as an accepted change without a swap, so finish() announces it through
        // `changed` as well.
        finish(KeyBindings::Change{true, "", "", ""}, "", capture_kind_);
        return true;
      }
      if (capture_kind_ != KeyBindings::Kind::key) return true;
      // A key without a name yields empty text, which assign() refuses as unknown.
      const std::string name = SDL_GetScancodeName(sc);
      finish(bindings_.assign(capture_action_, capture_kind_, capture_slot_, name), name,
             capture_kind_);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      swallow_button_ = int(e.cbutton.button);
      if (capture_kind_ != KeyBindings::Kind::button) return true;
      const char* n =
          SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
      const std::string name = n ? n : "";
      finish(bindings_.assign(capture_action_, capture_kind_, capture_slot_, name), name,
             capture_kind_);
      return true;
    }
    // Other key and pad input is eaten during the wait so it cannot reach the game; mouse events
    // still pass, which lets another field be clicked.
    case SDL_KEYUP:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_TEXTINPUT:
      return true;
    default:
      return false;
  }
}

void ControlsWindow::press_standard() {
  stop_capture();
  bindings_.reset();
  set_status(TEXT_STANDARD, false);
  refresh();
  if (changed) changed();
}

}  // namespace wz
