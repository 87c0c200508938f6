#pragma once
// Shows its first visible child through a window that scrolls vertically: by mouse wheel, by
// dragging the bar, by dragging the content with a finger (taken over from a button once the
// finger moves), and by keyboard/pad focus moving onto a child out of view. The child is as wide
// as the window (less the bar) and as tall as it needs.
#include "engine/ui_widget.h"

namespace wz::ui {

class Scroll : public Widget {
 public:
  explicit Scroll(std::string name = "");
  float wheel_step = 48;
  // Keeps the end in view when content grows while the view was at the end (a chat log).
  bool follow_end = false;
  bool show_bar = true;

  float scroll_y() const { return scroll_y_; }
  void scroll_to(float y);
  void scroll_to_end() { scroll_to(1e9f); }
  float max_scroll() const { return max_scroll_; }
  // Scrolls just enough to show a rectangle given in this widget's units.
  void reveal(const Rect& r);
  // A finger drag taken over from a child (the Ui calls this).
  void begin_drag() { finger_drag_ = true; }

  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  void layout_children() override;
  bool on_pointer(const PointerEvent& e) override;
  bool keeps_drag() const override { return true; }
  void draw_over(Canvas& canvas, const Theme& theme) override;

 private:
  Widget* content() const;
  Rect bar_rect(const Theme& theme) const;
  float scroll_y_ = 0, max_scroll_ = 0, content_h_ = 0;
  bool was_at_end_ = true;
  bool bar_drag_ = false, finger_drag_ = false;
  float bar_grab_ = 0;
};

}  // namespace wz::ui
