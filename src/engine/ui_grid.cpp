/*
 * Arranges visible children in row-major order, cell i landing in column i % n and row i / n.
 * Column widths are settled first, because a child's height can depend on its width, and row
 * heights follow from them. Measuring and layout share the same two helpers, so the height
 * reported for a width matches the rows later laid out at that width.
 */
#include "engine/ui_grid.h"

#include <algorithm>
#include <numeric>

#include "engine/ui.h"

namespace wz::ui {

Grid::Grid(int cols, float hs, float vs, std::string name)
    : Widget(std::move(name)), columns(std::max(1, cols)), h_separation(hs), v_separation(vs) {}

float Grid::hgap() const {
  if (h_separation >= 0) return h_separation;
  Ui* u = ui();
  return u ? u->theme().separation : 8.0f;
}

float Grid::vgap() const {
  if (v_separation >= 0) return v_separation;
  Ui* u = ui();
  return u ? u->theme().separation : 8.0f;
}

std::vector<Widget*> Grid::cells() const {
  std::vector<Widget*> out;
  for (const auto& c : children())
    if (c->visible()) out.push_back(c.get());
  return out;
}

// Starts from the widest minimum in each column, then splits any surplus equally. With minimums
// 40, 60 and 50 and gaps of 8, 166 is used; at width 200 two expanding columns gain 17 each. When
// the width is too small, columns keep their minimums and the grid overflows.
std::vector<float> Grid::column_widths(const std::vector<Widget*>& cells, float width) const {
  int n = std::max(1, columns);
  std::vector<float> cols(size_t(n), 0.0f);
  std::vector<bool> expand(size_t(n), false);
  for (size_t i = 0; i < cells.size(); ++i) {
    cols[i % n] = std::max(cols[i % n], cells[i]->min_size().x);
    if (cells[i]->expand_h) expand[i % n] = true;
  }
  // With fewer cells than columns, only the occupied columns are separated by gaps.
  int used_cols = std::min<int>(n, int(cells.size()));
  float used =
      std::accumulate(cols.begin(), cols.end(), 0.0f) + hgap() * float(std::max(0, used_cols - 1));
  int growing = int(std::count(expand.begin(), expand.end(), true));
  if (width > used && growing > 0)
    for (int c = 0; c < n; ++c)
      if (expand[c]) cols[c] += (width - used) / float(growing);
  return cols;
}

std::vector<float> Grid::row_heights(const std::vector<Widget*>& cells,
                                     const std::vector<float>& cols) const {
  int n = std::max(1, columns);
  // Rounds up so a partly filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
  std::vector<float> rows((cells.size() + n - 1) / n, 0.0f);
  for (size_t i = 0; i < cells.size(); ++i) {
    Widget* c = cells[i];
    // A child that does not fill its column is measured at its own minimum width, capped by the
    // column, since wrapping there may make it taller.
    float w = c->align_h == Align::Fill ? cols[i % n] : std::min(cols[i % n], c->min_size().x);
    rows[i / n] = std::max(rows[i / n], std::max(c->min_size().y, c->height_for_width(w)));
  }
  return rows;
}

glm::vec2 Grid::content_min_size() const {
  auto cs = cells();
  // Leaving early also keeps rows.size() - 1 from wrapping around, as it is unsigned.
  if (cs.empty()) return {0, 0};
  // A width of 0 leaves no surplus, so the columns stay at their minimums.
  auto cols = column_widths(cs, 0);
  auto rows = row_heights(cs, cols);
  int used_cols = std::min<int>(columns, int(cs.size()));
  float w = std::accumulate(cols.begin(), cols.end(), 0.0f) + hgap() * float(used_cols - 1);
  float h = std::accumulate(rows.begin(), rows.end(), 0.0f) + vgap() * float(rows.size() - 1);
  return {w, h};
}

float Grid::height_for_width(float width) const {
  auto cs = cells();
  if (cs.empty()) return custom_min_size().y;
  auto rows = row_heights(cs, column_widths(cs, width));
  float h = std::accumulate(rows.begin(), rows.end(), 0.0f) + vgap() * float(rows.size() - 1);
  return std::max(h, custom_min_size().y);
}

void Grid::layout_children() {
  auto cs = cells();
  if (cs.empty()) return;
  int n = std::max(1, columns);
  auto cols = column_widths(cs, size().x);
  auto rows = row_heights(cs, cols);
  // Rows with an expanding child share the height left over.
  std::vector<bool> grow(rows.size(), false);
  for (size_t i = 0; i < cs.size(); ++i)
    if (cs[i]->expand_v) grow[i / n] = true;
  float used = std::accumulate(rows.begin(), rows.end(), 0.0f) + vgap() * float(rows.size() - 1);
  int growing = int(std::count(grow.begin(), grow.end(), true));
  // If 200 of a height of 300 is used and two rows grow, each gains 50.
  if (size().y > used && growing > 0)
    for (size_t r = 0; r < rows.size(); ++r)
      if (grow[r]) rows[r] += (size().y - used) / float(growing);
  float y = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    float x = 0;
    for (int c = 0; c < n; ++c) {
      size_t i = r * n + c;
      if (i >= cs.size()) break;
      fit_in_slot(*cs[i], Rect(x, y, cols[c], rows[r]));
      x += cols[c] + hgap();
    }
    y += rows[r] + vgap();
  }
}

}  // namespace wz::ui
