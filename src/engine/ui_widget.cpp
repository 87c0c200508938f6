/*
 * Keeps the widget tree and works out where each widget sits. A parent owns its children, parent_
 * is a plain back pointer, and ui() climbs to the root to find the Ui. Detaching or destroying
 * widgets makes the Ui forget them while the parent chain still leads to it. Layout turns
 * content_min_size() into min_size() and then into rect_, through anchors in layout_anchored() or
 * a container's slot in fit_in_slot().
 */
#include "engine/ui_widget.h"

#include <algorithm>

#include "engine/ui.h"

namespace wz::ui {

Widget::Widget(std::string name) : name_(std::move(name)) {}

Widget::~Widget() {
  if (Ui* u = ui()) u->forget_tree(this, false);
  // The children are destroyed after this body, when this widget is already half gone. Without a
  // parent their own ui() calls stop at themselves instead of climbing into it.
  for (auto& c : children_) c->parent_ = nullptr;
}

Ui* Widget::ui() const {
  const Widget* w = this;
  while (w->parent_) w = w->parent_;
  return w->ui_;
}

Widget* Widget::add_child(std::unique_ptr<Widget> child) {
  if (!child) return nullptr;
  if (child->parent_) child = child->parent_->take_child(child.get());
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

// Hands ownership to the caller, or returns null when the widget is not a direct child. Dropping
// the result destroys the widget, which is how remove_child() works.
std::unique_ptr<Widget> Widget::take_child(Widget* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  if (Ui* u = ui()) u->forget_tree(child, true);
  std::unique_ptr<Widget> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

void Widget::remove_child(Widget* child) {
  take_child(child).reset();
}

void Widget::clear_children() {
  if (Ui* u = ui())
    for (auto& c : children_) u->forget_tree(c.get(), false);
  // Emptying children_ before any destructor runs means nobody can find half-destroyed siblings
  // through this widget.
  std::vector<std::unique_ptr<Widget>> old;
  old.swap(children_);
  for (auto& c : old) c->parent_ = nullptr;
}

void Widget::move_to_front() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find_if(sib.begin(), sib.end(), [&](const auto& c) { return c.get() == this; });
  if (it == sib.end() || it + 1 == sib.end()) return;
  // Moved out before the erase, which would otherwise destroy the widget.
  std::unique_ptr<Widget> me = std::move(*it);
  sib.erase(it);
  sib.push_back(std::move(me));
}

// Searches depth first, starting with this widget, so among duplicate names the first in tree
// order wins.
Widget* Widget::find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& c : children_)
    if (Widget* w = c->find(name)) return w;
  return nullptr;
}

bool Widget::is_ancestor_of(const Widget* w) const {
  for (; w; w = w->parent_)
    if (w == this) return true;
  return false;
}

void Widget::set_anchors(float l, float t, float r, float b) {
  anchor_l_ = l, anchor_t_ = t, anchor_r_ = r, anchor_b_ = b;
}

void Widget::set_offsets(float l, float t, float r, float b) {
  off_l_ = l, off_t_ = t, off_r_ = r, off_b_ = b;
}

// Point presets put both anchors of an axis on one spot, giving an empty box that
// layout_anchored() grows to the minimum size. BottomRight with margin 10 in an 800 x 600 parent
// puts a 100 x 40 widget at x 690 to 790 and y 550 to 590.
void Widget::place(Preset preset, glm::vec2 offset, float m) {
  float ax = 0, ay = 0;  // anchor point
  Grow gx = Grow::End, gy = Grow::End;
  switch (preset) {
    case Preset::TopLeft:
      break;
    case Preset::TopRight:
      ax = 1, gx = Grow::Begin;
      break;
    case Preset::BottomLeft:
      ay = 1, gy = Grow::Begin;
      break;
    case Preset::BottomRight:
      ax = ay = 1, gx = gy = Grow::Begin;
      break;
    case Preset::CenterTop:
      ax = 0.5f, gx = Grow::Both;
      break;
    case Preset::CenterBottom:
      ax = 0.5f, ay = 1, gx = Grow::Both, gy = Grow::Begin;
      break;
    case Preset::CenterLeft:
      ay = 0.5f, gy = Grow::Both;
      break;
    case Preset::CenterRight:
      ax = 1, ay = 0.5f, gx = Grow::Begin, gy = Grow::Both;
      break;
    case Preset::Center:
      ax = ay = 0.5f, gx = gy = Grow::Both;
      break;
    case Preset::TopWide:
      set_anchors(0, 0, 1, 0);
      // The margin pulls the left and right edges inward, while offset shifts both alike and so
      // moves the strip without changing its width.
      set_offsets(m + offset.x, m + offset.y, -m + offset.x, m + offset.y);
      set_grow(Grow::End, Grow::End);
      return;
    case Preset::BottomWide:
      set_anchors(0, 1, 1, 1);
      set_offsets(m + offset.x, -m + offset.y, -m + offset.x, -m + offset.y);
      set_grow(Grow::End, Grow::Begin);
      return;
    case Preset::LeftWide:
      set_anchors(0, 0, 0, 1);
      set_offsets(m + offset.x, m + offset.y, m + offset.x, -m + offset.y);
      set_grow(Grow::End, Grow::End);
      return;
    case Preset::RightWide:
      set_anchors(1, 0, 1, 1);
      set_offsets(-m + offset.x, m + offset.y, -m + offset.x, -m + offset.y);
      set_grow(Grow::Begin, Grow::End);
      return;
    case Preset::FullRect:
      set_anchors(0, 0, 1, 1);
      set_offsets(m + offset.x, m + offset.y, -m + offset.x, -m + offset.y);
      set_grow(Grow::End, Grow::End);
      return;
  }
  set_anchors(ax, ay, ax, ay);
  // The exact comparisons hold because the switch assigns only 0, 0.5 or 1. A centred axis ignores
  // the margin.
  float mx = ax == 0 ? m : ax == 1 ? -m : 0, my = ay == 0 ? m : ay == 1 ? -m : 0;
  set_offsets(mx + offset.x, my + offset.y, mx + offset.x, my + offset.y);
  set_grow(gx, gy);
}

