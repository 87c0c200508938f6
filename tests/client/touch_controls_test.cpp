// The on-screen controls: the joystick follows its one finger (or the mouse) from where it came
// down, the altitude lever from its middle, a round button reacts only on its face, counts its
// cooldown down and fades its flash; inside the interface they keep the presses that land on
// them, so the game view never turns the camera under the joystick.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "client/game.h"
#include "client/game_fixture.h"
#include "client/hud/hud.h"
#include "client/touch_controls.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_button.h"
#include "rules/game_data.h"

namespace wz {
namespace {

using PE = ui::PointerEvent;

PE pointer(PE::Type type, glm::vec2 pos, int finger = 0) {
  PE e;
  e.type = type;
  e.pos = pos;
  e.global = pos;
  e.pointer = finger;
  return e;
}

TEST(TouchControls, TheJoystickFollowsItsFingerFromWhereItCameDown) {
  TouchControls::Joystick j;
  j.set_layout_rect(Rect(0, 0, 360, 300));
  EXPECT_EQ(j.centre(), glm::vec2(180, 150)) << "drawn in the middle while idle";
  ASSERT_TRUE(j.on_pointer(pointer(PE::Type::Press, {100, 200})));
  EXPECT_EQ(j.tracked(), 0);
  EXPECT_EQ(j.centre(), glm::vec2(100, 200));
  EXPECT_FALSE(j.on_pointer(pointer(PE::Type::Press, {50, 50}, 1))) << "a second finger";
  j.on_pointer(pointer(PE::Type::Move, {140, 200}));
  EXPECT_NEAR(j.value.x, 0.5f, 1e-6f);
  j.on_pointer(pointer(PE::Type::Move, {100, 200}, 1));
  EXPECT_NEAR(j.value.x, 0.5f, 1e-6f) << "the other finger moves nothing";
  j.on_pointer(pointer(PE::Type::Move, {100, 400}));
  EXPECT_NEAR(glm::length(j.value), 1.0f, 1e-6f) << "limited to the ring";
  EXPECT_NEAR(j.value.y, 1.0f, 1e-6f);
  j.on_pointer(pointer(PE::Type::Release, {100, 400}));
  EXPECT_EQ(j.value, glm::vec2(0.0f));
  EXPECT_EQ(j.tracked(), TouchControls::NO_POINTER);
  // Hidden while held (a cancel from the interface): it lets go.
  j.on_pointer(pointer(PE::Type::Press, {100, 200}, 3));
  j.on_pointer(pointer(PE::Type::Move, {150, 200}, 3));
  j.on_pointer(pointer(PE::Type::Cancel, {0, 0}, -1));
  EXPECT_EQ(j.value, glm::vec2(0.0f));
  EXPECT_EQ(j.tracked(), TouchControls::NO_POINTER);
  // The mouse counts as its own finger and is kept too.
  EXPECT_TRUE(j.on_pointer(pointer(PE::Type::Press, {200, 100}, -1)));
  EXPECT_EQ(j.tracked(), -1);
}

TEST(TouchControls, TheLeverMeasuresFromItsMiddleAndSpringsBack) {
  TouchControls::AltLever l;
  l.set_layout_rect(Rect(0, 0, 130, 300));
  ASSERT_TRUE(l.on_pointer(pointer(PE::Type::Press, {65, 150 - 55})));
  EXPECT_NEAR(l.value, 0.5f, 1e-6f);
  l.on_pointer(pointer(PE::Type::Move, {65, 290}));
  EXPECT_FLOAT_EQ(l.value, -1.0f);
  l.on_pointer(pointer(PE::Type::Release, {65, 290}));
  EXPECT_FLOAT_EQ(l.value, 0.0f);
}

TEST(TouchControls, ARoundButtonReactsOnItsFaceAndCountsDown) {
  TouchControls::SkillButton b("Schuss", "1");
  b.set_layout_rect(Rect(0, 0, 120, 120));
  int presses = 0;
  b.pressed = [&] { ++presses; };
  EXPECT_FALSE(b.on_pointer(pointer(PE::Type::Press, {4, 4}))) << "a corner is not the face";
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(b.on_pointer(pointer(PE::Type::Press, {60, 110})));
  EXPECT_EQ(presses, 1);
  EXPECT_FLOAT_EQ(b.flash, 1.0f);
  b.update(0.1f);
  EXPECT_NEAR(b.flash, 0.6f, 1e-6f);
  b.cooldown_total = 8.0f;
  b.cooldown = 2.2f;
  EXPECT_EQ(b.face_text(), "3");
  b.update(1.0f);
  EXPECT_EQ(b.face_text(), "2");
  b.update(5.0f);
  EXPECT_FLOAT_EQ(b.cooldown, 0.0f);
  EXPECT_EQ(b.face_text(), "Schuss");
}

Font& font() {
  static Font f;
  static bool loaded = f.load_default();
  EXPECT_TRUE(loaded) << f.error();
  return f;
}

SDL_Event mouse(Uint32 type, glm::vec2 p) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = int(p.x);
    e.motion.y = int(p.y);
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(p.x);
    e.button.y = int(p.y);
  }
  return e;
}

