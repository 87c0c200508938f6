/*
 * Finds the obstacles near a point by looking at one square cell. An obstacle is entered in each
 * cell that its bounding square, widened by the margin, overlaps, so a lookup never visits
 * neighbouring cells, but callers still test the real distance. BuildGrid takes insertions one by
 * one and hands out list indices, while PropGrid is packed once from a finished list and hands out
 * pointers into it.
 */
#include "rules/world_layout_grid.h"

#include <algorithm>
#include <cmath>

namespace wz::WorldLayout {

namespace {
// The build box: x -525 … 150 and z -545 … 545 hold every region and the lake with the widest
// placement gap around them.
constexpr double BOX_MIN_X = -525.0, BOX_MAX_X = 150.0, BOX_MIN_Z = -545.0, BOX_MAX_Z = 545.0;
}  // namespace

// Floor rather than truncation keeps cells equal in size across zero: with cell 10, -0.5 falls in
// cell -1, where a plain cast would put it in 0.
int64_t cell_index(double v, double cell) {
  return int64_t(std::floor(v / cell));
}

CellSpan cell_span(const Prop& p, double cell, double margin) {
  const double m = p.r + margin;
  return {cell_index(p.pos.x - m, cell), cell_index(p.pos.x + m, cell),
          cell_index(p.pos.z - m, cell), cell_index(p.pos.z + m, cell)};
}

BuildGrid::BuildGrid(double margin)
    : margin_(margin),
      x0_(cell_index(BOX_MIN_X, GRID_CELL)),
      z0_(cell_index(BOX_MIN_Z, GRID_CELL)),
      nx_(cell_index(BOX_MAX_X, GRID_CELL) - x0_ + 1),
      nz_(cell_index(BOX_MAX_Z, GRID_CELL) - z0_ + 1),
      cells_(size_t(nx_ * nz_)) {}

void BuildGrid::insert(const Prop& p, uint32_t index) {
  const CellSpan s = cell_span(p, GRID_CELL, margin_);
  // Cells beyond the fixed box are clipped away; the index arithmetic below relies on it.
  for (int64_t cz = std::max(s.z0, z0_); cz <= std::min(s.z1, z0_ + nz_ - 1); ++cz)
    for (int64_t cx = std::max(s.x0, x0_); cx <= std::min(s.x1, x0_ + nx_ - 1); ++cx)
      cells_[size_t((cz - z0_) * nx_ + (cx - x0_))].push_back(index);
}

std::span<const uint32_t> BuildGrid::cell(Vec2 p) const {
  // Written as a negated range test so that NaN fails it and gets the empty span.
  if (!(p.x >= BOX_MIN_X && p.x <= BOX_MAX_X && p.z >= BOX_MIN_Z && p.z <= BOX_MAX_Z)) return {};
  const int64_t cx = cell_index(p.x, GRID_CELL) - x0_, cz = cell_index(p.z, GRID_CELL) - z0_;
  if (cx < 0 || cx >= nx_ || cz < 0 || cz >= nz_) return {};
  return cells_[size_t(cz * nx_ + cx)];
}

// Keeps pointers to the elements of `list`, which must outlive the grid and must not reallocate.
PropGrid::PropGrid(const std::vector<Prop>& list, double cell, double margin) : cell_(cell) {
  if (list.empty()) return;
  CellSpan box = cell_span(list.front(), cell, margin);
  for (const Prop& p : list) {
    const CellSpan s = cell_span(p, cell, margin);
    box = {std::min(box.x0, s.x0), std::max(box.x1, s.x1), std::min(box.z0, s.z0),
           std::max(box.z1, s.z1)};
  }
  x0_ = box.x0;
  z0_ = box.z0;
  nx_ = box.x1 - box.x0 + 1;
  nz_ = box.z1 - box.z0 + 1;
  // Count, then fill in list order, so that each cell keeps the list's order.
  std::vector<uint32_t> count(size_t(nx_ * nz_) + 1, 0);
  auto each_cell = [&](const Prop& p, auto&& fn) {
    const CellSpan s = cell_span(p, cell, margin);
    for (int64_t cz = s.z0; cz <= s.z1; ++cz)
      for (int64_t cx = s.x0; cx <= s.x1; ++cx) fn(size_t((cz - z0_) * nx_ + (cx - x0_)));
  };
  for (const Prop& p : list) each_cell(p, [&](size_t c) { ++count[c + 1]; });
  // Prefix sums turn counts into offsets: cells holding 2, 0 and 1 entries give 0, 2, 2, 3, so
  // cell 1 is empty. The fill then uses `count` as write cursors, which is why start_ is copied
  // first.
  for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
  start_ = count;
  entries_.resize(start_.back());
  for (const Prop& p : list) each_cell(p, [&](size_t c) { entries_[count[c]++] = &p; });
}

std::span<const Prop* const> PropGrid::cell(Vec2 p) const {
  if (nx_ == 0) return {};
  const double fx = std::floor(p.x / cell_) - double(x0_),
               fz = std::floor(p.z / cell_) - double(z0_);
  // Compared as doubles before any cast, because converting NaN or a huge value to an integer is
  // undefined.
  if (!(fx >= 0.0 && fx < double(nx_) && fz >= 0.0 && fz < double(nz_))) return {};
  const size_t c = size_t(int64_t(fz) * nx_ + int64_t(fx));
  return {entries_.data() + start_[c], entries_.data() + start_[c + 1]};
}

}  // namespace wz::WorldLayout
