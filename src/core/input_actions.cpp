/*
 * Builds the table of input actions and finds entries in it by name. The table is filled in one
 * go, keeps the order of the pushes and is shared by all callers as constant data. One button or
 * axis may stand in several entries, as "dpdown" does for interact and mount.
 */
#include "core/input_actions.h"

namespace wz {

static std::vector<InputActionDef> build_actions() {
  std::vector<InputActionDef> a;
  a.push_back({"move_left", "Nach links", {"A", "Left"}, {}, {{"leftx", -1}}});
  a.push_back({"move_right", "Nach rechts", {"D", "Right"}, {}, {{"leftx", +1}}});
  // Up is -1 because SDL's stick y axis grows downward.
  a.push_back({"move_up", "Vorwärts", {"W", "Up"}, {}, {{"lefty", -1}}});
  a.push_back({"move_down", "Rückwärts", {"S", "Down"}, {}, {{"lefty", +1}}});
  a.push_back({"cam_left", "Kamera nach links", {"Q"}, {}, {{"rightx", -1}}});
  a.push_back({"cam_right", "Kamera nach rechts", {"E"}, {}, {{"rightx", +1}}});
  a.push_back({"cam_up", "Kamera hoch", {}, {}, {{"righty", -1}}});
  a.push_back({"cam_down", "Kamera runter", {}, {}, {{"righty", +1}}});
  static const char* pad[] = {"a", "b", "x", "y", "rightshoulder"};
  // Names count from 0, labels and keys from 1: i = 4 gives "skill_4", "Fähigkeit 5", key "5" and
  // "rightshoulder". The loop bound has to match the length of `pad`.
  for (int i = 0; i < 5; ++i)
    a.push_back({"skill_" + std::to_string(i),
                 "Fähigkeit " + std::to_string(i + 1),
                 {std::to_string(i + 1)},
                 {pad[i]},
                 {}});
  // Stands outside the loop because its pad binding is an axis, not a button; fly_up uses the same
  // trigger.
  a.push_back({"skill_5", "Fähigkeit 6", {"6"}, {}, {{"righttrigger", +1}}});
  a.push_back({"target_next", "Nächstes Ziel", {"Tab"}, {"leftshoulder"}, {}});
  a.push_back({"interact", "Reden und benutzen", {"F"}, {"dpdown"}, {}});
  a.push_back({"potion", "Heiltrank", {"R"}, {"dpup"}, {}});
  a.push_back({"mount", "Reiten", {"M"}, {"dpdown"}, {}});
  a.push_back({"fly", "Fliegen", {"V"}, {"dpright"}, {}});
  a.push_back({"fly_up", "Steigen (im Flug)", {"Space"}, {}, {{"righttrigger", +1}}});
  a.push_back({"fly_down", "Sinken (im Flug)", {"X"}, {}, {{"lefttrigger", +1}}});
  // Start opens the game menu, so the quest log moved to a click of the right stick.
  a.push_back({"questlog", "Questbuch", {"J"}, {"rightstick"}, {}});
  a.push_back({"chat", "Chat", {"Return"}, {}, {}});
  // The chat log's scroll-back; a pad pages back with one button that wraps to the newest.
  a.push_back({"chat_older", "Chat zurückblättern", {"PageUp"}, {"dpleft"}, {}});
  a.push_back({"chat_newer", "Chat vorblättern", {"PageDown"}, {}, {}});
  a.push_back({"inventory", "Tasche", {"I", "B"}, {"back"}, {}});
  a.push_back({"character", "Charakter", {"C"}, {}, {}});
  a.push_back({"menu", "Spielmenü", {"Escape"}, {"start"}, {}});
  a.push_back({"help", "Steuerung anzeigen", {"F1"}, {}, {}});
  return a;
}

const std::vector<InputActionDef>& input_actions() {
  // Built on the first call, which C++ guards against concurrent callers, and never changed
  // afterwards, so pointers from find_input_action stay valid until static objects are destroyed.
  static const std::vector<InputActionDef> actions = build_actions();
  return actions;
}

const InputActionDef* find_input_action(std::string_view name) {
  for (const InputActionDef& d : input_actions())
    if (d.name == name) return &d;
  return nullptr;
}

}  // namespace wz
