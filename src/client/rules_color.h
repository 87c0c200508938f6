#pragma once
// The rules give colours as three reals (GameData::Rgb); the engine draws with Color. The one
// conversion between them.
#include <glm/vec3.hpp>

#include "engine/color.h"
#include "rules/game_data.h"

namespace wz {

inline Color rules_color(const GameData::Rgb& c) {
  return Color(float(c[0]), float(c[1]), float(c[2]));
}

inline glm::vec3 rules_vec3(const GameData::Rgb& c) {
  return glm::vec3(float(c[0]), float(c[1]), float(c[2]));
}

}  // namespace wz
