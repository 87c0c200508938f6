// The game view's frame: the own hero moves by the server's own push-out rules, moves go out at
// most 15 times a second and once more at rest, the server's position is taken only on a new
// sequence number, panels, death and sleep stop the hero but not the camera, flight altitude
// and lift, footsteps, the camera in flight, the interaction prompt and the music choice.
#include <gtest/gtest.h>

#include <cmath>

#include "client/game_fixture.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

using client_test::GameFixture;
constexpr double DT = 1.0 / 60.0;

const WorldLayout::Prop& first_building() {
  for (const auto& p : WorldLayout::props())
    if (p.kind == WorldLayout::PropKind::building) return p;
  throw std::runtime_error("no building");
}

TEST(GameRules, PushingUpWalksAwayFromTheCameraWhateverItsYaw) {
  struct Case {
    float yaw;
    glm::vec2 input;
    Vec2 want;
  };
  const float half = 1.5707963f;
  const Case cases[] = {
      {0.0f, {0, -1}, {0, -1}},     // camera on +z: up walks to -z
      {0.0f, {1, 0}, {1, 0}},       // right is +x
      {half, {0, -1}, {-1, 0}},     // camera on +x: up walks to -x
      {half, {1, 0}, {0, -1}},      //
      {3.14159f, {0, 1}, {0, -1}},  // camera on -z: down walks toward it
      {0.0f, {1, -1}, {0.7071, -0.7071}},
  };
  for (const Case& c : cases) {
    const Vec2 m = Game::camera_relative(c.input, c.yaw);
    EXPECT_NEAR(m.x, c.want.x, 1e-3) << c.yaw;
    EXPECT_NEAR(m.z, c.want.z, 1e-3) << c.yaw;
    EXPECT_LE(m.length(), 1.0 + 1e-9);
  }
}

TEST(GameRules, PredictionIsTheServersPushOutAndSpeed) {
  // Walking, riding and flying speeds from the own record.
  EXPECT_DOUBLE_EQ(Game::speed_mult(json{{"mounted", false}}), 1.0);
  EXPECT_DOUBLE_EQ(Game::speed_mult(json{{"mounted", true}}), GameData::MOUNT_SPEED_MULT);
  EXPECT_DOUBLE_EQ(Game::speed_mult(json{{"mounted", true}, {"flying", true}}),
                   GameData::DRAGON_SPEED_MULT);
  const Vec2 open = GameData::SPAWN_POINT;
  const Vec2 step = Game::predict(open, {0, -1}, 1.0, 0.1, false);
  EXPECT_NEAR(step.distance_to(open), GameData::PLAYER_SPEED * 0.1, 1e-9);

  // Into a building: the hero ends where the server's resolve puts the reported point.
  const WorldLayout::Prop& house = first_building();
  const Vec2 outside = house.pos + Vec2{house.r + 0.6, 0.0};
  const Vec2 in = Game::predict(outside, {-1, 0}, 1.0, 0.5, false);
  const Vec2 server = WorldLayout::resolve(outside + Vec2{-GameData::PLAYER_SPEED * 0.5, 0},
                                           GameData::PLAYER_RADIUS);
  EXPECT_DOUBLE_EQ(in.x, server.x);
  EXPECT_DOUBLE_EQ(in.z, server.z);
  EXPECT_GE(in.distance_to(house.pos), house.r + GameData::PLAYER_RADIUS - 1e-6);

  // In the air only the flight bounds hold; on foot the same point is kept in the meadows.
  const Vec2 edge{0.0, -GameData::WORLD_HALF + 1.0};
  const Vec2 fly = Game::predict(edge, {0, -1}, GameData::DRAGON_SPEED_MULT, 1.0, true);
  EXPECT_NEAR(fly.z, edge.z - GameData::PLAYER_SPEED * GameData::DRAGON_SPEED_MULT, 1e-9);
  const Vec2 walk = Game::predict(edge, {0, -1}, GameData::DRAGON_SPEED_MULT, 1.0, false);
  EXPECT_GT(walk.z, -GameData::WORLD_HALF - 1e-6);
  const Vec2 far =
      Game::predict({0, GameData::FLIGHT_BOUNDS.min_z() + 1.0}, {0, -1}, 2.6, 1.0, true);
  EXPECT_GE(far.z, GameData::FLIGHT_BOUNDS.min_z());
}

