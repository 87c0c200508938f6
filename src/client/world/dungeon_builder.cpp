/*
 * Builds a dungeon's interior as a node tree in local coordinates and sets its root at the slot's
 * world origin. build() reads the slot's definition and hands over to home() or hall(). hall()
 * takes its measures from the definition's two rectangles and its colours from look(), then adds
 * the shell, the pillars, the lights, the boss circle and the exit. Boxes are collected in three
 * PropMesh builders, so the number of draws does not grow with the hall's length.
 */
#include "client/world/dungeon_builder.h"

#include <algorithm>
#include <cmath>

#include "client/dungeon_props.h"
#include "client/rules_color.h"
#include "client/village_props.h"
#include "client/village_props_mesh.h"
#include "client/world/dungeon_parts.h"
#include "client/world_builder.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/scene.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr float TAU = 6.2831853f;

// One box spanning x0..x1, y0..y1, z0..z1.
void span(PropMesh& into, const MaterialPtr& m, float x0, float x1, float y0, float y1, float z0,
          float z1) {
  // A span with no extent, or with its ends reversed, adds nothing, so callers may pass edges that
  // coincide without getting a flat or inside-out box.
  if (x1 - x0 <= 0.0f || z1 - z0 <= 0.0f || y1 - y0 <= 0.0f) return;
  into.box(m, {x1 - x0, y1 - y0, z1 - z0}, {0.5f * (x0 + x1), 0.5f * (y0 + y1), 0.5f * (z0 + z1)});
}

}  // namespace

// look() falls back to a row by its index, so a row added or moved before "crypt" changes the look
// of unknown kinds.
const std::array<DungeonBuilder::KindLook, 5> DungeonBuilder::LOOKS = {{
    {"cave", false, {0.4f, 1.0f, 0.5f}, {0.5f, 0.9f, 0.55f}},
    {"ember", false, {1.0f, 0.45f, 0.15f}, {1.0f, 0.6f, 0.3f}},
    {"reif", false, {0.5f, 0.82f, 1.0f}, {0.6f, 0.85f, 1.0f}},
    {"crypt", true, {1.0f, 0.45f, 0.15f}, {1.0f, 0.6f, 0.3f}},
    {"veil", true, {0.75f, 0.55f, 1.0f}, {0.7f, 0.6f, 1.0f}},
}};

const DungeonBuilder::KindLook& DungeonBuilder::look(std::string_view kind) {
  for (const KindLook& l : LOOKS)
    if (l.kind == kind) return l;
  // A kind without a row of its own gets the "crypt" look.
  return LOOKS[3];
}

// The boss room's start is excluded: with a first row at 6 and a step of 8, a start at 22 gives
// rows at 6 and 14 but none at 22. The step must be above zero or the loop would not end.
std::vector<float> DungeonBuilder::pillar_rows(float boss_start) {
  std::vector<float> out;
  for (float z = PILLAR_FIRST; z < boss_start; z += PILLAR_EVERY) out.push_back(z);
  return out;
}

// Grows in proportion to the room's width until the maximum holds it.
float DungeonBuilder::circle_scale(float w) {
  return std::min(CIRCLE_SCALE_MAX, CIRCLE_SCALE_SHARE * w);
}

float DungeonBuilder::stone_ring(float w) {
  return std::min(STONE_RING_MAX, STONE_RING_SHARE * w);
}

Node* DungeonBuilder::build(Node& parent, int slot) {
  const GameData::Dungeon& def = GameData::dungeon_def(slot);
  const Vec2 o = WorldLayout::dungeon_origin(slot);
  auto* root = parent.add<Node>("dungeon");
  root->data()["kind"] = std::string(def.key);
  // Everything added below is relative to this point, so the builders never add the dungeon's
  // origin themselves.
  root->set_position({float(o.x), 0.0f, float(o.z)});
  if (def.home) {
    home(*root, def);
  } else {
    hall(*root, def);
  }
  return root;
}

