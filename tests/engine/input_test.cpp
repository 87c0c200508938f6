/*
 * Feeds hand-made SDL events to Input and checks what comes out, without a window or a real
 * device. Each event passes through handle(), which updates the held state and returns an
 * InputEvent saying what this one event did. Held state lasts from event to event, while presses,
 * wheel and typed text belong to a frame and are cleared by begin_frame(). The cases therefore
 * depend on the order of their calls, and most start from a fresh Input.
 */
#include "engine/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace wz {
namespace {

// Only the scancode is filled in, not the key symbol, so a binding by printed letter would find
// nothing here.
SDL_Event key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat;
  return e;
}

SDL_Event button(SDL_GameControllerButton b, bool down, int pad = 0) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = uint8_t(b);
  e.cbutton.which = pad;
  return e;
}

SDL_Event axis(SDL_GameControllerAxis a, float v, int pad = 0) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = uint8_t(a);
  // The cast cuts toward zero: -0.25 becomes -8191, just inside a dead zone of 0.25, and -1.0
  // becomes -32767.
  e.caxis.value = int16_t(v * 32767);
  e.caxis.which = pad;
  return e;
}

TEST(InputActions, TheGameTableIsInstalledWithItsDeadZone) {
  Input in;
  for (const char* name : {"move_left", "cam_down", "skill_0", "skill_5", "fly_up", "character",
                           "ui_accept", "ui_cancel", "ui_left"})
    EXPECT_GE(in.action_id(name), 0) << name;
  EXPECT_FLOAT_EQ(in.dead_zone("move_left"), 0.25f);
  // An action that exists keeps its dead zone when it is added again.
  in.add_action("move_left", 0.6f);
  EXPECT_FLOAT_EQ(in.dead_zone("move_left"), 0.25f);
  // An unknown key, an unknown action and an axis without a direction are each refused.
  EXPECT_FALSE(in.bind_key("move_left", "NoSuchKey"));
  EXPECT_FALSE(in.bind_button("nope", "a"));
  EXPECT_FALSE(in.bind_axis("move_left", "leftx", 0));
}

TEST(InputActions, KeysDriveActionsByPhysicalPosition) {
  Input in;
  InputEvent ev = in.handle(key(SDL_SCANCODE_A, true));
  EXPECT_TRUE(ev.pressed("move_left"));
  EXPECT_FALSE(ev.pressed("move_right"));
  EXPECT_TRUE(in.pressed("move_left"));
  EXPECT_TRUE(in.just_pressed("move_left"));
  EXPECT_FLOAT_EQ(in.strength("move_left"), 1.0f);
  // Holding both bound keys: letting go of one keeps the action held.
  in.handle(key(SDL_SCANCODE_LEFT, true));
  ev = in.handle(key(SDL_SCANCODE_A, false));
  EXPECT_FALSE(ev.released("move_left"));
  EXPECT_TRUE(in.pressed("move_left"));
  ev = in.handle(key(SDL_SCANCODE_LEFT, false));
  EXPECT_TRUE(ev.released("move_left"));
  EXPECT_TRUE(ev.released("ui_left"));  // the arrow also drives UI navigation
  in.begin_frame();
  EXPECT_FALSE(in.just_pressed("move_left"));
  // A key repeat is an echo: not a new press unless asked for.
  in.handle(key(SDL_SCANCODE_1, true));
  ev = in.handle(key(SDL_SCANCODE_1, true, true));
  EXPECT_FALSE(ev.pressed("skill_0"));
  EXPECT_TRUE(ev.pressed("skill_0", true));
}

TEST(InputActions, OneEventCanDriveSeveralActions) {
  Input in;
  InputEvent ev = in.handle(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
  EXPECT_TRUE(ev.pressed("interact"));
  EXPECT_TRUE(ev.pressed("mount"));
  EXPECT_TRUE(ev.pressed("ui_down"));
  ev = in.handle(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f));
  EXPECT_TRUE(ev.pressed("skill_5"));
  EXPECT_TRUE(ev.pressed("fly_up"));
  // Key 6 drives skill_5 too, but not fly_up.
  Input k;
  // A fresh Input is used because the trigger still holds both actions in the first one.
  ev = k.handle(key(SDL_SCANCODE_6, true));
  EXPECT_TRUE(ev.pressed("skill_5"));
  EXPECT_FALSE(ev.is_action("fly_up"));
}