TEST(GameRules, TheThrottleSendsAtMostFifteenMovesASecondAndOneAtRest) {
  struct Case {
    double dt;
    int min_sends, max_sends;  // over one second of moving
  };
  // The timer restarts at 1/15 s on each send: at 60 frames a second every fifth frame sends.
  for (const Case c : {Case{1.0 / 60, 12, 12}, Case{1.0 / 144, 14, 15}, Case{0.1, 10, 10}}) {
    Game::MoveThrottle t;
    int sent = 0;
    const int n = int(std::lround(1.0 / c.dt));
    for (int i = 0; i < n; ++i) sent += t.tick(c.dt, true);
    EXPECT_GE(sent, c.min_sends) << c.dt;
    EXPECT_LE(sent, c.max_sends) << c.dt;
    int after = 0;
    for (int i = 0; i < 3 * n; ++i) after += t.tick(c.dt, false);
    EXPECT_EQ(after, 1) << "one resting move, then silence";
  }
  // The first frame of moving after a long rest sends at once.
  Game::MoveThrottle t;
  for (int i = 0; i < 600; ++i) EXPECT_FALSE(t.tick(DT, false));
  EXPECT_TRUE(t.tick(DT, true));
  EXPECT_FALSE(t.tick(DT, true));
}

class GameLoopTest : public GameFixture {};

TEST_F(GameLoopTest, WalkingSendsThePredictionAndTheRestingPlaceOnce) {
  start(0.0, 20.0);
  key("W", true);
  frames(60);
  key("W", false);
  const auto moving = net.of("c_move");
  EXPECT_EQ(moving.size(), 12u) << "every fifth frame at 60 frames a second";
  EXPECT_EQ(moving.front()[3], 0) << "before the first snapshot the moves carry 0";
  EXPECT_NEAR(game->me_pos.z, 20.0 - 6.5, 0.2) << "up walks away from the camera";
  EXPECT_NEAR(game->me_yaw, 3.14159f, 1e-3f);
  frames(120);
  const auto all = net.of("c_move");
  ASSERT_EQ(all.size(), moving.size() + 1) << "exactly one more move, at rest";
  EXPECT_NEAR(all.back()[1][1].get<double>(), game->me_pos.z, 1e-4);
  EXPECT_NEAR(glm::distance(game->me->position(), Game::ground(game->me_pos)), 0.0f, 1e-4f);
}

TEST_F(GameLoopTest, WalkingIntoAHouseStopsAtItsWall) {
  const WorldLayout::Prop& house = first_building();
  start(house.pos.x + house.r + 3.0, house.pos.z);
  game->cam_yaw = 1.5707963f;  // camera on +x: up walks to -x, into the house
  key("W", true);
  frames(180);
  key("W", false);
  EXPECT_GE(game->me_pos.distance_to(house.pos), house.r + GameData::PLAYER_RADIUS - 1e-6);
  const Vec2 again = WorldLayout::resolve(game->me_pos, GameData::PLAYER_RADIUS);
  EXPECT_NEAR(again.distance_to(game->me_pos), 0.0, 1e-9) << "the server would keep it there";
}

TEST_F(GameLoopTest, TheServerPositionCountsOnlyWithANewSequenceNumber) {
  start(0.0, 20.0);
  key("W", true);
  frames(20);
  // The first snapshot after the welcome places the hero, however far it walked.
  snapshot(json{{"seq", 1}, {"x", 0.0}, {"z", 20.0}});
  EXPECT_EQ(game->seq, 1);
  EXPECT_DOUBLE_EQ(game->me_pos.z, 20.0);
  frames(20);
  EXPECT_EQ(net.calls.back()[3], 1) << "moves now carry the adopted number";
  const double predicted = game->me_pos.z;
  snapshot(json{{"seq", 1}, {"x", 0.0}, {"z", 19.0}});
  EXPECT_DOUBLE_EQ(game->me_pos.z, predicted) << "the same number: the prediction stands";
  // A clamped step: the server raised the number; the hero goes on from the server's place.
  snapshot(json{{"seq", 2}, {"x", 0.0}, {"z", 18.0}});
  EXPECT_DOUBLE_EQ(game->me_pos.z, 18.0);
  frames(10);
  key("W", false);
  EXPECT_EQ(net.calls.back()[3], 2);
  EXPECT_LT(game->me_pos.z, 18.0);
}

