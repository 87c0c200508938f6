/*
 * Builds textures pixel by pixel from seeded noise and hands them out through one cache. texture()
 * answers from the cache, then from a file on disk, then from generate(), which finds a painter in
 * TABLE by the file's stem; cached() runs a painter given by the caller instead. The painters
 * start from blank(), mix colours out of the Tiled, Cells and hash01 values at each pixel and
 * write them with put(). Their seeds are constants, so a given name and size gives the same
 * picture each time. Both texture functions share a single map, which clear_cache() empties.
 */
#include "client/proc_textures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <map>

#include "core/noise.h"
#include "core/paths.h"
#include "core/rng.h"
#include "engine/material.h"

namespace wz::ProcTextures {

namespace {

using glm::vec3;

Image blank(int size, uint8_t alpha = 255) {
  Image img;
  img.width = img.height = size;
  img.pixels.assign(size_t(size) * size_t(size) * 4, 0);
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = alpha;
  return img;
}

// Colours may leave 0..1 while they are mixed, since they are clamped only here. Adding 0.5 rounds
// to the nearest byte: 0.5 becomes 128. Callers keep x and y inside the picture themselves.
void put(Image& img, int x, int y, const vec3& c, float alpha = 1.0f) {
  uint8_t* p = img.at(x, y);
  const vec3 v = glm::clamp(c, vec3(0.0f), vec3(1.0f));
  p[0] = uint8_t(v.r * 255.0f + 0.5f);
  p[1] = uint8_t(v.g * 255.0f + 0.5f);
  p[2] = uint8_t(v.b * 255.0f + 0.5f);
  p[3] = uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A fixed pseudo-random value in 0..1 for integer coordinates.
float hash01(int a, int b, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ uint32_t(a) * 0x85EBCA6Bu ^ uint32_t(b) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // Only 24 bits are kept, which a float holds exactly, so the result stays below 1. Callers rely
  // on that: int(hash01(...) * 3.0f) gives 0, 1 or 2 and not 3.
  return float(h & 0xFFFFFF) / float(0x1000000);
}

// Seamless fractal noise in 0..1 over a square of `size` pixels.
struct Tiled {
  NoiseField field;
  double period;
  // `cells` counts noise cells across the whole picture and is turned into a frequency per pixel:
  // 4 cells over 256 pixels give 1/64. The pattern therefore keeps its proportions at any size.
  Tiled(uint64_t seed, double cells, int octaves, double size)
      : field(seed, cells / size, octaves), period(size) {}
  float operator()(double x, double y) const {
    return float(field.sample_tiled(x, y, period) * 0.5 + 0.5);
  }
};

// Distance to the nearest of a jittered grid of points that wraps at the edges (pebbles,
// stones): the nearest distance and the id of its cell.
struct Cells {
  int cells;
  double size;
  uint32_t seed;
  // Searches the pixel's own cell and its eight neighbours. `d1` and `d2` are the nearest and
  // second nearest distances in units of one cell, so thresholds on them do not depend on the
  // picture size.
  void nearest(double x, double y, float& d1, float& d2, int& id) const {
    const double cell = size / cells;
    const int cx = int(std::floor(x / cell)), cy = int(std::floor(y / cell));
    d1 = d2 = 1e9f;
    id = 0;
    for (int j = -1; j <= 1; ++j) {
      for (int i = -1; i <= 1; ++i) {
        const int gx = cx + i, gy = cy + j;
        // The remainder of a negative number is negative in C++, hence the second step: with 18
        // cells, -1 becomes 17.
        const int wx = ((gx % cells) + cells) % cells, wy = ((gy % cells) + cells) % cells;
        // The random offset comes from the wrapped cell but is added to the unwrapped one, so a
        // point beyond the edge is the same point as on the opposite side, moved by one picture.
        // The offset stays within 0.15 to 0.85 of the cell, which keeps points of neighbouring
        // cells apart.
        const double px = (gx + 0.15 + 0.7 * hash01(wx, wy, seed)) * cell;
        const double py = (gy + 0.15 + 0.7 * hash01(wy, wx, seed + 7)) * cell;
        const float d = float(std::hypot(px - x, py - y) / cell);
        // The old nearest point becomes the second nearest; without this step `d2` could miss it
        // and the joints in stones() would be wrong.
        if (d < d1) {
          d2 = d1;
          d1 = d;
          id = wy * cells + wx;
        } else if (d < d2) {
          d2 = d;
        }
      }
    }
  }
};

// `t` is clamped, so callers can pass stretched noise that runs past 0 or 1.
vec3 mix3(const vec3& a, const vec3& b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Smooth step from 0 at `a` to 1 at `b`, flat at both ends; `a` and `b` must differ. sstep(0.62,
// 0.8, 0.71) is halfway and gives 0.5.
float sstep(float a, float b, float v) {
  const float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

Image grass(int n) {
  Image img = blank(n);
  Tiled patches(1201, 4, 3, n), fine(1202, 40, 2, n), blades(1203, 90, 1, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float p = patches(x, y), f = fine(x, y), b = blades(x, y * 0.35);
      // Stretching the noise lets both end colours appear pure: below about 0.08 the blend is all
      // the first colour, above about 0.92 all the second.
      vec3 c = mix3({0.3f, 0.45f, 0.2f}, {0.47f, 0.6f, 0.3f}, p * 1.2f - 0.1f);
      c *= 0.86f + 0.28f * f;
      c = mix3(c, c * vec3(1.18f, 1.14f, 0.9f), sstep(0.62f, 0.8f, b));
      // About one pixel in 200 becomes a pale speck. It replaces the finished colour, so the
      // shading above does not touch it.
      if (hash01(x, y, 5) > 0.995f) c = vec3(0.62f, 0.62f, 0.4f);
      put(img, x, y, c);
    }
  }
  return img;
}

Image forest_ground(int n) {
  Image img = blank(n);
  Tiled patches(1301, 5, 3, n), fine(1302, 48, 2, n);
  Cells litter{24, double(n), 1303};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float p = patches(x, y), f = fine(x, y);
      vec3 c = mix3({0.22f, 0.27f, 0.14f}, {0.36f, 0.34f, 0.2f}, p * 1.3f - 0.15f);
      c *= 0.84f + 0.3f * f;
      float d1, d2;
      int id;
      litter.nearest(x, y, d1, d2, id);
      // The cell id decides for the whole patch, so a patch is either there or not: about 55
      // percent of the points get one. At 256 pixels a cell is 10.7 wide and the radius about 3
      // pixels.
      if (d1 < 0.28f && hash01(id, 3, 9) > 0.45f) {
        const float t = hash01(id, 1, 9);
        c = mix3(c, mix3({0.42f, 0.3f, 0.16f}, {0.55f, 0.42f, 0.2f}, t), 0.75f);
      }
      put(img, x, y, c);
    }
  }
  return img;
}

// Stones of one jittered grid, each its own shade of grey, with dark joints between them:
// the pebbles of a trail, the blocks of rock trim.
struct StoneLook {
  // rocky_trail() and rock_trim() fill these fields by position, so changing their order changes
  // what each number means.
  int cells;
  uint64_t seed;
  float grey, grey_span;
  vec3 tint;
  double base_cells, fine_cells;
  int base_octaves;
  // `joint` is the gap between `d2` and `d1` at which a stone reaches its full colour;
  // `joint_dark` is the factor on the colour inside the joint.
  float joint, joint_dark;
};

Image stones(int n, const StoneLook& k) {
  Image img = blank(n);
  Tiled base(k.seed, k.base_cells, k.base_octaves, n), fine(k.seed + 1, k.fine_cells, 1, n);
  Cells grid{k.cells, double(n), uint32_t(k.seed + 2)};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float d1, d2;
      int id;
      grid.nearest(x, y, d1, d2, id);
      // Hashing the id gives one grey for the whole stone; for the trail it lies between 0.42 and
      // 0.58.
      const float g = k.grey + k.grey_span * hash01(id, 0, uint32_t(k.seed));
      vec3 c = g * k.tint * (0.8f + 0.32f * base(x, y)) * (0.9f + 0.16f * fine(x, y));
      // Halfway between two points `d1` equals `d2`, so a small difference marks the border of two
      // stones. With a `joint` of 0.16, a difference of 0.01 or less is fully dark, 0.085 is half
      // blended and 0.16 is clear stone.
      c = mix3(c * k.joint_dark, c, sstep(0.01f, k.joint, d2 - d1));
      put(img, x, y, c);
    }
  }
  return img;
}

Image rocky_trail(int n) {
  return stones(n, {18, 1401, 0.42f, 0.16f, {1.0f, 0.97f, 0.93f}, 6, 64, 3, 0.16f, 0.55f});
}

Image mud_leaves(int n) {
  Image img = blank(n);
  Tiled base(1501, 5, 3, n), wet(1502, 3, 2, n), fine(1503, 50, 1, n);
  Cells leaves{20, double(n), 1504};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      vec3 c = mix3({0.2f, 0.16f, 0.11f}, {0.32f, 0.25f, 0.17f}, base(x, y) * 1.3f - 0.15f);
      c *= 0.88f + 0.2f * fine(x, y);
      // Wet patches lose up to 30 percent of their brightness. This comes before the leaves are
      // laid on, so the leaves keep their own brightness.
      c = mix3(c, c * 0.7f, sstep(0.55f, 0.7f, wet(x, y)));
      float d1, d2;
      int id;
      leaves.nearest(x, y, d1, d2, id);
      // About 38 percent of the points carry a leaf, and its colour covers the mud by only 60
      // percent.
      if (d1 < 0.26f && hash01(id, 2, 4) > 0.62f)
        c = mix3(c, mix3({0.45f, 0.28f, 0.12f}, {0.52f, 0.42f, 0.16f}, hash01(id, 5, 4)), 0.6f);
      put(img, x, y, c);
    }
  }
  return img;
}