// The chest's place is local to the dungeon, so interior has to be the node that build() returned
// for the same slot.
Node* DungeonBuilder::place_chest(Node& interior, int slot, bool open) {
  return DungeonProps::chest(interior, GameData::chest_local(GameData::dungeon_def(slot)), open);
}

void DungeonBuilder::hall(Node& root, const GameData::Dungeon& def) {
  const KindLook& lk = look(def.key);
  const GroundRect& h = def.hall;
  const GroundRect& b = def.boss_room;
  const MaterialPtr floor =
      lk.brick ? VillageProps::kit_mat("T_Brick_BaseColor", {0.42f, 0.4f, 0.45f}, 0.25f)
               : VillageProps::kit_mat("T_RockTrim_BaseColor", {0.36f, 0.33f, 0.28f}, 0.3f);
  const MaterialPtr wall =
      lk.brick ? VillageProps::kit_mat("T_UnevenBrick_BaseColor", {0.4f, 0.38f, 0.45f}, 0.35f)
               : VillageProps::kit_mat("T_RockTrim_BaseColor", {0.34f, 0.31f, 0.27f}, 0.25f);
  const float hx0 = float(h.min_x()), hx1 = float(h.max_x()), hz0 = float(h.min_z());
  const float bx0 = float(b.min_x()), bx1 = float(b.max_x());
  const float bz0 = float(b.min_z()), bz1 = float(b.max_z());
  const float t = WALL_THICK, top = WALL_H, btop = WALL_H + BOSS_WALL_EXTRA;

  // Floors and walls: one mesh each, whatever the hall's length.
  PropMesh shell;
  // The floor's thickness goes downwards and its top is at y 0, the height from which all else
  // here is measured.
  span(shell, floor, hx0, hx1, -FLOOR_THICK, 0.0f, hz0, float(h.max_z()));
  span(shell, floor, bx0, bx1, -FLOOR_THICK, 0.0f, bz0, bz1);
  // The side walls end at bz0, where the boss room begins, and not at the hall's own far edge;
  // there they meet the shoulders.
  span(shell, wall, hx0 - t, hx0, 0.0f, top, hz0, bz0);
  span(shell, wall, hx1, hx1 + t, 0.0f, top, hz0, bz0);
  span(shell, wall, bx0 - t, bx0, 0.0f, btop, bz0, bz1);
  span(shell, wall, bx1, bx1 + t, 0.0f, btop, bz0, bz1);
  // These close the step between the hall and a wider boss room. With the hall's edge at -6, the
  // room's at -14 and walls 1 thick, this one runs from -15 to -6 and leaves the passage open.
  span(shell, wall, bx0 - t, hx0, 0.0f, btop, bz0 - t, bz0);  // shoulders
  span(shell, wall, hx1, bx1 + t, 0.0f, btop, bz0 - t, bz0);
  span(shell, wall, bx0 - t, bx1 + t, 0.0f, btop, bz1, bz1 + t);
  span(shell, wall, hx0 - t, hx1 + t, 0.0f, top, hz0 - t, hz0);
  // Vaults close the rooms from above: no sky over a dungeon.
  span(shell, wall, hx0 - t, hx1 + t, top, top + CEILING_THICK, hz0 - t, bz0);
  // Both vaults reach out over the walls' thickness, so no slit is left along the edges. This one
  // lies higher by BOSS_WALL_EXTRA, like the walls under it.
  span(shell, wall, bx0 - t, bx1 + t, btop, btop + CEILING_THICK, bz0 - t, bz1 + t);
  // The last argument turns shadow casting off, so the closed vault cannot darken the room beneath
  // it.
  shell.emit(root, "hall_shell", glm::mat4(1.0f), false);

  // Pillars with their iron bowls and fires, all rows in one mesh per material.
  PropMesh pillars;
  const MaterialPtr stone =
      VillageProps::kit_mat("T_RockTrim_BaseColor", {0.55f, 0.52f, 0.58f}, 0.3f);
  const MaterialPtr iron = VillageProps::iron();
  const MaterialPtr fire = WorldBuilder::mat(lk.fire, FIRE_GLOW);
  for (float z : pillar_rows(bz0)) {
    for (int side : {-1, 1}) {
      const float edge = side < 0 ? hx0 : hx1;
      // The sign of side mirrors the row: with edges at -6 and 6 and an inset of 2, the pillars
      // stand at -4 and 4. The bowl is moved the same way once more, so it hangs towards the
      // middle of the hall.
      const float px = edge - float(side) * PILLAR_INSET;
      const float bowl = px - float(side) * BOWL_INSET;
      pillars.box(stone, {1.2f, WALL_H, 1.2f}, {px, 0.5f * WALL_H, z});
      pillars.box(stone, {1.5f, 0.3f, 1.5f}, {px, 0.15f, z});  // foot
      pillars.box(stone, {1.5f, 0.3f, 1.5f}, {px, WALL_H - 0.15f, z});
      // The bowl hangs on a short iron arm from the pillar.
      pillars.box(iron, {BOWL_INSET, 0.08f, 0.1f}, {0.5f * (px + bowl), 2.3f, z});
      pillars.box(iron, {0.7f, 0.25f, 0.7f}, {bowl, 2.4f, z});
      // The fire spans y 2.475 to 2.825 and the bowl ends at 2.525, so the flame is sunk 0.05 into
      // the bowl and does not float.
      pillars.box(fire, {0.45f, 0.35f, 0.45f}, {bowl, 2.65f, z});
    }
  }
  pillars.emit(root, "pillars", glm::mat4(1.0f), false);

  const Color tint = rules_color(def.tint);
  const Color boss_light = tint.lightened(0.1f);
  const auto col = [](const Color& c) { return glm::vec3(c.r, c.g, c.b); };
  WorldBuilder::light(root, col(lk.light), HALL_LIGHT_ENERGY, HALL_LIGHT_RANGE, {0.0f, 4.0f, 6.0f});
  // This light moves with the hall's length: a boss room starting at 40 puts it at z 22, while the
  // first stays near the entrance.
  WorldBuilder::light(root, col(lk.light), HALL_LIGHT_ENERGY, HALL_LIGHT_RANGE,
                      {0.0f, 4.0f, 0.55f * bz0});
  // The boss room is lit in the dungeon's own tint, slightly lightened, and not in the colour of
  // its kind.
  WorldBuilder::light(root, col(boss_light), HALL_LIGHT_ENERGY, HALL_LIGHT_RANGE,
                      {0.0f, 6.0f, float(b.center().z)});

  // The boss circle and its ring of leaning standing stones.
  const float bw = float(b.size.x);
  // Raised 0.05 above the floor, since two surfaces at the same height would flicker.
  const glm::vec3 centre(float(b.center().x), 0.05f, float(b.center().z));
  DungeonParts::rune_circle(root, "boss_circle", centre, tint, 0.8f, circle_scale(bw));
  PropMesh stones;
  const float ring = stone_ring(bw);
  for (int i = 0; i < STONES; ++i) {
    const float a = TAU * float(i) / float(STONES);
    // Angle 0 lies on +z and a quarter turn on +x. The height of 1.7 is half the stone's 3.4,
    // which puts its foot at the floor before it is tilted.
    const glm::vec3 at(centre.x + ring * std::sin(a), 1.7f, centre.z + ring * std::cos(a));
    // Yaw by the same angle points each stone's local z away from the centre. The pitch acts
    // within that frame, so all the stones lean alike as seen from the middle; a positive tilt
    // leans them outwards.
    stones.box(stone, {1.0f, 3.4f, 0.8f}, at, {a, STONE_TILT, 0.0f});
  }
  stones.emit(root, "boss_stones", glm::mat4(1.0f), false);

  // The exit is at the local origin, which is the dungeon's origin in the world. The portal is
  // renamed so that it can be found by its role.
  DungeonProps::portal(root, {0.0f, 0.0f, 0.0f}, EXIT_COLOR, true)->set_name("exit_portal");
}

}  // namespace wz
