/*
 * Drives a Game without a server or real HUD: tests push SDL events and snapshots in, and read
 * what comes out from the recorders and the game's own fields. Events pass through Input first and
 * then to Game::handle_input, while time moves on only when frames() is called. The usual order is
 * start(), then snapshot(), then keys and frames. The game is handed pointers to the link, HUD and
 * input held by the fixture, so it has to be destroyed before them.
 */
#pragma once
// A game view for the tests of its loop, snapshots and input: built over no world, with the
// real input actions, a connection that records every call (after checking it against the call
// table, as the real encoder does), and a HUD that records what it is handed.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/avatar.h"
#include "client/client_gl_support.h"
#include "client/game.h"
#include "client/wire_rows.h"
#include "engine/input.h"
#include "net/call_encoder.h"
#include "net/wire_schema.h"

namespace wz::client_test {

struct CallRecorder : GameLink {
  std::vector<json> calls;  // [name, args...]
  bool call(CallId id, std::initializer_list<ArgIn> args) override {
    // A non-fatal check: a call that does not fit fails the test but is still recorded below, so
    // later expectations can show what was sent.
    EXPECT_FALSE(encode_call(id, args).empty()) << call_name(id) << " does not fit the table";
    // The name takes index 0, so the first argument is at index 1.
    json c = json::array({std::string(call_name(id))});
    for (const ArgIn& a : args) {
      switch (a.type()) {
        case ArgType::integer:
          c.push_back(a.integer());
          break;
        case ArgType::real:
          c.push_back(a.real());
          break;
        case ArgType::boolean:
          c.push_back(a.boolean());
          break;
        case ArgType::text:
          c.push_back(std::string(a.text()));
          break;
        case ArgType::position:
          // A position stays one nested [x, z] entry: in a recorded c_move, [1][1] is z and [3] is
          // the sequence number.
          c.push_back(json::array({a.position().x, a.position().z}));
          break;
        default:
          c.push_back(a.dictionary());
          break;
      }
    }
    calls.push_back(std::move(c));
    return true;
  }
  // Returns copies in sending order, so a result taken earlier still holds after calls.clear().
  std::vector<json> of(const std::string& name) const {
    std::vector<json> out;
    for (const json& c : calls)
      if (c[0] == name) out.push_back(c);
    return out;
  }
};

// Works in both directions: dialog, text_field, stick and lever are set by the test and read by
// the game, and the remaining fields keep what the game reported. Lists and counters grow over the
// whole test, while plain values hold only the latest report.
struct HudSpy : GameHud {
  bool dialog = false;
  bool text_field = false;
  glm::vec2 stick{0.0f};
  float lever = 0.0f;
  std::vector<std::string> toasts;
  std::vector<std::string> menus;
  std::vector<std::string> fly_labels;
  int death_focus = 0, stash_closed = 0, flying_calls = 0;
  bool flying = false, interact_shown = false, mount_shown = false;
  std::string interact_label;
  json me;
  std::vector<int> mp_costs;
  std::string target;  // name of the shown target, "" when hidden

