#pragma once
// The root of the 2D interface: owns the widget tree, lays it out at a UI scale, routes SDL
// events to it (pointer to the widget under it, keys and text to the focused one, the UI
// actions of Input for focus moves, accept and cancel), shows tooltips and draws the tree into
// a Canvas. handle() answers whether the interface used the event; the game acts only on the
// events it did not use.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/rect.h"
#include "engine/ui_style.h"
#include "engine/ui_widget.h"

union SDL_Event;

namespace wz {

class Canvas;
class Input;
struct InputEvent;
namespace ui {
class Scroll;
}  // namespace ui

class Ui {
 public:
  static constexpr float TOOLTIP_DELAY = 0.5f;
  static constexpr float DRAG_THRESHOLD = 8.0f;  // UI units before a press becomes a drag
  static constexpr float NAV_REPEAT_DELAY = 0.45f;
  static constexpr float NAV_REPEAT_EVERY = 0.12f;
  // Points per second the right stick scrolls a list at full throw.
  static constexpr float STICK_SCROLL_SPEED = 900.0f;

  // The input is used for repeating pad navigation while held (optional).
  explicit Ui(Font& font, Input* input = nullptr);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  ui::Widget& root() { return *root_; }
  ui::Theme& theme() { return theme_; }
  const ui::Theme& theme() const { return theme_; }
  Font& font() { return font_; }

  // Drawable size in pixels, and drawable pixels per window (pointer) coordinate.
  void set_screen(int width_px, int height_px, float pixel_ratio = 1.0f);
  void set_scale(float s);
  float scale() const { return scale_; }
  // The scale at which a base-size layout fits a screen.
  static float scale_for(int width_px, int height_px, float base_w = 1280, float base_h = 720);
  glm::vec2 size() const;  // UI units
  glm::vec2 to_ui(glm::vec2 window_pos) const;

  bool handle(const SDL_Event& e, const InputEvent& actions);
  // ui_cancel: offered to the focused widget and its ancestors, then to the visible widgets
  // from the top down; true when one took it.
  bool cancel();
  void update(float dt);
  void layout();
  // Draws the tree into the canvas (which must have been begun at the screen size).
  void draw(Canvas& canvas);
  // Runs fn at the start of the next update (to remove widgets from inside their callbacks).
  void defer(std::function<void()> fn);

  ui::Widget* focus() const { return focus_; }
  // Pointer clicks focus quietly; keys, pads and grab_focus() show the focus frame.
  void set_focus(ui::Widget* w, bool visible = true);
  bool focus_visible() const { return focus_ && focus_visible_; }
  void clear_focus() { set_focus(nullptr); }
  bool focus_next(bool backwards = false);
  // Moves focus to the nearest focusable widget in a direction (within the same top-level
  // widget); false when there is none.
  bool focus_toward(glm::vec2 dir);
  void ensure_visible(ui::Widget* w);
  ui::Widget* hovered() const { return hovered_; }
  // The topmost widget that takes the pointer at a point (UI units), or null.
  ui::Widget* widget_at(glm::vec2 ui_pos) const;
  // Whether a widget that stops the pointer lies under a window position.
  bool blocks_pointer(glm::vec2 window_pos) const;

  // Text metrics in UI units at the current scale (widths cached).
  glm::vec2 text_size(std::string_view text, float size, FontStyle style = FontStyle::Regular);
  float line_height(float size, FontStyle style = FontStyle::Regular) const;
  float ascent(float size, FontStyle style = FontStyle::Regular) const;
  std::vector<std::string> wrap(std::string_view text, float size, float width,
                                FontStyle style = FontStyle::Regular) const;
  std::string elide(std::string_view text, float size, float width,
                    FontStyle style = FontStyle::Regular) const;
  // The lines of a text: broken at newlines, and also between words to fit wrap_width when
  // that is above 0.
  std::vector<std::string> lines(std::string_view text, float size, FontStyle style,
                                 float wrap_width = 0) const;
  // Size of those lines: the widest one by their count.
  glm::vec2 lines_size(const std::vector<std::string>& lines, float size, FontStyle style);
  // Draws lines inside a rectangle: each aligned by style.align across it, the block placed
  // from the top (valign 0) to the bottom (1).
  void draw_lines(Canvas& canvas, const std::vector<std::string>& lines, const Rect& r,
                  const TextStyle& style, float valign = 0.5f) const;

