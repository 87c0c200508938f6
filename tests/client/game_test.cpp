// The game view: NPC figures at their places with their names, the horse at the stable, the
// menu orbit, start (the own figure at the welcome position with its class look and skill bar,
// replaced on a second start), reconciliation by sequence number, the camera's occlusion
// distance and glide or jump, and the NPC name plates with the quest marks.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/avatar.h"
#include "client/client_gl_support.h"
#include "client/fx_rune_circle.h"
#include "client/game.h"
#include "client/login_preview.h"
#include "engine/mesh_node.h"
#include "engine/view3d.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

// Drives a Game through direct calls, with hand-written json standing for the server's messages.
// After build, update alone runs the menu view; start makes the own hero, on_snapshot then feeds
// server state into me_pos and the quest marks, and update carries that position on to the figure
// and the camera. A snapshot counts only between start and stop. The fixture needs a GL context
// and points Avatar at an asset path that does not exist, so the expected values hold without
// model files. The camera rules and the circle's curves are static functions and are checked
// without a Game.
class GameTest : public ::testing::Test {
 protected:
  // The asset directory is static in Avatar, so it has to be set before build creates the figures.
  void SetUp() override {
    WZ_CLIENT_REQUIRE_GL();
    Avatar::set_asset_dir("/nonexistent/assets");
    game = std::make_unique<Game>();
    game->build(nullptr);
  }
  // The directory outlives the fixture, so it is set again here, or later tests in the same
  // process would inherit the path from SetUp. gtest also calls this after a skipped SetUp;
  // resetting a null game does nothing.
  void TearDown() override {
    game.reset();
    Avatar::set_asset_dir("");
  }
  // Sends a look that differs from the defaults, cape 3 and no helm, so a test can tell an applied
  // look from a missing one.
  static json welcome(double x, double z, const char* cls = "mage", const char* sec = "warrior") {
    return json{{"name", "Aldric"}, {"cls", cls}, {"sec", sec},
                {"x", x},           {"z", z},     {"look", {{"cape", 3}, {"helm", false}}}};
  }
  std::unique_ptr<Game> game;
};

// The figures lie in the same order as the table, so index i names the same NPC in both. The size
// check must be fatal, because the loop indexes both lists.
TEST_F(GameTest, EveryNpcStandsAtItsPlaceWithItsName) {
  const auto& table = Game::npc_table();
  ASSERT_EQ(game->npc_figures().size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const Game::NpcDef& d = table[i];
    Avatar* a = game->npc_figures()[i];
    EXPECT_EQ(a->kind, "npc");
    EXPECT_EQ(a->type_key, d.model);
    EXPECT_EQ(a->display_name, d.name);
    EXPECT_FALSE(a->smooth);
    const glm::vec3 g = Game::ground(d.pos);
    EXPECT_NEAR(glm::distance(a->position(), g), 0.0f, 1e-4f) << d.name;
    // Sine and cosine are compared instead of the yaw itself, so angles that differ by a full turn
    // count as equal.
    EXPECT_NEAR(std::sin(a->yaw()), std::sin(d.yaw), 1e-4f) << d.name;
    EXPECT_NEAR(std::cos(a->yaw()), std::cos(d.yaw), 1e-4f) << d.name;
    if (!d.field.empty()) {
      EXPECT_EQ(game->npc_figure(d.field), a);
    }
  }
  EXPECT_EQ(game->npc_figure("npc")->display_name, "Hauptmann Edrik");
  EXPECT_EQ(game->npc_figure("camp_smith")->type_key, "smith");
  EXPECT_EQ(game->npc_figure("dusk_trader")->type_key, "quartermaster");
  EXPECT_EQ(game->npc_figure("trainer"), nullptr) << "built but not kept in a field";

  Node* horse = game->horse();
  ASSERT_TRUE(horse);
  // The offset is added before the ground lookup, so the horse gets the ground height of its own
  // spot and not that of the stable.
  const glm::vec3 at = Game::ground(GameData::NPC_STABLE + Game::HORSE_OFFSET);
  EXPECT_NEAR(glm::distance(horse->position(), at), 0.0f, 1e-4f);
  // Standing still, everything keeps its place over frames.
  for (int i = 0; i < 30; ++i) game->update(1.0 / 30.0);
  EXPECT_NEAR(
      glm::distance(game->npc_figure("smith")->position(), Game::ground(GameData::NPC_SMITH)), 0.0f,
      1e-4f);
}

