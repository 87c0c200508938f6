/*
 * Lays out, draws and feeds input to a tree of widgets. handle turns SDL events into UI
 * coordinates and passes them to the pointer, focus and action methods; update runs deferred
 * calls, lays out and advances the widgets; draw lays out again and paints. Hover, focus, tooltip
 * and captures are plain pointers into the tree, so forget_tree has to clear them when a subtree
 * leaves. sending_ marks the widget whose handler is running, and finding it changed afterwards
 * means that the widget was removed.
 */
#include "engine/ui.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/ui_scroll.h"

namespace wz {

using ui::PointerEvent;
using ui::Widget;

Ui::Ui(Font& font, Input* input) : font_(font), input_(input), theme_(ui::Theme::hud()) {
  root_ = std::make_unique<Widget>("root");
  root_->ui_ = this;
  // The root covers the whole screen; were it to take the pointer, no press would ever reach the
  // world behind.
  root_->mouse_filter = ui::MouseFilter::Ignore;
  text_input_hook = [](bool on, const Rect& area) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on) {
      SDL_Rect r{int(area.x), int(area.y), int(area.w), int(area.h)};
      SDL_SetTextInputRect(&r);
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  };
}

Ui::~Ui() {
  // Cleared first, so that a field losing focus during teardown cannot reach SDL through
  // update_text_input. The tree then goes while the other members still exist.
  text_input_hook = nullptr;
  root_.reset();
}

void Ui::set_screen(int width_px, int height_px, float pixel_ratio) {
  width_px_ = std::max(1, width_px);
  height_px_ = std::max(1, height_px);
  pixel_ratio_ = pixel_ratio > 0 ? pixel_ratio : 1.0f;
}

void Ui::set_scale(float s) {
  // Written as a negation so that NaN also falls back to the smallest scale.
  if (!(s > 0.05f)) s = 0.05f;
  // Cached sizes were divided by the old scale, and their keys hold only the pixel size, so they
  // would be wrong under the new one.
  if (s != scale_) measure_cache_.clear();
  scale_ = s;
}

float Ui::scale_for(int width_px, int height_px, float base_w, float base_h) {
  // The smaller ratio lets the base area fit both ways: 1280x800 against 1920x1080 gives 0.667
  // from the width, not 0.741.
  return std::max(0.25f, std::min(float(width_px) / base_w, float(height_px) / base_h));
}

glm::vec2 Ui::size() const {
  return glm::vec2(float(width_px_), float(height_px_)) / scale_;
}

glm::vec2 Ui::to_ui(glm::vec2 window_pos) const {
  // Window units become pixels, then UI units: 100 at a pixel ratio of 2 and a scale of 1.6 is
  // 125.
  return window_pos * pixel_ratio_ / scale_;
}

void Ui::defer(std::function<void()> fn) {
  deferred_.push_back(std::move(fn));
}

// ---- text metrics ----

glm::vec2 Ui::text_size(std::string_view text, float size, FontStyle style) {
  // Measured at the pixel size the font uses at this scale and then divided back, so the result
  // matches what is drawn.
  int px = Font::pixel_size(size * scale_);
  std::string key;
  key.reserve(text.size() + 8);
  key += std::to_string(px);
  // The style letter also ends the number, so size 16 with text "2x" cannot be mistaken for size
  // 162 with "x".
  key += style == FontStyle::Bold ? 'b' : 'r';
  key += text;
  auto it = measure_cache_.find(key);
  if (it != measure_cache_.end()) return it->second;
  // Changing texts such as counters would grow the cache without end; it is simply emptied and
  // fills up again.
  if (measure_cache_.size() > 20000) measure_cache_.clear();
  glm::vec2 s(font_.measure(text, float(px), style) / scale_,
              font_.line_height(float(px), style) / scale_);
  measure_cache_.emplace(std::move(key), s);
  return s;
}

float Ui::line_height(float size, FontStyle style) const {
  return font_.line_height(float(Font::pixel_size(size * scale_)), style) / scale_;
}

float Ui::ascent(float size, FontStyle style) const {
  return font_.ascent(float(Font::pixel_size(size * scale_)), style) / scale_;
}

std::vector<std::string> Ui::wrap(std::string_view text, float size, float width,
                                  FontStyle style) const {
  return font_.wrap(text, float(Font::pixel_size(size * scale_)), std::max(1.0f, width * scale_),
                    style);
}

std::string Ui::elide(std::string_view text, float size, float width, FontStyle style) const {
  return font_.elide(text, float(Font::pixel_size(size * scale_)), width * scale_, style);
}

