// The heads-up display: the quest tracker's lines in every quest state, the death window's
// respawn place by zone, chat colours and the input's limits, notices replacing each other,
// floating numbers ageing out, the windows taking the focus they should and keeping the pad
// inside, Escape closing the topmost one, windows fitted to a short screen, and the name plates
// culled and kept readable in a camp of wolves.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/game_fixture.h"
#include "client/panel_fixture.h"
#include "client/hud/hud.h"
#include "client/hud/hud_widgets.h"
#include "client/hud/minimap.h"
#include "client/hud/party_frames.h"
#include "client/hud/unit_frame.h"
#include "engine/camera.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "engine/ui_panel.h"
#include "engine/ui_rich_text.h"
#include "engine/ui_slider.h"
#include "engine/ui_text_field.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

// Both locals are static, so the default font is loaded once, on the first call, and outlives
// every Ui built on it. The expectation is checked on each call, so a failed load shows up in
// every test that asks for the font.
Font& font() {
  static Font f;
  static bool loaded = f.load_default();
  EXPECT_TRUE(loaded) << f.error();
  return f;
}

// A HUD on a 1280 x 720 interface over a game view without a world, its requests recorded.
struct HudFixture : ::testing::Test {
  // The initialiser list wires ui to input and hud to ui's root and to game. The closing layout
  // gives the widgets their rectangles for the 1280 x 720 screen before a test reads focus or
  // positions.
  HudFixture() : ui(font(), &input), hud(ui.root(), game) {
    ui.set_screen(1280, 720);
    // Requests the windows make land in net.calls as JSON arrays such as ["c_respawn"], which the
    // tests compare directly.
    game.set_link(&net);
    hud.connect(game);
    hud.subscribe(bus);
    hud.show(true);
    ui.layout();
  }
  bool key(const char* name) { return client_test::press_key(ui, input, name); }
  // Members are built in the order declared here: ui takes the address of input, and hud needs ui
  // and game, so hud has to stay below those three.
  Input input;
  Ui ui;
  Game game;
  client_test::CallRecorder net;
  Hud hud;
  EventBus bus;
};

// Flattens tracker lines for comparison: a line's own text, then its further pieces, then a "|".
// Two lines "A" and "B" become "A|B|", and no lines give an empty string. Colours and boldness are
// lost and must be checked on the lines themselves.
std::string texts(const std::vector<Hud::Line>& lines) {
  std::string out;
  for (const Hud::Line& l : lines) {
    out += l.text;
    for (const auto& m : l.more) out += m.first;
    out += "|";
  }
  return out;
}

TEST(HudRules, TheTrackerShowsEachQuestState) {
  const json hunting = {
      {"quest", {{"title", "Wölfe vor dem Tor"}, {"type", "wolf"}, {"count", 3}, {"need", 5}}},
      {"qgiver", "Hauptmann Edrik"}};
  const json done = {
      {"quest", {{"title", "Wölfe vor dem Tor"}, {"type", "wolf"}, {"count", 5}, {"need", 5}}},
      {"qgiver", "Hauptmann Edrik"}};
  // An empty quest object together with qready means a giver is waiting; with qready false, as in
  // the next record, the tracker has nothing to say.
  const json ready = {{"quest", json::object()}, {"qready", true}, {"qgiver", "Späherin Ylva"}};
  const json idle = {{"quest", json::object()}, {"qready", false}, {"qgiver", ""}};
  // Read from the game data, so renaming the mob does not break the expected text.
  const std::string wolf(GameData::find_mob("wolf")->name);
  EXPECT_EQ(texts(Hud::tracker_lines(hunting, {})), "Wölfe vor dem Tor|" + wolf + "  3/5|");
  // Reaching 5 of 5 keeps the count line and adds a third line that sends the player back to the
  // giver.
  std::vector<Hud::Line> d = Hud::tracker_lines(done, {});
  EXPECT_EQ(texts(d), "Wölfe vor dem Tor|" + wolf + "  5/5|Zurück zu Hauptmann Edrik|");
  EXPECT_TRUE(d[0].bold);
  EXPECT_EQ(d[0].color, Hud::GOLD);
  EXPECT_EQ(d[2].color, Hud::LIGHT_GREEN);
  std::vector<Hud::Line> r = Hud::tracker_lines(ready, {});
  EXPECT_EQ(texts(r), "Späherin Ylva hat eine Aufgabe für dich.|");
  EXPECT_EQ(r[0].color, Hud::GOLD) << "the giver's name in gold";
  EXPECT_TRUE(Hud::tracker_lines(idle, {}).empty());

  // The day's tasks add a line: grey while some are open, green when all are done.
  const json some = {{"tasks", {{"a", 1, 3, false}, {"b", 3, 3, true}, {"c", 0, 2, false}}}};
  // Four values per row keep this an array of arrays; rows of exactly two values with a string
  // first would be read as an object by the JSON library's brace syntax.
  const json all = {{"tasks", {{"a", 3, 3, true}, {"b", 3, 3, true}}}};
  std::vector<Hud::Line> s = Hud::tracker_lines(idle, some);
  ASSERT_EQ(s.size(), 1u);
  // The numbers count finished tasks, not progress within them: only "b" carries true, so it is 1
  // of 3, where summed progress would have given 4 of 8.
  EXPECT_EQ(s[0].text, "Tagesaufgaben 1/3");
  EXPECT_EQ(s[0].color, Hud::LIGHT_GREY);
  // With a quest running too, the task line comes after the quest's lines, hence back().
  std::vector<Hud::Line> a = Hud::tracker_lines(hunting, all);
  EXPECT_EQ(a.back().text, "Tagesaufgaben 2/2");
  EXPECT_EQ(a.back().color, Hud::LIGHT_GREEN);
}

