#pragma once
// The game's named input actions and their default bindings, as data. Keys are named by their
// position on a US keyboard (SDL scancode names), pad buttons and axes by the common controller
// names (a = bottom face button, b = right, x = left, y = top). The client's input layer binds
// them; one physical event may drive several actions.
#include <string>
#include <string_view>
#include <vector>

namespace wz {

constexpr float INPUT_DEAD_ZONE = 0.25f;

struct PadAxisBinding {
  std::string axis;  // "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
  int direction;     // -1 or +1
};

struct InputActionDef {
  std::string name;
  std::string label;                 // what the controls window and the README call it
  std::vector<std::string> keys;     // scancode names: "A", "Left", "1", "Tab", "Return", ...
  std::vector<std::string> buttons;  // "a", "b", "x", "y", "leftshoulder", "dpdown", "start", ...
  std::vector<PadAxisBinding> axes;
};

// Every action in the order the game installs them.
const std::vector<InputActionDef>& input_actions();
// The action of that name, or null.
const InputActionDef* find_input_action(std::string_view name);

}  // namespace wz
