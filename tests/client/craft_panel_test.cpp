// The crafting panel: which recipes can be made from the stock (materials, gold, the potion
// limit, a full bag), the texts of its buttons and detail, and the panel in the interface:
// opened by the smith event, refilled by each inventory, reachable by keys, its craft leaving as
// the remote call and Escape closing it.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/game_fixture.h"
#include "client/panel_fixture.h"
#include "client/hud/hud.h"
#include "client/panels/craft_panel.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"

namespace wz {
namespace {

int recipe_index(std::string_view kind, std::string_view slot = "", int lvl = 0) {
  for (size_t i = 0; i < GameData::RECIPES.size(); ++i) {
    const GameData::Offer& r = GameData::RECIPES[i];
    if (r.kind == kind && (slot.empty() || r.slot == slot) && (lvl == 0 || r.lvl == lvl))
      return int(i);
  }
  ADD_FAILURE() << "no recipe " << kind << " " << slot;
  return 0;
}

json inventory(int herb, int ore, int wood, int gold, int potions, size_t bag_items) {
  json bag = json::array();
  for (size_t i = 0; i < bag_items; ++i)
    bag.push_back({{"id", int64_t(100 + i)}, {"base", "ring"}});
  return {{"t", "inv"},
          {"bag", bag},
          {"equip", json::object()},
          {"gold", gold},
          {"potions", potions},
          {"gskill", 1},
          {"mats", {{"herb", herb}, {"ore", ore}, {"wood", wood}}}};
}

TEST(CraftPanelRules, ARecipeCanBeMadeOnlyWhenStockGoldAndRoomSuffice) {
  const int potion = recipe_index("potion");
  const int sword = recipe_index("gear", "weapon", 7);  // 6 ore, 4 wood, 80 gold
  struct Case {
    const char* what;
    int recipe, herb, ore, wood, gold, potions;
    size_t bag;
    bool makes;
    const char* button;
  };
  const Case cases[] = {
      {"potion with 18 carried", potion, 3, 0, 0, 5, 18, 0, true, "Herstellen"},
      {"potion with 19 carried would pass 20", potion, 3, 0, 0, 5, 19, 0, false, "Herstellen"},
      {"potion one herb short", potion, 2, 0, 0, 5, 0, 0, false, "Herstellen"},
      {"potion one gold short", potion, 3, 0, 0, 4, 0, 0, false, "Herstellen"},
      {"potion with a full bag", potion, 3, 0, 0, 5, 0, 30, true, "Herstellen"},
      {"weapon with exactly enough", sword, 0, 6, 4, 80, 0, 29, true, "Herstellen"},
      {"weapon one wood short", sword, 0, 6, 3, 80, 0, 0, false, "Herstellen"},
      {"weapon gold short", sword, 0, 6, 4, 79, 0, 0, false, "Herstellen"},
      {"weapon with a full bag", sword, 0, 9, 9, 999, 0, 30, false, "Tasche voll"},
  };
  for (const Case& c : cases) {
    const CraftPanel::Stock stock =
        CraftPanel::stock_of(inventory(c.herb, c.ore, c.wood, c.gold, c.potions, c.bag), "warrior");
    const GameData::Offer& recipe = GameData::RECIPES[size_t(c.recipe)];
    EXPECT_EQ(CraftPanel::can_make(recipe, stock), c.makes) << c.what;
    EXPECT_EQ(CraftPanel::craft_text(recipe, stock), c.button) << c.what;
  }
  // A material missing from the store counts as none, a malformed inventory as an empty one.
  EXPECT_FALSE(CraftPanel::can_make(GameData::RECIPES[size_t(potion)],
                                    CraftPanel::stock_of(json{{"gold", 50}}, "mage")));
  EXPECT_FALSE(CraftPanel::can_make(GameData::RECIPES[size_t(potion)],
                                    CraftPanel::stock_of(json("kaputt"), "mage")));
}

TEST(CraftPanelRules, TextsOfStockButtonsAndDetail) {
  // The basic materials always, the others only once owned, in table order.
  EXPECT_EQ(CraftPanel::material_list(json{{"wood", 2}, {"glimmer", 1}, {"ashwood", 0}}),
            "Silberblatt 0  ·  Eisenerz 0  ·  Eichenholz 2  ·  Glimmererz 1");
  EXPECT_EQ(CraftPanel::material_list(json()), "Silberblatt 0  ·  Eisenerz 0  ·  Eichenholz 0");

  const GameData::Offer& potion = GameData::RECIPES[size_t(recipe_index("potion"))];
  EXPECT_EQ(CraftPanel::button_text(potion, "warrior"), "2× Silberblatt-Trank\n3 Silberblatt");
  CraftPanel::Stock stock = CraftPanel::stock_of(inventory(3, 0, 0, 5, 4, 0), "warrior");
  EXPECT_EQ(CraftPanel::detail_text(potion, stock),
            "Heilt 40 % Leben, Abklingzeit 20 s. Vorrat: 4/20\nBenötigt: 3 Silberblatt, 5 Gold");

  const GameData::Offer& sword = GameData::RECIPES[size_t(recipe_index("gear", "weapon", 7))];
  const std::string text = CraftPanel::button_text(sword, "warrior");
  EXPECT_NE(text.find("aus eigener Hand\nSt. 7 · 6 Eisenerz, 4 Eichenholz"), std::string::npos)
      << text;
  const std::string detail = CraftPanel::detail_text(sword, stock);
  EXPECT_NE(detail.find("\nBenötigt: 6 Eisenerz, 4 Eichenholz, 80 Gold"), std::string::npos)
      << detail;
}

struct CraftPanelFixture : client_test::PanelFixture<CraftPanel> {
  CraftPanelFixture() : PanelFixture("craft") { panel->set_class("warrior"); }
};

TEST_F(CraftPanelFixture, ACraftLeavesAsTheRemoteCall) {
  bus.dispatch(inventory(2, 0, 0, 50, 0, 0));
  bus.dispatch({{"t", "smith"}, {"name", "Hilde"}});
  ui.layout();
  EXPECT_FALSE(panel->visible()) << "the smith's own panel leads to crafting";
  hud.toggle_panel("craft");
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_EQ(ui.focus(), panel->recipe_button(0)) << "the first recipe takes the focus";
  EXPECT_EQ(panel->stock_label()->text(),
            "Vorrat: Silberblatt 2  ·  Eisenerz 0  ·  Eichenholz 0    50 Gold");

  // Keys walk the recipes, selecting what they reach, down to the potion.
  const int potion = recipe_index("potion");
  for (int i = 0; i < 8 && panel->selected() != potion; ++i)
    key(panel->selected() % CraftPanel::COLUMNS < potion % CraftPanel::COLUMNS ? "Right" : "Down");
  ASSERT_EQ(panel->selected(), potion);
  EXPECT_EQ(panel->detail_title()->text(), "2× Silberblatt-Trank");
  EXPECT_TRUE(panel->craft_button()->disabled()) << "two herbs of three";

  // The next inventory brings the third herb: the same recipe stays selected and can be made.
  bus.dispatch(inventory(3, 0, 0, 50, 0, 0));
  ui.layout();
  EXPECT_EQ(panel->selected(), potion);
  EXPECT_FALSE(panel->craft_button()->disabled());
  // Pressing the recipe hands the focus to the craft button, without passing the rows below.
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(ui.focus(), panel->craft_button());
  EXPECT_EQ(panel->selected(), potion);
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(net.calls, (std::vector<json>{json::array({"x_craft", potion})}));

  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(hud.dialog_open());
}

}  // namespace
}  // namespace wz
