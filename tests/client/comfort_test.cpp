// The player's comforts: the settings keys come back as stored (and bad values as the limits),
// the server address is completed, the frame-rate step-down rule, the game menu's choices, the
// controls window capturing keys and pad buttons, the striped warning edge, and F11 / Alt+Enter.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>

#include "client/client_gl_support.h"
#include "client/frame_rate_guard.h"
#include "client/fx/fx.h"
#include "client/gfx.h"
#include "client/menu/comfort.h"
#include "client/menu/comfort_settings.h"
#include "client/menu/controls_window.h"
#include "client/menu/game_menu.h"
#include "client/panel_fixture.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui_button.h"
#include "engine/window.h"

namespace wz {
namespace {

// A settings file of its own for the running test. Process id and test name keep parallel runs
// apart, and the file is removed before and after, so each test begins as a first start. It must
// be created inside a test, as it asks for the current one, and declared before the Settings that
// use its path.
struct TempSettings {
  TempSettings()
      : path((std::filesystem::temp_directory_path() /
              ("wz_comfort_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg"))
                 .string()) {
    std::filesystem::remove(path);
  }
  ~TempSettings() { std::filesystem::remove(path); }
  std::string path;
};

TEST(ComfortSettings, EveryKeyComesBackAsStoredAndBadValuesAsTheLimits) {
  TempSettings tmp;
  {
    // The inner scope ends the first Settings object. What is read back below comes from a second
    // one, so it must have gone through the file.
    Settings file(tmp.path);
    ComfortSettings c(file);
    // Defaults of a first start.
    EXPECT_EQ(c.window().width, 0);
    EXPECT_EQ(c.ui_scale(), 100);
    EXPECT_FALSE(c.clear_warnings());
    EXPECT_DOUBLE_EQ(c.mouse_sensitivity(), 1.0);
    EXPECT_FALSE(c.invert_camera());
    EXPECT_EQ(c.server(), "");
    EXPECT_TRUE(c.gfx_automatic());

    WindowGeometry g;
    g.x = 40;
    g.y = -20;  // partly on a screen to the left
    g.width = 1600;
    g.height = 900;
    g.fullscreen = true;
    ASSERT_TRUE(c.store_window(g));
    c.store_ui_scale(130);
    c.store_clear_warnings(true);
    c.store_mouse_sensitivity(1.75);
    c.store_invert_camera(true);
    // The blanks around the address are cut off, as the read below shows.
    c.store_server("  play.example.net  ");
    file.store(Gfx::SECTION, Gfx::KEY, int64_t(1));
    c.store_gfx_automatic(false);
  }
  Settings file(tmp.path);
  // The second object is filled by load(), which reports whether the file could be read.
  ASSERT_TRUE(file.load());
  ComfortSettings c(file);
  const WindowGeometry g = c.window();
  EXPECT_EQ(g.x, 40);
  EXPECT_EQ(g.y, -20);
  EXPECT_EQ(g.width, 1600);
  EXPECT_EQ(g.height, 900);
  EXPECT_TRUE(g.fullscreen);
  EXPECT_EQ(c.ui_scale(), 130);
  EXPECT_TRUE(c.clear_warnings());
  EXPECT_DOUBLE_EQ(c.mouse_sensitivity(), 1.75);
  EXPECT_TRUE(c.invert_camera());
  EXPECT_EQ(c.server(), "play.example.net");
  EXPECT_FALSE(c.gfx_automatic());

  struct Bad {
    const char* section;
    const char* key;
    Settings::Value value;
  };
  // The values go in through the raw file, past the limits of the store functions, so reading has
  // to catch them. A later entry replaces an earlier one of the same key: after the loop "scale"
  // holds the text. The numbers are then set again one at a time.
  for (const Bad& b : {Bad{"ui", "scale", int64_t(400)}, Bad{"ui", "scale", int64_t(3)},
                       Bad{"controls", "mouse", 99.0}, Bad{"controls", "mouse", -1.0},
                       Bad{"window", "width", int64_t(20)}, Bad{"window", "x", int64_t(1) << 40},
                       Bad{"ui", "scale", std::string("groß")}})
    file.set(b.section, b.key, b.value);
  EXPECT_EQ(c.ui_scale(), 100) << "a text is no scale";
  file.set_int("ui", "scale", 400);
  EXPECT_EQ(c.ui_scale(), ComfortSettings::UI_SCALE_MAX);
  file.set_int("ui", "scale", 3);
  EXPECT_EQ(c.ui_scale(), ComfortSettings::UI_SCALE_MIN);
  // 117 is rounded to 120 on reading, while the 130 stored above came back unchanged.
  file.set_int("ui", "scale", 117);
  EXPECT_EQ(c.ui_scale(), 120) << "to the slider's steps";
  file.set_real("controls", "mouse", 99.0);
  EXPECT_DOUBLE_EQ(c.mouse_sensitivity(), ComfortSettings::MOUSE_MAX);
  // A stored width of 20 counts as no stored window, which gives the same 0 as a first start.
  EXPECT_EQ(c.window().width, 0) << "a window too small to play in is not restored";
  file.set_int("window", "width", 1024);
  EXPECT_EQ(c.window().width, 1024);
  // The width is valid again, but x still holds 1 << 40 from the loop. Only the position falls
  // back; the width of 1024 is kept.
  EXPECT_EQ(c.window().x, WindowConfig::CENTRED) << "a place far off every screen is centred";
}

TEST(ComfortSettings, TheServerAddressIsCompleted) {
  const char* fallback = "wss://built.in/ws";
  const std::pair<const char*, const char*> cases[] = {
      {"", fallback},
      {"   ", fallback},
      {"play.example.net", "wss://play.example.net/ws"},
      {"play.example.net:9000", "wss://play.example.net:9000/ws"},
      {" 127.0.0.1:8680/ws ", "wss://127.0.0.1:8680/ws"},
      {"ws://localhost:8680", "ws://localhost:8680/ws"},
      {"wss://a.example/game?x=1", "wss://a.example/game?x=1"},
  };
  for (const auto& [typed, url] : cases)
    EXPECT_EQ(ComfortSettings::server_url(typed, fallback), url) << '"' << typed << '"';
}

TEST(FrameRateGuard, StepsDownOneLevelAtATimeAndNeverOverThePlayersChoice) {
  // 20 frames a second on "Hoch": after ten seconds one step down, then measured anew.
  FrameRateGuard g(true);
  int stepped = -1, level = 2;
  // 199 frames of 0.05 s make 9.95 s, just short of the ten seconds, so nothing may happen yet.
  // The next frame completes the stretch with 200 frames in 10 s, which is 20 a second.
  for (int i = 0; i < 199; ++i) EXPECT_EQ(g.frame(0.05, level), -1) << i;
  stepped = g.frame(0.05, level);
  EXPECT_EQ(stepped, 1);
  EXPECT_NEAR(g.last_fps(), 20.0, 1e-9);
  // The guard only proposes a level. The caller applies it and passes the new one with the next
  // frames.
  level = stepped;
  // The measuring starts from zero after a step, so the second step takes another full 200 frames.
  for (int i = 0; i < 199; ++i) g.frame(0.05, level);
  EXPECT_EQ(g.frame(0.05, level), 0);
  // At the lowest level there is nothing to step to; the guard is done.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(g.frame(0.05, 0), -1);
  EXPECT_FALSE(g.armed());

  // Fast enough: the level stays, and the guard stops measuring.
  FrameRateGuard fast(true);
  // 400 frames at 30 a second last over 13 s, long enough for one whole stretch to be judged.
  // After that the guard is disarmed and a later slow scene would not lower the level.
  for (int i = 0; i < 400; ++i) EXPECT_EQ(fast.frame(1.0 / 30.0, 2), -1);
  EXPECT_FALSE(fast.armed());
  // Exactly 25 is fast enough.
  FrameRateGuard edge(true);
  // 260 frames of 0.04 s last 10.4 s, so the judgement at exactly 25 falls within the loop.
  for (int i = 0; i < 260; ++i) EXPECT_EQ(edge.frame(0.04, 2), -1);

  // A stretch cut by the login screen starts again; a chosen level is never stepped.
  FrameRateGuard paused(true);
  // 7.5 s before the pause and 3 s after it would pass ten seconds together. No step may come,
  // because pause() throws the first part away.
  for (int i = 0; i < 150; ++i) paused.frame(0.05, 2);
  paused.pause();
  for (int i = 0; i < 60; ++i) EXPECT_EQ(paused.frame(0.05, 2), -1);
  FrameRateGuard chosen(false);
  // 40 seconds at 10 frames a second would be slow enough for several steps, but this guard was
  // never armed.
  for (int i = 0; i < 400; ++i) EXPECT_EQ(chosen.frame(0.1, 2), -1);
  paused.disarm();
  for (int i = 0; i < 400; ++i) EXPECT_EQ(paused.frame(0.1, 2), -1);
}

// Both windows live in one interface without a game around them. Input stands before Ui because
// members are built in the order of declaration and the Ui is given its address. The windows are
// added in the constructor's body, when the bindings exist too.
struct MenuTest : ::testing::Test {
  MenuTest() : ui(client_test::panel_font(), &input) {
    ui.set_screen(1280, 720);
    menu = ui.root().add<GameMenu>();
    controls = ui.root().add<ControlsWindow>(bindings);
    controls->changed = [this] { ++changes; };
    ui.layout();
  }
  // Only the type and the scancode are filled in. The modifiers stay zero, so the event is the
  // bare key.
  static SDL_Event key(const char* name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name);
    return e;
  }
  static SDL_Event pad(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = uint8_t(b);
    return e;
  }
  Input input;
  Ui ui;
  KeyBindings bindings;
  GameMenu* menu = nullptr;
  ControlsWindow* controls = nullptr;
  int changes = 0;
};

TEST_F(MenuTest, EveryChoiceOfTheMenuAsksForItsActionAndClosesIt) {
  std::vector<std::string> asked;
  menu->options = [&] { asked.push_back("options"); };
  menu->controls = [&] { asked.push_back("controls"); };
  menu->logout = [&] { asked.push_back("logout"); };
  menu->quit = [&] { asked.push_back("quit"); };
  // A press closes the menu, so it is opened anew for each choice. The focus must return to the
  // first button every time, whatever was pressed before.
  for (size_t i = 0; i < GameMenu::CHOICES.size(); ++i) {
    menu->open_menu();
    ui.layout();
    ASSERT_TRUE(menu->visible());
    EXPECT_EQ(ui.focus(), menu->button(0)) << "the focus starts on \"Weiter\"";
    EXPECT_EQ(menu->button(int(i))->text(), GameMenu::CHOICES[i]);
    menu->button(int(i))->press();
    EXPECT_FALSE(menu->visible()) << GameMenu::CHOICES[i];
  }
  // "Weiter" has no callback here and adds nothing. The comparison also fixes the order and that
  // each action is asked for once.
  EXPECT_EQ(asked, (std::vector<std::string>{"options", "controls", "logout", "quit"}));
  // Escape closes it as well.
  menu->open_menu();
  EXPECT_TRUE(client_test::press_key(ui, input, "Escape"));
  EXPECT_FALSE(menu->visible());
}

TEST_F(MenuTest, TheControlsWindowTakesTheNextKeyOrButtonForTheFieldPressed) {
  controls->open_window();
  ui.layout();
  // The second argument is the column: 0 and 1 are the two keys of an action, 2 is its pad button.
  ui::Button* potion_key = controls->field("potion", 0);
  ASSERT_NE(potion_key, nullptr);
  EXPECT_EQ(potion_key->text(), "R");
  // Events pass through while nothing is waited for.
  EXPECT_FALSE(controls->capture_event(key("G", true)));

  potion_key->press();
  EXPECT_TRUE(controls->capturing());
  EXPECT_EQ(potion_key->text(), "…");
  EXPECT_TRUE(controls->capture_event(key("F", true)));
  // The waiting has ended with the press, yet the release must not reach the game, which never saw
  // the key go down.
  EXPECT_TRUE(controls->capture_event(key("F", false))) << "its release is swallowed too";
  EXPECT_FALSE(controls->capturing());
  EXPECT_EQ(bindings.find("potion")->keys, std::vector<std::string>{"F"});
  // A key serves one action only. "F" was on "interact", so the two swap and "interact" gets the
  // old key "R" instead of being left without one.
  EXPECT_EQ(controls->status(), "„F“ lag auf „Reden und benutzen“ – dort liegt jetzt „R“.");
  EXPECT_EQ(controls->field("interact", 0)->text(), "R");
  // The swap touches two actions but is reported as one change.
  EXPECT_EQ(changes, 1);

  // Escape stops waiting and changes nothing; Backspace empties the field.
  controls->field("potion", 1)->press();
  EXPECT_TRUE(controls->capture_event(key("Escape", true)));
  EXPECT_FALSE(controls->capturing());
  EXPECT_TRUE(controls->visible()) << "Escape only stopped the waiting";
  EXPECT_EQ(changes, 1);
  controls->field("move_left", 0)->press();
  controls->capture_event(key("Backspace", true));
  // Emptying the first field removes the entry from the list. The second key moves up and no blank
  // is left in its place.
  EXPECT_EQ(bindings.find("move_left")->keys, std::vector<std::string>{"Left"});
  EXPECT_EQ(changes, 2);

  // A pad field takes only a pad button; a refused key leaves the binding.
  controls->field("potion", 2)->press();
  EXPECT_TRUE(controls->capture_event(key("K", true)));
  // The key is swallowed although it does not fit the field, and the window goes on waiting for a
  // pad button.
  EXPECT_TRUE(controls->capturing());
  EXPECT_TRUE(controls->capture_event(pad(SDL_CONTROLLER_BUTTON_LEFTSTICK, true)));
  EXPECT_EQ(bindings.find("potion")->buttons, std::vector<std::string>{"leftstick"});
  // The binding stores SDL's name "leftstick", the field shows the player "L3".
  EXPECT_EQ(controls->field("potion", 2)->text(), "L3");
  controls->field("potion", 0)->press();
  controls->capture_event(key("F11", true));
  // F11 switches full screen and is refused, so the "F" from the first capture stays.
  EXPECT_EQ(bindings.find("potion")->keys, std::vector<std::string>{"F"});
  EXPECT_NE(controls->status().find("reserviert"), std::string::npos) << controls->status();
  // The fixed actions cannot be pressed at all.
  EXPECT_TRUE(controls->field("menu", 0)->disabled());

  controls->press_standard();
  EXPECT_EQ(controls->status(), ControlsWindow::TEXT_STANDARD);
  EXPECT_EQ(controls->field("potion", 0)->text(), "R");
  EXPECT_EQ(controls->field("interact", 0)->text(), "F");
  EXPECT_EQ(bindings.find("potion")->buttons, std::vector<std::string>{"dpup"});
}

TEST(ClearWarnings, TheWarningZoneGetsAStripedEdgeOnlyWhenAsked) {
  WZ_CLIENT_REQUIRE_GL();
  Scene scene;
  Fx::set_clear_warnings(false);
  Node* plain = Fx::warn_zone(scene.root(), {}, 5.0f, 1.4f);
  EXPECT_EQ(plain->children().size(), 2u);
  EXPECT_EQ(scene.find("fx_warn_stripes"), nullptr);
  Fx::set_clear_warnings(true);
  Node* clear = Fx::warn_zone(scene.root(), {}, 5.0f, 1.4f);
  // The switch is shared by all zones and is put back before the checks, so a failed ASSERT cannot
  // leave it on for other tests. The stripes are there all the same, as the zone reads it when it
  // is made.
  Fx::set_clear_warnings(false);
  ASSERT_EQ(clear->children().size(), 3u);
  const Node& stripes = *clear->children()[2];
  EXPECT_EQ(stripes.name(), "fx_warn_stripes");
  EXPECT_GT(stripes.position().y, Fx::WARN_DISC_LIFT) << "the edge lies on top of the disc";
  // It goes with the warning.
  scene.update(1.5);
  EXPECT_EQ(scene.find("fx_warn_stripes"), nullptr);
}

TEST(ComfortKeys, F11AndAltEnterToggleFullScreenAndTheWindowIsRemembered) {
  WZ_CLIENT_REQUIRE_GL();
  TempSettings tmp;
  Settings file(tmp.path);
  Window* w = client_test::gl_window();
  // Full screen needs only the window and the settings, so the other parts are null.
  Comfort c(Comfort::Parts{w, nullptr, nullptr, &file, nullptr, nullptr, false, false});
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F11;
  EXPECT_TRUE(c.filter(e));
  // A driver may refuse full screen, and then the rest of the test has nothing to check.
  if (!w->fullscreen()) GTEST_SKIP() << "this video driver offers no full screen";
  // The file is read through a second object, which shows that the toggle wrote it at once and not
  // on leaving the game.
  Settings read(tmp.path);
  ASSERT_TRUE(read.load());
  EXPECT_TRUE(read.get_bool("window", "fullscreen"));
  // Return alone is the chat key, not a toggle; with Alt it leaves full screen.
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  // The event is reused with only its scancode changed, so no modifier is set yet.
  EXPECT_FALSE(c.filter(e));
  EXPECT_TRUE(w->fullscreen());
  e.key.keysym.mod = KMOD_LALT;
  EXPECT_TRUE(c.filter(e));
  EXPECT_FALSE(w->fullscreen());
  ASSERT_TRUE(read.load());
  // The default is true here, so a missing key would fail the check. Only a stored false passes.
  EXPECT_FALSE(read.get_bool("window", "fullscreen", true));
  // The next start opens the window that way (the test window is smaller than the least size
  // kept, so only the full-screen state is taken).
  read.set_bool("window", "fullscreen", true);
  WindowConfig cfg;
  Comfort::window_config(read, cfg);
  EXPECT_TRUE(cfg.fullscreen);
  EXPECT_EQ(cfg.width, WindowConfig().width);
}

}  // namespace
}  // namespace wz