std::vector<std::string> Ui::lines(std::string_view text, float size, FontStyle style,
                                   float wrap_width) const {
  if (wrap_width > 0) return wrap(text, size, wrap_width, style);
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    size_t nl = text.find('\n', start);
    // Empty text gives one empty line and a closing newline adds one, so the result always has at
    // least one entry.
    out.emplace_back(text.substr(start, nl == text.npos ? text.npos : nl - start));
    if (nl == text.npos) break;
    start = nl + 1;
  }
  return out;
}

glm::vec2 Ui::lines_size(const std::vector<std::string>& lines, float size, FontStyle style) {
  float w = 0;
  for (const std::string& l : lines) w = std::max(w, text_size(l, size, style).x);
  // Rounded up so that a box made to this size is not a fraction too narrow for its own text.
  return {std::ceil(w), line_height(size, style) * float(lines.size())};
}

void Ui::draw_lines(Canvas& canvas, const std::vector<std::string>& lines, const Rect& r,
                    const TextStyle& style, float valign) const {
  float line_h = line_height(style.size, style.style);
  // valign runs from 0 (top) to 1 (bottom): three lines of 20 in a box of 100 start 20 down at
  // 0.5.
  float top = r.y + (r.h - line_h * float(lines.size())) * valign;
  float a = ascent(style.size, style.style);
  float x = style.align == TextAlign::Left     ? r.x
            : style.align == TextAlign::Center ? r.center().x
                                               : r.right();
  for (size_t i = 0; i < lines.size(); ++i)
    canvas.text({x, top + a + line_h * float(i)}, lines[i], style);
}

// ---- layout and drawing ----

void Ui::layout() {
  root_->rect_ = Rect({0, 0}, size());
  glm::vec2 s = size();
  // Holds this run's number during the layout and 0 outside it.
  layout_pass_ = ++passes_;
  layout_tree(*root_, {0, 0}, 1.0f, Rect(0, 0, s.x, s.y), false);
  layout_pass_ = 0;
}

void Ui::layout_tree(Widget& w, glm::vec2 offset, float scale, const Rect& clip, bool clipped) {
  w.global_offset_ = offset;
  w.global_scale_ = scale;
  w.global_clip_ = clip;
  w.clipped_ = clipped;
  // Runs before the descent, because the loop below reads the rectangles that it gives the
  // children.
  w.layout_children();
  Rect child_clip = clip;
  bool child_clipped = clipped;
  if (w.clip_children) {
    // Intersected with the clip from above, so nested clipping can only narrow the area.
    child_clip = clip.intersect(w.global_rect());
    child_clipped = true;
  }
  for (auto& c : w.children_) {
    if (!c->visible_) continue;
    // The pivot stays in place under scaling: at pivot 50 and scale 0.8 the shift is 10, and 10 +
    // 50 * 0.8 is 50 again. draw_widget uses the same formula; if the two differed, presses would
    // miss what is seen.
    glm::vec2 o = offset + (c->rect_.pos() + c->pivot * (1.0f - c->scale)) * scale;
    layout_tree(*c, o, scale * c->scale, child_clip, child_clipped);
  }
}

void Ui::draw(Canvas& canvas) {
  layout();
  // Pictures of widgets not drawn last frame (hidden, removed) are dropped.
  for (auto it = pictures_.begin(); it != pictures_.end();)
    it = it->second->frame + 1 < draw_frame_ ? pictures_.erase(it) : std::next(it);
  ++draw_frame_;
  canvas.push_transform({0, 0}, scale_);
  draw_tree(*root_, canvas);
  draw_tooltip(canvas);
  canvas.pop_transform();
}

// Records the widget's drawing, compares it with the one shown before, and then either shows the
// kept picture or draws directly. changes counts the frames in a row that differed; a single equal
// frame sets it back to 0.
void Ui::draw_picture(Widget& w, Canvas& canvas) {
  std::unique_ptr<Picture>& slot = pictures_[&w];
  if (!slot) slot = std::make_unique<Picture>();
  // Refers to the object behind the pointer, so it holds even when kept children add entries to
  // pictures_ further down.
  Picture& p = *slot;
  // After a frame in which the widget was not drawn, its picture has to be taken anew.
  if (p.frame + 1 != draw_frame_) p.taken = false;
  p.frame = draw_frame_;
  p.scratch.begin_like(canvas);
  draw_tree(w, p.scratch, false);
  if (p.scratch.same_drawing(p.shown)) {
    p.changes = 0;
  } else {
    // The swap keeps the old drawing as the scratch for the next frame instead of building a new
    // one.
    std::swap(p.shown, p.scratch);
    ++p.changes;
    p.taken = false;
  }
  const Rect area =
      p.shown.pixel_bounds().intersect(Rect(0, 0, float(canvas.width()), float(canvas.height())));
  // A picture is taken of what changed now and then; what keeps changing from frame to frame
  // (a running cooldown) is drawn as it is until it stands still again.
  if (p.changes >= CHANGING_FRAMES || area.empty()) {
    // Drawn as it is; its own parts that stand still (kept children) show from their pictures.
    if (has_kept_child(w))
      draw_widget(w, canvas, true);
    else
      canvas.append(p.shown);
    return;
  }
  // The widget's address names the layer; the last argument is true only if the picture is not yet
  // taken since the last change.
  canvas.layer(uint64_t(reinterpret_cast<uintptr_t>(&w)), area, &p.shown, !p.taken);
  p.taken = true;
}