TEST_F(GameTest, TheMenuOrbitCirclesTheVillage) {
  for (int i = 0; i < 100; ++i) game->update(0.1);
  EXPECT_NEAR(game->menu_clock, 10.0, 1e-9);
  // With the clock at 10 s the orbit angle is 0.5 and the bobbing phase 1.1, that is 0.05 and 0.11
  // radians per second. The radius is 30, and the height swings by 2.5 around 15.
  const glm::vec3 want(30.0f * std::sin(0.5f), 15.0f + 2.5f * std::sin(1.1f),
                       30.0f * std::cos(0.5f));
  EXPECT_NEAR(glm::distance(game->camera().position(), want), 0.0f, 1e-3f);
  const glm::vec3 to_target = glm::normalize(Game::ORBIT_TARGET - want);
  // A dot product of 0.9999 allows the view direction to be off by about 0.8 degrees.
  EXPECT_GT(glm::dot(game->camera().forward(), to_target), 0.9999f);
  EXPECT_FLOAT_EQ(game->camera().fov_y_degrees, 55.0f);
  EXPECT_FLOAT_EQ(game->camera().far_plane, 260.0f);
}

TEST_F(GameTest, StartPlacesTheOwnHeroAndASecondStartReplacesIt) {
  // A leftover yaw from before the start; the check for 0 below shows that start sets the yaw
  // anew.
  game->cam_yaw = 2.0f;
  game->start(77, welcome(3.0, 12.0));
  EXPECT_TRUE(game->playing);
  EXPECT_EQ(game->my_id, 77);
  EXPECT_EQ(game->my_name, "Aldric");
  ASSERT_TRUE(game->me);
  EXPECT_EQ(game->me->kind, "player");
  EXPECT_EQ(game->me->type_key, "mage");
  EXPECT_FALSE(game->me->smooth);
  EXPECT_EQ(game->me->cape(), 3);
  EXPECT_FALSE(game->me->helm());
  EXPECT_NEAR(glm::distance(game->me->position(), Game::ground(3.0, 12.0)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(game->cam_yaw, 0.0f) << "away from gates the camera starts behind the hero";
  EXPECT_EQ(game->skill_bar.size(), 5u);
  // The fifth skill comes with the secondary class; the second welcome below has no sec and gives
  // a bar of four.
  EXPECT_EQ(game->skill_bar[4], "shieldwall");
  // The secondary's colour, lightened, on the shoulders.
  ASSERT_TRUE(game->me->rig().has("shoulder"));
  // The expected shoulder colour lies a fifth of the way to white: a channel of 0.5 would become
  // 0.6.
  const auto& warrior = GameData::find_class("warrior")->color;
  EXPECT_NEAR(game->me->rig().parts.at("shoulder").r, float(warrior[0] + (1.0 - warrior[0]) * 0.2),
              1e-3f);
  // The camera jumped behind the hero (+z side at yaw 0) and looks at him.
  const glm::vec3 cam = game->camera().position();
  EXPECT_GT(cam.z, game->me->position().z + 3.0f);
  // The distance is taken from the hero's feet, while the camera looks at a point 1.6 m higher, so
  // the limit gets 2 m of slack.
  EXPECT_LT(glm::distance(cam, game->me->position()), Game::CAM_MAX_DIST + 2.0f);

  game->stop();
  EXPECT_FALSE(game->playing);
  // This welcome leaves out look and sec, so the checks below pin the defaults: cape 0 and the
  // helm shown.
  game->start(78, json{{"name", "Aldric"}, {"cls", "ranger"}, {"x", -5.0}, {"z", 2.0}});
  int own = 0;
  // Counting over the whole tree shows that the first figure left the scene, which checking the me
  // pointer alone would not.
  game->scene().root().for_each([&](Node& n) { own += n.name() == "me"; });
  EXPECT_EQ(own, 1);
  EXPECT_EQ(game->me->type_key, "ranger");
  EXPECT_EQ(game->me->cape(), 0);
  EXPECT_TRUE(game->me->helm());
  EXPECT_EQ(game->skill_bar.size(), 4u);
  // The count runs on over stop, so both starts are in it.
  EXPECT_EQ(game->starts, 2);
}

TEST_F(GameTest, TheServerPositionIsTakenOnlyOnANewSequenceNumber) {
  game->start(5, welcome(0.0, 9.0));
  game->me_pos = {2.0, 9.0};  // moved locally before the first snapshot
  game->on_snapshot(json{{"me", {{"seq", 1}, {"x", 0.5}, {"z", 8.0}, {"dead", false}}}});
  EXPECT_EQ(game->seq, 1);
  EXPECT_DOUBLE_EQ(game->me_pos.x, 0.5);
  game->me_pos = {3.0, 8.0};
  // The repeated number 1 leaves the local 3.0 alone. If the position were taken here, every
  // repeated snapshot would pull the walking hero back to 0.5.
  game->on_snapshot(json{{"me", {{"seq", 1}, {"x", 0.5}, {"z", 8.0}}}});
  EXPECT_DOUBLE_EQ(game->me_pos.x, 3.0);
  EXPECT_EQ(game->last_me["seq"], 1);
  // From 3 to 40 is a jump of 37 m, well over the camera's limit for gliding.
  game->on_snapshot(json{{"me", {{"seq", 2}, {"x", 40.0}, {"z", 8.0}}}});
  EXPECT_DOUBLE_EQ(game->me_pos.x, 40.0);
  // A teleport of more than 15 m makes the camera jump; a step lets it glide.
  game->update(1.0 / 30.0);
  const glm::vec3 focus = game->me->position() + glm::vec3(0, 1.6f, 0);
  EXPECT_LT(glm::distance(game->camera().position(), focus), Game::CAM_MAX_DIST + 1.0f);
  const glm::vec3 before = game->camera().position();
  game->me_pos.x += 2.0;
  game->update(1.0 / 30.0);
  const float moved = game->camera().position().x - before.x;
  // In one frame of 1/30 s the camera covers about 35 percent of the way, here 0.7 of 2 m.
  EXPECT_NEAR(moved, 2.0f * 0.35f, 0.05f);

  game->stop();
  // Number 9 would be new, so only the stopped game keeps it out; seq stays at 2 because stop does
  // not clear it.
  game->on_snapshot(json{{"me", {{"seq", 9}, {"x", 1.0}, {"z", 1.0}}}});
  EXPECT_EQ(game->seq, 2) << "ignored while not playing";
}

// Plus and minus pi are the same direction, so the half turns are compared by their absolute
// value.
TEST(GameCamera, EnteringBesideAGateTurnsTheCameraAwayFromItsWalls) {
  EXPECT_FLOAT_EQ(Game::start_camera_yaw(GameData::SPAWN_POINT), 0.0f);
  // Arriving in the highland or the frost with the gate behind (+z): the camera looks at it.
  EXPECT_NEAR(std::abs(Game::start_camera_yaw(GameData::HIGH_ENTRY)), 3.14159265f, 1e-5f);
  EXPECT_NEAR(std::abs(Game::start_camera_yaw(GameData::FROST_ENTRY)), 3.14159265f, 1e-5f);
  // The dusk gate lies ahead (-z) of its arrival point: the usual yaw already looks at it.
  EXPECT_NEAR(Game::start_camera_yaw(GameData::DUSK_ENTRY), 0.0f, 1e-5f);
}

TEST(GameCamera, OcclusionStopsTheCameraBeforeWallsAndGround) {
  // In the open the camera stays where it was wanted.
  const glm::vec3 open = Game::ground(0.0, 9.0) + glm::vec3(0, 1.6f, 0);
  // The arguments are the point looked at, yaw, pitch and the wanted distance; with nothing in the
  // way the wanted 11 comes back unchanged.
  EXPECT_FLOAT_EQ(Game::unblocked_distance(open, 0.0f, 0.5f, 11.0f), 11.0f);
  // Right beside a building with the camera pointing into it.
  const WorldLayout::Prop* house = nullptr;
  for (const auto& p : WorldLayout::props())
    if (p.kind == WorldLayout::PropKind::building) {
      house = &p;
      break;
    }
  ASSERT_TRUE(house);
  // The hero stands 1 m outside the building's radius on its +x side, so the yaw works out as
  // minus half pi, straight at the centre.
  const Vec2 outside = house->pos + Vec2{house->r + 1.0, 0.0};
  const glm::vec3 focus = Game::ground(outside) + glm::vec3(0, 1.6f, 0);
  const float yaw = float(std::atan2(house->pos.x - outside.x, house->pos.z - outside.z));
  const float d = Game::unblocked_distance(focus, yaw, 0.3f, 18.0f);
  EXPECT_LT(d, 18.0f);
  EXPECT_GE(d, Game::CAM_NEAREST);
  // The same yaw and pitch convention as the camera: yaw 0 points to +z, and a positive pitch
  // raises the camera.
  const glm::vec3 dir(std::sin(yaw) * std::cos(0.3f), std::sin(0.3f),
                      std::cos(yaw) * std::cos(0.3f));
  EXPECT_TRUE(Game::camera_free(focus + dir * d));
  // The result is the last free distance: one ray step further is already blocked, so the search
  // stops neither too early nor too late.
  EXPECT_FALSE(Game::camera_free(focus + dir * (d + Game::CAM_RAY_STEP)));
  // Pointing into the ground it stays just behind the head.
  const float low = Game::unblocked_distance(open, 0.0f, -0.6f, 11.0f);
  // At pitch -0.6 the ray drops about 0.56 m per metre from 1.6 m up, so the wanted 11 m would end
  // some 4.6 m below the hero's ground height.
  EXPECT_LT(low, 1.0f);
  EXPECT_TRUE(Game::camera_free(open + low * glm::vec3(0.0f, std::sin(-0.6f), std::cos(-0.6f))));
}

TEST_F(GameTest, NameplatesOfNpcsWithQuestMarks) {
  auto entries = game->overlay_entries();
  ASSERT_EQ(entries.size(), 14u) << "every NPC but the trainer";
  EXPECT_EQ(entries[0].name, "Hauptmann Edrik");
  EXPECT_EQ(entries[2].name, GameData::WARDEN_NAME);
  EXPECT_EQ(entries[3].name, GameData::SEER_NAME) << "quest givers first";
  EXPECT_EQ(entries[4].name, GameData::SMITH_NAME);
  EXPECT_NEAR(entries[0].pos.y, Game::ground(GameData::NPC_CAPTAIN).y + 2.7f, 1e-4f);
  EXPECT_EQ(entries[0].color, Game::NPC_LABEL_COLOR);
  game->start(5, welcome(0.0, 9.0));
  // Ready with an empty quest puts the exclamation mark on the NPC whose name equals qgiver.
  game->on_snapshot(json{{"me",
                          {{"seq", 1},
                           {"x", 0.0},
                           {"z", 9.0},
                           {"qready", true},
                           {"qgiver", "Hauptmann Edrik"},
                           {"quest", json::object()}}}});
  EXPECT_EQ(game->overlay_entries()[0].name, "Hauptmann Edrik !");
  // The sequence number is still 1 and there is no position, yet the marks change: quest fields
  // are read from a repeated snapshot too. With 5 of 5 done the question mark goes to the new
  // giver, and the captain loses his mark.
  game->on_snapshot(
      json{{"me",
            {{"seq", 1},
             {"qready", false},
             {"qgiver", "Späherin Ylva"},
             {"quest", {{"title", "x"}, {"count", 5}, {"need", 5}, {"type", "wolf"}}}}}});
  auto marked = game->overlay_entries();
  EXPECT_EQ(marked[0].name, "Hauptmann Edrik");
  EXPECT_EQ(marked[1].name, "Späherin Ylva ?");
}

// Radius and fade are pure functions of age, size and lifetime. With a lifetime of 1.8 s the
// circle grows from 1.56 to 2.6 in the first 0.54 s, and the fade runs evenly from 1 at 0.9 s to 0
// at 1.8 s, so 1.35 s gives 0.5.
TEST(FxRuneCircle, GrowsWithAnOvershootFadesInItsSecondHalfAndGoes) {
  EXPECT_FLOAT_EQ(FxRuneCircle::radius_at(0.0f, 2.6f, 1.8f), 0.6f * 2.6f);
  EXPECT_NEAR(FxRuneCircle::radius_at(0.3f * 1.8f, 2.6f, 1.8f), 2.6f, 1e-5f);
  float peak = 0.0f;
  for (float t = 0.0f; t < 0.54f; t += 0.01f)
    peak = std::max(peak, FxRuneCircle::radius_at(t, 2.6f, 1.8f));
  EXPECT_GT(peak, 2.6f) << "a slight overshoot";
  EXPECT_LT(peak, 2.6f * 1.15f);
  EXPECT_FLOAT_EQ(FxRuneCircle::fade_at(0.9f, 1.8f), 1.0f);
  EXPECT_NEAR(FxRuneCircle::fade_at(1.35f, 1.8f), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(FxRuneCircle::fade_at(1.8f, 1.8f), 0.0f);

  // Asked for only here, so the formulas above are checked even without a GL context.
  WZ_CLIENT_REQUIRE_GL();
  Scene scene;
  MeshNode* timed = FxRuneCircle::spawn(scene.root(), {1, 0, 2}, {1, 0.8f, 0.3f}, 2.6f, 1.8f);
  MeshNode* lasting = FxRuneCircle::lasting(scene.root(), {0, 0, 0}, {1, 0, 0}, 1.7f);
  EXPECT_NEAR(timed->position().y, FxRuneCircle::LIFT, 1e-6f);
  EXPECT_FALSE(timed->cast_shadows);
  // 17 steps make 1.7 s, just short of the end: both circles are still there, and the fade is
  // about 0.11. The next 0.15 s passes the 1.8 s.
  for (int i = 0; i < 17; ++i) scene.update(0.1);
  EXPECT_EQ(scene.root().children().size(), 2u);
  EXPECT_LT(timed->material()->param_float("fade"), 0.2f);
  scene.update(0.15);
  ASSERT_EQ(scene.root().children().size(), 1u) << "the timed circle removed itself";
  for (int i = 0; i < 100; ++i) scene.update(0.1);
  EXPECT_EQ(scene.root().children().front().get(), lasting);
  EXPECT_NEAR(lasting->scale().x, 1.7f, 1e-5f);
}

TEST_F(GameTest, ThePreviewShowsTheRequestedHeroOnItsCircleAndTurnsEveryNineSeconds) {
  LoginPreview preview;
  PreviewRequest r;
  r.cls = "ranger";
  r.sec = "mage";
  r.cape = 5;
  r.helm = false;
  r.serial = 1;
  preview.show(r);
  ASSERT_TRUE(preview.figure());
  EXPECT_EQ(preview.figure()->type_key, "ranger");
  EXPECT_EQ(preview.figure()->cape(), 5);
  EXPECT_FALSE(preview.figure()->helm());
  const auto& mage = GameData::find_class("mage")->color;
  EXPECT_NEAR(preview.figure()->rig().parts.at("shoulder").b, float(mage[2] + (1 - mage[2]) * 0.2),
              1e-3f);
  ASSERT_TRUE(preview.circle());
  EXPECT_FLOAT_EQ(preview.view().camera().fov_y_degrees, 30.0f);
  EXPECT_FLOAT_EQ(preview.view().camera().position().z, 7.0f);
  Avatar* first = preview.figure();
  preview.show(r);
  EXPECT_EQ(preview.figure(), first) << "the same request builds nothing again";
  // 45 steps make 4.5 s, half of the nine-second turn, hence pi.
  for (int i = 0; i < 45; ++i) preview.update(0.1);
  EXPECT_NEAR(preview.turn(), 3.14159265f, 1e-3f);
  EXPECT_NEAR(preview.circle()->scale().x, 1.7f, 1e-5f);
  // The picture has to be rendered before its texture is read back below.
  ASSERT_TRUE(preview.render(*client_test::gl_renderer()));
  EXPECT_NE(preview.texture(), 0u);
  {
    // The circle's light lies beside the figure in the picture (the panel adds light that has
    // no coverage and blends the rest by its alpha).
    const int w = LoginPreview::WIDTH, h = LoginPreview::HEIGHT;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, preview.texture());
    // Copies the whole texture, so the buffer must hold four bytes for each pixel of WIDTH by
    // HEIGHT.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int covered = 0;
    // The band covers 75 rows, 270 to 344 from the top, and only the outer 100 columns on each
    // side, so the figure in the middle cannot pass for the circle.
    for (int row = h - 345; row < h - 270; ++row)  // GL rows count from the bottom
      for (int x = 0; x < w; ++x)
        if (x < 100 || x >= w - 100) {
          const uint8_t* p = &px[(size_t(row) * w + x) * 4];
          // Either bright colour or enough alpha counts, since light without coverage leaves the
          // alpha low.
          if (std::max({p[0], p[1], p[2]}) >= 100 || p[3] >= 128) ++covered;
        }
    EXPECT_GT(covered, 150) << "the rune circle beside the figure shows on the panel";
  }
  // A class that does not exist must clear the old figure and circle, not leave the ranger
  // standing.
  r.cls = "nobody";
  r.serial = 2;
  preview.show(r);
  EXPECT_EQ(preview.figure(), nullptr);
  EXPECT_EQ(preview.circle(), nullptr);
}

}  // namespace
}  // namespace wz