  bool dialog_open() const override { return dialog; }
  bool typing() const override { return text_field; }
  void toast(const std::string& text, const Color&) override { toasts.push_back(text); }
  void update_self(const json& m, const std::string&, const std::vector<int>& mp) override {
    me = m;
    mp_costs = mp;
  }
  void set_target(const TargetInfo* info) override { target = info ? info->name : ""; }
  void set_flying(bool on) override {
    flying = on;
    // Counts repeated reports of the same state too, which the flag alone would not show.
    ++flying_calls;
  }
  void set_fly_button(bool shown, const std::string& label) override {
    fly_labels.push_back(label + (shown ? "" : " (hidden)"));
  }
  void set_mount_button(bool shown) override { mount_shown = shown; }
  void set_interact(bool shown, const std::string& label) override {
    interact_shown = shown;
    interact_label = label;
  }
  void show_player_menu(const std::string& name, int level, bool in_group) override {
    menus.push_back(name + " " + std::to_string(level) + (in_group ? " party" : ""));
  }
  void focus_death_button() override { ++death_focus; }
  void close_stash() override { ++stash_closed; }
  glm::vec2 joystick() const override { return stick; }
  float alt_lever() const override { return lever; }
};

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Can skip the test, leaving game null; a derived SetUp must check IsSkipped() before going
    // on.
    WZ_CLIENT_REQUIRE_GL();
    // A static setting that outlives this fixture, so TearDown sets it again.
    Avatar::set_asset_dir("/nonexistent/assets");
    game = std::make_unique<Game>();
    game->build(nullptr);
    game->set_link(&net);
    game->set_hud(&hud);
    game->set_input(&input);
    game->set_viewport(1280.0f, 720.0f);
    game->set_sound([this](std::string_view name, const glm::vec3*, float db) {
      // The level is rounded to whole decibels and the place is dropped, giving entries such as
      // "step_stone -12".
      sounds.push_back(std::string(name) + " " + std::to_string(int(std::lround(db))));
    });
  }
  void TearDown() override {
    game.reset();
    Avatar::set_asset_dir("");
  }

  void start(double x, double z, const char* cls = "ranger", const char* sec = "") {
    // The own hero's id is 7, so events meant for it must list 7 in their pids.
    game->start(7, json{{"name", "Aldric"}, {"cls", cls}, {"sec", sec}, {"x", x}, {"z", z}});
  }
  // A snapshot with the own record at the place the client predicts, unless given.
  void snapshot(json me, json heroes = json::array(), json monsters = json::array(),
                json extra = json::object()) {
    // While the game has no number yet (0) this sends 1, which it adopts as new; afterwards it
    // repeats the current number, so the prediction stands. To move the hero, a test must pass a
    // higher seq along with x and z.
    if (!me.contains(OwnKey::seq)) me[OwnKey::seq] = game->seq == 0 ? 1 : game->seq;
    if (!me.contains(OwnKey::x)) me[OwnKey::x] = game->me_pos.x;
    if (!me.contains(OwnKey::z)) me[OwnKey::z] = game->me_pos.z;
    json s = {{SnapKey::own, me}, {SnapKey::heroes, heroes}, {SnapKey::monsters, monsters}};
    // Applied last, so an extra entry replaces a standard one with the same key.
    for (auto& [k, v] : extra.items()) s[k] = v;
    game->on_snapshot(s);
  }
  // Rows by the wire schema's columns (wire_rows.h).
  static json hero_row(int64_t id, const std::string& name, double x, double z, int level = 3) {
    // The namespace is needed: unqualified, the name would find this method and call itself.
    return client_test::hero_row(id, name, x, z, level);
  }
  static json mob_row(int64_t id, const std::string& type, double x, double z, int hp = 40) {
    return client_test::mob_row(id, type, x, z, hp);
  }
  // With the default step, 60 frames are one second of game time.
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) {
      input.begin_frame();
      game->update(dt);
    }
  }
  // A key of an action pressed or let go, through the input actions to the game view.
  void key(const char* scancode_name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // SDL returns the unknown scancode for a name it does not recognise, so a misspelt key presses
    // nothing and raises no error.
    e.key.keysym.scancode = SDL_GetScancodeFromName(scancode_name);
    // The argument is evaluated before the call, so the input actions have already taken in the
    // event when the game handles it.
    game->handle_input(e, input.handle(e));
  }
  // No frame runs between press and release, so a check right after a tap sees only what the
  // events themselves caused.
  void tap(const char* scancode_name) {
    key(scancode_name, true);
    key(scancode_name, false);
  }
  void pad_button(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = uint8_t(b);
    game->handle_input(e, input.handle(e));
  }

  void pad_axis(SDL_GameControllerAxis a, float v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = uint8_t(a);
    // v must lie within -1 to 1: 1.0 becomes 32767 and 0.5 becomes 16383. No release follows by
    // itself, so a test sends 0 to centre the stick again.
    e.caxis.value = int16_t(v * 32767);
    game->handle_input(e, input.handle(e));
  }

  // Members are destroyed in reverse order, so game, declared last, goes before the objects it
  // points to even without TearDown.
  Input input;
  CallRecorder net;
  HudSpy hud;
  std::vector<std::string> sounds;
  std::unique_ptr<Game> game;
};

}  // namespace wz::client_test