bool Ui::has_kept_child(const Widget& w) {
  for (const auto& c : w.children_)
    if (c->visible_ && (c->keep_picture || has_kept_child(*c))) return true;
  return false;
}

void Ui::draw_tree(Widget& w, Canvas& canvas, bool as_picture) {
  if (!w.visible_) return;
  if (as_picture && w.keep_picture && pictures_on_) return draw_picture(w, canvas);
  draw_widget(w, canvas, as_picture);
}

void Ui::draw_widget(Widget& w, Canvas& canvas, bool as_picture) {
  canvas.push_transform(w.rect_.pos() + w.pivot * (1.0f - w.scale), w.scale);
  bool faded = w.opacity < 1.0f;
  if (faded) canvas.push_opacity(w.opacity);
  // At zero opacity the whole subtree is skipped, while the pushes and pops around it stay
  // balanced.
  if (w.opacity > 0) {
    w.draw(canvas, theme_);
    // Clipping starts after the widget's own drawing and ends before draw_over, so it cuts only
    // the children.
    if (w.clip_children) canvas.push_clip(Rect({0, 0}, w.size()));
    // Drawing may not change the tree, but be safe against it: walk by index.
    // Inside a picture's drawing the children are drawn plainly: one picture, not nested ones.
    for (size_t i = 0; i < w.children_.size(); ++i) draw_tree(*w.children_[i], canvas, as_picture);
    if (w.clip_children) canvas.pop_clip();
    w.draw_over(canvas, theme_);
  }
  if (faded) canvas.pop_opacity();
  canvas.pop_transform();
}

Widget* Ui::tooltip_target() const {
  // The nearest ancestor with a tooltip speaks for what is under the mouse. The focused widget is
  // asked only if that finds none, and only while focus is marked visible.
  for (Widget* w = hovered_; w; w = w->parent_)
    if (!w->tooltip.empty()) return w;
  if (focus_visible_ && focus_ && !focus_->tooltip.empty()) return focus_;
  return nullptr;
}

void Ui::draw_tooltip(Canvas& canvas) {
  Widget* t = tooltip_target();
  // update sets tooltip_for_ and counts the time, so a target that has just changed must wait out
  // the delay first.
  if (!t || t != tooltip_for_ || hover_time_ < TOOLTIP_DELAY || !t->visible_in_tree()) return;
  const ui::StyleBox& s = theme_.tooltip;
  float size = 14;
  auto lines = wrap(t->tooltip, size, 320);
  float w = 0;
  for (const auto& l : lines) w = std::max(w, text_size(l, size).x);
  float lh = line_height(size);
  glm::vec2 box(std::ceil(w) + s.margin_h(), lh * float(lines.size()) + s.margin_v());
  glm::vec2 pos;
  if (t == hovered_ || t->is_ancestor_of(hovered_)) {
    pos = mouse_ + glm::vec2(14, 22);
  } else {
    Rect g = t->global_rect();
    pos = {g.x, g.bottom() + 6};
  }
  glm::vec2 scr = this->size();
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // forbids: a box of 340 on a screen of 300 gives 4, not -44.
  pos.x = std::clamp(pos.x, 4.0f, std::max(4.0f, scr.x - box.x - 4));
  // Flips above the pointer: with the mouse at 700, a box 40 high moves from 722 to 652 and ends 8
  // short of the mouse.
  if (pos.y + box.y > scr.y - 4) pos.y = std::max(4.0f, pos.y - box.y - 30);
  Rect r(pos, box);
  s.draw(canvas, r);
  TextStyle st;
  st.size = size;
  st.color = theme_.text;
  float a = ascent(size);
  for (size_t i = 0; i < lines.size(); ++i)
    canvas.text({r.x + s.margin_l, r.y + s.margin_t + a + lh * float(i)}, lines[i], st);
}

