// The frame's draw budget: the village square at "Hoch" with the whole world, the NPC figures
// and a crowd of 25 heroes and 25 monsters in view issues no more than a fixed number of draws
// (main and shadow passes together). A feature that adds draws has to earn them here, knowingly,
// instead of slowing every frame on weak machines unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "client/client_gl_support.h"
#include "client/game.h"
#include "client/gfx.h"
#include "client/world_builder.h"
#include "engine/font.h"
#include "engine/frame_loop.h"
#include "engine/gl_util.h"
#include "engine/renderer.h"
#include "engine/settings.h"
#include "engine/window.h"
#include "rules/game_data.h"

namespace wz {
namespace {

// Draws of the whole frame, main and shadow passes: 1,935 before equal draws were batched, 854
// after, 1,043 with the figures' skinned bodies and gear, 819 once equal transparent neighbours
// (the figures' ground shadows) were batched too, 653 once equal skinned figures went out as one
// draw (see docs/PERFORMANCE.md, "Frame budget"). The frame drawn here is a first frame, so no
// shadow comes from the kept map. Lower it as draws are saved; raise it only for a feature worth
// its draws.
constexpr int VILLAGE_DRAW_CEILING = 800;

json crowd(Vec2 home) {
  static const char* const TYPES[] = {"wolf", "boar", "kobold"};
  json heroes = json::array(), mobs = json::array();
  for (int i = 0; i < 50; ++i) {
    const double x = home.x - 15.0 + (i % 10) * 3.2, z = home.z - 8.0 - (i / 10) * 4.5;
    if (i < 25) {
      heroes.push_back({1000 + i, "Held" + std::to_string(i), i % 2 ? "mage" : "ranger", x, z, 0.0,
                        100, 120, 5, false, false, 0, ""});
    } else {
      mobs.push_back({1 + i, TYPES[i % 3], x, z, 0.0, 30, 45, false, false});
    }
  }
  heroes.push_back({7, "Aldric", "warrior", home.x, home.z, 0.0, 150, 150, 5, false, false, 0, ""});
  return {{"me", {{"seq", 1}, {"x", home.x}, {"z", home.z}, {"hp", 150}, {"maxhp", 150}}},
          {"p", heroes},
          {"m", mobs}};
}

TEST(FrameBudget, TheVillageWithFiftyFiguresAtHochStaysUnderItsDrawCeiling) {
  WZ_CLIENT_REQUIRE_GL();
  const std::string settings_path =
      (std::filesystem::temp_directory_path() / ("wz_budget_" + std::to_string(::getpid())))
          .string();
  Settings settings(settings_path);
  Window unopened;  // the loop only keeps a reference
  FrameLoop loop(unopened);
  Renderer* renderer = client_test::gl_renderer();
  ASSERT_NE(renderer, nullptr);
  Font font;
  font.load_default();
  WorldBuilder builder;
  Game game;
  WorldBuildOptions options;
  options.font = &font;
  game.build([&](Scene& scene, Node& root) { builder.build(scene, root, options); }, &font);
  game.set_viewport(1280.0f, 720.0f);
  Gfx gfx;
  gfx.set_target({&game.scene(), renderer, &loop, &settings});
  gfx.apply(2);
  const Vec2 home = GameData::SPAWN_POINT;
  game.start(7, json{{"name", "Aldric"}, {"cls", "warrior"}, {"x", home.x}, {"z", home.z}});
  game.on_snapshot(crowd(home));
  for (int i = 0; i < 10; ++i) game.update(1.0 / 60.0);
  ASSERT_GE(game.players.size() + game.mobs.size(), 50u);

  gl::Framebuffer target;
  ASSERT_TRUE(target.create(1280, 720, {gl::TextureFormat::kRgba8}, false));
  renderer->render_to(game.scene(), game.camera(), target);
  const RenderStats& st = renderer->stats();
  ASSERT_GT(st.shadow_draw_calls, 0) << "\"Hoch\" draws sun shadows";
  const int draws = st.draw_calls + st.shadow_draw_calls;
  EXPECT_LE(draws, VILLAGE_DRAW_CEILING)
      << st.draw_calls << " main draws, " << st.shadow_draw_calls << " shadow draws";
  std::printf(
      "village at \"Hoch\": %d main draws (%d transparent), %d shadow draws, %ld triangles\n",
      st.draw_calls, st.transparent_draw_calls, st.shadow_draw_calls, st.triangles);
  std::filesystem::remove(settings_path);
}

}  // namespace
}  // namespace wz
