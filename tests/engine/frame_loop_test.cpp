// The frame loop's order of stages and hooks, removal from inside a hook, quitting and the cap.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/gl_fixture.h"
#include "engine/window.h"

namespace wz {
namespace {

TEST(FrameLoop, StagesRunInOrderAndHooksByOrderThenAge) {
  WZ_REQUIRE_GL();
  FrameLoop loop(*test::gl_window());
  loop.set_fixed_dt(0.02);
  std::vector<std::string> log;
  // The recorder copies the name pointer but refers to the log, so the hooks write into one list
  // in the order they are called.
  auto rec = [&log](const char* name) {
    return [&log, name](const FrameInfo&) { log.push_back(name); };
  };
  // Added out of order on purpose.
  loop.add_hook(FrameStage::kDraw2d, rec("2d"));
  loop.add_hook(FrameStage::kRender3d, rec("3d"));
  loop.add_hook(FrameStage::kAnimate, rec("tweens"));
  // Order 5 puts this hook after the two added later without an order; those two keep the order
  // they were added in.
  loop.add_hook(FrameStage::kUpdate, rec("nodes-late"), 5);
  loop.add_hook(FrameStage::kUpdate, rec("nodes"));
  loop.add_hook(FrameStage::kUpdate, rec("nodes-second"));
  int events = 0;
  loop.add_event_hook([&events](const SDL_Event&) { ++events; });
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
  ASSERT_TRUE(loop.step());
  EXPECT_EQ(
      log, (std::vector<std::string>{"nodes", "nodes-second", "nodes-late", "tweens", "3d", "2d"}));
  EXPECT_GE(events, 1);
  EXPECT_DOUBLE_EQ(loop.info().dt, 0.02);
  EXPECT_EQ(loop.info().frame, 1u);
  EXPECT_EQ(loop.info().width, test::gl_window()->width());
}

TEST(FrameLoop, AHookRemovedFromAnotherHookDoesNotRunAgainThatFrame) {
  WZ_REQUIRE_GL();
  FrameLoop loop(*test::gl_window());
  int runs_b = 0, runs_a = 0;
  FrameLoop::HookId b = 0;
  loop.add_hook(FrameStage::kUpdate, [&](const FrameInfo&) {
    ++runs_a;
    // b is captured by reference and gets its id further down, before the first step. The second
    // step removes the same id again, which must do no harm.
    loop.remove_hook(b);
    // A hook added while the stage runs takes part from its place in the order.
    if (runs_a == 1)
      loop.add_hook(
          FrameStage::kUpdate, [&](const FrameInfo&) { ++runs_a; }, 9);
  });
  b = loop.add_hook(FrameStage::kUpdate, [&](const FrameInfo&) { ++runs_b; });
  loop.step();
  loop.step();
  EXPECT_EQ(runs_b, 0);
  // Each of the two steps counts the first hook and the one it added: 2 + 2.
  EXPECT_EQ(runs_a, 4);
}

TEST(FrameLoop, QuitEventsAndQuitStopTheLoop) {
  WZ_REQUIRE_GL();
  FrameLoop loop(*test::gl_window());
  int frames = 0;
  loop.add_hook(FrameStage::kUpdate, [&](const FrameInfo&) { ++frames; });
  loop.run(3);
  EXPECT_EQ(frames, 3);
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(loop.step()) << "a quit request ends the loop after that frame";
  EXPECT_TRUE(loop.quitting());
  EXPECT_FALSE(loop.step());
  // The step that meets the quit event still runs its hooks, giving frame 4; the step after it
  // runs none.
  EXPECT_EQ(frames, 4);
}

TEST(FrameLoop, TheCapSpacesFramesAndStallsCountAsAQuarterSecondAtMost) {
  WZ_REQUIRE_GL();
  FrameLoop loop(*test::gl_window());
  loop.set_fps_cap(25);
  loop.step();
  uint64_t start = SDL_GetPerformanceCounter();
  for (int i = 0; i < 5; ++i) loop.step();
  double spent =
      double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
  // A cap of 25 means 0.04 s per frame, so five frames take 0.2 s; 5 % is allowed for timer error,
  // leaving 0.19 s.
  EXPECT_GE(spent, 5 * 0.04 * 0.95);
  EXPECT_GE(loop.info().dt, 0.035);
  loop.set_fps_cap(0);
  // A stall of 0.4 s is longer than the limit, so dt must come out as exactly MAX_FRAME_DT.
  SDL_Delay(400);
  loop.step();
  EXPECT_DOUBLE_EQ(loop.info().dt, FrameLoop::MAX_FRAME_DT);
}

}  // namespace
}  // namespace wz
