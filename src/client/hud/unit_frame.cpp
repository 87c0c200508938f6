/*
 * Paints one figure's portrait, name, bars and level from plain public fields. set_values fills
 * the numbers and the title together, while the emblem, icon key and colours are set directly on
 * the fields and survive that call.
 */
#include "client/hud/unit_frame.h"

#include <algorithm>

#include "client/hud/hud_widgets.h"
#include "engine/canvas.h"

namespace wz {

UnitFrame::UnitFrame() : ui::Widget("unit_frame") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_min_size({WIDTH, HEIGHT});
}

// A negative mana passes through unchanged and hides the mana bar; the life value is not limited
// to the maximum.
void UnitFrame::set_values(std::string t, int lvl, int life, int max_life, int mana, int max_mana) {
  title = std::move(t);
  level = lvl;
  hp = life;
  maxhp = std::max(1, max_life);
  mp = mana;
  maxmp = std::max(1, max_mana);
}

std::string UnitFrame::life_label() const {
  return std::to_string(hp) + " / " + std::to_string(maxhp);
}

void UnitFrame::draw(Canvas& ci, const ui::Theme&) {
  const Color gold = HudWidgets::GOLD;
  const std::vector<glm::vec2> plate = {{70, 12}, {340, 12}, {328, 86}, {70, 86}};
  ci.fill_polygon(plate, HudWidgets::DARK);
  ci.polyline(plate, 1.5f, gold.darkened(0.3f), true);

  TextStyle st;
  st.size = 16.0f;
  st.color = gold;
  st.outline = 3.0f;
  st.max_width = 220.0f;
  ci.text({104.0f, 32.0f}, title, st);

  const bool mana = has_mana_bar();
  // Without a mana bar the life bar grows from 20 to 26 px. The maximum is guarded again here
  // because the public field can be set without set_values.
  HudWidgets::bar(ci, Rect(104.0f, 40.0f, 214.0f, mana ? 20.0f : 26.0f),
                  float(hp) / float(std::max(1, maxhp)), hp_color, life_label());
  if (mana)
    HudWidgets::bar(ci, Rect(104.0f, 66.0f, 200.0f, 10.0f), float(mp) / float(std::max(1, maxmp)),
                    MANA_COLOR, "");

  // Painted after the plate, whose left edge at x = 70 the portrait overlaps; its backing reaches
  // to x = 96, just short of the texts and bars at 104.
  const glm::vec2 c(50.0f, 50.0f);
  ci.fill_circle(c, 46.0f, Color(0.0f, 0.0f, 0.0f, 0.7f));
  ci.fill_circle(c, 42.0f, ring_tint.darkened(0.55f));
  ci.fill_circle(c, 34.0f, ring_tint.darkened(0.25f));
  if (!HudWidgets::icon(ci, c, 34.0f, icon_key))
    HudWidgets::text_centered(ci, c, emblem, 34.0f, Color(1.0f, 0.93f, 0.78f));
  HudWidgets::gold_ring(ci, c, 42.0f);

  const glm::vec2 badge(80.0f, 82.0f);
  ci.fill_circle(badge, 15.0f, Color(0.1f, 0.07f, 0.04f));
  ci.stroke_circle(badge, 14.0f, 2.0f, gold);
  HudWidgets::text_centered(ci, badge, std::to_string(level), 14.0f, colors::WHITE);
}

}  // namespace wz