// ---- hit testing ----

Widget* Ui::hit(Widget& w, glm::vec2 p) const {
  if (!w.visible_) return nullptr;
  if (w.clipped_ && !w.global_clip_.contains(p)) return nullptr;
  bool inside = w.global_rect().contains(p);
  // Children may stick out of a parent that does not clip, so they are tested even when the point
  // is outside it. Going backwards finds the one drawn last, on top, first.
  if (!w.clip_children || inside)
    for (size_t i = w.children_.size(); i-- > 0;)
      if (Widget* r = hit(*w.children_[i], p)) return r;
  if (w.mouse_filter != ui::MouseFilter::Ignore && inside) return &w;
  return nullptr;
}

Widget* Ui::widget_at(glm::vec2 p) const {
  return hit(*root_, p);
}

bool Ui::blocks_pointer(glm::vec2 window_pos) const {
  glm::vec2 p = to_ui(window_pos);
  // A widget that lets events pass does not block by itself; an ancestor that stops them, and
  // contains the point, does.
  for (Widget* w = widget_at(p); w; w = w->parent_)
    if (w->mouse_filter == ui::MouseFilter::Stop && w->global_rect().contains(p)) return true;
  return false;
}

// ---- pointer ----

bool Ui::send(Widget* w, PointerEvent ev) {
  ev.pos = w->to_local(ev.global);
  // Movement is scaled like the position: 10 units inside a widget shown at half size are 20 of
  // its own.
  ev.delta /= w->global_scale_;
  ev.inside =
      w->global_rect().contains(ev.global) && (!w->clipped_ || w->global_clip_.contains(ev.global));
  Widget* prev = sending_;
  sending_ = w;
  bool handled = false;
  if (w->on_pointer_event) {
    // Called through a copy, because the handler may replace itself or remove the widget that
    // holds it.
    auto fn = w->on_pointer_event;
    handled = fn(ev);
  }
  // on_pointer is only the fallback, and it is skipped if the handler above removed the widget.
  if (!handled && sending_ == w) handled = w->on_pointer(ev);
  bool died = sending_ != w;
  sending_ = prev;
  // A removed widget counts as handled, so callers stop climbing the tree from it.
  return handled || died;
}

void Ui::set_hovered(Widget* w) {
  if (w == hovered_) return;
  Widget* old = hovered_;
  hovered_ = w;
  hover_time_ = 0;
  if (old) {
    old->on_hover_changed(false);
    Widget::fire(old->on_mouse_exited);
  }
  // The exit handlers may have moved the hover or removed w, so it is checked again before
  // entering.
  if (hovered_ == w && w) {
    w->on_hover_changed(true);
    Widget::fire(w->on_mouse_entered);
  }
}

bool Ui::pointer_press(int pointer, glm::vec2 p, int button) {
  hover_time_ = 0;
  tooltip_for_ = nullptr;
  if (pointer == -1) {
    mouse_ = p;
    set_hovered(widget_at(p));
  }
  Widget* target = widget_at(p);
  if (!target) {
    // A press on the world ends typing in a field.
    if (focus_ && focus_->wants_text_input()) set_focus(nullptr);
    return false;
  }
  // Focus goes to the nearest ancestor that takes it, so pressing a label inside a button focuses
  // the button. It is not marked visible, as the pointer already shows the place.
  for (Widget* w = target; w; w = w->parent_)
    if (w->focusable && !w->disabled()) {
      set_focus(w, false);
      break;
    }
  // The press climbs from the hit widget toward the root until one handles it or stops it.
  for (Widget* w = target; w; w = w->parent_) {
    if (w->mouse_filter == ui::MouseFilter::Ignore) continue;
    PointerEvent ev;
    ev.type = PointerEvent::Type::Press;
    ev.global = p;
    ev.button = button;
    ev.pointer = pointer;
    Widget* was = w;
    bool stop = w->mouse_filter == ui::MouseFilter::Stop;
    sending_ = nullptr;
    if (send(w, ev)) {
      // The handler may have removed the widget; then there is nothing to follow.
      if (w->ui() == this && was->visible_in_tree()) captures_[pointer] = {w, p, false};
      return true;
    }
    if (stop) {
      // Swallowed: the release goes here too, so the game never sees half a click.
      captures_[pointer] = {w, p, false};
      return true;
    }
  }
  return false;
}

