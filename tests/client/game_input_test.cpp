// Acting in the game view: target cycling order and reach, automatic targeting for skills, the
// facing check, valid foes only in the arena, picking on screen, camera drags that are no taps,
// zoom limits, every key of the input table and every HUD and panel request as its remote call
// or chat command, the pad's shared D-pad button, and what open panels, death, flight and sleep
// hold back.
#include <gtest/gtest.h>

#include <functional>

#include "client/game_fixture.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

using client_test::GameFixture;

class GameInputTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (IsSkipped()) return;
    input.set_view_size(1280, 720);
  }
  void enter(double x, double z, const char* cls = "ranger", const char* sec = "") {
    start(x, z, cls, sec);
    snapshot(json{{"seq", 1}});
    frames(1);
  }
  std::vector<json> skills() const { return net.of("c_skill"); }
  void finger(Uint32 type, glm::vec2 px, glm::vec2 d = {0, 0}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 11;
    e.tfinger.x = px.x / 1280.0f;
    e.tfinger.y = px.y / 720.0f;
    e.tfinger.dx = d.x / 1280.0f;
    e.tfinger.dy = d.y / 720.0f;
    game->handle_input(e, input.handle(e));
  }
  void mouse(Uint32 type, glm::vec2 px, glm::vec2 rel = {0, 0}) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = int(px.x);
      e.motion.y = int(px.y);
      e.motion.xrel = int(rel.x);
      e.motion.yrel = int(rel.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(px.x);
      e.button.y = int(px.y);
    }
    game->handle_input(e, input.handle(e));
  }
  void wheel(int steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = steps;
    game->handle_input(e, input.handle(e));
  }
  glm::vec2 screen_of(const Avatar* a) const {
    return game->camera().world_to_screen(a->position() + glm::vec3(0, 1, 0), {1280, 720});
  }
};

TEST_F(GameInputTest, CyclingGoesNearToFarAndWrapsWithinThirtyMetres) {
  enter(0.0, 40.0);
  snapshot(json::object(), json::array(),
           json::array({mob_row(9, "wolf", 0.0, 65.0), mob_row(3, "wolf", 5.0, 40.0),
                        mob_row(4, "wolf", 0.0, 52.0), mob_row(5, "wolf", 31.0, 40.0)}));
  std::vector<int64_t> seen;
  for (int i = 0; i < 4; ++i) {
    tap("Tab");
    seen.push_back(game->target_id);
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{3, 4, 9, 3})) << "5 m, 12 m, 25 m, 5 m; never 31 m";
  EXPECT_TRUE(net.calls.empty() || net.of("c_move").size() == net.calls.size())
      << "cycling sends nothing";
  // The frame's target check drops a target that left view.
  snapshot(json::object(), json::array(), json::array({mob_row(4, "wolf", 0.0, 52.0)}));
  frames(1);
  EXPECT_EQ(game->target_id, 0);
  EXPECT_EQ(hud.target, "");
  tap("Tab");
  frames(1);
  EXPECT_EQ(hud.target, GameData::find_mob("wolf")->name);
}

TEST_F(GameInputTest, ATargetedSkillFindsTheNearestFoeWithinEighteenMetres) {
  enter(0.0, 40.0);
  snapshot(json::object(), json::array(), json::array({mob_row(3, "wolf", 0.0, 20.0)}));
  tap("1");  // shot, 20 m away
  EXPECT_TRUE(skills().empty());
  ASSERT_FALSE(hud.toasts.empty());
  EXPECT_EQ(hud.toasts.back(), "Kein Ziel in der Nähe.");
  snapshot(json::object(), json::array(),
           json::array({mob_row(3, "wolf", 0.0, 20.0), mob_row(6, "wolf", 0.0, 30.0)}));
  tap("1");
  ASSERT_EQ(skills().size(), 1u);
  EXPECT_EQ(skills()[0], json::array({"c_skill", 0, 6}));
  EXPECT_NEAR(game->me_yaw, 3.14159f, 1e-3f) << "turned toward the target at once";
  // A self-centred skill sends the current target unchanged; the fifth key has no skill.
  tap("4");
  EXPECT_EQ(skills().back(), json::array({"c_skill", 3, 6}));
  tap("6");
  EXPECT_EQ(skills().size(), 2u);
}

