#pragma once
// The terrain meshes as CPU data: the home square, the three region squares and the wild land
// between them, each cut into square tiles (so the view culls what lies behind the camera),
// heights from WorldLayout::height, blend weights for the terrain shader in the vertex colours
// (red path or rock, green mud, blue forest) and world-space texture coordinates.
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh.h"

namespace wz::WorldTerrain {

// The four textures of a terrain (names of assets/terrain/<name>.jpg) and the grass tint.
struct Layers {
  std::string_view grass, forest, path, mud;
  glm::vec3 grass_tint{0.72f, 1.0f, 0.55f};
};

struct Tile {
  MeshData mesh;
  glm::vec3 center{0.0f};
};

struct Piece {
  std::string name;
  Layers layers;
  std::vector<Tile> tiles;
  long triangles() const;
};

// Cells per tile side of the home and region grids, and of the wild land.
inline constexpr int TILE_CELLS = 20;
inline constexpr int WILD_TILE_CELLS = 16;

Piece home();
// Zones 1-3 (highland, frost, dusk).
Piece region(int zone);
Piece wild();

Layers home_layers();
Layers region_layers(int zone);

// Blend weights (red, green, blue) at a point.
glm::vec3 home_weights(double x, double z);
glm::vec3 region_weights(int zone, double x, double z);
glm::vec3 wild_weights(double x, double z, double h);

}  // namespace wz::WorldTerrain