  // Widgets marked keep_picture are drawn as kept pictures while unchanged (off by default: a
  // canvas then holds layers that only CanvasRenderer shows).
  void set_pictures(bool on) { pictures_on_ = on; }
  bool pictures() const { return pictures_on_; }

  // Called when text entry starts (with the field's area in window coordinates) and stops.
  // The default starts and stops SDL's text input (on-screen keyboards, input methods).
  std::function<void(bool on, const Rect& area)> text_input_hook;
  bool text_input_active() const { return text_input_on_; }

 private:
  friend class ui::Widget;
  struct Capture {
    ui::Widget* widget = nullptr;
    glm::vec2 press{0, 0};
    bool dragging = false;
  };
  // Drops every pointer into w's subtree; widgets still alive (hidden) are told.
  void forget_tree(ui::Widget* w, bool alive);
  bool handle_actions(const InputEvent& a);
  bool navigate(const std::string& action, const InputEvent& a);
  ui::Widget* scope_of(ui::Widget* w) const;
  // The list the right stick scrolls: the one around the focus, else the first one that can
  // scroll in the focused window.
  ui::Scroll* stick_scroll() const;
  ui::Widget* tooltip_target() const;
  void layout_tree(ui::Widget& w, glm::vec2 offset, float scale, const Rect& clip, bool clipped);
  void draw_tree(ui::Widget& w, Canvas& canvas, bool as_picture = true);
  // The widget and its children without a picture of its own (theirs as as_picture says).
  void draw_widget(ui::Widget& w, Canvas& canvas, bool as_picture);
  void draw_picture(ui::Widget& w, Canvas& canvas);
  static bool has_kept_child(const ui::Widget& w);
  ui::Widget* hit(ui::Widget& w, glm::vec2 p) const;
  bool pointer_press(int pointer, glm::vec2 p, int button);
  bool pointer_move(int pointer, glm::vec2 p, glm::vec2 delta);
  bool pointer_release(int pointer, glm::vec2 p, int button);
  bool pointer_wheel(glm::vec2 p, float steps);
  bool send(ui::Widget* w, ui::PointerEvent ev);
  void set_hovered(ui::Widget* w);
  void update_tree(ui::Widget& w, float dt);
  void collect_focusable(ui::Widget& w, std::vector<ui::Widget*>& out) const;
  void update_text_input();
  void draw_tooltip(Canvas& canvas);

  // A widget's last drawing and whether the renderer holds it as a picture.
  struct Picture {
    Canvas shown, scratch;
    int changes = 0;  // frames in a row it drew differently
    bool taken = false;
    uint64_t frame = 0;  // last frame it was drawn in
  };
  std::unordered_map<const ui::Widget*, std::unique_ptr<Picture>> pictures_;
  bool pictures_on_ = false;
  static constexpr int CHANGING_FRAMES = 3;
  uint64_t draw_frame_ = 0;

  Font& font_;
  Input* input_;
  ui::Theme theme_;
  std::unique_ptr<ui::Widget> root_;
  int width_px_ = 1, height_px_ = 1;
  float pixel_ratio_ = 1, scale_ = 1;
  ui::Widget* focus_ = nullptr;
  bool focus_visible_ = false;
  ui::Widget* sending_ = nullptr;  // cleared when the widget being called dies
  ui::Widget* hovered_ = nullptr;
  glm::vec2 mouse_{-1, -1};
  std::unordered_map<int, Capture> captures_;  // by pointer (-1 = mouse)
  float hover_time_ = 0;
  ui::Widget* tooltip_for_ = nullptr;
  bool tooltip_from_focus_ = false;
  std::string nav_action_;
  float nav_timer_ = 0;
  bool text_input_on_ = false;
  std::vector<std::function<void()>> deferred_;
  std::unordered_map<std::string, glm::vec2> measure_cache_;
  // Non-zero while a layout pass runs: widgets may remember their minimum size for it.
  uint64_t layout_pass_ = 0;
  uint64_t passes_ = 0;
};

}  // namespace wz