TEST_F(GameInputTest, MovingAwayFromTheTargetIsRefusedStandingTurnsTowardIt) {
  enter(0.0, 40.0);
  snapshot(json::object(), json::array(), json::array({mob_row(3, "wolf", 0.0, 30.0)}));
  key("S", true);  // toward the camera (+z), away from the wolf
  frames(2);
  tap("1");
  EXPECT_TRUE(skills().empty());
  EXPECT_EQ(hud.toasts.back(), "Schau dein Ziel an.");
  key("S", false);
  frames(1);
  tap("1");
  ASSERT_EQ(skills().size(), 1u);
  EXPECT_NEAR(std::abs(game->me_yaw), 3.14159f, 1e-3f);
}

TEST_F(GameInputTest, HeroesAreFoesOnlyInsideTheArenaAndNeverInTheParty) {
  const Vec2 c = GameData::ARENA_CENTER;
  enter(c.x, c.z);
  const json heroes =
      json::array({hero_row(41, "Bruni", c.x + 3.0, c.z), hero_row(42, "Ole", c.x + 40, c.z)});
  const json wolves = json::array({mob_row(3, "wolf", c.x + 8.0, c.z)});
  snapshot(json::object(), heroes, wolves);
  EXPECT_TRUE(game->valid_foe(41));
  EXPECT_FALSE(game->valid_foe(42)) << "outside the arena";
  EXPECT_EQ(game->nearest_foe(18.0), 41) << "a nearer foe beats the monster";
  // A party member is no foe.
  json party = json::array({json::array({"Bruni", "warrior", 100, 120, 3, false, 41})});
  snapshot(json{{"party", party}}, heroes, wolves);
  EXPECT_FALSE(game->valid_foe(41));
  EXPECT_EQ(game->nearest_foe(18.0), 3);
  snapshot(json{{"party", json::array()}}, heroes, wolves);
  game->target_id = 41;
  frames(1);
  EXPECT_EQ(game->target_id, 41);
  // The foe walks out of the arena: the target goes.
  snapshot(json::object(), json::array({hero_row(41, "Bruni", c.x + 20.0, c.z)}));
  frames(90);
  EXPECT_EQ(game->target_id, 0);
  // Dead heroes are no foes either.
  json dead = hero_row(41, "Bruni", c.x + 3.0, c.z);
  dead[9] = true;
  snapshot(json::object(), json::array({dead}));
  frames(90);
  EXPECT_FALSE(game->valid_foe(41));
}

TEST_F(GameInputTest, TapPickingPrefersTheNearerPickPointAndHeroesMustBeatMonsters) {
  enter(0.0, 40.0);
  snapshot(json::object(), json::array({hero_row(41, "Bruni", -2.0, 33.0)}),
           json::array({mob_row(3, "wolf", 2.0, 33.0), mob_row(4, "wolf", 0.0, 60.0)}));
  frames(30);
  const glm::vec2 m = screen_of(game->mobs.at(3)), h = screen_of(game->players.at(41));
  ASSERT_GT(glm::distance(m, h), 40.0f);
  const glm::vec2 dir = glm::normalize(h - m);
  // 10 px from the monster: the monster, even with the hero's point not much farther.
  game->tap_select(m + dir * 10.0f);
  EXPECT_EQ(game->target_id, 3);
  // 5 px from the hero outside the arena: its player menu, the target stays.
  game->tap_select(h - dir * 5.0f);
  EXPECT_EQ(game->target_id, 3);
  ASSERT_EQ(hud.menus.size(), 1u);
  EXPECT_EQ(hud.menus[0], "Bruni 3");
  // Nothing within 80 px: nothing changes. Figures behind the camera are never picked.
  game->tap_select({5.0f, 5.0f});
  EXPECT_EQ(game->target_id, 3);
  ASSERT_TRUE(game->camera().is_position_behind(game->mobs.at(4)->position()));
  EXPECT_EQ(hud.menus.size(), 1u);
}

TEST_F(GameInputTest, ATapInTheArenaTargetsTheFoe) {
  const Vec2 c = GameData::ARENA_CENTER;
  enter(c.x, c.z + 6.0);
  snapshot(json::object(), json::array({hero_row(41, "Bruni", c.x, c.z)}));
  frames(30);
  game->tap_select(screen_of(game->players.at(41)));
  EXPECT_EQ(game->target_id, 41);
  EXPECT_TRUE(hud.menus.empty());
}

