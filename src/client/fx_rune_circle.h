#pragma once
// A glowing rune circle on the ground (the `rune_circle` shader on a flat 2 x 2 plane, so a
// scale of r gives a circle of radius r). The timed circle grows from 0.6 of its radius to the
// full radius in the first 30 % of its time with a slight overshoot, fades out over the second
// half and removes itself; the lasting one grows in the same way and then stays until its owner
// removes it (the hero preview stands on one). Both animate from their own node update, so they
// work in any scene, the off-screen preview's included.
#include <glm/vec3.hpp>
#include <memory>

#include "engine/color.h"

namespace wz {

class Node;
class Mesh;
class MeshNode;

class FxRuneCircle {
 public:
  static constexpr float LIFT = 0.12f;         // above the given point
  static constexpr float START_SHARE = 0.6f;   // of the radius, at the start
  static constexpr float GROW_SHARE = 0.3f;    // of the duration spent growing
  static constexpr float LASTING_GROW = 0.5f;  // seconds a lasting circle takes to open

  static MeshNode* spawn(Node& parent, const glm::vec3& point, const Color& color, float radius,
                         float duration);
  static MeshNode* lasting(Node& parent, const glm::vec3& point, const Color& color, float radius);

  // The flat 2 x 2 plane every circle is drawn on: one mesh while any circle shows, made again
  // once all are gone (so it never outlives the renderer).
  static std::shared_ptr<Mesh> plane();

  // Radius and fade of a timed circle `t` seconds after it was made.
  static float radius_at(float t, float radius, float duration);
  static float fade_at(float t, float duration);
};

}  // namespace wz
