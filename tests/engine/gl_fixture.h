#pragma once
// One hidden window with a GL 3.3 core context for every GL test of the engine, shared by the
// whole test program. Without a display it uses SDL's offscreen driver (Mesa llvmpipe).
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace wz {
class Window;
class Renderer;
}  // namespace wz

namespace wz::test {

// The shared window (opened on first use at 640 x 360), or null with the reason when this
// machine cannot make a context.
Window* gl_window(std::string* why = nullptr);
// A renderer on the shared window with the project's shaders.
Renderer* gl_renderer();
// Folder for pictures the tests write (created on demand).
std::string output_dir();
// Runs `release` at the end of the program, before the shared context goes: for caches of GL
// objects kept outside the engine (a test program of a higher layer registers its own).
void on_gl_teardown(std::function<void()> release);

}  // namespace wz::test

// Skips the test when no GL context can be had.
#define WZ_REQUIRE_GL()                                              \
  do {                                                               \
    std::string wz_gl_why;                                           \
    if (!wz::test::gl_window(&wz_gl_why)) GTEST_SKIP() << wz_gl_why; \
  } while (0)