bool Ui::pointer_move(int pointer, glm::vec2 p, glm::vec2 delta) {
  if (pointer == -1) mouse_ = p;
  auto it = captures_.find(pointer);
  if (it != captures_.end() && it->second.widget) {
    Capture& c = it->second;
    // Only fingers turn a press into scrolling; the mouse is pointer -1. A button pressed inside a
    // list gives way once the finger has moved beyond DRAG_THRESHOLD, unless it keeps its drags.
    if (pointer >= 0 && !c.dragging && !c.widget->keeps_drag() &&
        glm::distance(p, c.press) > DRAG_THRESHOLD) {
      for (Widget* a = c.widget->parent_; a; a = a->parent_) {
        auto* s = dynamic_cast<ui::Scroll*>(a);
        // A list that already fits has nothing to move, so an outer one may take the drag.
        if (!s || s->max_scroll() <= 0) continue;
        PointerEvent cancel;
        cancel.type = PointerEvent::Type::Cancel;
        cancel.global = p;
        cancel.pointer = pointer;
        // The pressed widget is told to let go, since the release will now go to the list instead.
        send(c.widget, cancel);
        s->begin_drag();
        c.widget = s;
        c.dragging = true;
        break;
      }
    }
    if (!c.widget) return true;
    PointerEvent ev;
    ev.type = PointerEvent::Type::Move;
    ev.global = p;
    ev.delta = delta;
    ev.pointer = pointer;
    send(c.widget, ev);
    // A captured pointer stays the UI's own wherever it moves, and hover does not change
    // meanwhile.
    return true;
  }
  if (pointer == -1) set_hovered(widget_at(p));
  return false;
}

bool Ui::pointer_release(int pointer, glm::vec2 p, int button) {
  auto it = captures_.find(pointer);
  if (it == captures_.end()) return false;
  Widget* w = it->second.widget;
  // Erased before sending, so a handler that removes the widget does not make forget_tree send it
  // a Cancel as well.
  captures_.erase(it);
  if (w) {
    PointerEvent ev;
    ev.type = PointerEvent::Type::Release;
    ev.global = p;
    ev.button = button;
    ev.pointer = pointer;
    send(w, ev);
  }
  return true;
}

bool Ui::pointer_wheel(glm::vec2 p, float steps) {
  bool stopped = false;
  for (Widget* w = widget_at(p); w; w = w->parent_) {
    if (w->mouse_filter == ui::MouseFilter::Ignore) continue;
    PointerEvent ev;
    ev.type = PointerEvent::Type::Wheel;
    ev.global = p;
    ev.wheel = steps;
    // Buttons let the wheel through to the list that holds them; it is still not the game's.
    stopped |= w->mouse_filter == ui::MouseFilter::Stop;
    if (send(w, ev)) return true;
  }
  return stopped;
}

// ---- focus ----

void Ui::set_focus(Widget* w, bool visible) {
  // Null is let through and clears the focus.
  if (w && (!w->focusable || w->ui() != this)) return;
  // Set even when the widget stays the same, because a key may reach a widget that was focused by
  // a press.
  focus_visible_ = visible;
  if (w == focus_) return;
  Widget* old = focus_;
  focus_ = w;
  hover_time_ = 0;
  if (old) {
    old->on_focus_changed(false);
    Widget::fire(old->on_focus_exited);
  }
  if (focus_ == w && w) {
    w->on_focus_changed(true);
    Widget::fire(w->on_focus_entered);
    // Checked again, as on_focus_entered may already have moved the focus on.
    if (focus_ == w) ensure_visible(w);
  }
  update_text_input();
}

void Ui::collect_focusable(Widget& w, std::vector<Widget*>& out) const {
  if (!w.visible_) return;
  // A disabled widget is left out itself, but its children are still visited.
  if (w.focusable && !w.disabled_) out.push_back(&w);
  for (auto& c : w.children_) collect_focusable(*c, out);
}

Widget* Ui::scope_of(Widget* w) const {
  // The scope is the root's direct child that holds the widget, so moving the focus stays inside
  // one panel. Without a focus it is the whole tree.
  if (!w) return root_.get();
  while (w->parent_ && w->parent_ != root_.get()) w = w->parent_;
  return w->parent_ ? w : root_.get();
}

bool Ui::focus_next(bool backwards) {
  std::vector<Widget*> list;
  collect_focusable(*scope_of(focus_), list);
  if (list.empty()) return false;
  auto it = std::find(list.begin(), list.end(), focus_);
  size_t i;
  if (it == list.end())
    i = backwards ? list.size() - 1 : 0;
  else
    i = (size_t(it - list.begin()) + (backwards ? list.size() - 1 : 1)) % list.size();
  set_focus(list[i]);
  return true;
}

