#pragma once
// One hidden window with a GL 3.3 core context shared by the client's GL tests, and a renderer
// with the project's shaders. Without a display it draws off screen (Mesa llvmpipe).
#include <gtest/gtest.h>

#include <string>

namespace wz {
class Window;
class Renderer;
}  // namespace wz

namespace wz::client_test {

Window* gl_window(std::string* why = nullptr);
Renderer* gl_renderer();
// Folder for pictures the tests write.
std::string output_dir();

}  // namespace wz::client_test

#define WZ_CLIENT_REQUIRE_GL()                                              \
  do {                                                                      \
    std::string wz_gl_why;                                                  \
    if (!wz::client_test::gl_window(&wz_gl_why)) GTEST_SKIP() << wz_gl_why; \
  } while (0)
