// The home: a timbered room open toward the entrance (so the camera looking in sees it all) with
// its fireplace, bed, table, shelf, rug and stash chest, and the decoration of the owned cards:
// bronze statuettes of the bosses on a plinth and a card wall with one row per card set.
#include <algorithm>
#include <set>
#include <string>

#include "client/avatar.h"
#include "client/dungeon_props.h"
#include "client/rules_color.h"
#include "client/village_props.h"
#include "client/village_props_mesh.h"
#include "client/world/dungeon_builder.h"
#include "client/world/dungeon_parts.h"
#include "client/world_builder.h"
#include "engine/font.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "engine/text3d.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265f;
constexpr float PLINTH_X = 5.3f, TROPHY_FROM = 7.0f, TROPHY_STEP = 0.9f;
constexpr float STATUE_HEIGHT = 0.5f;
// The board spans x 2.0 to 5.8. Card frames are 0.42 wide at a step of 0.46, so the fourth in a
// row ends at x 2.11, just inside the edge; a fifth would stick out.
constexpr float BOARD_X = 3.9f, BOARD_Z = 11.45f, BOARD_W = 3.8f;
constexpr float ROW_TOP = 3.55f, ROW_STEP = 0.6f;
constexpr float CARD_X = 3.7f, CARD_STEP = 0.46f, NAME_X = 5.6f;
constexpr Color GOLD_TEXT{0.9f, 0.74f, 0.42f};
constexpr Color PLAIN_TEXT{0.85f, 0.8f, 0.7f};

MaterialPtr beam_wood() {
  return VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.42f, 0.3f, 0.2f}, 0.4f);
}

void cylinder(PropMesh& into, const MaterialPtr& m, float r, float h, const glm::vec3& base,
              int segments = 10) {
  into.add(m, primitives::cylinder(r, r, h, segments), prop_xf(base + glm::vec3(0, 0.5f * h, 0)));
}

}  // namespace

// A key's index in this list is its place in the trophy row, so a boss inserted into the table
// shifts the statuettes after it.
std::vector<std::string_view> DungeonBuilder::boss_types() {
  std::vector<std::string_view> out;
  for (const GameData::MobType& t : GameData::MOBS)
    if (t.boss) out.push_back(t.key);
  return out;
}

float DungeonBuilder::trophy_z(int i, int count, float back_z) {
  // The row keeps its spacing; a long one starts nearer the entrance so that it ends before
  // the back wall instead of running through it.
  const float last_free = back_z - 0.6f - 0.1f;
  // The plinth reaches 0.6 past the last trophy (half a step plus 0.15), and another 0.1 stays
  // free before the wall. With back_z 12, five trophies run from 7.0 to 10.6, while six start at
  // 6.8 and end at 11.3. A count of 0 is treated like 1.
  const float first =
      std::min(TROPHY_FROM, last_free - TROPHY_STEP * float(std::max(count - 1, 0)));
  return first + TROPHY_STEP * float(i);
}

