#include "core/input_actions.h"

namespace wz {

static std::vector<InputActionDef> build_actions() {
  std::vector<InputActionDef> a;
  a.push_back({"move_left", {"A", "Left"}, {}, {{"leftx", -1}}});
  a.push_back({"move_right", {"D", "Right"}, {}, {{"leftx", +1}}});
  a.push_back({"move_up", {"W", "Up"}, {}, {{"lefty", -1}}});
  a.push_back({"move_down", {"S", "Down"}, {}, {{"lefty", +1}}});
  a.push_back({"cam_left", {"Q"}, {}, {{"rightx", -1}}});
  a.push_back({"cam_right", {"E"}, {}, {{"rightx", +1}}});
  a.push_back({"cam_up", {}, {}, {{"righty", -1}}});
  a.push_back({"cam_down", {}, {}, {{"righty", +1}}});
  static const char* pad[] = {"a", "b", "x", "y", "rightshoulder"};
  for (int i = 0; i < 5; ++i)
    a.push_back({"skill_" + std::to_string(i), {std::to_string(i + 1)}, {pad[i]}, {}});
  a.push_back({"skill_5", {"6"}, {}, {{"righttrigger", +1}}});
  a.push_back({"target_next", {"Tab"}, {"leftshoulder"}, {}});
  a.push_back({"interact", {"F"}, {"dpdown"}, {}});
  a.push_back({"potion", {"R"}, {"dpup"}, {}});
  a.push_back({"mount", {"M"}, {"dpdown"}, {}});
  a.push_back({"fly", {"V"}, {"dpright"}, {}});
  a.push_back({"fly_up", {"Space"}, {}, {{"righttrigger", +1}}});
  a.push_back({"fly_down", {"X"}, {}, {{"lefttrigger", +1}}});
  a.push_back({"questlog", {"J"}, {"start"}, {}});
  a.push_back({"chat", {"Return"}, {}, {}});
  // The chat log's scroll-back; a pad pages back with one button that wraps to the newest.
  a.push_back({"chat_older", {"PageUp"}, {"dpleft"}, {}});
  a.push_back({"chat_newer", {"PageDown"}, {}, {}});
  a.push_back({"inventory", {"I", "B"}, {"back"}, {}});
  a.push_back({"character", {"C"}, {}, {}});
  return a;
}

const std::vector<InputActionDef>& input_actions() {
  static const std::vector<InputActionDef> actions = build_actions();
  return actions;
}

}  // namespace wz