TEST_F(GameInputTest, DragsTurnTheCameraAndOnlyShortPressesAreTaps) {
  enter(0.0, 40.0);
  snapshot(json::object(), json::array(), json::array({mob_row(3, "wolf", 2.0, 33.0)}));
  frames(30);
  const glm::vec2 at = screen_of(game->mobs.at(3));
  // A finger moving 15 px drags the camera and selects nothing.
  const float yaw = game->cam_yaw, pitch = game->cam_pitch;
  finger(SDL_FINGERDOWN, at);
  EXPECT_EQ(game->drag_pointer(), 0);
  finger(SDL_FINGERMOTION, at + glm::vec2(15, 0), {15, 0});
  finger(SDL_FINGERUP, at + glm::vec2(15, 0));
  EXPECT_EQ(game->target_id, 0);
  EXPECT_NEAR(game->cam_yaw, yaw - 0.006f * 15.0f, 1e-5f);
  EXPECT_EQ(game->drag_pointer(), Game::NO_POINTER);
  // A finger moving 10 px is still a tap.
  game->cam_yaw = yaw;
  frames(30);
  const glm::vec2 again = screen_of(game->mobs.at(3));
  finger(SDL_FINGERDOWN, again);
  finger(SDL_FINGERMOTION, again + glm::vec2(0, 10), {0, 10});
  finger(SDL_FINGERUP, again + glm::vec2(0, 10));
  EXPECT_EQ(game->target_id, 3);
  EXPECT_NEAR(game->cam_pitch, pitch + 0.004f * 10.0f, 1e-5f);
  // With the mouse 6 px is already a drag; 5 px is a click.
  game->target_id = 0;
  mouse(SDL_MOUSEBUTTONDOWN, again);
  mouse(SDL_MOUSEMOTION, again + glm::vec2(6, 0), {6, 0});
  mouse(SDL_MOUSEBUTTONUP, again + glm::vec2(6, 0));
  EXPECT_EQ(game->target_id, 0);
  frames(30);
  const glm::vec2 third = screen_of(game->mobs.at(3));
  mouse(SDL_MOUSEBUTTONDOWN, third);
  mouse(SDL_MOUSEMOTION, third + glm::vec2(5, 0), {5, 0});
  mouse(SDL_MOUSEBUTTONUP, third + glm::vec2(5, 0));
  EXPECT_EQ(game->target_id, 3);
  // The wheel zooms within 7 and 18 metres.
  for (int i = 0; i < 10; ++i) wheel(1);
  EXPECT_FLOAT_EQ(game->cam_dist, Game::CAM_MIN_DIST);
  for (int i = 0; i < 20; ++i) wheel(-1);
  EXPECT_FLOAT_EQ(game->cam_dist, Game::CAM_MAX_DIST);
  wheel(1);
  EXPECT_NEAR(game->cam_dist, 17.2f, 1e-5f);
}

TEST_F(GameInputTest, KeysOfTheInputTableBecomeTheirRequests) {
  enter(GameData::NPC_SMITH.x, GameData::NPC_SMITH.z + 2.0);
  game->on_event(json{{"t", "inv"}, {"mount", true}});
  snapshot(json{{"dragon", true}}, json::array(),
           json::array({mob_row(3, "wolf", GameData::NPC_SMITH.x, GameData::NPC_SMITH.z - 8.0)}));
  frames(1);
  ASSERT_TRUE(game->prompt.shown);
  net.calls.clear();
  tap("2");  // arrow rain at the nearest monster
  tap("R");
  tap("Tab");
  tap("F");
  tap("M");
  tap("V");
  std::vector<json> want = {json::array({"c_skill", 1, 3}), json::array({"x_potion"}),
                            json::array({"c_interact"}), json::array({"c_chat", "/reiten"}),
                            json::array({"c_chat", "/fliegen"})};
  EXPECT_EQ(net.calls, want);
}

TEST_F(GameInputTest, ThePadsSharedButtonTalksBeforeItMounts) {
  enter(GameData::NPC_SMITH.x, GameData::NPC_SMITH.z + 2.0);
  game->on_event(json{{"t", "inv"}, {"mount", true}});
  net.calls.clear();
  // D-pad down drives interact and mount: at the smith only the talk goes out.
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"c_interact"})}));
  // In the open the same button mounts.
  net.calls.clear();
  snapshot(json{{"seq", 2}, {"x", 60.0}, {"z", 60.0}});
  frames(1);
  ASSERT_FALSE(game->prompt.shown);
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  pad_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"c_chat", "/reiten"})}));
  // Interact with nobody to talk to but another hero beside: its player menu.
  net.calls.clear();
  snapshot(json::object(), json::array({hero_row(41, "Bruni", 62.0, 60.0, 5)}));
  tap("F");
  EXPECT_TRUE(net.of("c_interact").empty());
  ASSERT_EQ(hud.menus.size(), 1u);
  EXPECT_EQ(hud.menus[0], "Bruni 5");
}

