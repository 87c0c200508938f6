#pragma once
// A panel of type P on a 1280 x 720 interface beside the HUD, over a game view without a world:
// registered with the HUD like the client does, fed by an event bus, its requests recorded.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/game_fixture.h"
#include "client/hud/hud.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_widget.h"

namespace wz::client_test {

// Presses a key as the player would, down and up, through the input actions to the interface;
// answers whether the interface used it.
inline bool press_key(Ui& ui, Input& input, const char* name) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = SDL_GetScancodeFromName(name);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  const bool used = ui.handle(e, input.handle(e));
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  ui.handle(e, input.handle(e));
  ui.layout();
  return used;
}

// Presses a pad button ("dpdown", "a", "b", ...) down and up.
inline bool press_pad(Ui& ui, Input& input, const char* name) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = uint8_t(SDL_GameControllerGetButtonFromString(name));
  const bool used = ui.handle(e, input.handle(e));
  e.type = SDL_CONTROLLERBUTTONUP;
  ui.handle(e, input.handle(e));
  ui.layout();
  return used;
}

// A finger put down and lifted at the middle of a widget on a 1280 x 720 screen.
inline void tap(Ui& ui, Input& input, const ui::Widget& w) {
  const Rect r = w.global_rect();
  const glm::vec2 at = r.pos() + r.size() * 0.5f;
  SDL_Event e{};
  e.tfinger.fingerId = 5;
  e.tfinger.x = at.x / 1280.0f;
  e.tfinger.y = at.y / 720.0f;
  for (Uint32 type : {Uint32(SDL_FINGERDOWN), Uint32(SDL_FINGERUP)}) {
    e.type = type;
    ui.handle(e, input.handle(e));
  }
  ui.layout();
}

inline Font& panel_font() {
  static Font f;
  static bool loaded = f.load_default();
  EXPECT_TRUE(loaded) << f.error();
  return f;
}

template <class P>
struct PanelFixture : ::testing::Test {
  explicit PanelFixture(const char* key) : ui(panel_font(), &input), hud(ui.root(), game) {
    ui.set_screen(1280, 720);
    game.set_link(&net);
    panel = ui.root().template add<P>();
    hud.add_panel(key, panel);
    panel->connect(game);
    panel->subscribe(bus);
    hud.show(true);
    ui.layout();
  }
  bool key(const char* name) { return press_key(ui, input, name); }
  bool pad(const char* name) { return press_pad(ui, input, name); }
  void tap(const ui::Widget& w) { client_test::tap(ui, input, w); }
  Input input;
  Ui ui;
  Game game;
  CallRecorder net;
  Hud hud;
  EventBus bus;
  P* panel = nullptr;
};

}  // namespace wz::client_test