bool Ui::focus_toward(glm::vec2 dir) {
  if (!focus_) return focus_next(false);
  // Rectangles may be stale after changes since the last layout, and the choice rests on them.
  layout();
  std::vector<Widget*> list;
  collect_focusable(*scope_of(focus_), list);
  Rect from = focus_->global_rect();
  glm::vec2 c0 = from.center();
  Widget* best = nullptr;
  float best_score = 1e30f;
  for (Widget* w : list) {
    if (w == focus_) continue;
    Rect r = w->global_rect();
    // The nearest point of the candidate's rectangle, so that wide and narrow neighbours
    // compete fairly.
    glm::vec2 q(std::clamp(c0.x, r.x, r.right()), std::clamp(c0.y, r.y, r.bottom()));
    glm::vec2 d = r.center() - c0;
    float along = glm::dot(d, dir);
    // The candidate's centre must lie more than one unit ahead, which rules out neighbours on the
    // same line.
    if (along <= 1.0f) continue;
    // Must lie beyond the current widget's edge in that direction.
    if (dir.y > 0 && r.y < from.bottom() - 2) continue;
    if (dir.y < 0 && r.bottom() > from.y + 2) continue;
    if (dir.x > 0 && r.x < from.right() - 2) continue;
    if (dir.x < 0 && r.right() > from.x + 2) continue;
    glm::vec2 dq = q - c0;
    float ax = std::abs(glm::dot(dq, dir)), perp = std::abs(dq.x * dir.y - dq.y * dir.x);
    // Sideways distance counts 2.5 times: 40 straight ahead scores 40 and beats 20 ahead with 10
    // aside, which scores 45. On a tie the earlier widget in the tree wins.
    float score = ax + perp * 2.5f;
    if (score < best_score) best_score = score, best = w;
  }
  if (!best) return false;
  set_focus(best);
  return true;
}

void Ui::ensure_visible(Widget* w) {
  if (!w) return;
  layout();
  for (Widget* a = w->parent_; a; a = a->parent_) {
    auto* s = dynamic_cast<ui::Scroll*>(a);
    if (!s) continue;
    Rect g = w->global_rect();
    glm::vec2 local = s->to_local(g.pos());
    // Global sizes are divided by the list's scale, as reveal works in the list's own units. The
    // layout afterwards brings the rectangles up to date with the new scroll position.
    s->reveal(Rect(local, g.size() / s->global_scale()));
    layout();
    break;
  }
}

void Ui::update_text_input() {
  bool want = focus_ && focus_->wants_text_input() && focus_->visible_in_tree();
  if (want == text_input_on_) return;
  text_input_on_ = want;
  Rect area;
  if (want) {
    Rect local = focus_->text_input_area();
    glm::vec2 a = focus_->global_offset_ + local.pos() * focus_->global_scale_;
    // The reverse of to_ui: SDL wants the area in window units, so the scale is applied and the
    // pixel ratio taken out.
    glm::vec2 f = scale_ / pixel_ratio_ * glm::vec2(1, 1);
    area = Rect(a * f, local.size() * focus_->global_scale_ * f);
  }
  if (text_input_hook) text_input_hook(want, area);
}

// Clears every pointer into the subtree. alive tells whether its widgets can still be called: if
// not, they are dropped without hover, cancel or focus calls.
void Ui::forget_tree(Widget* w, bool alive) {
  if (!w) return;
  // This is the sign by which send and the key handling learn that their widget went away.
  if (sending_ && w->is_ancestor_of(sending_)) sending_ = nullptr;
  if (hovered_ && w->is_ancestor_of(hovered_)) {
    Widget* h = hovered_;
    hovered_ = nullptr;
    if (alive) h->on_hover_changed(false);
  }
  if (tooltip_for_ && w->is_ancestor_of(tooltip_for_)) tooltip_for_ = nullptr;
  for (auto it = captures_.begin(); it != captures_.end();) {
    if (it->second.widget && w->is_ancestor_of(it->second.widget)) {
      Widget* c = it->second.widget;
      it = captures_.erase(it);
      if (alive) {
        PointerEvent cancel;
        cancel.type = PointerEvent::Type::Cancel;
        c->on_pointer(cancel);
      }
    } else {
      ++it;
    }
  }
  if (focus_ && w->is_ancestor_of(focus_)) {
    Widget* f = focus_;
    // Cleared before the callback, so that code run from there no longer sees the leaving widget
    // as focused.
    focus_ = nullptr;
    if (alive) f->on_focus_changed(false);
    update_text_input();
  }
}

// ---- events ----