TEST_F(HudFixture, TheTrackerAppearsWithTextAndFollowsTheQuest) {
  EXPECT_FALSE(hud.tracker()->visible()) << "hidden while empty";
  // This record has no "quest" key at all; the tracker must treat that like the empty object sent
  // at the end of the test.
  hud.update_self({{"qready", true}, {"qgiver", "Hauptmann Edrik"}}, "Aldric", {});
  EXPECT_TRUE(hud.tracker()->visible());
  EXPECT_EQ(hud.tracker_text()->plain_text(), "Hauptmann Edrik hat eine Aufgabe für dich.");
  hud.update_self(
      {{"quest", {{"title", "Erste Jagd"}, {"type", "wolf"}, {"count", 0}, {"need", 4}}},
       {"qgiver", "Hauptmann Edrik"}},
      "Aldric", {});
  // Searching for parts is enough here, as the exact wording and order are covered by the
  // tracker_lines test.
  EXPECT_NE(hud.tracker_text()->plain_text().find("Erste Jagd"), std::string::npos);
  EXPECT_NE(hud.tracker_text()->plain_text().find("0/4"), std::string::npos);
  hud.update_self({{"quest", json::object()}}, "Aldric", {});
  EXPECT_FALSE(hud.tracker()->visible());
}

TEST_F(HudFixture, TheDeathWindowNamesTheRespawnPlaceOfTheZone) {
  // Indexed by zone number, so the order must match the zones 0 to 3.
  const char* expected[] = {"Im Dorf wiederbeleben", "Am Pass wiederbeleben",
                            "Am Frostgrat wiederbeleben", "Am Dämmertor wiederbeleben"};
  for (int zone = 0; zone < 4; ++zone) {
    const Vec2 at = WorldLayout::zone_entry(zone);
    // Guards the table lookup: if the entry point lay in another zone, the button would rightly
    // show another zone's text and the comparison would mean nothing.
    ASSERT_EQ(WorldLayout::zone_of(at), zone);
    hud.update_self({{"dead", true}, {"x", at.x}, {"z", at.z}}, "Aldric", {});
    EXPECT_EQ(hud.respawn_button()->text(), expected[zone]) << "zone " << zone;
    EXPECT_TRUE(hud.death_window()->visible());
  }
  EXPECT_TRUE(hud.dialog_open()) << "the death window holds the keys back";
  ui.cancel();
  EXPECT_TRUE(hud.death_window()->visible()) << "Escape does not close it";
  EXPECT_TRUE(hud.death_window()->visible());
  // Return acts on the focused widget, so the button is given the focus explicitly before the key
  // is pressed.
  hud.focus_death_button();
  EXPECT_EQ(ui.focus(), hud.respawn_button());
  EXPECT_TRUE(key("Return"));
  // Comparing the whole list also proves that the four updates and the cancel before it sent
  // nothing.
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"c_respawn"})}));
  // A record with dead set to false takes the window down; no position is needed for that.
  hud.update_self({{"dead", false}}, "Aldric", {});
  EXPECT_FALSE(hud.death_window()->visible());
  EXPECT_FALSE(hud.dialog_open());
}

