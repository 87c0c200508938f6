/*
 * Connects input, widgets, tweens, timers and canvas drawing to a frame loop through three hooks
 * that attach() installs and detach() removes. The hooks capture `this`, so they must be gone
 * before the members they use are destroyed. Input state gathered by the event hook stays in place
 * through the animate and draw hooks, and the draw hook resets it once rendering is done.
 */
#include "engine/layer2d.h"

#include <SDL.h>

#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/font.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/timers.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/window.h"

namespace wz {

Layer2d::Layer2d()
    : font_(std::make_unique<Font>()),
      input_(std::make_unique<Input>()),
      canvas_(std::make_unique<Canvas>()),
      renderer_(std::make_unique<CanvasRenderer>()),
      tweens_(std::make_unique<Tweens>()),
      timers_(std::make_unique<Timers>()) {
  // Built in the body because it needs the font and input objects to exist already.
  ui_ = std::make_unique<Ui>(*font_, input_.get());
  canvas_->set_font(font_.get());
}

Layer2d::~Layer2d() {
  detach();
  // Widgets may hold tweens' targets; drop the tweens before the tree.
  tweens_->kill_all();
  ui_.reset();
}

bool Layer2d::init(const std::string& font_path, std::string* error) {
  if (!font_->load_default(font_path)) {
    if (error) *error = font_->error();
    return false;
  }
  canvas_->set_font(font_.get());
  input_->enable_pads();
  return renderer_->init(error);
}

void Layer2d::set_base_size(float w, float h) {
  // Both sides change together or not at all: (0, 720) leaves the old pair in place.
  if (w > 0 && h > 0) base_w_ = w, base_h_ = h;
}

int Layer2d::last_draw_calls() const {
  return renderer_->last_draw_calls();
}

void Layer2d::attach(FrameLoop& loop, Unhandled unhandled) {
  // Attaching again, even to another loop, first removes the earlier hooks so nothing runs twice.
  detach();
  loop_ = &loop;
  hooks_[0] = loop.add_event_hook(
      [this, unhandled](const SDL_Event& e) {
        // Runs before the filter, so the input state also follows events that the filter then
        // swallows.
        InputEvent ev = input_->handle(e);
        if (filter_ && filter_(e)) return;
        if (!ui_->handle(e, ev) && unhandled) unhandled(e, ev);
      },
      HOOK_ORDER);
  hooks_[1] = loop.add_hook(
      FrameStage::kAnimate,
      [this](const FrameInfo& f) {
        float dt = float(f.dt);
        tweens_->update(dt);
        timers_->update(f.dt);
        ui_->update(dt);
      },
      HOOK_ORDER);
  hooks_[2] = loop.add_hook(
      FrameStage::kDraw2d,
      [this](const FrameInfo& f) {
        // Pointer positions come in window coordinates, drawing in drawable pixels.
        int ww = f.width, wh = f.height;
        // Without an SDL window the sizes stay equal and the ratio is 1. A 2560 pixel drawable
        // over a 1280 unit window gives 2.
        if (SDL_Window* sw = loop_->window().sdl_window()) SDL_GetWindowSize(sw, &ww, &wh);
        float ratio = ww > 0 ? float(f.width) / float(ww) : 1.0f;
        input_->set_view_size(ww, wh);
        ui_->set_screen(f.width, f.height, ratio);
        // A fixed scale replaces the player's scale too. Otherwise the two multiply: fitted 1.5
        // with user 1.2 gives 1.8.
        ui_->set_scale(fixed_scale_ > 0
                           ? fixed_scale_
                           : Ui::scale_for(f.width, f.height, base_w_, base_h_) * user_scale_);
        canvas_->begin(f.width, f.height);
        ui_->draw(*canvas_);
        renderer_->render(*canvas_, *font_, f.width, f.height);
        // The next frame's events start a new "just pressed" frame.
        input_->begin_frame();
        font_->trim();
      },
      HOOK_ORDER);
}

void Layer2d::detach() {
  if (!loop_) return;
  for (int id : hooks_)
    if (id) loop_->remove_hook(id);
  hooks_[0] = hooks_[1] = hooks_[2] = 0;
  loop_ = nullptr;
}

void Layer2d::release_gl() {
  renderer_->release();
  font_->release_gl();
}

}  // namespace wz
