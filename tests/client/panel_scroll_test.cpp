// Long lists in the panels scroll by pad and finger as well as by wheel: the right stick moves
// the list of the open window (around the focus, or the window's one list when the focus sits on
// a button beside it) at a speed set by how far it is pushed; a finger that lands on a button and
// drags scrolls the list instead of pressing the button.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include "client/panel_fixture.h"
#include "client/panels/bestiary_panel.h"
#include "client/panels/craft_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_scroll.h"
#include "rules/game_data.h"

namespace wz {
namespace {

// Tilts the right stick up or down (-1 … 1) on the first pad.
void right_stick(Ui& ui, Input& input, float v) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = uint8_t(SDL_CONTROLLER_AXIS_RIGHTY);
  e.caxis.value = int16_t(v * 32767);
  e.caxis.which = 0;
  ui.handle(e, input.handle(e));
}

// Frames of the interface for this long.
void run(Ui& ui, float seconds) {
  for (float t = 0; t < seconds; t += 0.05f) ui.update(0.05f);
}

// A finger on the touch screen, at a point in interface units (the screen is 1280 x 720).
void finger(Ui& ui, Input& input, Uint32 type, glm::vec2 at, glm::vec2 moved = {0, 0}) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = 7;
  e.tfinger.x = at.x / 1280.0f;
  e.tfinger.y = at.y / 720.0f;
  e.tfinger.dx = moved.x / 1280.0f;
  e.tfinger.dy = moved.y / 720.0f;
  ui.handle(e, input.handle(e));
}

struct BestiaryScroll : client_test::PanelFixture<BestiaryPanel> {
  BestiaryScroll() : PanelFixture("bestiary") {}
};

TEST_F(BestiaryScroll, TheRightStickScrollsTheCardsWhileTheFocusWaitsOnClose) {
  hud.toggle_panel("bestiary");
  ui.layout();
  ASSERT_EQ(ui.focus(), panel->close_button());
  ui::Scroll* cards = panel->scroll();
  ASSERT_GT(cards->max_scroll(), 0.0f);

  // Half a push scrolls, a full push for as long scrolls farther; nothing moves the focus.
  right_stick(ui, input, 0.6f);
  run(ui, 0.2f);
  const float gentle = cards->scroll_y();
  EXPECT_GT(gentle, 0.0f);
  right_stick(ui, input, 1.0f);
  run(ui, 0.2f);
  EXPECT_GT(cards->scroll_y() - gentle, gentle);
  run(ui, 10.0f);
  EXPECT_FLOAT_EQ(cards->scroll_y(), cards->max_scroll());
  EXPECT_EQ(ui.focus(), panel->close_button());
  // Let go: it stays; inside the dead zone nothing moves; up goes back to the top.
  right_stick(ui, input, 0.0f);
  run(ui, 0.5f);
  EXPECT_FLOAT_EQ(cards->scroll_y(), cards->max_scroll());
  right_stick(ui, input, -0.1f);
  run(ui, 0.5f);
  EXPECT_FLOAT_EQ(cards->scroll_y(), cards->max_scroll());
  right_stick(ui, input, -1.0f);
  run(ui, 10.0f);
  EXPECT_FLOAT_EQ(cards->scroll_y(), 0.0f);
  right_stick(ui, input, 0.0f);

  // Closed, the stick scrolls nothing.
  EXPECT_TRUE(key("Escape"));
  right_stick(ui, input, 1.0f);
  run(ui, 1.0f);
  EXPECT_FLOAT_EQ(cards->scroll_y(), 0.0f);
  right_stick(ui, input, 0.0f);
}

struct CraftScroll : client_test::PanelFixture<CraftPanel> {
  CraftScroll() : PanelFixture("craft") {}
};

TEST_F(CraftScroll, AFingerDragOverARecipeScrollsWithoutPressingAndTheStickScrollsAroundFocus) {
  hud.toggle_panel("craft");
  ui.layout();
  ASSERT_TRUE(panel->visible());
  auto* list = dynamic_cast<ui::Scroll*>(panel->recipe_button(0)->parent()->parent());
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->max_scroll(), 0.0f);

  // Press on the fourth recipe, drag up by 150 in small steps, let go.
  const Rect r = panel->recipe_button(3)->global_rect();
  glm::vec2 at = r.center();
  finger(ui, input, SDL_FINGERDOWN, at);
  for (int i = 0; i < 10; ++i) {
    at.y -= 15.0f;
    finger(ui, input, SDL_FINGERMOTION, at, {0.0f, -15.0f});
    ui.layout();
  }
  finger(ui, input, SDL_FINGERUP, at);
  ui.layout();
  EXPECT_GT(list->scroll_y(), 100.0f);
  EXPECT_TRUE(net.of("x_craft").empty()) << "a drag crafts nothing";
  EXPECT_TRUE(panel->visible());

  // A tap without a drag still chooses the recipe under the finger, one now scrolled into view.
  const Rect view = list->global_rect();
  int shown = -1;
  for (int i = 6; i < int(GameData::RECIPES.size()) && shown < 0; ++i) {
    const glm::vec2 c = panel->recipe_button(i)->global_rect().center();
    if (c.y > view.y + 10.0f && c.y < view.bottom() - 10.0f) shown = i;
  }
  ASSERT_GE(shown, 6);
  const glm::vec2 tap = panel->recipe_button(shown)->global_rect().center();
  finger(ui, input, SDL_FINGERDOWN, tap);
  finger(ui, input, SDL_FINGERUP, tap);
  EXPECT_EQ(panel->selected(), shown);

  // With the focus on a recipe the stick scrolls the recipes' list.
  list->scroll_to(0.0f);
  panel->recipe_button(0)->grab_focus();
  right_stick(ui, input, 1.0f);
  run(ui, 0.3f);
  right_stick(ui, input, 0.0f);
  EXPECT_GT(list->scroll_y(), 0.0f);
}

}  // namespace
}  // namespace wz