TEST_F(HudFixture, ChatLinesTakeTheirColoursAndTheInputItsLimits) {
  // An empty sender makes a system line, whose text is its first span. Lines from players start
  // with a "[Name] " span instead, coloured as party chat when the third argument is true.
  hud.add_chat("", "Aldric hat Lindquell betreten.");
  hud.add_chat("Brina", "Hallo", true);
  hud.add_chat("Cato", "[gelb]Moin");
  const auto& ps = hud.chat_log()->paragraphs();
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[0].spans[0].color, Hud::CHAT_SYSTEM);
  EXPECT_EQ(ps[1].spans[0].text, "[Brina] ");
  EXPECT_EQ(ps[1].spans[0].color, Hud::CHAT_PARTY);
  EXPECT_EQ(ps[2].spans[0].color, Hud::CHAT_NAME);
  EXPECT_EQ(ps[2].spans[1].text, "[gelb]Moin") << "the text is the player's, never markup";
  EXPECT_FALSE(ps[2].spans[1].color.has_value());

  std::vector<std::string> sent;
  // The hook holds a reference to the local vector, so it must not fire after the test body has
  // ended.
  hud.chat_sent = [&](const std::string& t) { sent.push_back(t); };
  EXPECT_FALSE(hud.dialog_open());
  hud.open_chat();
  ui.layout();
  EXPECT_TRUE(hud.chat_input()->visible());
  EXPECT_EQ(ui.focus(), hud.chat_input());
  EXPECT_TRUE(hud.dialog_open()) << "typing stops the hero";
  EXPECT_TRUE(hud.typing());
  // Inserting 130 characters must leave 120, cut when inserted rather than when sent. With plain
  // ASCII the byte count and the character count agree, so this does not tell which of the two the
  // limit uses.
  hud.chat_input()->insert(std::string(130, 'x'));
  EXPECT_EQ(hud.chat_input()->text().size(), Hud::CHAT_MAX);
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(sent, (std::vector<std::string>{std::string(120, 'x')}));
  EXPECT_FALSE(hud.chat_input()->visible()) << "closed after sending";

  // Reopening has to start with an empty field: were the 120 x's still there, this Return would
  // send them a second time.
  hud.open_chat();
  hud.chat_input()->insert("   ");
  key("Return");
  EXPECT_EQ(sent.size(), 1u) << "a blank line is not sent";
  EXPECT_FALSE(hud.chat_input()->visible());
  hud.open_chat();
  // Blanks are trimmed at both ends, while the "/g" prefix goes through to chat_sent untouched.
  hud.chat_input()->insert("  /g hallo  ");
  key("Return");
  EXPECT_EQ(sent.back(), "/g hallo");
  hud.open_chat();
  hud.chat_input()->insert("halb");
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(hud.chat_input()->visible()) << "Escape closes the line unsent";
  // Still two: the line of x's and "/g hallo".
  EXPECT_EQ(sent.size(), 2u);
}

// An input event as the client routes it: the interface first, then the game view.
void route(Ui& ui, Input& input, Game& game, SDL_Event e) {
  const InputEvent ev = input.handle(e);
  // The game view gets an event only when the interface declines it; otherwise a wheel step over
  // the chat log would zoom the camera as well.
  if (!ui.handle(e, ev)) game.handle_input(e, ev);
  ui.layout();
}

// Builds a key event from SDL's key name, filling both scancode and key symbol so that code
// reading either one works. The rest is zeroed, which means no modifiers and no repeat.
SDL_Event key_event(const char* name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_GetScancodeFromName(name);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  return e;
}

