#pragma once
// Where the world builder puts things, as pure data: the tree sets and the look of each tree,
// the scattered trees of the layout and of the wild land, ground cover, the dusk mushrooms, the
// moor's puddles and stones, the village fence and the palisades. Every list comes from a
// generator with a fixed seed and a fixed order of draws, so two builds (and two clients) give
// the same lists; nothing here needs a GL context.
#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/vec2.h"
#include "rules/world_layout.h"

namespace wz::WorldPlan {

// One placed instance: position, turn about the vertical, a tilt about the local x axis after
// the turn, and a scale per axis.
struct Place {
  glm::vec3 pos{0.0f};
  float yaw = 0.0f;
  glm::vec3 scale{1.0f};
  float tilt = 0.0f;

  glm::mat4 matrix() const;
  bool operator==(const Place&) const = default;
};
// Instances per model name, in placement order.
using PlaceMap = std::map<std::string, std::vector<Place>>;

// ---- Trees ----

struct TreeSet {
  std::string_view key;
  std::array<std::string_view, 5> models;
  int model_count;
  float base_scale;
};
extern const std::array<TreeSet, 5> TREE_SETS;  // pine, oak, grove, rock, moor
const TreeSet* find_tree_set(std::string_view key);
// The set a model name belongs to, or null.
const TreeSet* set_of_model(std::string_view model);
// "moor" for any tree inside the moor circle, else the kind's own set (rocks stay rocks).
std::string_view tree_set_for(WorldLayout::PropKind kind, Vec2 p);
// The model of a set at a place: a tree's look depends only on where it stands.
std::string_view tree_model(const TreeSet& set, double x, double z);
// View distance of a set: rocks to 70 m, the rest to the tree view.
float tree_view(std::string_view set);

// A tree, rock or grove of the world layout or the wild land, before its model is chosen.
struct TreePlace {
  WorldLayout::PropKind kind;
  Vec2 pos;
  double sink;
  double rot;
  double scale;
};
// The layout's pines, oaks, groves and rocks at their ground points.
std::vector<TreePlace> layout_trees(const std::vector<WorldLayout::Prop>& props);
// Grouped by model with the set's base scale left out (the drawing applies it).
PlaceMap tree_models(const std::vector<TreePlace>& trees);

// ---- Wild land ----

inline constexpr double WILD_X0 = -560.0, WILD_X1 = 200.0;
inline constexpr double WILD_Z0 = -580.0, WILD_Z1 = 580.0;
inline constexpr int WILD_COLS = 152, WILD_ROWS = 232;
// The squares the home and region terrains cover (home first, then zones 1-3).
std::array<GroundRect, 4> terrain_squares();
// False for a wild-land cell lying wholly inside the home or a region terrain square.
bool wild_cell_kept(int col, int row);
// The noise of the wild land's forest weight and its trees (seed 91, frequency 0.02).
double wild_noise_at(double x, double z);
// The wild land's trees and rocks (generator seeded 33, cells in row order).
std::vector<TreePlace> wild_trees();

// ---- Ground cover ----

// Models with their scatter rules; points kept by cover_allowed. mobile: 5500 tries, else 9000.
PlaceMap ground_cover(bool mobile);
// False on the roads near the village, in the lake, the arena, the shrine ring, by buildings.
bool cover_allowed(Vec2 p);
// Every model name ground cover may use.
const std::vector<std::string_view>& cover_models();
inline constexpr std::string_view BUSH_MODEL = "Bush_Common";
inline constexpr float COVER_SCALE = 0.9f;
inline constexpr float BUSH_SCALE = 1.3f;
inline constexpr float BUSH_VIEW = 60.0f;

// ---- Dusk mushrooms ----

// Per glow tint (index into WorldBuilder::DUSK_GLOW), the mushroom places. mobile: 110 clusters.
std::array<std::vector<Place>, 2> dusk_mushrooms(bool mobile);
bool dusk_cluster_allowed(Vec2 p);

// ---- Moor ----

struct Puddle {
  Place place;        // flat disc, stretched in x and z
  bool wisp = false;  // every second puddle has a glowing wisp over it
  float wisp_height = 0.0f;
};
std::vector<Puddle> moor_puddles();
std::vector<Place> moor_stones();
inline constexpr Vec2 MOOR_RING_CENTER{-78.0, 82.0};

// ---- Village fence, lanterns, palisades ----

struct FencePiece {
  std::string_view model;
  Place place;
};
// The count of places on the ring and the pieces left after the road gaps.
int fence_places();
std::vector<FencePiece> fence_ring();
// The four lanterns around the well: position (on the ground) and yaw.
std::vector<Place> village_lanterns();
// The arena palisade: 38 posts alternating 2.0 and 2.4 m; scale.y holds the post's height.
std::vector<Place> arena_posts();
// A camp's palisade of 14 posts on an arc around its centre.
std::vector<Place> camp_posts(Vec2 center);

// ---- Chunks ----

struct ChunkKey {
  int x, z;
  auto operator<=>(const ChunkKey&) const = default;
};
ChunkKey chunk_of(double x, double z);

}  // namespace wz::WorldPlan
