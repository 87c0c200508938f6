/*
 * Makes the flat glowing circle that interiors lay on their floors.
 */
#include "client/world/dungeon_parts.h"

#include "client/world_builder.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"

namespace wz::DungeonParts {

MeshNode* rune_circle(Node& parent, const std::string& name, const glm::vec3& at, const Color& c,
                      float fade, float scale) {
  auto rune = Material::make_shader("rune_circle");
  rune->set_param("tint", glm::vec4(c.r, c.g, c.b, 1.0f));
  rune->set_param("fade", fade);
  // The plane measures 2 by 2, so scale is directly the radius: 1.3 gives a circle 2.6 across. It
  // has no thickness, hence y stays 1.
  auto* circle = WorldBuilder::mesh(parent, Mesh::create(primitives::plane(2.0f, 2.0f)), rune, at,
                                    glm::quat(1, 0, 0, 0), glm::vec3(scale, 1.0f, scale));
  circle->set_name(name);
  circle->cast_shadows = false;
  return circle;
}

}  // namespace wz::DungeonParts
