/*
 * Lays its content child out at full height and shifts it up by scroll_y_ to show a part of it.
 * layout_children() measures the child and sets content_h_ and max_scroll_, which scroll_to(),
 * bar_rect() and on_pointer() rely on, so limits are those of the last layout. Pointer input
 * changes scroll_y_ but does not move the child; the next layout does.
 */
#include "engine/ui_scroll.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/ui.h"

namespace wz::ui {

Scroll::Scroll(std::string name) : Widget(std::move(name)) {
  clip_children = true;
  mouse_filter = MouseFilter::Stop;
}

Widget* Scroll::content() const {
  for (const auto& c : children())
    if (c->visible()) return c.get();
  return nullptr;
}

void Scroll::scroll_to(float y) {
  scroll_y_ = std::clamp(y, 0.0f, max_scroll_);
}

// r already includes the current scroll, so its overhang is a delta to add to scroll_y_. The min()
// stops a rectangle taller than the window from losing its top: with h 100, r.y 80 and r.bottom()
// 230 it scrolls by 80, not 130.
void Scroll::reveal(const Rect& r) {
  float h = size().y;
  if (r.y < 0)
    scroll_to(scroll_y_ + r.y);
  else if (r.bottom() > h)
    scroll_to(scroll_y_ + std::min(r.y, r.bottom() - h));
}

// Asks for no height, so a parent may make the window shorter than its content.
glm::vec2 Scroll::content_min_size() const {
  Widget* c = content();
  return {c ? c->min_size().x : 0.0f, 0.0f};
}

float Scroll::height_for_width(float) const {
  return min_size().y;
}

void Scroll::layout_children() {
  Widget* c = content();
  if (!c) return;
  Ui* u = ui();
  float bar = show_bar && u ? u->theme().scrollbar_width + 4 : 0;
  glm::vec2 sz = size();
  // Measured at full width first; the bar takes its space only if that overflows, and the narrower
  // width may wrap to a greater height.
  float h = std::max(c->min_size().y, c->height_for_width(sz.x));
  float w = sz.x;
  if (h > sz.y + 0.5f) {
    w = std::max(0.0f, sz.x - bar);
    h = std::max(c->min_size().y, c->height_for_width(w));
  }
  content_h_ = h;
  max_scroll_ = std::max(0.0f, h - sz.y);
  // was_at_end_ still describes the view before this layout. Content growing from 300 to 340 in a
  // window of 100 moves the end from 200 to 240, and the view goes along. Refreshing the flag
  // before this line would lose that.
  if (follow_end && was_at_end_) scroll_y_ = max_scroll_;
  scroll_y_ = std::clamp(scroll_y_, 0.0f, max_scroll_);
  was_at_end_ = scroll_y_ >= max_scroll_ - 1.0f;
  c->set_layout_rect(Rect(0, -scroll_y_, w, std::max(h, sz.y)));
}

Rect Scroll::bar_rect(const Theme& theme) const {
  glm::vec2 sz = size();
  float track = sz.y;
  float thumb = std::max(24.0f, track * sz.y / std::max(content_h_, 1.0f));
  // A window of 200 over content of 800 gives a thumb of 50; scrolled 300 of 600, it sits at 150 *
  // 0.5 = 75.
  float y = max_scroll_ > 0 ? (track - thumb) * scroll_y_ / max_scroll_ : 0;
  return Rect(sz.x - theme.scrollbar_width - 2, y, theme.scrollbar_width, thumb);
}

bool Scroll::on_pointer(const PointerEvent& e) {
  Ui* u = ui();
  using T = PointerEvent::Type;
  switch (e.type) {
    case T::Wheel:
      if (max_scroll_ <= 0) return false;
      scroll_to(scroll_y_ - e.wheel * wheel_step);
      was_at_end_ = scroll_y_ >= max_scroll_ - 1.0f;
      return true;
    case T::Press:
      if (max_scroll_ > 0 && show_bar && u &&
          e.pos.x >= size().x - u->theme().scrollbar_width - 6) {
        Rect bar = bar_rect(u->theme());
        bar_drag_ = true;
        // A press on the thumb keeps its distance from the thumb's top, so the thumb does not
        // jump. A press elsewhere on the track takes half the thumb, which centres it on the
        // pointer at the next move.
        bar_grab_ = bar.contains({bar.x + 1, e.pos.y}) ? e.pos.y - bar.y : bar.h * 0.5f;
        return true;
      }
      return false;
    case T::Move:
      if (finger_drag_) {
        scroll_to(scroll_y_ - e.delta.y);
        was_at_end_ = scroll_y_ >= max_scroll_ - 1.0f;
        return true;
      }
      if (bar_drag_ && u) {
        Rect bar = bar_rect(u->theme());
        float travel = size().y - bar.h;
        // The inverse of bar_rect(): a thumb top of 75 in a travel of 150 gives half of
        // max_scroll_.
        if (travel > 0) scroll_to((e.pos.y - bar_grab_) / travel * max_scroll_);
        was_at_end_ = scroll_y_ >= max_scroll_ - 1.0f;
        return true;
      }
      return false;
    case T::Release:
    case T::Cancel:
      bar_drag_ = finger_drag_ = false;
      return true;
  }
  return false;
}

void Scroll::draw_over(Canvas& canvas, const Theme& theme) {
  if (!show_bar || max_scroll_ <= 0) return;
  glm::vec2 sz = size();
  theme.scroll_track.draw(canvas,
                          Rect(sz.x - theme.scrollbar_width - 2, 0, theme.scrollbar_width, sz.y));
  theme.scroll_grabber.draw(canvas, bar_rect(theme));
}

}  // namespace wz::ui
