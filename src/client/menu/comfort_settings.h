#pragma once
// The player's comforts in settings.cfg, with their defaults and limits: the window as it was
// left (size, place, full screen), the interface size, the clearer warning zones, the camera's
// mouse sensitivity and inversion, the server address typed on the login screen, and whether
// the graphics level is still the one the client picked by itself. Every store loads the file,
// sets one key and saves it again, as every setting of the client does.
#include <string>
#include <string_view>

#include "engine/window.h"

namespace wz {

class Settings;

class ComfortSettings {
 public:
  static constexpr const char* WINDOW = "window";
  static constexpr const char* UI = "ui";
  static constexpr const char* FX = "fx";
  static constexpr const char* CONTROLS = "controls";
  static constexpr const char* LOGIN = "login";
  static constexpr const char* GFX = "gfx";

  static constexpr int UI_SCALE_MIN = 80, UI_SCALE_MAX = 150, UI_SCALE_STEP = 10;
  static constexpr double MOUSE_MIN = 0.25, MOUSE_MAX = 3.0;
  // The smallest window the layout still works in.
  static constexpr int WINDOW_MIN_W = 640, WINDOW_MIN_H = 480;
  static constexpr int WINDOW_MAX = 16384;

  explicit ComfortSettings(Settings& file) : file_(file) {}

  // The stored window: no size (width 0) when none usable is stored; full screen either way.
  WindowGeometry window() const;
  bool store_window(const WindowGeometry& g);

  int ui_scale() const;  // percent, UI_SCALE_MIN-UI_SCALE_MAX, default 100
  bool store_ui_scale(int percent);
  bool clear_warnings() const;
  bool store_clear_warnings(bool on);
  double mouse_sensitivity() const;  // 1 = as designed
  bool store_mouse_sensitivity(double s);
  bool invert_camera() const;
  bool store_invert_camera(bool on);

  // The server address as typed on the login screen ("" = the built-in one).
  std::string server() const;
  bool store_server(std::string_view address);
  // The address to connect to for what was typed: the fallback when empty, "wss://" in front
  // when no scheme is given, and the path "/ws" when the address names none.
  static std::string server_url(std::string_view typed, std::string_view fallback);

  // True while no level is stored (the first start) or the stored one is still the client's
  // own pick after slow frames; false once the player chose one.
  bool gfx_automatic() const;
  bool store_gfx_automatic(bool on);

 private:
  Settings& file_;
};

}  // namespace wz
