/*
 * Stacks the visible children in a row or a column with a gap between them and shares spare length
 * among the expanding ones by stretch. Measuring comes apart from placing: content_min_size sums
 * the minimums, height_for_width answers for a given width, and layout_children cuts the final
 * size into slots. The last two repeat the same length arithmetic, so change them together or the
 * measured heights stop matching the placed children.
 */
#include "engine/ui_box.h"

#include <algorithm>

#include "engine/ui.h"

namespace wz::ui {

Box::Box(bool v, float sep, std::string name)
    : Widget(std::move(name)), vertical(v), separation(sep) {}

// A negative separation defers to the theme, or to 8 when there is no Ui; 0 is a real setting that
// makes children touch.
float Box::gap() const {
  if (separation >= 0) return separation;
  Ui* u = ui();
  return u ? u->theme().separation : 8.0f;
}

glm::vec2 Box::content_min_size() const {
  glm::vec2 m(0, 0);
  int n = 0;
  for (const auto& c : children()) {
    if (!c->visible()) continue;
    glm::vec2 s = c->min_size();
    if (vertical) {
      m.x = std::max(m.x, s.x);
      m.y += s.y;
    } else {
      m.x += s.x;
      m.y = std::max(m.y, s.y);
    }
    ++n;
  }
  if (n > 1) (vertical ? m.y : m.x) += gap() * float(n - 1);
  return m;
}

float Box::height_for_width(float width) const {
  if (!vertical) {
    // Children get their minimum widths plus a share of the rest, as in layout_children.
    float h = 0, used = 0, weight = 0;
    int n = 0;
    for (const auto& c : children())
      if (c->visible()) {
        used += c->min_size().x;
        if (c->expand_h) weight += c->stretch;
        ++n;
      }
    if (n > 1) used += gap() * float(n - 1);
    float extra = std::max(0.0f, width - used);
    for (const auto& c : children())
      if (c->visible()) {
        float w = c->min_size().x + (c->expand_h && weight > 0 ? extra * c->stretch / weight : 0);
        h = std::max(h, c->height_for_width(w));
      }
    return std::max(h, custom_min_size().y);
  }
  float h = 0;
  int n = 0;
  for (const auto& c : children()) {
    if (!c->visible()) continue;
    // A child that doesn't fill is measured at its own minimum width, capped at the box's, because
    // its height may depend on the width it gets.
    float w = c->align_h == Align::Fill ? width : std::min(width, c->min_size().x);
    h += std::max(c->min_size().y, c->height_for_width(w));
    ++n;
  }
  if (n > 1) h += gap() * float(n - 1);
  return std::max(h, custom_min_size().y);
}

void Box::layout_children() {
  std::vector<Widget*> kids;
  for (const auto& c : children())
    if (c->visible()) kids.push_back(c.get());
  // Also keeps the unsigned kids.size() - 1 below from wrapping around.
  if (kids.empty()) return;
  glm::vec2 sz = size();
  float along_total = vertical ? sz.y : sz.x;
  float across = vertical ? sz.x : sz.y;
  std::vector<float> len(kids.size());
  float used = gap() * float(kids.size() - 1), weight = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    Widget* c = kids[i];
    if (vertical) {
      float w = c->align_h == Align::Fill ? across : std::min(across, c->min_size().x);
      len[i] = std::max(c->min_size().y, c->height_for_width(w));
    } else {
      len[i] = c->min_size().x;
    }
    used += len[i];
    if (vertical ? c->expand_v : c->expand_h) weight += c->stretch;
  }
  float extra = std::max(0.0f, along_total - used);
  float pos = 0;
  // With any stretch weight the expanding children use up the spare length, leaving nothing to
  // align.
  if (weight <= 0) {
    if (alignment == Align::Center) pos = extra * 0.5f;
    if (alignment == Align::End) pos = extra;
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    Widget* c = kids[i];
    float l = len[i];
    // In a row 300 wide with minimums 50 and 100, gap 10 and stretches 1 and 3, the spare 140
    // splits into 35 and 105, giving 85 and 205.
    if (weight > 0 && (vertical ? c->expand_v : c->expand_h)) l += extra * c->stretch / weight;
    Rect slot = vertical ? Rect(0, pos, across, l) : Rect(pos, 0, l, across);
    // Along the axis the slot is exact; across it the child's align flag applies.
    Align keep = vertical ? c->align_v : c->align_h;
    (vertical ? c->align_v : c->align_h) = Align::Fill;
    fit_in_slot(*c, slot);
    (vertical ? c->align_v : c->align_h) = keep;
    pos += l + gap();
  }
}

}  // namespace wz::ui