TEST_F(GameLoopTest, PanelsDeathAndSleepStopTheHeroButNotTheCamera) {
  struct Case {
    const char* name;
    std::function<void()> block;
  };
  const Case cases[] = {
      {"panel", [this] { hud.dialog = true; }},
      {"dead",
       [this] {
         snapshot(json{{"dead", true}});
       }},
      {"asleep",
       [this] {
         game->on_event(json{{"t", "song"}, {"state", "sleep"}, {"pids", {7}}, {"dur", 3.0}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hud.dialog = false;
    start(0.0, 20.0);
    snapshot(json{{"seq", 1}, {"x", 0.0}, {"z", 20.0}});
    key("W", true);
    frames(10);
    const size_t before = net.of("c_move").size();
    c.block();
    frames(1);
    const Vec2 held = game->me_pos;
    frames(60);
    EXPECT_EQ(game->me_pos, held) << "stopped at once";
    EXPECT_EQ(net.of("c_move").size(), before + 1) << "the resting place still goes out once";
    const float yaw = game->cam_yaw;
    key("E", true);
    frames(10);
    key("E", false);
    EXPECT_LT(game->cam_yaw, yaw) << "the camera still turns";
    // The right stick's up and down belong to the open window's list, not to the view.
    const float pitch = game->cam_pitch;
    pad_axis(SDL_CONTROLLER_AXIS_RIGHTY, 1.0f);
    frames(10);
    pad_axis(SDL_CONTROLLER_AXIS_RIGHTY, 0.0f);
    if (std::string(c.name) == "panel")
      EXPECT_EQ(game->cam_pitch, pitch);
    else
      EXPECT_NE(game->cam_pitch, pitch);
    key("W", false);
    net.calls.clear();
  }
  // Sleep lapses by itself.
  frames(200);
  const Vec2 rested = game->me_pos;
  key("W", true);
  frames(10);
  key("W", false);
  EXPECT_NE(game->me_pos, rested);
}

TEST_F(GameLoopTest, FlightAltitudeIsTheOwnFiguresAloneAndLandingResetsIt) {
  start(0.0, 20.0);
  snapshot(json{{"seq", 1}, {"mounted", true}, {"flying", true}, {"dragon", true}});
  EXPECT_TRUE(hud.flying);
  key("Space", true);
  frames(60);
  key("Space", false);
  EXPECT_NEAR(game->fly_alt, 6.0 + 14.0, 0.3);
  hud.lever = 1.0f;
  frames(600);
  EXPECT_DOUBLE_EQ(game->fly_alt, GameData::DRAGON_MAX_ALT);
  hud.lever = -1.0f;
  key("X", true);
  frames(600);
  key("X", false);
  EXPECT_DOUBLE_EQ(game->fly_alt, GameData::DRAGON_MIN_ALT);
  EXPECT_FLOAT_EQ(game->me->fly_alt, float(GameData::DRAGON_MIN_ALT));
  hud.lever = 0.0f;
  for (const json& m : net.of("c_move")) EXPECT_EQ(m.size(), 4u) << "no height on the wire";
  // The flight camera stands farther off.
  frames(60);
  const glm::vec3 focus = game->me->position() + glm::vec3(0, 1.6f + game->me->lift(), 0);
  EXPECT_NEAR(glm::distance(game->camera().position(), focus), 11.0f * 1.35f, 0.5f);
  snapshot(json{{"seq", 2}, {"mounted", false}, {"flying", false}});
  frames(1);
  EXPECT_DOUBLE_EQ(game->fly_alt, GameData::DRAGON_FLY_HEIGHT);
  EXPECT_FALSE(hud.flying);
}

TEST_F(GameLoopTest, TheFlightLiftEasesTowardTheEdgeBump) {
  const Vec2 edge{0.0, -GameData::WORLD_HALF - 10.0};
  ASSERT_GT(WorldLayout::fly_extra(edge), 5.0);
  start(edge.x, edge.z);
  snapshot(json{{"seq", 1}, {"x", edge.x}, {"z", edge.z}, {"mounted", true}, {"flying", true}});
  frames(1, 0.1);
  EXPECT_NEAR(game->fly_lift, 0.2 * WorldLayout::fly_extra(edge), 1e-6) << "min(1, 2 t) a frame";
  frames(600);
  EXPECT_NEAR(game->fly_lift, WorldLayout::fly_extra(edge), 1e-3);
  EXPECT_NEAR(game->me->position().y - Game::ground(edge).y, game->fly_lift, 1e-3);
}

TEST_F(GameLoopTest, FootstepsOnStoneInTheVillageAndOnGrassOutside) {
  for (const auto& [z, sound] : {std::pair{2.0, "step_stone -12"}, {40.0, "step_grass -12"}}) {
    start(0.0, z);
    sounds.clear();
    game->cam_yaw = 1.5707963f;  // walking along -x
    key("W", true);
    frames(60);  // 6.5 m
    key("W", false);
    EXPECT_EQ(sounds.size(), 3u) << z;
    for (const std::string& s : sounds) EXPECT_EQ(s, sound);
  }
}

TEST(GameRules, TheInteractionPromptNamesWhatIsInReach) {
  const int home = 4 * GameData::DUNGEON_SLOTS;  // the first home slot
  const Vec2 origin = WorldLayout::dungeon_origin(home);
  const Vec2 stash = origin + GameData::HOME_STASH_AT;
  const int crypt = 3;
  const Vec2 crypt_origin = WorldLayout::dungeon_origin(crypt);
  const Vec2 chest = crypt_origin + GameData::chest_local(GameData::dungeon_def(crypt));
  const WorldLayout::GatherSpot& spot = WorldLayout::gather_spots().front();
  const GameData::Material* mat = GameData::material(spot.kind);
  ASSERT_TRUE(mat);
  struct Case {
    Vec2 at;
    int slot;
    bool chest_closed;
    std::string gather;
    std::string label;
  };
  const Case cases[] = {
      {GameData::NPC_SMITH, -1, false, "", "Schmiede"},
      {GameData::NPC_TRADER, -1, false, "", "Handeln"},
      {GameData::NPC_BOARD, -1, false, "", "Aushang"},
      {GameData::NPC_ARENA_BOARD, -1, false, "", "Tafel"},
      {GameData::NPC_TAILOR, -1, false, "", "Schneider"},
      {GameData::NPC_STABLE, -1, false, "", "Stall"},
      {GameData::SHRINE_CENTER, -1, false, "", "Lesen"},
      {GameData::shrine_stone(0), -1, false, "", "Wecken"},
      {GameData::NPC_CAPTAIN, -1, false, "", "Reden"},
      {GameData::PASS_GATE, -1, false, "", "Pass"},
      {GameData::DUNGEON_PORTAL, -1, false, "", "Krypta"},
      {GameData::CAVE_PORTAL, -1, false, "", "Höhle"},
      {GameData::HOME_DOOR, -1, false, "", "Haus"},
      {crypt_origin + Vec2{0, 3}, crypt, false, "", "Verlassen"},
      {chest, crypt, true, "", "Truhe"},
      {chest, crypt, false, "", ""},  // an emptied chest is nothing to press
      {stash, home, false, "", "Lager"},
      {(origin + stash) * 0.5, home, false, "", "Verlassen"},  // stash and exit: the exit
      {spot.pos, -1, false, std::string(spot.kind), std::string(mat->verb)},
      {GameData::NPC_SMITH, -1, false, "herb", "Schmiede"},  // an NPC beats a gather spot
      {{60.0, 60.0}, -1, false, "", ""},
  };
  for (const Case& c : cases) {
    const Game::Prompt p = Game::prompt_at(c.at, c.slot, c.chest_closed, c.gather, false);
    EXPECT_EQ(p.label, c.label) << c.at.x << "," << c.at.z;
    EXPECT_EQ(p.shown, !c.label.empty()) << c.label;
  }
  EXPECT_FALSE(Game::prompt_at(GameData::NPC_SMITH, -1, false, "", true).shown) << "dead";
  EXPECT_EQ(Game::prompt_at(spot.pos, crypt, false, spot.kind, false).gather, "")
      << "no gathering inside a dungeon";
}

TEST_F(GameLoopTest, ThePromptFollowsTheHeroAndLeavingTheStashClosesIt) {
  start(GameData::NPC_SMITH.x, GameData::NPC_SMITH.z + 2.0);
  snapshot(json{{"seq", 1}});
  frames(1);
  EXPECT_TRUE(hud.interact_shown);
  EXPECT_EQ(hud.interact_label, "Schmiede");
  const int home = 4 * GameData::DUNGEON_SLOTS;
  game->on_event(json{{"t", "dungeon"}, {"slot", home}});
  const Vec2 stash = WorldLayout::dungeon_origin(home) + GameData::HOME_STASH_AT;
  snapshot(json{{"seq", 2}, {"x", stash.x}, {"z", stash.z}});
  frames(1);
  EXPECT_EQ(hud.interact_label, "Lager");
  snapshot(json{{"seq", 3}, {"x", stash.x + 6.0}, {"z", stash.z + 6.0}});
  frames(1);
  EXPECT_EQ(hud.stash_closed, 1);
}

TEST(GameRules, MusicAndAmbienceByPlace) {
  struct Case {
    int zone, slot;
    bool boss, moor;
    const char *music, *amb;
  };
  const int home = 4 * GameData::DUNGEON_SLOTS;
  const Case cases[] = {
      {0, -1, false, false, "music_village", "amb_day"},
      {0, -1, false, true, "music_village", "amb_moor"},
      {1, -1, false, false, "music_high", "amb_high"},
      {2, -1, false, false, "music_frost", "amb_high"},
      {3, -1, false, false, "music_high", "amb_moor"},
      {0, 2, false, false, "music_crypt", "amb_crypt"},
      {0, home, false, false, "music_village", "amb_hearth"},
      {0, 2, true, false, "music_boss", "amb_crypt"},
      {2, -1, true, false, "music_boss", "amb_high"},
  };
  for (const Case& c : cases) {
    const auto [m, a] = Game::music_for(c.zone, c.slot, c.boss, c.moor);
    EXPECT_EQ(m, c.music) << c.zone << " " << c.slot;
    EXPECT_EQ(a, c.amb) << c.zone << " " << c.slot;
  }
}

TEST_F(GameLoopTest, AStartAfterAReconnectLeavesNoDungeonBehind) {
  std::vector<bool> moods;
  std::vector<std::string> music;
  game->set_dungeon_mood([&](bool inside) { moods.push_back(inside); });
  game->set_music([&](std::string_view m, std::string_view) { music.emplace_back(m); });
  start(0.0, 20.0);
  game->on_event(json{{"t", "dungeon"}, {"slot", 2}});
  ASSERT_TRUE(game->dungeon);
  ASSERT_EQ(game->dungeon_slot, 2);
  EXPECT_EQ(music.back(), "music_crypt");
  // The connection is lost inside; the server puts the returning hero outside and says nothing.
  game->stop();
  start(0.0, 20.0);
  EXPECT_EQ(game->dungeon, nullptr);
  EXPECT_EQ(game->dungeon_slot, -1);
  EXPECT_EQ(game->chest, nullptr);
  EXPECT_FALSE(moods.back());
  EXPECT_EQ(music.back(), "music_village");
  EXPECT_EQ(game->root().find("dungeon"), nullptr);
}

}  // namespace
}  // namespace wz
