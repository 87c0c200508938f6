/*
 * Keeps the current keys and pad buttons of each action as lists of SDL names, starting from the
 * action table. load() puts stored lists over the defaults, assign() and clear() edit single
 * slots, store() writes only what differs from the table, and apply() hands the result to the
 * input. Edits reach neither the file nor the input by themselves, so store() and apply() must
 * follow them. Lists have no gaps: an empty slot is simply one past the end.
 */
#include "client/menu/key_bindings.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "core/input_actions.h"
#include "core/record.h"
#include "engine/input.h"
#include "engine/settings.h"

namespace wz {

namespace {

// Escape opens the menu and closes windows, F1 shows the controls, F11 the full screen.
constexpr const char* RESERVED_KEYS[] = {"Escape", "F1", "F11"};

std::vector<std::string>& slots_of(KeyBindings::Entry& e, KeyBindings::Kind kind) {
  return kind == KeyBindings::Kind::key ? e.keys : e.buttons;
}

int slot_count(KeyBindings::Kind kind) {
  return kind == KeyBindings::Kind::key ? KeyBindings::KEY_SLOTS : 1;
}

bool known_name(KeyBindings::Kind kind, std::string_view name) {
  // SDL wants a terminated string, which a string_view need not be.
  const std::string n(name);
  if (kind == KeyBindings::Kind::key) return SDL_GetScancodeFromName(n.c_str()) != 0;
  return SDL_GameControllerGetButtonFromString(n.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool reserved(KeyBindings::Kind kind, std::string_view name) {
  return kind == KeyBindings::Kind::key &&
         std::find(std::begin(RESERVED_KEYS), std::end(RESERVED_KEYS), name) !=
             std::end(RESERVED_KEYS);
}

// The names of a stored value (a JSON list of texts) that Input knows, at most `max`.
std::vector<std::string> read_names(const std::string& text, KeyBindings::Kind kind, int max) {
  std::vector<std::string> out;
  // Parsing without exceptions turns malformed text into a value that is no array, so the result
  // is an empty list and the action stays unbound.
  const json list = json::parse(text, nullptr, false);
  if (!list.is_array()) return out;
  for (const json& n : list)
    if (n.is_string() && int(out.size()) < max && known_name(kind, n.get<std::string>()) &&
        !reserved(kind, n.get<std::string>()) && !contains(out, n.get<std::string>()))
      out.push_back(n.get<std::string>());
  return out;
}

}  // namespace

KeyBindings::KeyBindings() {
  reset();
}

void KeyBindings::reset() {
  entries_.clear();
  for (const InputActionDef& d : input_actions()) {
    Entry e{d.name, d.keys, d.buttons};
    // Table names beyond the available slots are cut off; the first ones win.
    if (e.keys.size() > size_t(KEY_SLOTS)) e.keys.resize(KEY_SLOTS);
    if (e.buttons.size() > 1) e.buttons.resize(1);
    entries_.push_back(std::move(e));
  }
}

const KeyBindings::Entry* KeyBindings::find(std::string_view action) const {
  for (const Entry& e : entries_)
    if (e.action == action) return &e;
  return nullptr;
}

KeyBindings::Entry* KeyBindings::find_mut(std::string_view action) {
  return const_cast<Entry*>(find(action));
}

bool KeyBindings::rebindable(std::string_view action) {
  return action != "menu" && action != "help" && find_input_action(action) != nullptr;
}

// Two actions that the table itself puts on one key may share it, so conflicts() does not report
// it and assign() does not take it from the other. The table decides here, not the current
// bindings.
bool KeyBindings::shared_by_default(std::string_view a, std::string_view b, Kind kind,
                                    std::string_view name) {
  const InputActionDef* da = find_input_action(a);
  const InputActionDef* db = find_input_action(b);
  if (!da || !db) return false;
  const auto& la = kind == Kind::key ? da->keys : da->buttons;
  const auto& lb = kind == Kind::key ? db->keys : db->buttons;
  return contains(la, name) && contains(lb, name);
}

// Every check comes before the first edit, so a refusal leaves the bindings as they were.
// Otherwise the name moves into the slot and its former holder gets the old one: with one action
// on [E] and another on [Q, T], giving Q to slot 0 of the first leaves them on [Q] and [E, T].
KeyBindings::Change KeyBindings::assign(std::string_view action, Kind kind, int slot,
                                        std::string_view name) {
  Change out;
  Entry* e = find_mut(action);
  if (!e || !rebindable(action) || slot < 0 || slot >= slot_count(kind)) {
    out.refused = "Diese Aktion lässt sich nicht umbelegen.";
    return out;
  }
  if (!known_name(kind, name)) {
    out.refused = "Diese Taste kennt das Spiel nicht.";
    return out;
  }
  if (reserved(kind, name)) {
    out.refused = "„" + key_label(name) + "“ ist für Menü, Hilfe und Vollbild reserviert.";
    return out;
  }
  std::vector<std::string>& mine = slots_of(*e, kind);
  // Copied, because the list is edited below before the old name is passed on.
  const std::string old = size_t(slot) < mine.size() ? mine[size_t(slot)] : std::string();
  out.ok = true;
  // Setting the same name again must stop here: with [Q, E] and slot 0, the erase below would
  // leave [E], and Q would then overwrite it.
  if (old == name) return out;
  // The other slot of this action holding the same key simply gives it up.
  mine.erase(std::remove(mine.begin(), mine.end(), name), mine.end());
  for (Entry& other : entries_) {
    if (&other == e) continue;
    std::vector<std::string>& theirs = slots_of(other, kind);
    auto it = std::find(theirs.begin(), theirs.end(), name);
    if (it == theirs.end() || shared_by_default(action, other.action, kind, name)) continue;
    out.swapped_action = other.action;
    // With no old name, or one the other action already has, that action just loses the taken name
    // instead of getting an empty entry or a duplicate.
    if (!old.empty() && !contains(theirs, old)) {
      *it = old;
      out.swapped_to = old;
    } else {
      theirs.erase(it);
    }
  }
  // The erase may have shortened the list: with [E, Q], putting E into slot 1 leaves [Q], and E is
  // appended to give [Q, E]. A first key set in slot 1 likewise lands in slot 0.
  if (size_t(slot) < mine.size()) {
    mine[size_t(slot)] = std::string(name);
  } else {
    mine.push_back(std::string(name));
  }
  return out;
}

void KeyBindings::clear(std::string_view action, Kind kind, int slot) {
  Entry* e = find_mut(action);
  if (!e || !rebindable(action)) return;
  std::vector<std::string>& mine = slots_of(*e, kind);
  // Later names move up: clearing slot 0 of [E, Q] gives [Q]. An empty slot is ignored.
  if (slot >= 0 && size_t(slot) < mine.size()) mine.erase(mine.begin() + slot);
}

// Lists each other action once that shares a key or button with this one beyond the table's own
// sharing. load() does not compare actions with each other, so stored lists can bring such clashes
// in.
std::vector<std::string> KeyBindings::conflicts(std::string_view action) const {
  std::vector<std::string> out;
  const Entry* e = find(action);
  if (!e) return out;
  for (const Entry& other : entries_) {
    if (&other == e) continue;
    bool clash = false;
    for (Kind kind : {Kind::key, Kind::button}) {
      const auto& mine = kind == Kind::key ? e->keys : e->buttons;
      const auto& theirs = kind == Kind::key ? other.keys : other.buttons;
      for (const std::string& n : mine)
        if (contains(theirs, n) && !shared_by_default(action, other.action, kind, n)) clash = true;
    }
    if (clash) out.push_back(other.action);
  }
  return out;
}

void KeyBindings::load(const Settings& settings) {
  // Starting from the table gives actions with nothing stored their defaults; a stored empty list,
  // by contrast, keeps an action unbound.
  reset();
  for (Entry& e : entries_) {
    if (!rebindable(e.action)) continue;
    if (settings.has(KEYS_SECTION, e.action))
      e.keys = read_names(settings.get_text(KEYS_SECTION, e.action), Kind::key, KEY_SLOTS);
    if (settings.has(PAD_SECTION, e.action))
      e.buttons = read_names(settings.get_text(PAD_SECTION, e.action), Kind::button, 1);
  }
}

bool KeyBindings::store(Settings& settings) const {
  settings.load();
  // A fresh object holds the defaults with an entry for each action, so find() below has a match.
  const KeyBindings table;
  for (const Entry& e : entries_) {
    const Entry* d = table.find(e.action);
    for (Kind kind : {Kind::key, Kind::button}) {
      const char* section = kind == Kind::key ? KEYS_SECTION : PAD_SECTION;
      const auto& mine = kind == Kind::key ? e.keys : e.buttons;
      const auto& theirs = kind == Kind::key ? d->keys : d->buttons;
      if (mine == theirs) {
        // Lists equal to the table are removed from the file, so the player follows later changes
        // of the defaults. A list emptied by the player is written as [] where the table has
        // names.
        settings.erase(section, e.action);
      } else {
        settings.set_text(section, e.action, json(mine).dump());
      }
    }
  }
  return settings.save();
}

void KeyBindings::apply(Input& input) const {
  for (const Entry& e : entries_) {
    // Without clearing first, names the player has given up would still trigger the action.
    input.clear_keys_and_buttons(e.action);
    for (const std::string& k : e.keys) input.bind_key(e.action, k);
    for (const std::string& b : e.buttons) input.bind_button(e.action, b);
  }
}

std::string KeyBindings::key_label(std::string_view scancode_name) {
  static const std::pair<const char*, const char*> SPECIAL[] = {
      {"Left", "Pfeil links"},
      {"Right", "Pfeil rechts"},
      {"Up", "Pfeil hoch"},
      {"Down", "Pfeil runter"},
      {"Space", "Leertaste"},
      {"Return", "Eingabe"},
      {"Escape", "Esc"},
      {"Tab", "Tab"},
      {"Backspace", "Rücktaste"},
      {"Left Shift", "Umschalt"},
      {"Right Shift", "Umschalt rechts"},
      {"Left Ctrl", "Strg"},
      {"Right Ctrl", "Strg rechts"},
      {"Left Alt", "Alt"},
      {"Right Alt", "Alt Gr"},
      {"Delete", "Entf"},
      {"Insert", "Einfg"},
      {"Home", "Pos1"},
      {"End", "Ende"},
      {"PageUp", "Bild hoch"},
      {"PageDown", "Bild runter"},
      {"CapsLock", "Feststell"},
      {"Keypad Enter", "Ziffernblock Eingabe"}};
  for (const auto& [name, label] : SPECIAL)
    if (scancode_name == name) return label;
  const std::string n(scancode_name);
  const SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
  // Bindings name a place on the keyboard, while the label shows what the current layout prints
  // there: the place called Y reads Z on a German keyboard. Without SDL's video part the name is
  // shown as it is.
  if (sc != SDL_SCANCODE_UNKNOWN && SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* printed = SDL_GetKeyName(SDL_GetKeyFromScancode(sc));
    if (printed && *printed) return printed;
  }
  return n;
}

std::string KeyBindings::button_label(std::string_view button_name) {
  static const std::pair<const char*, const char*> NAMES[] = {{"a", "A"},
                                                              {"b", "B"},
                                                              {"x", "X"},
                                                              {"y", "Y"},
                                                              {"back", "Sel"},
                                                              {"start", "Start"},
                                                              {"guide", "Home"},
                                                              {"leftshoulder", "LB"},
                                                              {"rightshoulder", "RB"},
                                                              {"leftstick", "L3"},
                                                              {"rightstick", "R3"},
                                                              {"dpup", "Kreuz ↑"},
                                                              {"dpdown", "Kreuz ↓"},
                                                              {"dpleft", "Kreuz ←"},
                                                              {"dpright", "Kreuz →"}};
  for (const auto& [name, label] : NAMES)
    if (button_name == name) return label;
  return std::string(button_name);
}

std::string KeyBindings::axis_label(std::string_view axis, int direction) {
  // Triggers are sorted out first, because "lefttrigger" also starts with "left" and would be
  // labelled as a stick.
  if (axis == "lefttrigger") return "LT";
  if (axis == "righttrigger") return "RT";
  const bool left = axis.starts_with("left");
  const bool x = axis.ends_with("x");
  // SDL counts down as positive on the y axis, so "lefty" with -1 points up and with 1 down.
  const char* arrow = x ? (direction < 0 ? "←" : "→") : (direction < 0 ? "↑" : "↓");
  return std::string(left ? "linker Stick " : "rechter Stick ") + arrow;
}

// Lists the table's defaults, not the player's bindings. Keys keep their SDL names, so the output
// does not vary with the keyboard layout as key_label() does.
std::string KeyBindings::markdown_table() {
  std::string out = "| Action | Keys | Pad |\n|---|---|---|\n";
  for (const InputActionDef& d : input_actions()) {
    std::string keys, pad;
    for (const std::string& k : d.keys) keys += (keys.empty() ? "" : ", ") + k;
    for (const std::string& b : d.buttons) pad += (pad.empty() ? "" : ", ") + button_label(b);
    for (const PadAxisBinding& a : d.axes)
      pad += (pad.empty() ? "" : ", ") + axis_label(a.axis, a.direction);
    out += "| " + d.label + " | " + (keys.empty() ? "–" : keys) + " | " +
           (pad.empty() ? "–" : pad) + " |\n";
  }
  return out;
}

}  // namespace wz
