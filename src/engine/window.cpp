/*
 * Opens an SDL window with its OpenGL context and tracks its drawable size, vsync and full screen
 * state. open() starts by closing what was there and closes again on failure, so no half-made
 * window remains. framed_ holds the last ordinary size and place: track_geometry() skips full
 * screen, maximised and minimised states, and leaving full screen restores it.
 */
#include "engine/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "core/log.h"

namespace wz {

Window::~Window() {
  close();
}

bool Window::open(const WindowConfig& config, std::string* error) {
  close();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    // The reason was copied from SDL before this point, so the calls in close() cannot change it.
    close();
    return false;
  };
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      return fail(std::string("SDL video: ") + SDL_GetError());
    }
    // Remembered so that close() shuts down only what was started here, not video that was already
    // running.
    owns_sdl_video_ = true;
  }
  // SDL reads these attributes while creating the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // The renderer draws into its own framebuffers; the default one only needs colour.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  const int x = config.x == WindowConfig::CENTRED ? int(SDL_WINDOWPOS_CENTERED) : config.x;
  const int y = config.y == WindowConfig::CENTRED ? int(SDL_WINDOWPOS_CENTERED) : config.y;
  window_ = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, flags);
  if (!window_) return fail(std::string("SDL window: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return fail(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy reports ten times the major version plus the minor, so 3.3 is 33. It needs the context
  // to be current.
  if (epoxy_gl_version() < 33) {
    return fail("OpenGL 3.3 is needed, the driver offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10));
  }
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_name_ = name ? name : "";
  set_vsync(config.vsync);
  // close() leaves this flag alone, and a stale true would make track_geometry() return early. The
  // framed box is noted before the switch to full screen.
  fullscreen_ = false;
  track_geometry();
  if (config.fullscreen) set_fullscreen(true);
  refresh_size();
  return true;
}

void Window::close() {
  // The context goes before its window, and cleared handles make a second close() harmless.
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (owns_sdl_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  owns_sdl_video_ = false;
  width_ = height_ = 0;
}

void Window::refresh_size() {
  if (!window_) return;
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
}

void Window::set_size(int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return;
  SDL_SetWindowSize(window_, width, height);
  refresh_size();
}

void Window::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::set_vsync(bool on) {
  if (!window_) return false;
  bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  // Stays false when the driver refuses, so vsync() tells what is in effect and not what was asked
  // for.
  vsync_ = on && ok;
  return ok;
}

void Window::set_fullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  // The last chance to note the framed box before the window covers the screen.
  if (on) track_geometry();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log_warning("full screen %s refused: %s", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  // A width of 0 means no framed box was ever noted, so there is nothing to restore.
  if (!on && framed_.width > 0) {
    SDL_SetWindowSize(window_, framed_.width, framed_.height);
    SDL_SetWindowPosition(window_, framed_.x, framed_.y);
  }
  refresh_size();
}

void Window::track_geometry() {
  if (!window_ || fullscreen_) return;
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(window_, &framed_.width, &framed_.height);
  SDL_GetWindowPosition(window_, &framed_.x, &framed_.y);
}

WindowGeometry Window::geometry() const {
  WindowGeometry g = framed_;
  g.fullscreen = fullscreen_;
  return g;
}

void Window::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace wz