// Width and front edge come from the hall, the back from the far side of the boss room. Bed, shelf
// and table follow the side walls, but the fireplace stays at x 0 and the rug at a fixed spot, so
// a resized room must still contain those.
void DungeonBuilder::home(Node& root, const GameData::Dungeon& def) {
  const GroundRect& h = def.hall;
  const float x0 = float(h.min_x()), x1 = float(h.max_x());
  const float z0 = float(h.min_z()), z1 = float(def.boss_room.max_z());
  const float top = HOME_H, w = HOME_WALL;
  const MaterialPtr planks =
      VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.62f, 0.45f, 0.3f}, 0.3f);
  const MaterialPtr plaster = WorldBuilder::mat({0.82f, 0.74f, 0.6f});
  const MaterialPtr beam = beam_wood();
  const MaterialPtr hearth =
      VillageProps::kit_mat("T_RockTrim_BaseColor", {0.55f, 0.52f, 0.5f}, 0.5f);

  PropMesh room;
  // The centre at -0.1 is half of FLOOR_THICK below 0, which puts the walking surface at height 0;
  // the two must change together.
  room.box(planks, {x1 - x0, FLOOR_THICK, z1 - z0}, {0.5f * (x0 + x1), -0.1f, 0.5f * (z0 + z1)});
  // Walls stand outside the floor rectangle with their inner faces on x0 and x1. Posts and top
  // beams are 0.35 thick and stand inside by half of that.
  for (int side : {-1, 1}) {
    const float wx = side < 0 ? x0 - 0.5f * w : x1 + 0.5f * w;
    const float inner = side < 0 ? x0 + 0.175f : x1 - 0.175f;
    room.box(plaster, {w, top, z1 - z0 + w}, {wx, 0.5f * top, 0.5f * (z0 + z1 + w)});
    for (float z = std::floor(z0) + 1.0f; z < z1; z += POST_EVERY)
      room.box(beam, {0.35f, top, 0.35f}, {inner, 0.5f * top, z});
    room.box(beam, {0.35f, 0.35f, z1 - z0}, {inner, top - 0.175f, 0.5f * (z0 + z1)});
  }
  room.box(plaster, {x1 - x0 + 2.0f * w, top, w}, {0.5f * (x0 + x1), 0.5f * top, z1 + 0.5f * w});
  room.box(beam, {x1 - x0, 0.35f, 0.35f}, {0.5f * (x0 + x1), top - 0.175f, z1 - 0.175f});
  room.box(beam, {x1 - x0 + 2.0f * w, HOME_SILL, 0.35f}, {0.5f * (x0 + x1), 0.5f * HOME_SILL, z0});

  // Fireplace: jambs and lintel around a recess, the chimney breast above, a mantel beam.
  const float fz = z1 - 0.6f;
  room.box(hearth, {3.6f, 2.4f, 0.5f}, {0.0f, 1.2f, z1 - 0.25f});
  // The jambs cover 0.9 to 1.8 on either side of x 0 and end at height 1.3, where the lintel
  // begins. That leaves an opening of 1.8 by 1.3, the size of the dark panel behind it.
  for (float sx : {-1.35f, 1.35f}) room.box(hearth, {0.9f, 1.3f, 0.7f}, {sx, 0.65f, fz - 0.1f});
  room.box(hearth, {3.6f, 1.1f, 0.7f}, {0.0f, 1.85f, fz - 0.1f});
  room.box(hearth, {2.4f, top - 2.4f, 0.8f}, {0.0f, 2.4f + 0.5f * (top - 2.4f), z1 - 0.4f});
  room.box(hearth, {2.0f, 0.12f, 0.9f}, {0.0f, 0.06f, fz - 0.25f});  // hearth stone
  room.box(WorldBuilder::mat({0.05f, 0.04f, 0.04f}), {1.8f, 1.3f, 0.02f},
           {0.0f, 0.65f, z1 - 0.51f});
  room.box(beam, {4.0f, 0.2f, 0.5f}, {0.0f, 2.45f, fz - 0.3f});
  const MaterialPtr log = WorldBuilder::mat({0.3f, 0.2f, 0.12f});
  room.box(log, {1.2f, 0.16f, 0.16f}, {0.0f, 0.2f, fz - 0.05f}, {0.3f, 0.0f, 0.0f});
  room.box(log, {1.2f, 0.16f, 0.16f}, {0.0f, 0.2f, fz - 0.05f}, {-0.3f, 0.0f, 0.0f});
  room.box(WorldBuilder::mat({1.0f, 0.5f, 0.15f}, 5.0f), {1.3f, 0.1f, 0.45f}, {0.0f, 0.1f, fz});

  // Bed along the back wall on the left.
  const MaterialPtr frame = WorldBuilder::mat({0.4f, 0.27f, 0.16f});
  const float bx = x0 + 1.7f, bz = z1 - 1.0f;
  room.box(frame, {2.2f, 0.4f, 1.2f}, {bx, 0.2f, bz});
  room.box(WorldBuilder::mat({0.88f, 0.85f, 0.75f}), {2.1f, 0.18f, 1.1f}, {bx, 0.49f, bz});
  room.box(WorldBuilder::mat({0.6f, 0.12f, 0.1f}), {1.45f, 0.07f, 1.16f}, {bx + 0.35f, 0.6f, bz});
  room.box(WorldBuilder::mat({0.95f, 0.93f, 0.88f}), {0.4f, 0.12f, 0.7f}, {bx - 0.8f, 0.64f, bz});
  room.box(frame, {0.12f, 1.0f, 1.2f}, {bx - 1.1f, 0.5f, bz});

  // Table with stools and a candle, 2.2 m from the right wall.
  const float tx = x1 - 2.2f, tz = 2.5f;
  room.box(frame, {1.5f, 0.08f, 2.2f}, {tx, 0.85f, tz});
  // The legs end at 0.81, the underside of the table top; the candle stands on its upper face at
  // 0.89.
  for (float lx : {-0.62f, 0.62f})
    for (float lz : {-0.95f, 0.95f})
      room.box(frame, {0.1f, 0.81f, 0.1f}, {tx + lx, 0.405f, tz + lz});
  for (float sz : {-1.55f, 1.55f}) cylinder(room, frame, 0.22f, 0.45f, {tx, 0.0f, tz + sz});
  cylinder(room, WorldBuilder::mat({0.92f, 0.88f, 0.75f}), 0.04f, 0.18f, {tx, 0.89f, tz});
  room.add(WorldBuilder::mat({1.0f, 0.75f, 0.35f}, 6.0f), primitives::sphere(0.035f, 0.09f, 6, 4),
           prop_xf({tx, 1.12f, tz}));

  // Shelf with three jars near the entrance, and the rug.
  const float sx = x1 - 0.2f, sz = z0 + 2.2f;
  room.box(frame, {0.3f, 0.05f, 1.4f}, {sx, 1.6f, sz});
  for (float dz : {-0.55f, 0.55f}) room.box(frame, {0.25f, 0.25f, 0.05f}, {sx, 1.45f, sz + dz});
  const Color jars[3] = {{0.3f, 0.5f, 0.7f}, {0.7f, 0.35f, 0.2f}, {0.4f, 0.6f, 0.3f}};
  for (int i = 0; i < 3; ++i)
    cylinder(room, WorldBuilder::mat(jars[i], 0.0f, 0.4f), 0.08f + 0.02f * float(i % 2),
             0.22f + 0.04f * float(i), {sx, 1.625f, sz - 0.45f + 0.45f * float(i)});
  room.box(WorldBuilder::mat({0.55f, 0.12f, 0.1f}), {3.2f, 0.02f, 4.4f}, {-0.4f, 0.01f, 5.2f});
  // The inner field sits 1.5 cm higher than the border, so their upper faces do not share a plane
  // and flicker.
  room.box(WorldBuilder::mat({0.8f, 0.6f, 0.25f}), {2.6f, 0.02f, 3.8f}, {-0.4f, 0.025f, 5.2f});
  // The boxes collected in room become scene nodes here, so new furniture has to be added above
  // this call.
  room.emit(root, "home_room", glm::mat4(1.0f), false);

  DungeonParts::rune_circle(root, "exit_circle", {0.0f, 0.05f, 0.0f}, rules_color(def.tint), 0.7f,
                            1.3f);
  DungeonProps::chest(root, GameData::HOME_STASH_AT, false)->set_name("stash");

  WorldBuilder::light(root, {1.0f, 0.55f, 0.25f}, 3.0f, 12.0f, {0.0f, 1.6f, fz - 1.2f});
  WorldBuilder::light(root, {1.0f, 0.78f, 0.5f}, 1.4f, 9.0f, {tx, 2.6f, tz});
  WorldBuilder::light(root, {1.0f, 0.8f, 0.6f}, 1.2f, 10.0f, {0.0f, 3.2f, z0 + 1.5f});
}

