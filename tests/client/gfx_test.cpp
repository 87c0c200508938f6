// Graphics levels: the table, clamping, the stored level and its defaults, what applying a level
// does to scenery chunks, sun shadows, render scale and frame cap, and the login screen's own
// calm flag, which a level chosen in play must not be stuck behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/gfx.h"
#include "client/world_builder.h"
#include "engine/frame_loop.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/window.h"

namespace wz {
namespace {

struct GfxFixture : ::testing::Test {
  void SetUp() override {
    path =
        (std::filesystem::temp_directory_path() / ("wz_gfx_" + std::to_string(::getpid()) + ".cfg"))
            .string();
    std::filesystem::remove(path);
    settings = std::make_unique<Settings>(path);
    loop = std::make_unique<FrameLoop>(window);
    tree = add_chunk(95.0, false);
    fence = add_chunk(95.0, false);
    cover = add_chunk(WorldBuilder::COVER_VIEW, true);
    plain = scene.root().add<Node>("not_scenery");
    plain->set_view_distance(40.0f);
    gfx.set_target({&scene, &renderer, loop.get(), settings.get()});
  }
  void TearDown() override { std::filesystem::remove(path); }

  Node* add_chunk(double base, bool is_cover) {
    Node* n = scene.root().add<Node>("chunk");
    n->add_to_group(WorldBuilder::SCATTER_GROUP);
    n->data()[WorldBuilder::VIEW_BASE_KEY] = base;
    if (is_cover) n->data()[WorldBuilder::COVER_KEY] = true;
    n->set_view_distance(float(base), WorldBuilder::VIEW_MARGIN);
    return n;
  }

  std::string path;
  std::unique_ptr<Settings> settings;
  Window window;  // never opened: the loop only keeps a reference
  std::unique_ptr<FrameLoop> loop;
  Renderer renderer;
  Scene scene;
  Node *tree = nullptr, *fence = nullptr, *cover = nullptr, *plain = nullptr;
  Gfx gfx;
};

TEST(GfxLevels, TableClampingAndDefaults) {
  struct Row {
    long long asked;
    int level;
    const char* name;
    float scale, view, shadow;
    int cap;
  };
  const Row rows[] = {{-3, 0, "Niedrig", 0.6f, 0.55f, 0.0f, 30},
                      {0, 0, "Niedrig", 0.6f, 0.55f, 0.0f, 30},
                      {1, 1, "Mittel", 0.75f, 0.8f, 35.0f, 0},
                      {2, 2, "Hoch", 1.0f, 1.0f, 60.0f, 0},
                      {7, 2, "Hoch", 1.0f, 1.0f, 60.0f, 0}};
  for (const Row& r : rows) {
    GfxLevel p = Gfx::params(r.asked);
    EXPECT_EQ(p.level, r.level) << r.asked;
    EXPECT_EQ(p.name, r.name);
    EXPECT_FLOAT_EQ(p.render_scale, r.scale);
    EXPECT_FLOAT_EQ(p.view_factor, r.view);
    EXPECT_FLOAT_EQ(p.shadow_distance, r.shadow);
    EXPECT_EQ(p.fps_cap, r.cap);
  }
  EXPECT_EQ(Gfx::default_level(true), 1);
  EXPECT_EQ(Gfx::default_level(false), 2);
  Settings s("/nonexistent/settings.cfg");
  EXPECT_EQ(Gfx::saved_level(s, true), 1);
  EXPECT_EQ(Gfx::saved_level(s, false), 2);
  s.set_int("gfx", "level", 9);
  EXPECT_EQ(Gfx::saved_level(s, false), 2);
  s.set_int("gfx", "level", 0);
  EXPECT_EQ(Gfx::saved_level(s, false), 0);
}

TEST_F(GfxFixture, LowHidesCoverShortensDistancesDropsShadowsAndCaps) {
  EXPECT_EQ(gfx.level(), -1);
  EXPECT_EQ(gfx.fps_cap(), 30);  // level 0's before any level is in force
  gfx.apply(0);
  EXPECT_EQ(gfx.level(), 0);
  EXPECT_FALSE(cover->visible());
  EXPECT_FLOAT_EQ(tree->view_distance(), 52.25f);
  EXPECT_FLOAT_EQ(fence->view_distance(), 52.25f);
  EXPECT_FLOAT_EQ(tree->view_margin(), WorldBuilder::VIEW_MARGIN);
  EXPECT_FLOAT_EQ(plain->view_distance(), 40.0f);
  EXPECT_FALSE(scene.sun.shadows);
  EXPECT_FLOAT_EQ(scene.sun.shadow_distance, 1.0f);
  EXPECT_EQ(loop->fps_cap(), 30);
  EXPECT_FLOAT_EQ(renderer.render_scale(), 0.6f);
  Settings after_low(path);
  ASSERT_TRUE(after_low.load());
  EXPECT_EQ(after_low.get_int("gfx", "level", -1), 0);

  gfx.apply(2);
  EXPECT_TRUE(cover->visible());
  EXPECT_FLOAT_EQ(tree->view_distance(), 95.0f);
  EXPECT_FLOAT_EQ(cover->view_distance(), float(WorldBuilder::COVER_VIEW));
  EXPECT_TRUE(scene.sun.shadows);
  EXPECT_FLOAT_EQ(scene.sun.shadow_distance, 60.0f);
  EXPECT_EQ(loop->fps_cap(), 0);
  EXPECT_FLOAT_EQ(renderer.render_scale(), 1.0f);

  gfx.apply(1);
  EXPECT_FLOAT_EQ(tree->view_distance(), 76.0f);
  EXPECT_FLOAT_EQ(scene.sun.shadow_distance, 35.0f);
  Settings stored(path);
  ASSERT_TRUE(stored.load());
  EXPECT_EQ(stored.get_int("gfx", "level", -1), 1);
}

TEST_F(GfxFixture, TheCalmWorldsCapHasItsOwnFlag) {
  // Calmed behind the login screen at "Hoch": 30 per second, render scale at most 0.75.
  gfx.apply(2);
  gfx.set_calm(true);
  EXPECT_EQ(loop->fps_cap(), 30);
  EXPECT_FLOAT_EQ(renderer.render_scale(), 0.75f);
  gfx.apply(1);  // picked while calm: stays calm
  EXPECT_EQ(loop->fps_cap(), 30);
  gfx.set_calm(false);
  EXPECT_EQ(loop->fps_cap(), 0);
  EXPECT_FLOAT_EQ(renderer.render_scale(), 0.75f);

  // "Niedrig" in play caps at 30; choosing "Hoch" in play lifts it although 30 is in force.
  gfx.apply(0);
  EXPECT_EQ(loop->fps_cap(), 30);
  gfx.apply(2);
  EXPECT_EQ(loop->fps_cap(), 0);
  EXPECT_FLOAT_EQ(renderer.render_scale(), 1.0f);

  // Calm at "Niedrig" keeps its lower scale.
  gfx.apply(0);
  gfx.set_calm(true);
  EXPECT_FLOAT_EQ(renderer.render_scale(), 0.6f);
  EXPECT_EQ(gfx.effective_fps_cap(), 30);
}

}  // namespace
}  // namespace wz
