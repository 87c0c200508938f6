#pragma once
// The player's own bindings of the game's input actions: up to two keys (by physical position,
// SDL scancode names) and one pad button per action, starting from the input table. Rebinding
// a key or button that another action holds swaps the two (the other action gets what this one
// had in that place), so no press ever drives two actions by surprise; the pairs the table
// itself lets share a button (D-pad down: talk and mount) stay allowed. Stored in settings.cfg,
// section "keys" and "pad" (only actions that differ from the table), and handed to Input.
#include <string>
#include <string_view>
#include <vector>

namespace wz {

class Input;
class Settings;

class KeyBindings {
 public:
  static constexpr int KEY_SLOTS = 2;
  static constexpr const char* KEYS_SECTION = "keys";
  static constexpr const char* PAD_SECTION = "pad";
  enum class Kind { key, button };

  struct Entry {
    std::string action;
    std::vector<std::string> keys;     // at most KEY_SLOTS, in slot order
    std::vector<std::string> buttons;  // at most one
  };
  // What an assignment did: refused (with the German reason), or done, perhaps taking the
  // key or button from another action, which got `swapped_to` ("" = nothing) in its place.
  struct Change {
    bool ok = false;
    std::string refused;
    std::string swapped_action;
    std::string swapped_to;
  };

  // The input table's bindings.
  KeyBindings();

  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* find(std::string_view action) const;
  // Whether the player may change this action (the menu and help keys are fixed).
  static bool rebindable(std::string_view action);

  // Puts a key (scancode name) or pad button (controller name) into a slot of an action.
  Change assign(std::string_view action, Kind kind, int slot, std::string_view name);
  // Empties a slot.
  void clear(std::string_view action, Kind kind, int slot);
  // Back to the input table.
  void reset();
  // Actions other than this one that share one of its keys or buttons, where the table does
  // not let them share it (a settings file edited by hand can hold such doubles).
  std::vector<std::string> conflicts(std::string_view action) const;

  // Reads the stored bindings over the table's; unknown actions, keys and buttons are skipped.
  void load(const Settings& settings);
  // Writes every action that differs from the table and removes the rest (load, set, save).
  bool store(Settings& settings) const;
  // Gives Input these keys and buttons in place of its own (axes stay as the table has them).
  void apply(Input& input) const;

  // What the player reads for a key or button: the German name of a special key, else the
  // letter the current keyboard layout prints at that position (the position's name without a
  // window); pad buttons as the HUD names them.
  static std::string key_label(std::string_view scancode_name);
  static std::string button_label(std::string_view button_name);
  static std::string axis_label(std::string_view axis, int direction);

  // The table as a Markdown table (action, keys, pad), as the README's "Controls" section
  // shows it; keys by their US-layout position names.
  static std::string markdown_table();

 private:
  Entry* find_mut(std::string_view action);
  // Whether the table itself binds this to both actions.
  static bool shared_by_default(std::string_view a, std::string_view b, Kind kind,
                                std::string_view name);
  std::vector<Entry> entries_;
};

}  // namespace wz