// Rows of bricks; `uneven` varies their lengths, heights and shades.
Image bricks(int n, bool uneven) {
  Image img = blank(n);
  const int rows = 8;
  // The rows are painted in whole heights, so `n` should be a multiple of 8; 256 gives rows of 32
  // pixels.
  const int rh = n / rows;
  Tiled grain(1601, 32, 2, n), stain(1602, 4, 2, n);
  for (int row = 0; row < rows; ++row) {
    // Brick edges along the row, wrapping at the edge of the picture.
    std::vector<int> edges;
    // Uneven rows get 4 to 6 bricks, even rows 4.
    const int count = uneven ? 4 + int(hash01(row, 0, 11) * 3.0f) : 4;
    // Odd rows start half a brick later, so the upright joints do not line up. For even bricks at
    // 256 pixels the edges of an odd row are 32, 96, 160 and 224.
    const float shift = float(row % 2) * 0.5f + (uneven ? hash01(row, 1, 11) * 0.3f : 0.0f);
    std::vector<float> widths(static_cast<size_t>(count));
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
      sum += widths[size_t(i)] = uneven ? 0.7f + 0.6f * hash01(row, i + 2, 11) : 1.0f;
    float at = shift * float(n) / float(count);
    for (int i = 0; i < count; ++i) {
      edges.push_back(int(at) % n);
      // Dividing by the sum makes the widths of a row add up to the picture's width, whatever the
      // random lengths were.
      at += widths[size_t(i)] / sum * float(n);
    }
    for (int y = row * rh; y < (row + 1) * rh; ++y) {
      for (int x = 0; x < n; ++x) {
        // Which brick of the row the pixel is in, and how far from its edges.
        int brick = 0, dist_x = n;
        for (int i = 0; i < count; ++i) {
          // Distances are measured to the right from a brick's left edge and wrap round. With
          // edges 32, 96, 160 and 224, pixel 10 is 42 past edge 224; that brick is 64 wide, so the
          // pixel is in brick 3 and 21 from its nearer side.
          int d = (x - edges[size_t(i)] + n) % n;
          int next = (edges[size_t((i + 1) % count)] - edges[size_t(i)] + n) % n;
          if (next == 0) next = n;
          if (d < next) {
            brick = i;
            dist_x = std::min(d, next - 1 - d);
            break;
          }
        }
        const int dist_y = std::min(y - row * rh, (row + 1) * rh - 1 - y);
        const int mortar = uneven ? 2 + int(hash01(row, brick, 13) * 1.5f) : 2;
        // With at most 6 bricks in a row, row * 17 + brick is a different number for every brick,
        // so each gets its own shade.
        const float t = hash01(row * 17 + brick, 7, uneven ? 21 : 23);
        vec3 c = uneven ? mix3({0.55f, 0.3f, 0.2f}, {0.72f, 0.5f, 0.34f}, t)
                        : mix3({0.5f, 0.28f, 0.2f}, {0.62f, 0.36f, 0.26f}, t);
        c *= 0.85f + 0.25f * grain(x, y);
        c *= 0.9f + 0.15f * stain(x, y);
        // Each brick gives up this border on all its sides, so the joint between two even bricks
        // is 4 pixels wide. Mortar replaces the brick colour, and swapping x and y in the grain
        // gives it another pattern than the bricks.
        if (dist_x < mortar || dist_y < mortar)
          c = vec3(0.72f, 0.7f, 0.64f) * (0.85f + 0.2f * grain(y, x));
        put(img, x, y, c);
      }
    }
  }
  return img;
}

