#pragma once
// Small pieces the dungeon and home interiors share: table colours as colours, and the flat
// rune circle (the boss circle, the home's exit).
#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "client/rules_color.h"
#include "engine/color.h"

namespace wz {

class Node;
class MeshNode;

namespace DungeonParts {

// A flat rune circle of radius `scale` lying at `at` in colour `c` with the shader's fade.
MeshNode* rune_circle(Node& parent, const std::string& name, const glm::vec3& at, const Color& c,
                      float fade, float scale);

}  // namespace DungeonParts
}  // namespace wz
