/*
 * Assembles two props from plain boxes plus a few translucent or glowing surfaces, each under a
 * new node added to the caller's parent. The boxes of one rigid piece collect in a PropMesh, and
 * emit then hangs them on a node, so boxes must be added before it. The sizes depend on one
 * another: pieces meet or overlap by small margins, so moving one means checking its neighbours.
 */
#include "client/dungeon_props.h"

#include <glm/gtc/matrix_transform.hpp>

#include "client/village_props.h"
#include "client/village_props_mesh.h"
#include "client/world_builder.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/scene.h"

namespace wz {

namespace prim = primitives;

Node* DungeonProps::portal(Node& parent, const glm::vec3& at, const Color& c, bool one_sided) {
  auto* node = parent.add<Node>("portal");
  node->set_position(at);
  PropMesh stone;
  const MaterialPtr rock =
      VillageProps::kit_mat("T_RockTrim_BaseColor", {0.6f, 0.58f, 0.62f}, 0.5f);
  for (float x : {-2.0f, 2.0f}) stone.box(rock, {0.8f, 4.2f, 0.8f}, {x, 2.1f, 0});
  // The lintel spans y 4.1 to 4.9, sinking 0.1 into the pillar tops at 4.2 so no gap shows.
  stone.box(rock, {5.0f, 0.8f, 1.0f}, {0, 4.5f, 0});
  stone.emit(*node, "portal_arch", glm::mat4(1.0f));

  auto rune = Material::make_shader("rune_circle");
  rune->set_param("tint", glm::vec4(c.r, c.g, c.b, 1.0f));
  rune->set_param("fade", 1.0f);
  auto* circle = WorldBuilder::mesh(*node, Mesh::create(prim::plane(2.0f, 2.0f)), rune,
                                    {0.0f, 0.08f, 0.0f}, glm::quat(1, 0, 0, 0), glm::vec3(2.2f));
  circle->cast_shadows = false;

  auto veil = Material::make_color({c.r, c.g, c.b, 0.6f}, 1.0f, 0.9f);
  veil->two_sided = !one_sided;
  // Writing depth would let this translucent surface hide things drawn later behind it.
  veil->depth_write = false;
  auto* v =
      WorldBuilder::mesh(*node, Mesh::create(prim::quad(3.2f, 4.0f)), veil, {0.0f, 2.1f, 0.0f});
  v->cast_shadows = false;
  return node;
}

Node* DungeonProps::chest(Node& parent, Vec2 at, bool open) {
  auto* node = parent.add<Node>(open ? "chest_open" : "chest_closed");
  node->set_position({float(at.x), 0.0f, float(at.z)});
  const MaterialPtr box = WorldBuilder::mat({0.42f, 0.25f, 0.12f});
  auto gold = Material::make_color({0.9f, 0.7f, 0.3f, 1.0f}, 0.0f, 0.35f);
  gold->metallic = 0.8f;

  PropMesh body;
  body.box(box, {1.6f, 0.9f, 1.0f}, {0, 0.45f, 0});
  // The bands are slightly larger than the wood, 1.04 against 1.0 deep, so their faces do not
  // coincide and flicker.
  for (float x : {-0.6f, 0.6f}) body.box(gold, {0.1f, 0.92f, 1.04f}, {x, 0.45f, 0});
  body.box(gold, {0.26f, 0.3f, 0.04f}, {0, 0.62f, -0.52f});  // the lock plate on the front
  body.emit(*node, "chest_body", glm::mat4(1.0f));

  // The lid turns about its hinge on the top back edge; it is built from the hinge forward.
  auto* hinge = node->add<Node>("chest_lid");
  hinge->set_position({0.0f, 0.9f, 0.5f});
  // A positive turn about x lifts the front edge; 1.9 radians, about 109 degrees, leans the lid
  // just past upright.
  if (open) hinge->set_rotation(glm::angleAxis(CHEST_OPEN_LID, glm::vec3(1.0f, 0.0f, 0.0f)));
  PropMesh lid;
  lid.box(box, {1.6f, 0.3f, 1.0f}, {0, 0.15f, -0.5f});
  for (float x : {-0.6f, 0.6f}) lid.box(gold, {0.1f, 0.32f, 1.04f}, {x, 0.15f, -0.5f});
  if (!open) {
    auto seam = Material::make_color({1.0f, 0.8f, 0.35f, 0.7f}, 1.5f, 0.5f);
    lid.box(seam, {1.56f, 0.03f, 0.03f}, {0, 0.0f, -1.01f});
  }
  lid.emit(*hinge, "chest_lid_mesh", glm::mat4(1.0f));

  WorldBuilder::light(*node, {1.0f, 0.8f, 0.4f}, open ? CHEST_LIGHT_OPEN : CHEST_LIGHT_CLOSED, 7.0f,
                      {0.0f, 1.6f, -0.4f})
      ->set_name("chest_light");
  return node;
}

}  // namespace wz
