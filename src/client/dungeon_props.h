#pragma once
// The two dungeon pieces the open world reuses: the portal arch (every dungeon entrance and
// region gate) and the treasure chest (the dungeon chest and the home stash).
#include <glm/vec3.hpp>

#include "core/vec2.h"
#include "engine/color.h"

namespace wz {

class Node;

class DungeonProps {
 public:
  // Two stone pillars, a lintel, a rune circle on the ground and a glowing veil in the arch,
  // all in colour `c`, at the point `at`; the arch faces along z. A one-sided veil shows only
  // from +z (a dungeon's exit: the camera behind a hero who just arrived looks through it).
  static Node* portal(Node& parent, const glm::vec3& at, const Color& c, bool one_sided = false);
  // A chest at the local ground position (x, 0, z) under `parent`, lid raised when open.
  static Node* chest(Node& parent, Vec2 at, bool open);

  static constexpr float CHEST_OPEN_LID = 1.9f;  // radians the open lid is swung up
  static constexpr float CHEST_LIGHT_OPEN = 0.5f;
  static constexpr float CHEST_LIGHT_CLOSED = 1.2f;
};

}  // namespace wz
