#pragma once
// The base of every 2D control: a node in a tree, placed by anchors and offsets inside its
// parent (or by a container parent), with a minimum size, visibility, an opacity, a uniform
// scale around a pivot, pointer filtering, keyboard/pad focus, a tooltip and callbacks. The Ui
// root owns the tree, lays it out, routes events to it and draws it.
//
// Units are UI units: window pixels divided by the Ui's scale.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/rect.h"

namespace wz {
class Canvas;
class Ui;
struct InputEvent;
}  // namespace wz

namespace wz::ui {

struct Theme;

// Stop: takes pointer events (also ones it does not use) over its rectangle. Pass: takes the
// ones it uses and lets the rest reach the widget below. Ignore: invisible to the pointer (its
// children still get events).
enum class MouseFilter : uint8_t { Stop, Pass, Ignore };
// Which way a widget grows when its anchored box is smaller than its minimum size.
enum class Grow : uint8_t { End, Begin, Both };
// How a container places a child across the free space: stretched, or at its minimum size.
enum class Align : uint8_t { Fill, Begin, Center, End };
enum class Preset : uint8_t {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  CenterTop,
  CenterBottom,
  CenterLeft,
  CenterRight,
  Center,
  TopWide,
  BottomWide,
  LeftWide,
  RightWide,
  FullRect
};

struct PointerEvent {
  enum class Type : uint8_t { Press, Release, Move, Wheel, Cancel };
  Type type = Type::Move;
  glm::vec2 pos{0, 0};     // in the widget's own units, (0, 0) at its top left
  glm::vec2 global{0, 0};  // in UI units
  glm::vec2 delta{0, 0};   // motion, own units
  int button = 1;          // 1 left (touches count as left), 2 middle, 3 right
  int pointer = -1;        // -1 the mouse, else the touch slot
  float wheel = 0;         // steps, up positive
  bool inside = true;      // pos lies in the widget (releases after a drag may not)
};

struct KeyEvent {
  int scancode = 0;
  int keycode = 0;
  uint16_t mods = 0;  // SDL KMOD_* bits
  bool down = true;
  bool repeat = false;
};

class Widget {
 public:
  explicit Widget(std::string name = "");
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // ---- tree ----
  template <class T, class... Args>
  T* add(Args&&... args) {
    auto w = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = w.get();
    add_child(std::move(w));
    return raw;
  }
  Widget* add_child(std::unique_ptr<Widget> child);
  // Destroys a child at once. Inside a callback of that child, use Ui::defer.
  void remove_child(Widget* child);
  void clear_children();
  std::unique_ptr<Widget> take_child(Widget* child);
  void move_to_front();  // drawn last among its siblings (and hit first)
  Widget* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  Widget* find(std::string_view name);
  bool is_ancestor_of(const Widget* w) const;  // true for itself too
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  Ui* ui() const;

  // ---- placement ----
  void set_anchors(float l, float t, float r, float b);
  void set_offsets(float l, float t, float r, float b);
  // Anchors to a point or edge of the parent; the widget takes its minimum size there, moved
  // inward by margin (and then by offset).
  void place(Preset preset, glm::vec2 offset = {0, 0}, float margin = 0);
  // Absolute rectangle in the parent (anchors at the top left).
  void set_rect(const Rect& r);
  void set_min_size(glm::vec2 s) { custom_min_ = s; }
  glm::vec2 custom_min_size() const { return custom_min_; }
  void set_grow(Grow h, Grow v) { grow_h_ = h, grow_v_ = v; }
  // In a container: take a share of free space along its axis, and how to sit across it.
  bool expand_h = false, expand_v = false;
  float stretch = 1;
  Align align_h = Align::Fill, align_v = Align::Fill;

  // Size the content needs; containers ask their children.
  virtual glm::vec2 content_min_size() const { return {0, 0}; }
  // Height needed at a given width (wrapping text grows taller when narrow).
  virtual float height_for_width(float width) const;
  glm::vec2 min_size() const;
  // Places the children inside size(); the default uses each child's anchors and offsets.
  virtual void layout_children();