TEST(InputActions, StickStrengthStartsPastTheDeadZone) {
  struct Case {
    float value;
    bool held;
    float strength;
  };
  // Strength is rescaled so that it runs from 0 at the dead zone to 1 at full throw.
  for (const Case& c : std::vector<Case>{{-0.2f, false, 0.0f},
                                         {-0.25f, false, 0.0f},
                                         {-0.625f, true, 0.5f},
                                         {-1.0f, true, 1.0f},
                                         {0.9f, false, 0.0f}}) {
    // With a dead zone of 0.25, a throw of 0.625 gives (0.625 - 0.25) / (1 - 0.25) = 0.5. Exactly
    // 0.25 does not count as held, and 0.9 points the other way. Each case has its own Input, so
    // no earlier position lingers.
    Input in;
    in.handle(axis(SDL_CONTROLLER_AXIS_LEFTX, c.value));
    EXPECT_EQ(in.pressed("move_left"), c.held) << c.value;
    EXPECT_NEAR(in.strength("move_left"), c.strength, 1e-3f) << c.value;
  }
  // The UI actions have their own, wider dead zone on the same stick.
  Input in;
  // 0.4 lies past the dead zone of move_down but inside that of ui_down; 0.8 lies past both.
  in.handle(axis(SDL_CONTROLLER_AXIS_LEFTY, 0.4f));
  EXPECT_TRUE(in.pressed("move_down"));
  EXPECT_FALSE(in.pressed("ui_down"));
  in.handle(axis(SDL_CONTROLLER_AXIS_LEFTY, 0.8f));
  EXPECT_TRUE(in.pressed("ui_down"));
  // Moving within the held range reports a change of strength but no new press.
  InputEvent ev = in.handle(axis(SDL_CONTROLLER_AXIS_LEFTY, 0.9f));
  EXPECT_TRUE(ev.is_action("move_down"));
  EXPECT_FALSE(ev.pressed("move_down"));
  ev = in.handle(axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f));
  EXPECT_TRUE(ev.released("move_down"));
}

TEST(InputActions, MoveVectorIsAtMostOneLong) {
  Input in;
  in.handle(key(SDL_SCANCODE_D, true));
  in.handle(key(SDL_SCANCODE_S, true));
  glm::vec2 v = in.vector("move_left", "move_right", "move_up", "move_down");
  // Both keys give full strength; (1, 1) is 1.414 long and is scaled to length 1, so each part is
  // 0.7071. Down counts as positive y.
  EXPECT_NEAR(v.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(v.y, 0.7071f, 1e-3f);
  // Keyboard and stick on the same action: the stronger one counts.
  in.handle(axis(SDL_CONTROLLER_AXIS_LEFTX, 0.4f));
  // D is still held at full strength, so the weaker stick changes nothing.
  EXPECT_FLOAT_EQ(in.strength("move_right"), 1.0f);
}

TEST(InputActions, LosingFocusOrAPadLetsEverythingGo) {
  Input in;
  in.handle(key(SDL_SCANCODE_W, true));
  in.handle(button(SDL_CONTROLLER_BUTTON_A, true, 3));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // A key let go while another window has the focus may send no key-up here, so without this reset
  // the action could stay held.
  in.handle(focus);
  EXPECT_FALSE(in.pressed("move_up"));
  EXPECT_FALSE(in.pressed("skill_0"));
  in.handle(button(SDL_CONTROLLER_BUTTON_A, true, 3));
  EXPECT_TRUE(in.pressed("skill_0"));
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // The id matches the pad whose button is held. No button-up is fed in, so the removal itself
  // must report the release.
  gone.cdevice.which = 3;
  InputEvent ev = in.handle(gone);
  EXPECT_TRUE(ev.released("skill_0"));
  EXPECT_EQ(in.pad_count(), 0);
}

TEST(InputPointer, TouchFingersGetSlotsAndMouseEmulationIsFlagged) {
  Input in;
  in.set_view_size(1000, 500);
  EXPECT_FALSE(in.has_touch_screen());
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  // The finger ids 77 and 12 are arbitrary; slots count up from 0 in order of touch. Positions
  // arrive as 0 to 1 and are scaled by the view: 0.5 * 1000 = 500 and 0.2 * 500 = 100.
  InputEvent a = in.handle(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
  InputEvent b = in.handle(finger(SDL_FINGERDOWN, 12, 0.1f, 0.2f));
  EXPECT_EQ(a.touch_index, 0);
  EXPECT_EQ(b.touch_index, 1);
  EXPECT_FLOAT_EQ(a.pos.x, 500);
  EXPECT_FLOAT_EQ(b.pos.y, 100);
  EXPECT_TRUE(in.has_touch_screen());
  in.handle(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
  InputEvent c = in.handle(finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f));
  EXPECT_EQ(c.touch_index, 0);  // the freed slot is reused
  EXPECT_EQ(in.touches().size(), 2u);

  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks the mouse events it makes from touches with this id; the 0 set further down stands
  // for a real mouse.
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  EXPECT_TRUE(Input::is_emulated_mouse(m));
  EXPECT_TRUE(in.handle(m).emulated);
  m.button.which = 0;
  EXPECT_FALSE(Input::is_emulated_mouse(m));
  in.handle(m);
  EXPECT_TRUE(in.mouse_down(SDL_BUTTON_LEFT));
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = -2;
  EXPECT_FLOAT_EQ(in.handle(w).wheel, -2);
  EXPECT_FLOAT_EQ(in.wheel(), -2);
  // Wheel movement belongs to one frame; without this reset a single notch would keep scrolling.
  in.begin_frame();
  EXPECT_FLOAT_EQ(in.wheel(), 0);
}

TEST(InputText, TypedTextGathersPerFrame) {
  Input in;
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "Grü");
  in.handle(t);
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "ße");
  // Two events in one frame are joined in order of arrival, as SDL may deliver typed text in
  // pieces.
  in.handle(t);
  EXPECT_EQ(in.text_entered(), "Grüße");
  in.begin_frame();
  EXPECT_EQ(in.text_entered(), "");
}

}  // namespace
}  // namespace wz