TEST_F(GameInputTest, PanelsFlightAndSleepHoldTheKeysBack) {
  enter(0.0, 40.0);
  snapshot(json::object(), json::array(), json::array({mob_row(3, "wolf", 0.0, 35.0)}));
  net.calls.clear();
  hud.dialog = true;
  for (const char* k : {"1", "R", "Tab", "F"}) tap(k);
  EXPECT_TRUE(net.calls.empty());
  EXPECT_EQ(game->target_id, 0);
  // The death window with a pad: the focus goes to the respawn button.
  snapshot(json{{"dead", true}});
  pad_button(SDL_CONTROLLER_BUTTON_A, true);
  pad_button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(hud.death_focus, 1);
  EXPECT_TRUE(net.calls.empty());
  hud.dialog = false;
  // Dead or flying: skills do nothing.
  tap("1");
  snapshot(json{{"dead", false}, {"flying", true}, {"mounted", true}});
  tap("1");
  EXPECT_TRUE(skills().empty());
  // Asleep: a notice and nothing sent.
  snapshot(json{{"flying", false}, {"mounted", false}});
  game->on_event(json{{"t", "song"}, {"state", "sleep"}, {"pids", {7, 99}}, {"dur", 3.0}});
  tap("1");
  EXPECT_TRUE(skills().empty());
  EXPECT_EQ(hud.toasts.back(), "Du schläfst noch …");
}

TEST_F(GameInputTest, EveryHudAndPanelRequestIsItsCall) {
  enter(0.0, 40.0);
  net.calls.clear();
  struct Case {
    std::function<void(Game&)> request;
    json sent;
  };
  const Case cases[] = {
      {[](Game& g) { g.interact_pressed(); }, {"c_interact"}},
      {[](Game& g) { g.respawn_pressed(); }, {"c_respawn"}},
      {[](Game& g) { g.chat_sent("Hallo Lindquell"); }, {"c_chat", "Hallo Lindquell"}},
      {[](Game& g) { g.potion_pressed(); }, {"x_potion"}},
      {[](Game& g) { g.mount_pressed(); }, {"c_chat", "/reiten"}},
      {[](Game& g) { g.fly_pressed(); }, {"c_chat", "/fliegen"}},
      {[](Game& g) { g.invite_player("Bruni"); }, {"c_party", "invite", "Bruni"}},
      {[](Game& g) { g.party_answer(true); }, {"c_party", "accept", ""}},
      {[](Game& g) { g.party_answer(false); }, {"c_party", "decline", ""}},
      {[](Game& g) { g.equip_requested(12); }, {"c_equip", 12}},
      {[](Game& g) { g.unequip_requested("head"); }, {"c_unequip", "head"}},
      {[](Game& g) { g.sell_requested(13); }, {"c_sell", 13}},
      {[](Game& g) { g.socket_requested(14, 15); }, {"c_socket", 14, 15}},
      {[](Game& g) { g.fuse_requested(16); }, {"c_fuse", 16}},
      {[](Game& g) { g.unsocket_requested(17); }, {"c_unsocket", 17}},
      {[](Game& g) { g.add_socket_requested(18); }, {"c_add_socket", 18}},
      {[](Game& g) { g.upgrade_requested(19); }, {"c_upgrade", 19}},
      {[](Game& g) { g.shift_requested(20); }, {"c_chat", "/rune wandeln 20"}},
      {[](Game& g) { g.buy_requested(3); }, {"c_buy", 3}},
      {[](Game& g) { g.sell_junk_requested(); }, {"c_chat", "/verkaufen gewöhnlich"}},
      {[](Game& g) { g.craft_requested(5); }, {"x_craft", 5}},
      {[](Game& g) { g.stable_requested("/reittier kaufen"); }, {"c_chat", "/reittier kaufen"}},
      {[](Game& g) { g.stash_move_requested(21, true); }, {"c_chat", "/lager rein 21"}},
      {[](Game& g) { g.stash_move_requested(22, false); }, {"c_chat", "/lager raus 22"}},
      {[](Game& g) { g.tailor_apply_requested(4, true); }, {"c_chat", "/schneider 4 1"}},
      {[](Game& g) { g.tailor_apply_requested(2, false); }, {"c_chat", "/schneider 2 0"}},
  };
  for (const Case& c : cases) {
    net.calls.clear();
    c.request(*game);
    ASSERT_EQ(net.calls.size(), 1u) << c.sent;
    EXPECT_EQ(net.calls[0], c.sent);
  }
  // The target button only cycles.
  net.calls.clear();
  game->target_pressed();
  EXPECT_TRUE(net.calls.empty());
}

}  // namespace
}  // namespace wz