TEST_F(HudFixture, TheChatLogScrollsBackByWheelPageKeysAndPad) {
  // Events in this test travel on to the game view, so it needs to know the HUD and to count as
  // being in play.
  game.set_hud(&hud);
  game.playing = true;
  for (int i = 1; i <= 30; ++i) hud.add_chat("Brina", "Zeile " + std::to_string(i));
  ui.layout();
  const ui::RichText& log = *hud.chat_log();
  // The first and the last line drawn.
  auto shown = [&] {
    // The range is half open: the last line drawn is last - 1, and an empty range gives an empty
    // string instead of an index below zero.
    const auto [first, last] = log.visible_range(log.size());
    auto text = [&](size_t i) {
      std::string out;
      for (const auto& piece : log.layout_lines(log.size().x)[i].pieces) out += piece.text;
      return out;
    };
    return first < last ? text(first) + " .. " + text(last - 1) : std::string();
  };
  // Each press includes the release, so ten calls are ten separate presses rather than one held
  // key.
  auto press = [&](const char* name) {
    route(ui, input, game, key_event(name, true));
    route(ui, input, game, key_event(name, false));
  };
  auto wheel_at = [&](glm::vec2 p, int steps) {
    SDL_Event m{};
    // The wheel event is given no position of its own; the motion event sent first is what puts
    // the pointer over the log or away from it.
    m.type = SDL_MOUSEMOTION;
    m.motion.x = int(p.x), m.motion.y = int(p.y);
    route(ui, input, game, m);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = steps;
    route(ui, input, game, w);
  };
  const std::string newest = shown();
  EXPECT_NE(newest.find(".. [Brina] Zeile 30"), std::string::npos) << newest;
  const ui::Widget* marker = ui.root().find("chat_newer");
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->visible());

  // The wheel over the log reads back three lines; elsewhere it still zooms the camera.
  const Rect r = log.global_rect();
  wheel_at(r.center(), 1);
  EXPECT_EQ(hud.chat_scroll(), size_t(Hud::CHAT_WHEEL_LINES));
  // Each message takes one drawn line, so three lines back from "Zeile 30" leaves "Zeile 27" at
  // the bottom.
  EXPECT_NE(shown().find(".. [Brina] Zeile 27"), std::string::npos) << shown();
  EXPECT_TRUE(marker->visible()) << "newer lines below are announced";
  const float dist = game.cam_dist;
  // This point lies outside the log, so the chat offset stays put and the camera moves closer.
  wheel_at({640.0f, 400.0f}, 1);
  EXPECT_EQ(hud.chat_scroll(), size_t(Hud::CHAT_WHEEL_LINES));
  EXPECT_LT(game.cam_dist, dist);

  // A new line while reading back leaves the view where it is.
  hud.add_chat("", "Cato hat Lindquell betreten.");
  // The scroll offset is 0 at the newest line, so holding the view still means the offset has to
  // grow by what was added below.
  EXPECT_NE(shown().find(".. [Brina] Zeile 27"), std::string::npos) << shown();

  // Page keys: back to the very first line and no further, then down to the newest.
  for (int i = 0; i < 10; ++i) press("PageUp");
  // rfind with position 0 tests for a prefix: the very first message must be the top line drawn,
  // although ten presses ask for more pages than there are.
  EXPECT_EQ(shown().rfind("[Brina] Zeile 1 ..", 0), 0u) << shown();
  // Kept as the greatest possible offset, which the pad must reach as well further down.
  const size_t oldest = hud.chat_scroll();
  press("PageDown");
  EXPECT_LT(hud.chat_scroll(), oldest);
  // One page down from the top must land in between, which shows that the log holds more than two
  // screenfuls.
  EXPECT_GT(hud.chat_scroll(), 0u);
  for (int i = 0; i < 10; ++i) press("PageDown");
  EXPECT_EQ(hud.chat_scroll(), 0u);
  EXPECT_NE(shown().find(".. Cato hat Lindquell betreten."), std::string::npos) << shown();
  EXPECT_FALSE(marker->visible());

  // The pad's button pages back, and past the oldest line turns to the newest again.
  auto pad_left = [&] {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    route(ui, input, game, e);
    e.type = SDL_CONTROLLERBUTTONUP;
    route(ui, input, game, e);
  };
  size_t last = 0;
  int presses = 0;
  // Counts the presses that still move further back and stops at the first that does not. A log
  // stuck at the oldest line would stop here too, but then fail the check for offset 0 below. The
  // limit of 20 ends the loop if the offset kept growing.
  for (; presses < 20; ++presses) {
    pad_left();
    if (hud.chat_scroll() <= last) break;
    last = hud.chat_scroll();
  }
  EXPECT_EQ(last, oldest);
  EXPECT_EQ(hud.chat_scroll(), 0u) << "after the oldest page comes the newest";
  // The press that wraps round is not counted, so at least three pages were read on the way back.
  EXPECT_GT(presses, 2);

  // Reading back while typing a reply; sending it shows the newest lines again.
  std::vector<std::string> sent;
  hud.chat_sent = [&](const std::string& t) { sent.push_back(t); };
  hud.open_chat();
  ui.layout();
  // The text field has the focus now, yet the page key must still reach the log and leave the
  // input open.
  press("PageUp");
  EXPECT_GT(hud.chat_scroll(), 0u);
  EXPECT_TRUE(hud.chat_input()->visible());
  hud.chat_input()->insert("Moin");
  press("Return");
  EXPECT_EQ(sent, (std::vector<std::string>{"Moin"}));
  EXPECT_EQ(hud.chat_scroll(), 0u);
}