// Trophies and card wall read the same set of owned keys. Input that is no array counts as owning
// nothing, entries that are not strings are skipped and duplicates collapse. Each call adds
// another home_decor node and leaves an existing one alone.
void DungeonBuilder::home_decor(Node& home, const json& cards, Font* font) {
  std::set<std::string, std::less<>> owned;
  if (cards.is_array())
    for (const json& c : cards)
      if (c.is_string()) owned.insert(c.get<std::string>());
  const GameData::Dungeon& def = *GameData::find_dungeon("home");
  const float back = float(def.boss_room.max_z());
  auto* decor = home.add<Node>("home_decor");

  PropMesh parts;
  const MaterialPtr wood = beam_wood();
  const MaterialPtr slab = VillageProps::kit_mat("T_RockTrim_BaseColor", {0.6f, 0.58f, 0.6f}, 0.5f);
  const std::vector<std::string_view> bosses = boss_types();
  const int n = int(bosses.size());
  const float zf = trophy_z(0, n, back), zl = trophy_z(n - 1, n, back);
  parts.box(wood, {1.0f, 0.5f, TROPHY_STEP * float(n) + 0.3f}, {PLINTH_X, 0.25f, 0.5f * (zf + zl)});
  auto bronze = Material::make_color({0.78f, 0.55f, 0.28f, 1.0f}, 0.0f, 0.35f);
  bronze->metallic = 0.75f;
  for (int i = 0; i < n; ++i) {
    const float z = trophy_z(i, n, back);
    // The slab comes before the ownership test, so a boss not yet owned shows as an empty place
    // and the others keep their positions.
    parts.box(slab, {0.62f, 0.08f, 0.62f}, {PLINTH_X, 0.54f, z});
    if (!owned.count(bosses[size_t(i)])) continue;
    const GameData::MobType* t = GameData::find_mob(bosses[size_t(i)]);
    auto* statue = decor->add<Avatar>();
    statue->set_name("trophy_" + std::string(t->key));
    statue->setup("mob", t->key, rules_color(t->color));
    statue->place({PLINTH_X, 0.58f, z}, -0.75f * PI);
    // Dividing by the type's own scale shrinks big bosses more: scale 1 gets 0.5, scale 2 gets
    // 0.25.
    statue->set_scale(STATUE_HEIGHT / float(t->scale));
    statue->make_statue(bronze);
  }

  // The card wall: a board tall enough for every set's row, one frame per card.
  const int rows = int(GameData::CARD_SETS.size());
  // Six sets put the lowest row at 0.55 and the board's lower edge at 0.15. A seventh row would be
  // centred at -0.05, below the floor, and the clamp on b0 shortens the board, not the rows.
  const float lowest = ROW_TOP - ROW_STEP * float(rows - 1);
  const float b0 = std::max(0.1f, lowest - 0.4f), b1 = std::min(HOME_H - 0.15f, ROW_TOP + 0.4f);
  parts.box(wood, {BOARD_W, b1 - b0, 0.06f}, {BOARD_X, 0.5f * (b0 + b1), BOARD_Z});
  const MaterialPtr gold_frame = WorldBuilder::mat({0.85f, 0.65f, 0.25f}, 0.6f);
  const MaterialPtr dark = WorldBuilder::mat({0.12f, 0.1f, 0.09f});
  const MaterialPtr boss_bar = WorldBuilder::mat({1.0f, 0.82f, 0.35f}, 1.5f);
  // Layers build up from the board's front face toward the room, i.e. toward -z: the frame to
  // 0.03, the card face to 0.05, the text at 0.06.
  const float front = BOARD_Z - 0.03f;
  for (int r = 0; r < rows; ++r) {
    const GameData::CardSet& set = GameData::CARD_SETS[size_t(r)];
    const float y = ROW_TOP - ROW_STEP * float(r);
    bool complete = true;
    // This needs its own pass, because the first frame of the row already depends on whether the
    // last card is owned.
    for (std::string_view c : set.cards) complete = complete && owned.count(c) > 0;
    for (size_t j = 0; j < set.cards.size(); ++j) {
      const float x = CARD_X - CARD_STEP * float(j);
      const bool have = owned.count(set.cards[j]) > 0;
      const GameData::MobType* t = GameData::find_mob(set.cards[j]);
      parts.box(complete ? gold_frame : wood, {0.42f, 0.52f, 0.03f}, {x, y, front - 0.015f});
      // A set may name a type the monster table does not have; its card then stays dark even when
      // owned.
      const MaterialPtr face = have && t ? WorldBuilder::mat(rules_color(t->color), 0.35f) : dark;
      parts.box(face, {0.34f, 0.44f, 0.02f}, {x, y, front - 0.04f});
      // The bar covers y + 0.28 to y + 0.32, inside the 8 cm gap between this frame and the row
      // above.
      if (have && t && t->boss)
        parts.box(boss_bar, {0.3f, 0.04f, 0.02f}, {x, y + 0.3f, front - 0.04f});
    }
    if (!font) continue;
    // Left-aligned from NAME_X as read from inside the room, i.e. running toward -x.
    TextLayoutOptions opt;
    opt.outline = 8;
    // The label is placed by its centre, so its width is measured first, with the same size and
    // outline, and converted at 0.005 m per pixel. A name 1.2 m wide gets its centre at x 5.0 and
    // runs from 5.6 to 4.4.
    const float width = font->layout(set.name, 40.0f, opt).width * 0.005f;
    auto* label = decor->add<Text3d>("set_" + std::to_string(r), font, std::string(set.name));
    label->font_size = 40.0f;
    label->outline_size = 8;
    label->billboard = false;
    const Color c = complete ? GOLD_TEXT : PLAIN_TEXT;
    label->color = {c.r, c.g, c.b, 1.0f};
    label->set_position({NAME_X - 0.5f * width, y, front - 0.06f});
    // The half turn makes the text face -z, into the room.
    label->set_rotation(glm::angleAxis(PI, glm::vec3(0.0f, 1.0f, 0.0f)));
    label->data()["complete"] = complete;
  }
  parts.emit(*decor, "decor_parts", glm::mat4(1.0f), false);
}

}  // namespace wz
