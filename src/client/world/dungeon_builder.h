#pragma once
// The interior of the dungeon slot the own hero is in, built when it enters and dropped when it
// leaves: the hall and boss room of every dungeon kind (floor, walls, pillars with fire bowls,
// lights, the boss circle with its standing stones, the exit portal) or, for the home, the
// furnished room with its fireplace, bed, table, stash chest and the trophies and card wall of
// the owned cards. Every part of one material is merged into one mesh, so a whole hall is a few
// dozen draws however many pillars it has.
#include <array>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/vec2.h"
#include "engine/color.h"

namespace wz {

class Node;
class Font;

namespace GameData {
struct Dungeon;
}

class DungeonBuilder {
 public:
  static constexpr float WALL_H = 7.0f;
  static constexpr float BOSS_WALL_EXTRA = 2.0f;
  static constexpr float WALL_THICK = 1.0f;
  static constexpr float FLOOR_THICK = 0.2f;
  static constexpr float CEILING_THICK = 0.5f;
  static constexpr float PILLAR_FIRST = 10.0f, PILLAR_EVERY = 12.0f, PILLAR_INSET = 0.8f;
  static constexpr float BOWL_INSET = 0.9f;  // further in from the pillar
  static constexpr float FIRE_GLOW = 4.0f;
  static constexpr float HALL_LIGHT_ENERGY = 2.2f, HALL_LIGHT_RANGE = 22.0f;
  static constexpr float CIRCLE_SCALE_MAX = 9.0f, CIRCLE_SCALE_SHARE = 0.35f;
  static constexpr float STONE_RING_MAX = 11.0f, STONE_RING_SHARE = 0.42f;
  static constexpr int STONES = 8;
  static constexpr float STONE_TILT = 0.06f;
  static constexpr Color EXIT_COLOR{0.5f, 0.8f, 1.0f};

  static constexpr float HOME_H = 4.2f;
  static constexpr float HOME_WALL = 0.6f;
  static constexpr float HOME_SILL = 0.7f;
  static constexpr float POST_EVERY = 4.0f;

  // What a kind looks like: stone or brick, and its fire and hall light colours.
  struct KindLook {
    std::string_view kind;
    bool brick;
    Color fire, light;
  };
  static const std::array<KindLook, 5> LOOKS;
  static const KindLook& look(std::string_view kind);

  // The interior of a slot as a new node under `parent` at the slot's origin (height 0), in
  // local coordinates: the origin is the entrance, +z leads in. Needs GL.
  static Node* build(Node& parent, int slot);
  // Trophies and the card wall of a home for the owned cards (an array of monster type keys);
  // without a font the set names are left out.
  static void home_decor(Node& home, const json& cards, Font* font);
  // The chest of a slot's dungeon at its place, open or closed.
  static Node* place_chest(Node& interior, int slot, bool open);

  // ---- the layout rules, shared with the tests ----
  // Where the pillar pairs stand along a hall starting at z0, up to the boss room's start.
  static std::vector<float> pillar_rows(float boss_start);
  static float circle_scale(float boss_width);
  static float stone_ring(float boss_width);
  // The z of the trophy slab of boss i of `count`: from 7 m on, moved toward the entrance when
  // the row would reach past the back wall.
  static float trophy_z(int i, int count, float back_z);
  // The boss types of the monster table in table order.
  static std::vector<std::string_view> boss_types();

 private:
  static void hall(Node& root, const GameData::Dungeon& def);
  static void home(Node& root, const GameData::Dungeon& def);
};

}  // namespace wz