Image wood_trim(int n) {
  Image img = blank(n);
  const int planks = 8, ph = n / planks;
  Tiled warp(1701, 3, 2, n), grain(1702, 12, 2, n);
  for (int y = 0; y < n; ++y) {
    const int plank = y / ph;
    // One brightness per plank, from 0.85 to 1.1, tells neighbouring planks apart.
    const float shade = 0.85f + 0.25f * hash01(plank, 0, 31);
    for (int x = 0; x < n; ++x) {
      const float w = warp(x, y);
      // Grain lines along x, bent by the noise; a whole number of waves per tile.
      const float lines = 0.5f + 0.5f * std::sin((float(y) * 0.9f + w * 14.0f) * 6.2831853f / 8.0f);
      vec3 c = mix3({0.42f, 0.28f, 0.16f}, {0.6f, 0.43f, 0.26f}, 0.35f + 0.5f * lines);
      c *= shade * (0.88f + 0.2f * grain(x, y));
      const int dy = std::min(y - plank * ph, (plank + 1) * ph - 1 - y);
      // Darkens the first and last pixel row of a plank, so the groove between two planks is 2
      // pixels high.
      if (dy < 1) c *= 0.5f;
      // Butt joints at a different place on every plank.
      const int joint = int(hash01(plank, 1, 31) * float(n));
      // Between whole numbers this holds only for x == joint, so the joint is one pixel wide.
      if (std::abs(x - joint) < 1) c *= 0.55f;
      put(img, x, y, c);
    }
  }
  return img;
}