TEST_F(HudFixture, ANoticeReplacesTheLastAndGoesAfterTwoSeconds) {
  hud.toast("Kein Ziel in der Nähe.", Game::ERROR_COLOR);
  hud.tick(1.5f);
  hud.toast("Stufe 2 erreicht!", Color(1.0f, 0.85f, 0.3f));
  EXPECT_EQ(hud.toast_label()->text(), "Stufe 2 erreicht!");
  EXPECT_EQ(*hud.toast_label()->color, Color(1.0f, 0.85f, 0.3f));
  // 3.4 s after the first notice but only 1.9 s after the second: a timer that was not restarted
  // would have hidden it by now. The next tick brings it to 2.1 s.
  hud.tick(1.9f);
  EXPECT_TRUE(hud.toast_shown()) << "the new notice has its own two seconds";
  hud.tick(0.2f);
  EXPECT_FALSE(hud.toast_shown());
  EXPECT_FALSE(hud.toast_label()->visible());
}

TEST_F(HudFixture, FloatingNumbersStaySolidThenFadeOutByOnePointOneSeconds) {
  EXPECT_FLOAT_EQ(Hud::float_alpha(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(Hud::float_alpha(0.6f), 1.0f);
  // Halfway between 0.6 s, where the fade starts, and 1.1 s, where it ends: (1.1 - 0.85) / 0.5 =
  // 0.5.
  EXPECT_NEAR(Hud::float_alpha(0.85f), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(Hud::float_alpha(1.1f), 0.0f);
  hud.float_text({0, 1, 0}, "+12 EP", Color(0.8f, 0.6f, 1.0f));
  hud.float_text({0, 1, 0}, "7", Color(1.0f, 0.3f, 0.25f));
  // Ages the first two numbers by half a second before the third appears. The later ticks take
  // them to 1.05 s and 1.11 s, while the third is only 0.61 s old at the end and must survive.
  hud.tick(0.5f);
  hud.float_text({0, 1, 0}, "+3 Gold", Color(1.0f, 0.85f, 0.3f));
  hud.tick(0.55f);
  EXPECT_EQ(hud.floating().size(), 3u) << "1.05 s old: still fading";
  hud.tick(0.06f);
  ASSERT_EQ(hud.floating().size(), 1u) << "1.11 s old: gone";
  EXPECT_EQ(hud.floating()[0].text, "+3 Gold");
  // The sideways offset is checked as a range of 20 to either side, not as a fixed value.
  EXPECT_GE(hud.floating()[0].dx, -20.0f);
  EXPECT_LE(hud.floating()[0].dx, 20.0f);
}

TEST_F(HudFixture, EveryWindowTakesItsFocusAndThePadStaysInside) {
  // The dialog: "Weiter" has the focus and closes it.
  bus.dispatch({{"t", "dialog"}, {"title", "Hauptmann Edrik"}, {"text", "Wölfe!\nGeh."}});
  ui.layout();
  EXPECT_TRUE(hud.dialog_window()->visible());
  EXPECT_EQ(hud.dialog_title()->text(), "Hauptmann Edrik");
  EXPECT_EQ(ui.focus(), hud.dialog_button());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_TRUE(key("Down")) << "the D-pad has nowhere to go but stays in the window";
  EXPECT_EQ(ui.focus(), hud.dialog_button());
  EXPECT_TRUE(key("Return"));
  EXPECT_FALSE(hud.dialog_window()->visible());
  EXPECT_FALSE(hud.dialog_open());

  // The invitation: "Beitreten" first, right to "Ablehnen", never out of the window.
  bus.dispatch({{"t", "invite"}, {"from", "Brina"}});
  ui.layout();
  EXPECT_EQ(ui.focus(), hud.invite_accept());
  key("Right");
  EXPECT_EQ(ui.focus(), hud.invite_decline());
  // Right and Down from the last button have no target inside the window, so the focus must stay
  // where it is.
  key("Right");
  key("Down");
  EXPECT_EQ(ui.focus(), hud.invite_decline());
  key("Left");
  EXPECT_TRUE(key("Return"));
  // The single entry shows that closing the dialog earlier sent no request. Accepting leaves the
  // name empty, unlike the invite request below, which names the player.
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"c_party", "accept", ""})}));
  EXPECT_FALSE(hud.invite_window()->visible());

  // The player menu: the invite button, or "Schließen" when the hero is already in the party.
  hud.show_player_menu("Brina", 7, false);
  ui.layout();
  EXPECT_EQ(hud.player_menu_text()->text(), "Brina  ·  Stufe 7");
  EXPECT_EQ(ui.focus(), hud.player_menu_invite());
  key("Return");
  EXPECT_EQ(net.calls.back(), json::array({"c_party", "invite", "Brina"}));
  hud.show_player_menu("Brina", 7, true);
  ui.layout();
  EXPECT_EQ(hud.player_menu_invite()->text(), "Schon in deiner Gruppe");
  EXPECT_TRUE(hud.player_menu_invite()->disabled());
  // A disabled button cannot take the focus usefully, so it falls to the close button.
  EXPECT_EQ(ui.focus(), hud.player_menu_close());

  // Two windows: Escape closes the one with the focus first, then the other.
  hud.show_options(true);
  // The player menu is still open underneath, which gives Escape two windows to close in order.
  ui.layout();
  EXPECT_EQ(ui.focus(), hud.music_slider()) << "the options focus their first slider";
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(hud.options_window()->visible());
  EXPECT_TRUE(hud.player_menu()->visible());
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(hud.player_menu()->visible());
  EXPECT_FALSE(hud.dialog_open());
}