TEST(TouchControls, OnScreenTheControlsKeepTheirPressesFromTheGame) {
  Input input;
  Ui ui(font(), &input);
  ui.set_screen(1280, 720);
  Game game;  // no world is needed for the buttons
  client_test::CallRecorder net;
  game.set_link(&net);
  Hud overlay(ui.root(), game);
  overlay.connect(game);
  overlay.show(true);
  overlay.set_joystick_shown(true);
  overlay.set_interact(true, "Reden");
  ui.layout();

  // The mouse on the joystick moves the joystick and nothing else.
  const Rect js = overlay.joystick_control()->global_rect();
  const glm::vec2 at = js.center();
  auto send = [&](const SDL_Event& e) { return ui.handle(e, input.handle(e)); };
  EXPECT_TRUE(send(mouse(SDL_MOUSEBUTTONDOWN, at))) << "not handed on as a camera drag";
  EXPECT_TRUE(send(mouse(SDL_MOUSEMOTION, at + glm::vec2(40, 0))));
  EXPECT_NEAR(overlay.joystick().x, 0.5f, 0.02f);
  EXPECT_TRUE(send(mouse(SDL_MOUSEBUTTONUP, at + glm::vec2(40, 0))));
  EXPECT_EQ(overlay.joystick(), glm::vec2(0.0f));
  // Beside the controls the press is the game's.
  EXPECT_FALSE(send(mouse(SDL_MOUSEBUTTONDOWN, {640, 300})));
  send(mouse(SDL_MOUSEBUTTONUP, {640, 300}));

  // The round buttons send their requests.
  const Rect ib = overlay.interact_button()->global_rect();
  EXPECT_TRUE(send(mouse(SDL_MOUSEBUTTONDOWN, ib.center())));
  send(mouse(SDL_MOUSEBUTTONUP, ib.center()));
  const Rect pb = overlay.potion_button()->global_rect();
  send(mouse(SDL_MOUSEBUTTONDOWN, pb.center()));
  send(mouse(SDL_MOUSEBUTTONUP, pb.center()));
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"c_interact"}), json::array({"x_potion"})}));
  // The joystick is only there with --touch or a touch screen.
  overlay.set_joystick_shown(false);
  ui.layout();
  EXPECT_FALSE(send(mouse(SDL_MOUSEBUTTONDOWN, at)));
  send(mouse(SDL_MOUSEBUTTONUP, at));

  // Fallen in the frost: the death window names the place, holds the keys back and takes the
  // pad's focus, and its button asks for the respawn.
  EXPECT_FALSE(overlay.dialog_open());
  overlay.update_self(json{{"dead", true}, {"x", 0.0}, {"z", -420.0}}, "Aldric", {});
  ui.layout();
  EXPECT_TRUE(overlay.dialog_open());
  EXPECT_EQ(overlay.respawn_button()->text(), "Am Frostgrat wiederbeleben");
  overlay.focus_death_button();
  EXPECT_EQ(ui.focus(), overlay.respawn_button());
  net.calls.clear();
  const glm::vec2 rb = overlay.respawn_button()->global_rect().center();
  send(mouse(SDL_MOUSEBUTTONDOWN, rb));
  send(mouse(SDL_MOUSEBUTTONUP, rb));
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"c_respawn"})}));
  overlay.update_self(json{{"dead", false}}, "Aldric", {});
  EXPECT_FALSE(overlay.dialog_open());
}

TEST(TouchControls, TheSkillClusterFollowsTheBarAndFlight) {
  Input input;
  Ui ui(font(), &input);
  ui.set_screen(1280, 720);
  Game game;
  Hud overlay(ui.root(), game);
  overlay.connect(game);
  overlay.set_skills(GameData::skill_bar("ranger", ""));
  EXPECT_TRUE(overlay.skill_button(3)->visible());
  EXPECT_FALSE(overlay.skill_button(4)->visible()) << "four skills without a secondary class";
  EXPECT_EQ(overlay.skill_button(0)->label, "Schuss");
  overlay.set_flying(true);
  EXPECT_FALSE(overlay.skill_button(0)->visible());
  EXPECT_TRUE(overlay.lever()->visible());
  overlay.set_flying(false);
  EXPECT_TRUE(overlay.skill_button(3)->visible());
  EXPECT_FALSE(overlay.skill_button(4)->visible()) << "still four after landing";
  // Cooldowns follow the snapshot only when they differ by more than 0.3 s.
  std::vector<int> costs = {0, 18, 12, 10};
  overlay.update_self(json{{"cds", {3.0, 0, 0, 0}}, {"mp", 11}}, "Aldric", costs);
  EXPECT_FLOAT_EQ(overlay.skill_button(0)->cooldown, 3.0f);
  overlay.skill_button(0)->update(0.15f);
  overlay.update_self(json{{"cds", {2.95, 0, 0, 0}}, {"mp", 11}}, "Aldric", costs);
  EXPECT_FLOAT_EQ(overlay.skill_button(0)->cooldown, 2.85f) << "its own countdown stands";
  overlay.update_self(json{{"cds", {0.0, 0, 0, 0}}, {"mp", 11}}, "Aldric", costs);
  EXPECT_FLOAT_EQ(overlay.skill_button(0)->cooldown, 0.0f) << "a reset is taken at once";
  EXPECT_FALSE(overlay.skill_button(1)->usable) << "not enough mana";
  EXPECT_FALSE(overlay.skill_button(2)->usable);
  EXPECT_TRUE(overlay.skill_button(3)->usable);
  overlay.set_pad_hints(true);
  EXPECT_EQ(overlay.skill_button(0)->hint, "A");
  EXPECT_EQ(overlay.target_button()->hint, "LB");
  overlay.set_pad_hints(false);
  EXPECT_EQ(overlay.skill_button(4)->hint, "5");
}

}  // namespace
}  // namespace wz