  // After layout: rectangle in the parent's units, and in UI units on screen.
  const Rect& rect() const { return rect_; }
  glm::vec2 size() const { return rect_.size(); }
  Rect global_rect() const;
  float global_scale() const { return global_scale_; }
  glm::vec2 to_local(glm::vec2 global) const;
  void set_layout_rect(const Rect& r) { rect_ = r; }  // used by containers

  // A uniform scale of the widget and its children around pivot (own units).
  float scale = 1;
  glm::vec2 pivot{0, 0};
  float opacity = 1;
  bool clip_children = false;
  // The widget's drawing (with its children) is kept as a picture while it stays the same from
  // frame to frame, when the interface keeps pictures (Ui::set_pictures). For pieces that
  // change seldom: frames, buttons, logs. While it changes every frame it is drawn as it is,
  // and those of its children that are marked too show from pictures of their own.
  bool keep_picture = false;

  // ---- state ----
  bool visible() const { return visible_; }
  void set_visible(bool v);
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  bool visible_in_tree() const;
  bool disabled() const { return disabled_; }
  virtual void set_disabled(bool d) { disabled_ = d; }
  MouseFilter mouse_filter = MouseFilter::Pass;
  bool focusable = false;
  std::string tooltip;
  bool has_focus() const;
  void grab_focus();
  void release_focus();
  bool hovered() const;
  // Expires when the widget is destroyed: bind tweens and timers that touch it to this.
  std::weak_ptr<const void> lifetime() const { return alive_; }

  // ---- callbacks (copied before they run, so a callback may destroy its widget) ----
  std::function<bool()> on_cancel;  // ui_cancel reached this widget; true = handled
  std::function<void()> on_focus_entered, on_focus_exited, on_mouse_entered, on_mouse_exited;
  std::function<void()> on_visibility_changed;
  // Sees pointer events before the widget's own handling; true = handled.
  std::function<bool(const PointerEvent&)> on_pointer_event;

  // ---- hooks for widget classes ----
  virtual bool on_pointer(const PointerEvent&) { return false; }
  virtual bool on_key(const KeyEvent&) { return false; }
  virtual bool on_text(std::string_view) { return false; }
  virtual bool on_composition(std::string_view, int /*cursor*/) { return false; }
  // ui_accept and ui_up/down/left/right while focused; true = handled.
  virtual bool on_action(const InputEvent&) { return false; }
  virtual void on_focus_changed(bool) {}
  virtual void on_hover_changed(bool) {}
  virtual void update(float) {}
  virtual void draw(Canvas&, const Theme&) {}
  virtual void draw_over(Canvas&, const Theme&) {}
  virtual bool wants_text_input() const { return false; }
  // False lets a scroll container take over a drag that started on this widget.
  virtual bool keeps_drag() const { return false; }
  // Where an input method should put its window (own units).
  virtual Rect text_input_area() const { return Rect({0, 0}, size()); }

 protected:
  static void fire(const std::function<void()>& fn) {
    if (fn) {
      auto copy = fn;
      copy();
    }
  }
  // Places a child inside a slot by its align flags and minimum size.
  static void fit_in_slot(Widget& child, const Rect& slot);

 private:
  friend class wz::Ui;
  void layout_anchored(Widget& child) const;

  std::string name_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  Widget* parent_ = nullptr;
  Ui* ui_ = nullptr;  // set on the root only
  std::vector<std::unique_ptr<Widget>> children_;
  float anchor_l_ = 0, anchor_t_ = 0, anchor_r_ = 0, anchor_b_ = 0;
  float off_l_ = 0, off_t_ = 0, off_r_ = 0, off_b_ = 0;
  Grow grow_h_ = Grow::End, grow_v_ = Grow::End;
  glm::vec2 custom_min_{0, 0};
  bool visible_ = true, disabled_ = false;
  Rect rect_;
  // Set by the Ui's layout pass.
  glm::vec2 global_offset_{0, 0};
  float global_scale_ = 1;
  Rect global_clip_;
  bool clipped_ = false;
  // Minimum size remembered for the rest of one layout pass (nothing changes during it).
  mutable glm::vec2 min_cache_{0, 0};
  mutable uint64_t min_cache_pass_ = 0;
};

}  // namespace wz::ui