Image rock_trim(int n) {
  // Six cells instead of the trail's 18 make blocks three times as wide, with narrower and darker
  // joints.
  return stones(n, {6, 1801, 0.48f, 0.12f, {1.0f, 0.97f, 0.93f}, 4, 40, 4, 0.07f, 0.45f});
}

Image roof_tiles(int n) {
  Image img = blank(n);
  const int rows = 16, cols = 8;
  const int rh = n / rows, cw = n / cols;
  Tiled grain(1901, 24, 2, n);
  for (int y = 0; y < n; ++y) {
    // Rows shifted by half, so the picture's edge runs through the middle of a row of tiles.
    const int yy = (y + rh / 2) % n;
    const int row = yy / rh;
    // Every second row moves by half a tile, 16 pixels at size 256. The wrap of `xx` below joins
    // the tile cut by the picture's edge.
    const int off = (row % 2) * cw / 2;
    for (int x = 0; x < n; ++x) {
      const int xx = (x + off) % n;
      const int col = xx / cw;
      // Runs from -1 to 1, taken at the pixel's centre. The curve below gives a brightness of
      // about 1.1 in the middle of a tile and 0.8 at its sides.
      const float u = (float(xx % cw) + 0.5f) / float(cw) * 2.0f - 1.0f;  // across the tile
      const float v = (float(y % rh) + 0.5f) / float(rh);                 // down the tile
      const float t = hash01(row, col, 51);
      vec3 c = mix3({0.5f, 0.2f, 0.14f}, {0.66f, 0.32f, 0.2f}, t);
      // Rounded tiles: lit across their curve, shadowed under the row above.
      c *= 0.7f + 0.4f * std::sqrt(std::max(0.0f, 1.0f - u * u));
      c *= 0.6f + 0.4f * sstep(0.0f, 0.35f, v);
      c *= 0.9f + 0.15f * grain(x, y);
      put(img, x, y, c);
    }
  }
  return img;
}

