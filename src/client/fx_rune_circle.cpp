/*
 * Draws each circle as a mesh node of its own that carries its clock in its update callback. Both
 * kinds are set up by the same helper and grow along the same curve; the timed one also drives its
 * material's fade and frees itself. The nodes belong to the parent they are added to.
 */
#include "client/fx_rune_circle.h"

#include <algorithm>
#include <memory>

#include "engine/easing.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"

namespace wz {

namespace {}  // namespace

std::shared_ptr<Mesh> FxRuneCircle::plane() {
  static std::weak_ptr<Mesh> shared;
  // The static reference is weak, so `m` must take the new mesh first; without an owner it would
  // be gone at once.
  std::shared_ptr<Mesh> m = shared.lock();
  if (!m) shared = m = Mesh::create(primitives::plane(2.0f, 2.0f));
  return m;
}

namespace {

MeshNode* make_circle(Node& parent, const glm::vec3& point, const Color& color, float radius) {
  // Each circle needs its own material, since the fade is set per circle.
  auto mat = Material::make_shader("rune_circle");
  mat->set_param("tint", glm::vec4(color.r, color.g, color.b, color.a));
  mat->set_param("fade", 1.0f);
  auto* node = parent.add<MeshNode>("rune_circle", FxRuneCircle::plane(), mat);
  node->cast_shadows = false;
  node->set_position(point + glm::vec3(0.0f, FxRuneCircle::LIFT, 0.0f));
  node->set_scale(radius * FxRuneCircle::START_SHARE);
  return node;
}

// A grow time of zero gives the full radius at once. With radius 2 the scale starts at 1.2,
// briefly passes 2 and settles there.
float grown(float t, float grow_time, float radius) {
  const float k = grow_time > 0.0f ? std::clamp(t / grow_time, 0.0f, 1.0f) : 1.0f;
  const float start = radius * FxRuneCircle::START_SHARE;
  return start + (radius - start) * ease(Trans::Back, Ease::Out, k);
}

}  // namespace

float FxRuneCircle::radius_at(float t, float radius, float duration) {
  return grown(t, GROW_SHARE * duration, radius);
}

// For a duration of 2 s the fade is 1 up to 1 s, 0.5 at 1.5 s and 0 at 2 s.
float FxRuneCircle::fade_at(float t, float duration) {
  if (duration <= 0.0f) return 0.0f;
  const float half = 0.5f * duration;
  if (t <= half) return 1.0f;
  return std::clamp(1.0f - (t - half) / half, 0.0f, 1.0f);
}

MeshNode* FxRuneCircle::spawn(Node& parent, const glm::vec3& point, const Color& color,
                              float radius, float duration) {
  MeshNode* node = make_circle(parent, point, color, radius);
  auto clock = std::make_shared<float>(0.0f);
  MaterialPtr mat = node->material();
  node->on_update = [clock, mat, radius, duration](Node& self, double dt) {
    *clock += float(dt);
    self.set_scale(radius_at(*clock, radius, duration));
    mat->set_param("fade", fade_at(*clock, duration));
    // The returned pointer is valid only until this frees the node.
    if (*clock >= duration) self.queue_free();
  };
  return node;
}

MeshNode* FxRuneCircle::lasting(Node& parent, const glm::vec3& point, const Color& color,
                                float radius) {
  MeshNode* node = make_circle(parent, point, color, radius);
  auto clock = std::make_shared<float>(0.0f);
  node->on_update = [clock, radius](Node& self, double dt) {
    // Tested before the clock advances, so the last step still runs past the end and sets the
    // exact radius.
    if (*clock >= LASTING_GROW) return;
    *clock += float(dt);
    self.set_scale(grown(*clock, LASTING_GROW, radius));
  };
  return node;
}

}  // namespace wz