bool Ui::cancel() {
  // The focused widget and its ancestors are asked first; a handler that answers false passes the
  // request on.
  for (Widget* w = focus_; w; w = w->parent_)
    if (w->on_cancel && w->visible_in_tree()) {
      auto fn = w->on_cancel;
      if (fn()) return true;
    }
  // Without a focused taker, the topmost visible widget that wants it.
  std::vector<Widget*> order;
  std::function<void(Widget&)> walk = [&](Widget& w) {
    if (!w.visible_) return;
    order.push_back(&w);
    for (auto& c : w.children_) walk(*c);
  };
  walk(*root_);
  // The walk lists parents before children and siblings in drawing order, so going backwards meets
  // the topmost first.
  for (size_t i = order.size(); i-- > 0;)
    if (order[i]->on_cancel) {
      auto fn = order[i]->on_cancel;
      if (fn()) return true;
    }
  return false;
}

bool Ui::navigate(const std::string& action, const InputEvent& a) {
  if (!focus_) return false;
  Widget* f = focus_;
  sending_ = f;
  bool used = f->on_action(a);
  bool died = sending_ != f;
  sending_ = nullptr;
  // The widget has the first say, so a slider can use left and right itself; the focus moves only
  // if it declines.
  if (used || died) return true;
  glm::vec2 dir = action == "ui_up"     ? glm::vec2(0, -1)
                  : action == "ui_down" ? glm::vec2(0, 1)
                  : action == "ui_left" ? glm::vec2(-1, 0)
                                        : glm::vec2(1, 0);
  focus_toward(dir);
  // Marked visible and reported as used even without a neighbour in that direction, so the press
  // does not reach the game.
  focus_visible_ = true;
  return true;
}

bool Ui::handle_actions(const InputEvent& a) {
  if (!a.input || a.count == 0) return false;
  // Asked before the focus is checked, so cancelling works with nothing focused.
  if (a.pressed("ui_cancel") && cancel()) return true;
  if (!focus_ || !focus_->visible_in_tree() || focus_->disabled()) return false;
  if (a.pressed("ui_accept")) {
    Widget* f = focus_;
    focus_visible_ = true;
    sending_ = f;
    bool used = f->on_action(a);
    bool died = sending_ != f;
    sending_ = nullptr;
    if (used || died) return true;
  }
  static const std::string NAV[] = {"ui_up", "ui_down", "ui_left", "ui_right"};
  for (const std::string& nav : NAV) {
    if (a.released(nav) && nav_action_ == nav) nav_action_.clear();
    if (!a.pressed(nav, true)) continue;
    bool from_pad =
        a.source == InputEvent::Source::PadButton || a.source == InputEvent::Source::PadAxis;
    // A held pad direction sends no repeats of its own, so update makes them from nav_action_ and
    // nav_timer_.
    if (from_pad) {
      nav_action_ = nav;
      nav_timer_ = NAV_REPEAT_DELAY;
    }
    return navigate(nav, a);
  }
  return false;
}