Image leaves(int n) {
  Image img = blank(n, 0);
  // Clear pixels carry a leaf colour, so the smaller mip levels do not fade the leaves to black.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) put(img, x, y, {0.3f, 0.48f, 0.18f}, 0.0f);
  // The draws below are taken in a fixed order from one generator, so one draw added or moved
  // changes every later leaf.
  SeededRng rng(2001);
  for (int i = 0; i < 150; ++i) {
    const float cx = float(rng.randf() * n), cy = float(rng.randf() * n);
    // Half the leaf's length, given for a picture of 256 pixels and scaled with the size: 10 to 22
    // there, 20 to 44 at 512.
    const float len = float(rng.range(10.0, 22.0)) * float(n) / 256.0f;
    const float wid = len * float(rng.range(0.35, 0.5));
    const float ang = float(rng.randf() * 6.2831853);
    const vec3 col = mix3({0.22f, 0.4f, 0.14f}, {0.45f, 0.62f, 0.24f}, float(rng.randf()));
    const float ca = std::cos(ang), sa = std::sin(ang);
    // The square to scan must hold the leaf at any angle; the length is enough because the width
    // is at most half of it.
    const int r = int(len) + 2;
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        // Turns the offset into the leaf's own axes and divides by its half sizes, so the leaf is
        // everything within distance 1.
        const float lx = (dx * ca + dy * sa) / len, ly = (-dx * sa + dy * ca) / wid;
        if (lx * lx + ly * ly > 1.0f) continue;
        // Leaves that cross an edge continue on the opposite side. Later leaves cover earlier
        // ones.
        const int x = ((int(cx) + dx) % n + n) % n, y = ((int(cy) + dy) % n + n) % n;
        vec3 c = col * (0.8f + 0.3f * (1.0f - std::fabs(ly)));
        if (std::fabs(ly) < 0.12f) c *= 0.75f;  // the middle vein
        put(img, x, y, c, 1.0f);
      }
    }
  }
  return img;
}

Image mushrooms(int n) {
  Image img = blank(n);
  Tiled base(2101, 6, 2, n);
  Cells spots{10, double(n), 2102};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      vec3 c = vec3(0.82f, 0.78f, 0.72f) * (0.85f + 0.2f * base(x, y));
      float d1, d2;
      int id;
      spots.nearest(x, y, d1, d2, id);
      // Every point gets a spot here, with a radius of about 5.6 pixels at size 256.
      if (d1 < 0.22f) c = vec3(0.96f, 0.95f, 0.92f);
      put(img, x, y, c);
    }
  }
  return img;
}

