/*
 * Turns the height function into tiled meshes. home, region and wild each fill a GridSpec with
 * origin, step, size and a weight function, and build_grid does the rest: it samples heights,
 * derives normals and colours, and cuts the tiles. The wild grid leaves out cells that the squares
 * cover, while the finer grids straighten their borders to meet it. That join relies on the
 * squares' corners falling on wild grid vertices, and on WILD_STEP agreeing with the cell size of
 * 5 used in WorldPlan::wild_cell_kept.
 */
#include "client/world_builder_terrain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>

#include "client/world_builder.h"
#include "client/world_builder_plan.h"
#include "core/noise.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz::WorldTerrain {

namespace GD = GameData;
namespace WL = WorldLayout;

namespace {

double S(double a, double b, double v) {
  return WL::smooth(a, b, v);
}

// A regular grid of cells over a square or box, cut into tiles. Heights are sampled once per
// vertex (plus a ring outside for the normals). With `stitch`, the border vertices between two
// coarse neighbours take the straight line between them, so a grid with cells half the size of
// the wild land's meets it without cracks.
struct GridSpec {
  double x0, z0, step;
  int cols, rows;
  int tile_cells;
  // Needs even cols and rows, because the corners must be vertices the coarse neighbour also has.
  bool stitch = false;
  std::function<bool(int col, int row)> keep;  // null: every cell
  // Receives the vertex height after stitching; build_grid clamps the result to 0..1.
  std::function<glm::vec3(double x, double z, double h)> weights;
};

std::vector<Tile> build_grid(const GridSpec& g) {
  const int vw = g.cols + 1, vh = g.rows + 1;
  // Heights with one vertex of border on each side.
  std::vector<float> hs(size_t(vw + 2) * size_t(vh + 2));
  // Shifts both indices by one so that -1 is valid. With 4 columns a stored row holds 7 floats,
  // and H(0, 0) is element 8.
  auto H = [&](int i, int j) -> float& {
    return hs[size_t(j + 1) * size_t(vw + 2) + size_t(i + 1)];
  };
  for (int j = -1; j <= g.rows + 1; ++j)
    for (int i = -1; i <= g.cols + 1; ++i)
      H(i, j) = float(WL::height(g.x0 + g.step * i, g.z0 + g.step * j));
  if (g.stitch) {
    // Odd border vertices lie halfway between two vertices the coarser neighbour shares.
    for (int i = 1; i < g.cols; i += 2) {
      // Only odd vertices are written and only even ones read, so the order of the loop does not
      // matter. Neighbours at 2 and 3 put the middle at 2.5.
      H(i, 0) = 0.5f * (H(i - 1, 0) + H(i + 1, 0));
      H(i, g.rows) = 0.5f * (H(i - 1, g.rows) + H(i + 1, g.rows));
    }
    for (int j = 1; j < g.rows; j += 2) {
      H(0, j) = 0.5f * (H(0, j - 1) + H(0, j + 1));
      H(g.cols, j) = 0.5f * (H(g.cols, j - 1) + H(g.cols, j + 1));
    }
  }

  std::vector<Tile> tiles;
  for (int tr = 0; tr < g.rows; tr += g.tile_cells) {
    for (int tc = 0; tc < g.cols; tc += g.tile_cells) {
      // The last tile in a row or column may be smaller: 50 cells at 20 per tile give 20, 20 and
      // 10.
      const int c1 = std::min(tc + g.tile_cells, g.cols), r1 = std::min(tr + g.tile_cells, g.rows);
      const int tw = c1 - tc + 1;
      // Maps a grid vertex to its index in this tile's mesh, with -1 for not yet made. Tiles do
      // not share vertices, but all read the same height table, so positions and normals agree
      // along their edges.
      std::vector<int32_t> index_of(size_t(tw) * size_t(r1 - tr + 1), -1);
      Tile tile;
      MeshData& m = tile.mesh;
      // Makes a vertex on first use and returns the stored index afterwards, so dropped cells
      // leave no unused vertices behind.
      auto vertex = [&](int i, int j) -> uint32_t {
        int32_t& slot = index_of[size_t(j - tr) * size_t(tw) + size_t(i - tc)];
        if (slot >= 0) return uint32_t(slot);
        const double x = g.x0 + g.step * i, z = g.z0 + g.step * j;
        const float h = H(i, j);
        slot = int32_t(m.positions.size());
        m.positions.push_back({float(x), h, float(z)});
        // Central difference over two steps; the outer ring of heights lets border vertices use
        // the same formula. A slope of 1 along x gives the normal (-0.71, 0.71, 0).
        const float dx = (H(i + 1, j) - H(i - 1, j)) / float(2.0 * g.step);
        const float dz = (H(i, j + 1) - H(i, j - 1)) / float(2.0 * g.step);
        m.normals.push_back(glm::normalize(glm::vec3(-dx, 1.0f, -dz)));
        m.uvs.push_back({float(x), float(z)});
        const glm::vec3 w = glm::clamp(g.weights(x, z, h), glm::vec3(0.0f), glm::vec3(1.0f));
        m.colors.push_back({w, 1.0f});
        return uint32_t(slot);
      };
      for (int j = tr; j < r1; ++j) {
        for (int i = tc; i < c1; ++i) {
          if (g.keep && !g.keep(i, j)) continue;
          const uint32_t a = vertex(i, j), b = vertex(i + 1, j);
          const uint32_t c = vertex(i, j + 1), d = vertex(i + 1, j + 1);
          // Counter-clockwise seen from above (+y).
          m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
      }
      // A tile whose cells were all dropped is left out, so bounds are taken only from meshes with
      // triangles.
      if (m.indices.empty()) continue;
      tile.center = m.bounds().center();
      tiles.push_back(std::move(tile));
    }
  }
  return tiles;
}

const NoiseField& home_noise() {
  static const NoiseField n(77, 0.035, 2);
  return n;
}
const NoiseField& region_noise() {
  static const NoiseField n(91, 0.03, 2);
  return n;
}

}  // namespace

long Piece::triangles() const {
  long n = 0;
  for (const Tile& t : tiles) n += long(t.mesh.triangle_count());
  return n;
}

Layers home_layers() {
  return {"grass_ground", "forrest_ground_01", "rocky_trail", "brown_mud_leaves_01"};
}

// The names fill the slots grass, forest, path and mud by position, whatever the texture shows:
// zone 2 has forest ground in the grass slot and rocky trail in the other three. Zone 1 takes the
// default branch and the default tint.
Layers region_layers(int zone) {
  switch (zone) {
    case 2:
      return {
          "forrest_ground_01", "rocky_trail", "rocky_trail", "rocky_trail", {0.82f, 0.86f, 0.92f}};
    case 3:
      return {"forrest_ground_01",
              "brown_mud_leaves_01",
              "rocky_trail",
              "brown_mud_leaves_01",
              {0.46f, 0.44f, 0.58f}};
    default:
      return {"forrest_ground_01", "brown_mud_leaves_01", "rocky_trail", "rocky_trail"};
  }
}

glm::vec3 home_weights(double x, double z) {
  const double r = std::sqrt(x * x + z * z);
  // The smaller of |x| and |z| is the distance to the nearer axis, which gives a cross of two
  // roads; the second term adds a round place at the origin.
  const double path =
      std::max(1.0 - S(2.2, 4.2, std::min(std::fabs(x), std::fabs(z))), 1.0 - S(8.0, 11.0, r));
  const Vec2 p{x, z};
  const double mud = std::max(
      1.0 - S(WL::MOOR_RADIUS - 8.0, WL::MOOR_RADIUS + 4.0, p.distance_to(WL::MOOR_CENTER)),
      1.0 - S(WL::LAKE_RADIUS, WL::LAKE_RADIUS + 3.0, p.distance_to(WL::LAKE_CENTER)));
  // The product holds the forest back inside the village, however strong the noise is there.
  const double forest =
      S(0.05, 0.4, home_noise().sample(x, z)) * S(WL::VILLAGE_RADIUS, WL::VILLAGE_RADIUS + 10.0, r);
  return {float(path), float(mud), float(forest)};
}

glm::vec3 region_weights(int zone, double x, double z) {
  const Region& reg = GD::REGIONS[size_t(std::clamp(zone, 1, 3))];
  // Only the x distance counts, so the road runs along z through the region's centre.
  const double road = 1.0 - S(2.0, 4.0, std::fabs(x - reg.center.x));
  const double red = std::max(road, S(0.1, 0.45, region_noise().sample(x, z)));
  // Swapped coordinates, an offset and a changed sign read another part of the same noise, so the
  // green patches are not simply the reverse of the red ones.
  const double green = 0.6 * S(0.0, 0.5, -region_noise().sample(z + 300.0, x));
  return {float(red), float(green), 0.5f};
}

glm::vec3 wild_weights(double x, double z, double h) {
  const double red = S(20.0, 32.0, h);
  // This is the noise wild_trees tests, so forest ground appears where trees can grow. It fades
  // out between heights 22 and 30 while red takes over.
  const double blue = S(0.0, 0.35, WorldPlan::wild_noise_at(x, z)) * (1.0 - S(22.0, 30.0, h));
  return {float(red), 0.0f, float(blue)};
}

Piece home() {
  const double half = WorldBuilder::TERRAIN_HALF, step = WorldBuilder::TERRAIN_STEP;
  GridSpec g;
  g.x0 = -half;
  g.z0 = -half;
  g.step = step;
  // Rounding guards against a quotient just under a whole number, which a plain cast would cut to
  // one cell too few.
  g.cols = g.rows = int(std::lround(2.0 * half / step));
  g.tile_cells = TILE_CELLS;
  g.stitch = true;
  g.weights = [](double x, double z, double) { return home_weights(x, z); };
  return {"terrain_home", home_layers(), build_grid(g)};
}

Piece region(int zone) {
  // Clamped before any use, since zone indexes the squares and NAMES and is captured by the weight
  // function: 0 becomes 1, 7 becomes 3.
  zone = std::clamp(zone, 1, 3);
  const GroundRect sq = WorldPlan::terrain_squares()[size_t(zone)];
  const double step = WorldBuilder::TERRAIN_STEP;
  GridSpec g;
  g.x0 = sq.min_x();
  g.z0 = sq.min_z();
  g.step = step;
  g.cols = int(std::lround(sq.size.x / step));
  g.rows = int(std::lround(sq.size.z / step));
  g.tile_cells = TILE_CELLS;
  g.stitch = true;
  g.weights = [zone](double x, double z, double) { return region_weights(zone, x, z); };
  static const char* NAMES[] = {"", "terrain_highland", "terrain_frost", "terrain_dusk"};
  return {NAMES[zone], region_layers(zone), build_grid(g)};
}

// No stitching here, because the finer grids adapt their borders to this one.
Piece wild() {
  GridSpec g;
  g.x0 = WorldPlan::WILD_X0;
  g.z0 = WorldPlan::WILD_Z0;
  g.step = WorldBuilder::WILD_STEP;
  g.cols = WorldPlan::WILD_COLS;
  g.rows = WorldPlan::WILD_ROWS;
  g.tile_cells = WILD_TILE_CELLS;
  g.keep = WorldPlan::wild_cell_kept;
  g.weights = wild_weights;
  return {"terrain_wild", home_layers(), build_grid(g)};
}

}  // namespace wz::WorldTerrain
