// The window as the player leaves it: full screen and back finds the framed size and place again,
// and what geometry() reports is what the next start is opened with.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/gl_fixture.h"
#include "engine/window.h"

namespace wz {
namespace {

TEST(WindowTest, FullScreenAndBackKeepsTheFramedSizeAndPlace) {
  WZ_REQUIRE_GL();
  Window& w = *test::gl_window();
  SDL_SetWindowPosition(w.sdl_window(), 30, 40);
  w.track_geometry();
  const WindowGeometry framed = w.geometry();
  EXPECT_FALSE(framed.fullscreen);
  EXPECT_EQ(framed.x, 30);
  EXPECT_EQ(framed.y, 40);
  ASSERT_GT(framed.width, 0);

  w.set_fullscreen(true);
  if (!w.fullscreen()) GTEST_SKIP() << "this video driver offers no full screen";
  EXPECT_NE(SDL_GetWindowFlags(w.sdl_window()) & SDL_WINDOW_FULLSCREEN, 0u);
  // While full screen the framed window is what is remembered.
  w.track_geometry();
  WindowGeometry g = w.geometry();
  EXPECT_TRUE(g.fullscreen);
  EXPECT_EQ(g.width, framed.width);
  EXPECT_EQ(g.height, framed.height);
  EXPECT_EQ(g.x, 30);

  w.set_fullscreen(false);
  EXPECT_FALSE(w.fullscreen());
  EXPECT_EQ(SDL_GetWindowFlags(w.sdl_window()) & SDL_WINDOW_FULLSCREEN, 0u);
  int width = 0, height = 0, x = 0, y = 0;
  SDL_GetWindowSize(w.sdl_window(), &width, &height);
  SDL_GetWindowPosition(w.sdl_window(), &x, &y);
  EXPECT_EQ(width, framed.width);
  EXPECT_EQ(height, framed.height);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  g = w.geometry();
  EXPECT_FALSE(g.fullscreen);
}

}  // namespace
}  // namespace wz