struct Entry {
  std::string_view name;
  // The painters in the table take only a size, which is why bricks() needs the two wrappers
  // below.
  Image (*make)(int);
};
Image uneven_bricks(int n) {
  return bricks(n, true);
}
Image even_bricks(int n) {
  return bricks(n, false);
}
// Names are compared exactly, so each must be spelled like the texture file's stem, "forrest"
// included.
constexpr Entry TABLE[] = {
    {"grass_ground", grass},
    {"forrest_ground_01", forest_ground},
    {"rocky_trail", rocky_trail},
    {"brown_mud_leaves_01", mud_leaves},
    {"T_UnevenBrick_BaseColor", uneven_bricks},
    {"T_Brick_BaseColor", even_bricks},
    {"T_WoodTrim_BaseColor", wood_trim},
    {"T_RockTrim_BaseColor", rock_trim},
    {"T_RoofTiles_BaseColor", roof_tiles},
    {"Leaves_NormalTree_C", leaves},
    {"Mushrooms", mushrooms},
};

// Built on first use and kept until the program ends, so its textures stay referenced until
// clear_cache(). There is no lock: use it from one thread.
std::map<std::string, TexturePtr>& cache() {
  static std::map<std::string, TexturePtr> c;
  return c;
}

}  // namespace

Image cloud_noise(int size, double frequency, uint64_t seed, int octaves) {
  Image img = blank(size);
  const NoiseField f(seed, frequency, octaves);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float v = float(f.sample_tiled(x, y, size) * 0.5 + 0.5);
      put(img, x, y, vec3(v));
    }
  }
  return img;
}

Image normal_noise(int size, double frequency, uint64_t seed, int octaves, float bump) {
  Image img = blank(size);
  const NoiseField f(seed, frequency, octaves);
  // All heights are sampled first, because each one serves several neighbouring pixels.
  std::vector<float> h(size_t(size) * size_t(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) h[size_t(y) * size + x] = float(f.sample_tiled(x, y, size));
  auto at = [&](int x, int y) {
    return h[size_t((y + size) % size) * size + size_t((x + size) % size)];
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Slope from the two neighbours, which wrap at the edges. Heights 0.1 on the left and 0.3 on
      // the right with `bump` 4 give 0.4; the normal then leans left and its x is stored as about
      // 0.31.
      const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f * bump;
      const float dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f * bump;
      // The 1 in z keeps the vector from having no length. Flat ground is stored as the bytes 128,
      // 128, 255.
      const vec3 n = glm::normalize(vec3(-dx, -dy, 1.0f));
      put(img, x, y, n * 0.5f + 0.5f);
    }
  }
  return img;
}

bool knows(std::string_view name) {
  for (const Entry& e : TABLE)
    if (e.name == name) return true;
  return false;
}

Image generate(std::string_view name, int size) {
  // At least 16 pixels, since roof_tiles() divides the size by 16 rows and a row height of 0 would
  // then be used as a divisor.
  for (const Entry& e : TABLE)
    if (e.name == name) return e.make(std::max(size, 16));
  return {};
}

TexturePtr texture(const std::string& relative_path, bool srgb) {
  auto& c = cache();
  auto it = c.find(relative_path);
  if (it != c.end()) return it->second;
  TexturePtr tex;
  const std::string full = resource_path(relative_path);
  std::error_code ec;
  if (std::filesystem::exists(full, ec)) tex = load_texture(full, srgb);
  if (!tex) {
    const std::string stem = std::filesystem::path(relative_path).stem().string();
    Image img = generate(stem);
    if (!img.empty()) tex = make_texture(img, srgb, true);
  }
  c[relative_path] = tex;
  return tex;
}

// `make` runs only when the key is new. Keys share the map with the paths of texture(), so they
// must not equal one.
TexturePtr cached(const std::string& key, const std::function<Image()>& make, bool srgb) {
  auto& c = cache();
  auto it = c.find(key);
  if (it != c.end()) return it->second;
  Image img = make();
  TexturePtr tex = img.empty() ? nullptr : make_texture(img, srgb, true);
  c[key] = tex;
  return tex;
}

void clear_cache() {
  // Drops only the cache's references; a texture still held elsewhere lives on.
  cache().clear();
}

}  // namespace wz::ProcTextures
