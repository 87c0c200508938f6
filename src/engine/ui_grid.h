#pragma once
// Lays its visible children out in rows of a fixed number of columns. A column is as wide as
// its widest child; columns holding a child that expands share the free width, rows holding one
// that expands share the free height.
#include <vector>

#include "engine/ui_widget.h"

namespace wz::ui {

class Grid : public Widget {
 public:
  explicit Grid(int columns, float h_separation = -1, float v_separation = -1,
                std::string name = "");
  int columns;
  float h_separation, v_separation;  // negative: the theme's

  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  void layout_children() override;

 private:
  std::vector<Widget*> cells() const;
  std::vector<float> column_widths(const std::vector<Widget*>& cells, float width) const;
  std::vector<float> row_heights(const std::vector<Widget*>& cells,
                                 const std::vector<float>& cols) const;
  float hgap() const;
  float vgap() const;
};

}  // namespace wz::ui
