#pragma once
// What scene nodes hand the renderer each frame: draw items and lights, in world space.
#include <glm/mat4x4.hpp>
#include <vector>

#include "engine/bounds.h"

namespace wz {

class Mesh;
class Material;

struct DrawItem {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  glm::mat4 model{1.0f};
  const std::vector<glm::mat4>* bones = nullptr;  // skinning palette, or null
  unsigned instance_vao = 0;                      // instanced draws bring their own VAO
  int instance_count = 1;
  Aabb world_bounds;
  bool cast_shadows = true;
  float sort_distance = 0.0f;  // filled by the renderer
  unsigned light_mask = 0;     // the frame's point lights that reach it, filled by the renderer
  bool sun_shadow = false;     // part of it lies within the sun's shadow distance (renderer)
  int order = 0;               // draw order among equal keys (insertion)
};

struct PointLightItem {
  glm::vec3 position{0.0f};
  glm::vec3 color{1.0f};
  float energy = 1.0f;
  float range = 5.0f;
};

struct RenderQueue {
  glm::vec3 camera_position{0.0f};
  glm::mat4 view_proj{1.0f};
  // Planes of the camera's view volume; items wholly outside are dropped.
  glm::vec4 frustum[6];
  bool cull = true;
  std::vector<DrawItem> items;
  std::vector<PointLightItem> lights;

  bool visible(const Aabb& box) const;
  void push(const DrawItem& item);
};

}  // namespace wz