// A rectangle below the minimum size still grows in layout, to the right and downwards.
void Widget::set_rect(const Rect& r) {
  set_anchors(0, 0, 0, 0);
  set_offsets(r.x, r.y, r.right(), r.bottom());
  set_grow(Grow::End, Grow::End);
}

float Widget::height_for_width(float) const {
  return min_size().y;
}

glm::vec2 Widget::min_size() const {
  Ui* u = ui();
  uint64_t pass = u ? u->layout_pass_ : 0;
  // Pass 0, as for a widget without a Ui, bypasses the cache. Otherwise a content change is not
  // seen here until the pass number changes.
  if (pass && min_cache_pass_ == pass) return min_cache_;
  glm::vec2 c = content_min_size();
  // The custom size is a floor: it can enlarge the widget but never cut its content.
  glm::vec2 m(std::max(c.x, custom_min_.x), std::max(c.y, custom_min_.y));
  if (pass) {
    min_cache_ = m;
    min_cache_pass_ = pass;
  }
  return m;
}

void Widget::layout_anchored(Widget& c) const {
  glm::vec2 ps = size();
  float x0 = c.anchor_l_ * ps.x + c.off_l_, x1 = c.anchor_r_ * ps.x + c.off_r_;
  float y0 = c.anchor_t_ * ps.y + c.off_t_, y1 = c.anchor_b_ * ps.y + c.off_b_;
  glm::vec2 mn = c.min_size();
  auto grow = [](float& a, float& b, float need, Grow g) {
    // A box that is large enough stays as it is. With both edges at 400 and a need of 100, End
    // gives 400 to 500, Begin 300 to 400 and Both 350 to 450.
    if (b - a >= need) return;
    if (g == Grow::End)
      b = a + need;
    else if (g == Grow::Begin)
      a = b - need;
    else {
      float mid = (a + b) * 0.5f;
      a = mid - need * 0.5f;
      b = mid + need * 0.5f;
    }
  };
  grow(x0, x1, mn.x, c.grow_h_);
  // The height comes after the width is final, because wrapped text needs the real width to know
  // how tall it gets.
  float need_h = std::max(mn.y, c.height_for_width(x1 - x0));
  grow(y0, y1, need_h, c.grow_v_);
  c.rect_ = Rect(x0, y0, x1 - x0, y1 - y0);
}

// Hidden children are skipped and keep the rectangle they had before.
void Widget::layout_children() {
  for (auto& c : children_)
    if (c->visible_) layout_anchored(*c);
}

void Widget::fit_in_slot(Widget& c, const Rect& slot) {
  glm::vec2 mn = c.min_size();
  Rect r = slot;
  auto place_axis = [](float& pos, float& len, float need, Align a) {
    // A child that needs more than the slot is held to the slot's length and does not spill over.
    // In a slot of 100 a child needing 40 moves by 30 for Center and by 60 for End.
    if (a == Align::Fill || need >= len) return;
    if (a == Align::Center) pos += (len - need) * 0.5f;
    if (a == Align::End) pos += len - need;
    len = need;
  };
  place_axis(r.x, r.w, mn.x, c.align_h);
  // Uses the width left after horizontal alignment, which may be narrower than the slot.
  float need_h = std::max(mn.y, c.height_for_width(r.w));
  place_axis(r.y, r.h, need_h, c.align_v);
  c.rect_ = r;
}

Rect Widget::global_rect() const {
  return Rect(global_offset_, size() * global_scale_);
}

glm::vec2 Widget::to_local(glm::vec2 global) const {
  return (global - global_offset_) / global_scale_;
}

void Widget::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!v)
    if (Ui* u = ui()) u->forget_tree(this, true);
  // Runs last, since the callback may destroy this widget and no member may be touched afterwards.
  fire(on_visibility_changed);
}

bool Widget::visible_in_tree() const {
  for (const Widget* w = this; w; w = w->parent_)
    if (!w->visible_) return false;
  // A tree that is not attached to a Ui counts as not visible, whatever its flags say.
  return ui() != nullptr;
}

bool Widget::has_focus() const {
  Ui* u = ui();
  return u && u->focus() == this;
}

void Widget::grab_focus() {
  if (Ui* u = ui()) u->set_focus(this);
}

void Widget::release_focus() {
  // The check keeps a widget from clearing focus that belongs to another one.
  if (has_focus()) ui()->set_focus(nullptr);
}

bool Widget::hovered() const {
  Ui* u = ui();
  return u && u->hovered() == this;
}

}  // namespace wz::ui
