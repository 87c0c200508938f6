/*
 * Keeps the last party list received as raw JSON and paints it as a column of plates. set_rows
 * replaces the list and reports whether it differed; draw reads the cells by position, through a
 * helper that tolerates short or malformed rows.
 */
#include "client/hud/party_frames.h"

#include <algorithm>

#include "client/hud/hud_widgets.h"
#include "engine/canvas.h"

namespace wz {

namespace {

// One field of a party row, read leniently (rows come from the wire).
const json& cell(const json& row, size_t i) {
  // Static, because the function returns a reference that must stay valid after the call. A row
  // that is no array or is too short yields this empty value instead of an access out of range.
  static const json none;
  return row.is_array() && i < row.size() ? row[i] : none;
}

}  // namespace

PartyFrames::PartyFrames() : ui::Widget("party_frames") {
  mouse_filter = ui::MouseFilter::Ignore;
  set_min_size({WIDTH, HEIGHT});
}

bool PartyFrames::set_rows(const json& rows) {
  // Input that is no array counts as an empty list, so it clears the rows shown before.
  const json& r = rows.is_array() ? rows : json::array();
  if (r == rows_) return false;
  rows_ = r;
  return true;
}

void PartyFrames::draw(Canvas& ci, const ui::Theme&) {
  if (rows_.empty()) return;
  const Color gold = HudWidgets::GOLD;
  TextStyle head;
  head.size = 11.0f;
  head.color = gold;
  head.outline = 3.0f;
  ci.text({4.0f, 12.0f}, "GRUPPE", head);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const json& row = rows_[i];
    const float y = 18.0f + ROW_STEP * float(i);
    // Rows start at y = 18, 56, 94 and 132. The fourth ends at 166, within the limit of 174; the
    // next would end at 204.
    if (y + 34.0f > size().y + 4.0f) break;  // a fifth row would leave the frame
    const Rect plate(20.0f, y + 2.0f, 200.0f, 30.0f);
    ci.fill_rect(plate, HudWidgets::DARK);
    ci.stroke_rounded_rect(plate, 0.0f, 1.0f, gold.darkened(0.4f));
    const std::string cls = to_text(cell(row, 1));
    const glm::vec2 disc(18.0f, y + 17.0f);
    ci.fill_circle(disc, 15.0f, HudWidgets::class_color(cls).darkened(0.3f));
    HudWidgets::gold_ring(ci, disc, 15.0f);
    HudWidgets::icon(ci, disc, 13.0f, cls);
    const bool dead = to_bool(cell(row, 5));
    TextStyle lvl;
    lvl.size = 10.0f;
    lvl.color = colors::WHITE;
    lvl.outline = 3.0f;
    lvl.align = TextAlign::Center;
    ci.text(disc + glm::vec2(12.0f, 11.0f + 3.5f), std::to_string(to_int(cell(row, 4))), lvl);
    TextStyle name;
    name.size = 12.0f;
    name.max_width = 170.0f;
    name.outline = 3.0f;
    name.color = dead ? Color(0.6f, 0.6f, 0.6f) : Color(0.75f, 1.0f, 0.75f);
    const std::string who = to_text(cell(row, 0));
    ci.text({40.0f, y + 15.0f}, who, name);
    const Rect bar(40.0f, y + 20.0f, 170.0f, 7.0f);
    ci.fill_rect(bar, Color(0.05f, 0.04f, 0.03f));
    // The maximum is raised to at least 1 to avoid dividing by zero, and the clamp keeps the bar
    // in its frame: 50 of 200 life gives 0.25, or 42.5 px.
    const float frac =
        std::clamp(float(to_real(cell(row, 2))) / float(std::max<int64_t>(1, to_int(cell(row, 3)))),
                   0.0f, 1.0f);
    ci.fill_rect(Rect(bar.x, bar.y, bar.w * frac, bar.h), Color(0.25f, 0.75f, 0.25f));
  }
}

}  // namespace wz