TEST_F(HudFixture, ThePadReachesEveryButtonOfTheOptions) {
  hud.show_options(true);
  ui.layout();
  std::vector<ui::Widget*> reached = {ui.focus()};
  // Eight presses are more than the five stops expected; presses at the bottom that move nothing
  // are not recorded, so back() is the last stop reached.
  for (int i = 0; i < 8; ++i) {
    key("Down");
    if (reached.back() != ui.focus()) reached.push_back(ui.focus());
  }
  // Slider, slider, a graphics level, the loot filter, "Schließen".
  EXPECT_EQ(reached.front(), hud.music_slider());
  EXPECT_EQ(reached[1], hud.sfx_slider());
  EXPECT_EQ(reached.back(), hud.options_close());
  // Any one of the three level buttons will do, since which of them Down arrives at is not laid
  // down here.
  bool level = false;
  for (ui::Widget* w : reached)
    for (int l = 0; l < 3; ++l) level = level || w == hud.gfx_button(l);
  EXPECT_TRUE(level);
  for (ui::Widget* w : reached) EXPECT_TRUE(hud.options_window()->is_ancestor_of(w));
}

TEST(HudRules, AWindowTallerThanTheScreenIsScaledToFit) {
  // The arguments are the window's height, its wished top and the screen's height, with -1 asking
  // for centring. A margin of 8 at both ends leaves 584 of 600, so 700 shrinks to about 0.83.
  const auto [s, top] = Hud::fit(700.0f, -1.0f, 600.0f);
  EXPECT_FLOAT_EQ(s, (600.0f - 16.0f) / 700.0f);
  EXPECT_FLOAT_EQ(top, 8.0f);
  const auto [s2, top2] = Hud::fit(300.0f, -1.0f, 600.0f);
  EXPECT_FLOAT_EQ(s2, 1.0f);
  // Centred: (600 - 300) / 2 = 150.
  EXPECT_FLOAT_EQ(top2, 150.0f);
  const auto [s3, top3] = Hud::fit(500.0f, 116.0f, 600.0f);
  EXPECT_FLOAT_EQ(s3, 1.0f);
  // 116 + 500 = 616 would pass the lower margin at 592, so the top becomes 592 - 500 = 92 and the
  // scale stays 1.
  EXPECT_FLOAT_EQ(top3, 92.0f) << "a top window moves up rather than leave the screen";
}

