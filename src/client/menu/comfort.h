#pragma once
// The player's comforts around the game view, in one place the client wires up: the game menu
// (Escape, Start), the controls window with the player's own bindings and camera feel, the F1
// overlay, full screen (F11, Alt+Enter) and the remembered window, the interface size and the
// clearer warning zones in the options window, and the step down to a lower graphics level when
// the first start runs too slow.
#include <memory>

#include "client/frame_rate_guard.h"
#include "client/menu/comfort_settings.h"
#include "client/menu/key_bindings.h"

union SDL_Event;

namespace wz {

class Window;
class FrameLoop;
class Layer2d;
class Settings;
class Gfx;
class Game;
class Hud;
class LoginFlow;
class GameMenu;
class ControlsWindow;
class ControlsOverlay;
struct InputEvent;
struct WindowConfig;
namespace ui {
class Slider;
class Label;
class Toggle;
class Widget;
}  // namespace ui

class Comfort {
 public:
  // The notice (short, it must fit the toast line) and the chat line that stays.
  static constexpr const char* TEXT_STEPPED = "Grafik auf „%s“ gesenkt (Esc → Optionen)";
  static constexpr const char* TEXT_STEPPED_CHAT =
      "Nur %.0f Bilder pro Sekunde: die Grafik steht jetzt auf „%s“. Ändern unter Esc → "
      "Optionen → Grafik.";

  struct Parts {
    Window* window = nullptr;
    FrameLoop* loop = nullptr;
    Layer2d* layer = nullptr;
    Settings* settings = nullptr;
    Gfx* gfx = nullptr;
    Game* game = nullptr;
    // The screenshot mode: the window is not remembered.
    bool shot = false;
    // Whether a slow first start may step the level down (screenshots only when asked).
    bool step_down = true;
  };

  // Before the graphics level is first applied (it tells whether the level is still the
  // client's own pick); gives the input the player's bindings.
  explicit Comfort(Parts parts);
  ~Comfort();
  Comfort(const Comfort&) = delete;
  Comfort& operator=(const Comfort&) = delete;

  // The stored window's size, place and full screen for the window about to open.
  static void window_config(const Settings& settings, WindowConfig& config);

  // The rows the options window shows below its own (interface size, warning zones, full screen).
  void build_options(ui::Widget& box);
  // Once the HUD and the login screens exist: the menu, the controls window and the overlay.
  void attach(Hud& hud, LoginFlow& flow);

  // Every event before the interface sees it: a key being captured, F11 and Alt+Enter, the
  // window moving. True when it was used up here.
  bool filter(const SDL_Event& e);
  // What the interface left alone, before the game view: the menu and F1. True when used.
  bool game_input(const InputEvent& e);
  // Once per frame (the frame-rate guard).
  void frame(double dt);
  // Stores the window as it is now (on quitting).
  void save_window();
  void toggle_fullscreen();

  GameMenu& menu() { return *menu_; }
  ControlsWindow& controls() { return *controls_; }
  ControlsOverlay& overlay() { return *overlay_; }
  KeyBindings& bindings() { return bindings_; }
  const FrameRateGuard& guard() const { return guard_; }

 private:
  void bindings_changed();
  void set_ui_scale(int percent);

  Parts parts_;
  ComfortSettings store_;
  KeyBindings bindings_;
  FrameRateGuard guard_;
  int applied_seen_ = -1;
  Hud* hud_ = nullptr;
  LoginFlow* flow_ = nullptr;
  GameMenu* menu_ = nullptr;
  ControlsWindow* controls_ = nullptr;
  ControlsOverlay* overlay_ = nullptr;
  ui::Label* scale_label_ = nullptr;
  ui::Toggle* fullscreen_ = nullptr;
};

}  // namespace wz
