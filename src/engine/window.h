#pragma once
// The game's one SDL window with its OpenGL 3.3 core context. Headless runs use
// SDL_VIDEODRIVER=offscreen (Mesa's software renderer) or a virtual X server.
#include <string>

struct SDL_Window;

namespace wz {

struct WindowConfig {
  std::string title = "Wolkenzinn";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool resizable = true;
  // Created without showing it (tests and screenshot runs).
  bool hidden = false;
  // Where the window's top left corner goes (INT_MIN: centred) and whether it starts covering
  // the whole screen.
  int x = CENTRED;
  int y = CENTRED;
  bool fullscreen = false;
  static constexpr int CENTRED = -2147483647 - 1;
};

// The window as the player left it: the size and place of the framed window (kept while full
// screen, so leaving full screen finds them again) and whether it covers the screen.
struct WindowGeometry {
  int x = WindowConfig::CENTRED, y = WindowConfig::CENTRED;
  int width = 0, height = 0;
  bool fullscreen = false;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False with a readable reason when no video driver or no GL 3.3 core context is available.
  bool open(const WindowConfig& config, std::string* error = nullptr);
  void close();
  bool is_open() const { return window_ != nullptr; }

  // Size of the drawable in pixels (what the default framebuffer holds).
  int width() const { return width_; }
  int height() const { return height_; }
  // Reads the drawable size again; the frame loop calls it on resize events.
  void refresh_size();
  void set_size(int width, int height);
  void set_title(const std::string& title);
  // Returns whether the driver accepted the change (some drivers have no swap control).
  bool set_vsync(bool on);
  bool vsync() const { return vsync_; }

  // Full screen at the desktop's resolution, or back to the framed window.
  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Notes the framed window's size and place (call on move and resize events).
  void track_geometry();
  WindowGeometry geometry() const;

  void swap();
  SDL_Window* sdl_window() const { return window_; }
  // GL_RENDERER of the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  const std::string& renderer_name() const { return renderer_name_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool vsync_ = false;
  bool fullscreen_ = false;
  WindowGeometry framed_;
  bool owns_sdl_video_ = false;
  std::string renderer_name_;
};

}  // namespace wz
