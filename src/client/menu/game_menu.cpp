/*
 * Builds a column of buttons from CHOICES and routes each press through choose(), which closes the
 * menu and then calls the signal the client set for that index.
 */
#include "client/menu/game_menu.h"

#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"

namespace wz {

GameMenu::GameMenu() : PanelWindow("game_menu", WIDTH, 10.0f) {
  auto* title = PanelKit::text_label(*content(), TITLE, 22.0f, Hud::GOLD);
  title->wrap = false;
  title->align = TextAlign::Center;
  for (size_t i = 0; i < CHOICES.size(); ++i) {
    auto* b = content()->add<ui::Button>(CHOICES[i]);
    b->set_min_size({0.0f, 46.0f});
    b->font_size = 18.0f;
    const int index = int(i);
    b->on_pressed = [this, index] { choose(index); };
    buttons_[i] = b;
  }
  hide();
}

void GameMenu::open_menu() {
  open();
  buttons_[0]->grab_focus();
}

void GameMenu::choose(int index) {
  // The menu goes first: what follows may open a window in its place or leave the world.
  close();
  const std::function<void()>* action = nullptr;
  // Cases follow the order of CHOICES; index 0 and any index out of range only close the menu.
  switch (index) {
    case 1:
      action = &options;
      break;
    case 2:
      action = &controls;
      break;
    case 3:
      action = &logout;
      break;
    case 4:
      action = &quit;
      break;
    default:
      break;
  }
  // A signal nobody has set is skipped; calling an empty std::function would throw.
  if (action && *action) (*action)();
}

}  // namespace wz