TEST(HudRules, NamePlatesAreCulledAndAWolfCampStaysReadable) {
  Camera cam;
  cam.set_position({0.0f, 5.0f, 12.0f});
  cam.look_at({0.0f, 1.0f, 0.0f});
  const glm::vec2 screen(1280.0f, 720.0f);
  // A fixed 7.5 pixels per byte stands in for font measuring, which keeps the expected widths
  // exact; the names are plain ASCII for that reason.
  auto width = [](const std::string& s) { return 7.5f * float(s.size()); };
  std::vector<OverlayEntry> entries(4);
  entries[0].pos = {0.0f, 2.0f, 0.0f};
  entries[0].name = "vorn";
  entries[1].pos = {0.0f, 2.0f, 30.0f};  // behind the camera
  entries[1].name = "hinten";
  entries[2].pos = {0.0f, 2.0f, -40.0f};  // 52 m away
  entries[2].name = "weit";
  // About 34 m from the camera and inside the view, so it is kept where the one 52 m away is
  // dropped.
  entries[3].pos = {10.0f, 2.0f, -20.0f};
  entries[3].name = "seitlich";
  std::vector<Hud::Plate> plates = Hud::place_plates(entries, cam, screen, width);
  ASSERT_EQ(plates.size(), 2u);
  EXPECT_EQ(plates[0].entry, 0u) << "list order kept";
  // A plate's entry is an index into the list passed in, not a position among the surviving
  // plates.
  EXPECT_EQ(plates[1].entry, 3u);

  // Five wolves of one camp standing close together: each name gets its own line.
  std::vector<OverlayEntry> camp(5);
  for (size_t i = 0; i < camp.size(); ++i) {
    // Each wolf stands a little further right and further from the camera than the one before, so
    // the first is the nearest.
    camp[i].pos = {0.3f * float(i), 2.4f, -float(i) * 0.4f};
    camp[i].name = "Grauwolf  3";
    camp[i].show_bar = true;
  }
  plates = Hud::place_plates(camp, cam, screen, width);
  ASSERT_EQ(plates.size(), 5u);
  for (size_t a = 0; a < plates.size(); ++a)
    for (size_t b = a + 1; b < plates.size(); ++b) {
      // Screen y grows downwards, so subtracting the lift raises a plate. Two plates are apart
      // when their centres differ by a full name width, 11 characters or 82.5 pixels, or when
      // their heights differ by at least 27.
      const float ya = plates[a].at.y - plates[a].lift, yb = plates[b].at.y - plates[b].lift;
      const bool apart_x = std::abs(plates[a].at.x - plates[b].at.x) >= 7.5f * 11.0f;
      EXPECT_TRUE(apart_x || std::abs(ya - yb) >= 27.0f) << a << " and " << b << " overlap";
    }
  EXPECT_EQ(plates[0].lift, 0.0f) << "the nearest wolf keeps its place";

  // A figure at the screen's left edge keeps its whole name on the screen; one beyond it has
  // none.
  std::vector<OverlayEntry> edge(2);
  edge[0].pos = {-11.0f, 2.0f, 0.0f};
  edge[0].name = "Schmiedin Hedda";
  edge[1].pos = {-16.0f, 2.0f, 0.0f};
  edge[1].name = "draussen";
  // These two checks make sure the figure really is on the screen and close to its left edge, or
  // the clamping below would go untested.
  ASSERT_GT(cam.world_to_screen(edge[0].pos, screen).x, 0.0f);
  ASSERT_LT(cam.world_to_screen(edge[0].pos, screen).x, 60.0f);
  plates = Hud::place_plates(edge, cam, screen, width);
  ASSERT_EQ(plates.size(), 1u);
  // The name is 15 characters, 112.5 pixels wide, and centred on the plate, so the centre has to
  // be at least 56.25 from the edge.
  EXPECT_GE(plates[0].at.x - 7.5f * 15.0f * 0.5f, 0.0f);

  // A plate under the HUD's own frames is left out instead of showing through them.
  const glm::vec2 at = cam.world_to_screen(entries[0].pos, screen);
  plates =
      Hud::place_plates(entries, cam, screen, width, {Rect(at.x - 5.0f, at.y - 30.0f, 10, 10)});
  ASSERT_EQ(plates.size(), 1u);
  EXPECT_EQ(plates[0].entry, 3u);
}

