#pragma once
// The own and the target's frame: a dark plate with the name, a labelled life bar and an
// optional mana bar, the round portrait (class or monster icon, or the emblem letter when the
// icon is unknown) in a gold ring, and the level badge. 350 x 100; the pointer passes through.
#include <string>

#include "engine/color.h"
#include "engine/ui_widget.h"

namespace wz {

class UnitFrame : public ui::Widget {
 public:
  static constexpr float WIDTH = 350.0f, HEIGHT = 100.0f;
  static constexpr Color MANA_COLOR{0.18f, 0.36f, 0.85f};

  UnitFrame();

  std::string title;
  std::string emblem;
  std::string icon_key;
  int level = 1;
  int hp = 0, maxhp = 1;
  int mp = -1;  // -1: no mana bar
  int maxmp = 1;
  Color ring_tint{0.25f, 0.35f, 0.6f};
  Color hp_color{0.72f, 0.12f, 0.1f};

  // Maxima are kept at least 1.
  void set_values(std::string title, int level, int hp, int maxhp, int mp, int maxmp);
  // The life bar's label, "%d / %d".
  std::string life_label() const;
  bool has_mana_bar() const { return mp >= 0; }

  glm::vec2 content_min_size() const override { return {WIDTH, HEIGHT}; }
  void draw(Canvas& canvas, const ui::Theme& theme) override;
};

}  // namespace wz
