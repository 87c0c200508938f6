#pragma once
// Square-cell lookup grids over obstacles, private to the world layout's sources. An obstacle is
// registered in every cell its circle, widened by a margin, touches, so that one cell answers
// every question about a body no wider than the margin.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/world_layout.h"

namespace wz::WorldLayout {

// Outside positions may be anything: NaN reads as 0, huge values are held where cell indices
// and clamps stay defined.
inline double finite_or_zero(double v) {
  return std::isnan(v) ? 0.0 : std::clamp(v, -1e9, 1e9);
}

// Cell index range [lo, hi] covered by an obstacle widened by `margin`.
struct CellSpan {
  int64_t x0, x1, z0, z1;
};
CellSpan cell_span(const Prop& p, double cell, double margin);
// The cell of a point; coordinates must be finite.
int64_t cell_index(double v, double cell);

// Growing grid of list indices while the obstacle list is built, over a fixed box that holds
// every region with room to spare.
class BuildGrid {
 public:
  explicit BuildGrid(double margin);
  void insert(const Prop& p, uint32_t index);
  std::span<const uint32_t> cell(Vec2 p) const;

 private:
  double margin_;
  int64_t x0_, z0_, nx_, nz_;
  std::vector<std::vector<uint32_t>> cells_;
};

// Frozen grid over a finished list: entries of a cell in list order, one flat array.
class PropGrid {
 public:
  PropGrid(const std::vector<Prop>& list, double cell, double margin);
  std::span<const Prop* const> cell(Vec2 p) const;

 private:
  double cell_;
  int64_t x0_ = 0, z0_ = 0, nx_ = 0, nz_ = 0;
  std::vector<uint32_t> start_;  // nx * nz + 1 offsets into entries_
  std::vector<const Prop*> entries_;
};

}  // namespace wz::WorldLayout