TEST(HudWidgetsRules, IconsFramesAndPartyRows) {
  EXPECT_EQ(HudWidgets::mob_icon("wolf"), "beast");
  EXPECT_EQ(HudWidgets::mob_icon("crypt_lord"), "boss");
  EXPECT_EQ(HudWidgets::mob_icon("crypt_guard"), "undead");
  EXPECT_EQ(HudWidgets::mob_icon("no_such_type"), "undead") << "the skull for an unknown body";
  UnitFrame f;
  // A maximum life of 0 is raised to 1, while the current 30 is not cut down to it, hence "30 /
  // 1".
  f.set_values("Wolf", 2, 30, 0, -1, 0);
  EXPECT_EQ(f.maxhp, 1) << "maxima at least 1";
  EXPECT_FALSE(f.has_mana_bar()) << "the target frame's one taller bar";
  EXPECT_EQ(f.life_label(), "30 / 1");
  PartyFrames p;
  const json rows = {{"Brina", "mage", 80, 120, 5, false, 7}};
  EXPECT_TRUE(p.set_rows(rows));
  EXPECT_FALSE(p.set_rows(rows)) << "unchanged rows are not redrawn";
  // An empty list differs from the one row before it, so the disappearance of the last member
  // counts as a change.
  EXPECT_TRUE(p.set_rows(json::array()));
}

TEST(HudWidgetsRules, PlaceNamesAndTheTurningMap) {
  EXPECT_EQ(Minimap::zone_name({0.0, 0.0}), "Lindquell");
  // The village's name reaches somewhat past its radius: 3 beyond still belongs to it, 5 beyond is
  // already the meadow.
  EXPECT_EQ(Minimap::zone_name({0.0, WorldLayout::VILLAGE_RADIUS + 3.0}), "Lindquell");
  EXPECT_EQ(Minimap::zone_name({0.0, WorldLayout::VILLAGE_RADIUS + 5.0}), "Wildwiesen");
  EXPECT_EQ(Minimap::zone_name(WorldLayout::LAKE_CENTER), "Spiegelsee");
  EXPECT_EQ(Minimap::zone_name(GameData::FROST_CAMP), "Lager Eiswacht");
  // The camera's forward points up: with yaw 0 the camera stands on +z, so north is up.
  const glm::vec2 n = Minimap::to_map({0.0, -30.0}, {0.0, 0.0}, 0.0f);
  EXPECT_NEAR(n.x, 0.0f, 1e-4f);
  // 30 units of ground become 42 on the map, a factor of 1.4, and a negative y is up.
  EXPECT_NEAR(n.y, -42.0f, 1e-4f);
  const glm::vec2 turned = Minimap::to_map({0.0, -30.0}, {0.0, 0.0}, 1.5707963f);
  // After a quarter turn of the camera the same northern point lies to the right, at the same
  // distance of 42.
  EXPECT_NEAR(turned.x, 42.0f, 1e-3f);
  // A quest whose camp lies in another region points to the gate out of this one.
  const json me = {{"quest", {{"type", "frostwolf"}, {"count", 0}, {"need", 3}}}};
  const std::optional<Vec2> q = Minimap::quest_point(me, {0.0, 9.0}, -1);
  // Stops the test here when there is no marker, because the next check dereferences it.
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(*q,
            WorldLayout::route_gate(0, WorldLayout::zone_of(*GameData::quest_target("frostwolf"))));
  // The count alone decides this: at 3 of 3 the camp is no longer marked, even though the record
  // still carries the quest.
  EXPECT_FALSE(Minimap::quest_point({{"quest", {{"type", "wolf"}, {"count", 3}, {"need", 3}}}},
                                    {0.0, 9.0}, -1))
      << "no marker once the count is reached";
}

}  // namespace
}  // namespace wz
