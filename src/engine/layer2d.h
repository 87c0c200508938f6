#pragma once
// The whole 2D layer of the client in one object, hooked into the frame loop: the font, input
// actions, the widget tree with its canvas and renderer, and the tweens and timers.
//
// Each frame: every event goes to the input actions, then to the interface, then to `unhandled`
// when the interface did not use it (the game view's input); the animate stage advances tweens,
// timers and widgets; the 2D stage draws the interface over the tonemapped 3D frame at full
// window resolution. Attach after the renderer's hooks so the 2D layer draws last.
#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace wz {

class Canvas;
class CanvasRenderer;
class Font;
class FrameLoop;
class Input;
class Timers;
class Tweens;
class Ui;
struct InputEvent;

class Layer2d {
 public:
  // Order of the 2D layer's hooks within their stages (after default-order hooks).
  static constexpr int HOOK_ORDER = 100;

  Layer2d();
  ~Layer2d();
  Layer2d(const Layer2d&) = delete;
  Layer2d& operator=(const Layer2d&) = delete;

  // Loads the font (a configured path first, else DejaVu Sans) and builds the GL side; needs
  // the window's GL context to be current. False with the reason.
  bool init(const std::string& font_path = "", std::string* error = nullptr);
  // The game view's handler for what the interface leaves alone.
  using Unhandled = std::function<void(const SDL_Event&, const InputEvent&)>;
  void attach(FrameLoop& loop, Unhandled unhandled = nullptr);
  void detach();

  // The interface scale: fitted so a base_w x base_h layout fills the window (the default), or
  // fixed when set_fixed_scale is called with a value above 0.
  void set_base_size(float w, float h);
  void set_fixed_scale(float s) { fixed_scale_ = s; }
  // The player's interface size on top of the fitted scale (1 = as fitted).
  void set_user_scale(float s) { user_scale_ = s > 0 ? s : 1.0f; }
  float user_scale() const { return user_scale_; }
  // Sees every event after the input actions did and before the interface: answering true keeps
  // it from the interface and the game (a key being captured for a binding).
  void set_event_filter(std::function<bool(const SDL_Event&)> filter) {
    filter_ = std::move(filter);
  }

  Input& input() { return *input_; }
  Font& font() { return *font_; }
  Ui& ui() { return *ui_; }
  Canvas& canvas() { return *canvas_; }
  Tweens& tweens() { return *tweens_; }
  Timers& timers() { return *timers_; }
  int last_draw_calls() const;

  // Frees the GL objects; needs the context to be current.
  void release_gl();

 private:
  std::unique_ptr<Font> font_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Ui> ui_;
  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<CanvasRenderer> renderer_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Timers> timers_;
  FrameLoop* loop_ = nullptr;
  int hooks_[3] = {0, 0, 0};
  float base_w_ = 1280, base_h_ = 720, fixed_scale_ = 0, user_scale_ = 1;
  std::function<bool(const SDL_Event&)> filter_;
};

}  // namespace wz
