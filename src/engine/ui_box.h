#pragma once
// Lays its visible children out in a row (horizontal) or a column (vertical), each at its
// minimum size along the axis, with the free space shared among children that expand (by their
// stretch ratio) or, when none does, placed by `alignment`. Across the axis each child follows
// its align flag.
#include "engine/ui_widget.h"

namespace wz::ui {

class Box : public Widget {
 public:
  explicit Box(bool vertical, float separation = -1, std::string name = "");
  bool vertical;
  float separation;  // negative: the theme's
  Align alignment = Align::Begin;

  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  void layout_children() override;

 private:
  float gap() const;
};

class VBox : public Box {
 public:
  explicit VBox(float separation = -1, std::string name = "")
      : Box(true, separation, std::move(name)) {}
};

class HBox : public Box {
 public:
  explicit HBox(float separation = -1, std::string name = "")
      : Box(false, separation, std::move(name)) {}
};

}  // namespace wz::ui