bool Ui::handle(const SDL_Event& e, const InputEvent& actions) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // A touch also arrives as finger events below; its emulated mouse event would count it
      // twice.
      if (Input::is_emulated_mouse(e)) return false;
      return pointer_move(
          -1, to_ui({float(e.motion.x), float(e.motion.y)}),
          glm::vec2(float(e.motion.xrel), float(e.motion.yrel)) * pixel_ratio_ / scale_);
    case SDL_MOUSEBUTTONDOWN:
      if (Input::is_emulated_mouse(e)) return false;
      return pointer_press(-1, to_ui({float(e.button.x), float(e.button.y)}), e.button.button);
    case SDL_MOUSEBUTTONUP:
      if (Input::is_emulated_mouse(e)) return false;
      return pointer_release(-1, to_ui({float(e.button.x), float(e.button.y)}), e.button.button);
    case SDL_MOUSEWHEEL: {
      if (Input::is_emulated_mouse(e)) return false;
      float steps = float(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      return steps != 0 && pointer_wheel(mouse_, steps);
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window: at 1600 pixels and a ratio of 2 the
      // window is 800 units wide, so 0.5 is 400.
      glm::vec2 window_size = glm::vec2(float(width_px_), float(height_px_)) / pixel_ratio_;
      glm::vec2 p = to_ui(glm::vec2(e.tfinger.x, e.tfinger.y) * window_size);
      // The low 16 bits are never negative, so a finger cannot be taken for the mouse's -1.
      int id = actions.touch_index >= 0 ? actions.touch_index : int(e.tfinger.fingerId & 0xffff);
      if (e.type == SDL_FINGERDOWN) return pointer_press(id, p, 1);
      if (e.type == SDL_FINGERUP) return pointer_release(id, p, 1);
      return pointer_move(id, p, to_ui(glm::vec2(e.tfinger.dx, e.tfinger.dy) * window_size));
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      ui::KeyEvent k;
      k.scancode = e.key.keysym.scancode;
      k.keycode = e.key.keysym.sym;
      k.mods = e.key.keysym.mod;
      k.down = e.type == SDL_KEYDOWN;
      k.repeat = e.key.repeat != 0;
      // The focused widget sees the key before Tab and the actions do, so a text field can keep
      // keys for itself.
      if (focus_ && focus_->visible_in_tree() && !focus_->disabled()) {
        Widget* f = focus_;
        sending_ = f;
        bool used = f->on_key(k);
        bool died = sending_ != f;
        sending_ = nullptr;
        if (used || died) return true;
      }
      // Without a focus, Tab is not taken for moving it and goes on to the actions.
      if (k.down && k.scancode == SDL_SCANCODE_TAB && focus_) {
        focus_next(k.mods & KMOD_SHIFT);
        return true;
      }
      return handle_actions(actions);
    }
    case SDL_TEXTINPUT:
      if (focus_ && focus_->wants_text_input() && focus_->visible_in_tree())
        return focus_->on_text(e.text.text);
      return false;
    case SDL_TEXTEDITING:
      if (focus_ && focus_->wants_text_input() && focus_->visible_in_tree())
        return focus_->on_composition(e.edit.text, e.edit.start);
      return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      return handle_actions(actions);
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The ids are copied because pointer_release erases from captures_ as it goes. The
        // position far outside makes the release count as not inside the widget.
        std::vector<int> ids;
        for (auto& [id, c] : captures_) ids.push_back(id);
        for (int id : ids) pointer_release(id, {-1e6f, -1e6f}, 1);
        nav_action_.clear();
      }
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) set_hovered(nullptr);
      return false;
    default:
      return false;
  }
}

void Ui::update_tree(Widget& w, float dt) {
  if (!w.visible_) return;
  w.update(dt);
  // Walked by index, since a widget's update may add children and move the vector's storage.
  for (size_t i = 0; i < w.children_.size(); ++i) update_tree(*w.children_[i], dt);
}

void Ui::update(float dt) {
  std::vector<std::function<void()>> run;
  // Swapped out first, so a call deferred from within one of these waits for the next update.
  run.swap(deferred_);
  for (auto& fn : run)
    if (fn) fn();
  // A focused widget that has been hidden would still receive keys, so it loses the focus before
  // the tree is updated.
  if (focus_ && !focus_->visible_in_tree()) set_focus(nullptr);
  layout();
  update_tree(*root_, dt);
  Widget* t = tooltip_target();
  if (t != tooltip_for_) {
    tooltip_for_ = t;
    hover_time_ = 0;
  } else {
    hover_time_ += dt;
  }
  if (!nav_action_.empty()) {
    // Repeating ends once the direction is no longer held or nothing has the focus.
    if (!input_ || !input_->pressed(nav_action_) || !focus_) {
      nav_action_.clear();
    } else if ((nav_timer_ -= dt) <= 0) {
      nav_timer_ = NAV_REPEAT_EVERY;
      InputEvent repeat;
      repeat.input = input_;
      repeat.source = InputEvent::Source::PadButton;
      repeat.count = 1;
      // A made-up press of the same action, so the widget handles a repeat just like the first
      // one.
      repeat.changes[0] = {input_->action_id(nav_action_), true, true, true, 1.0f};
      navigate(nav_action_, repeat);
    }
  }
  if (input_ && focus_) {
    const float v = input_->strength("ui_scroll_down") - input_->strength("ui_scroll_up");
    if (v != 0.0f)
      if (ui::Scroll* s = stick_scroll()) s->scroll_to(s->scroll_y() + v * STICK_SCROLL_SPEED * dt);
  }
  update_text_input();
}

ui::Scroll* Ui::stick_scroll() const {
  // A list around the focus comes first; otherwise the first visible one in the same scope with
  // something to scroll.
  for (Widget* a = focus_; a; a = a->parent_)
    if (auto* s = dynamic_cast<ui::Scroll*>(a); s && s->max_scroll() > 0) return s;
  std::function<ui::Scroll*(Widget&)> find = [&](Widget& w) -> ui::Scroll* {
    if (!w.visible_) return nullptr;
    if (auto* s = dynamic_cast<ui::Scroll*>(&w); s && s->max_scroll() > 0) return s;
    for (auto& c : w.children_)
      if (ui::Scroll* s = find(*c)) return s;
    return nullptr;
  };
  return find(*scope_of(focus_));
}

}  // namespace wz
