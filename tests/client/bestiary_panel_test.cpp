// The bestiary: boxes for found and missing cards in level order, the totals and collections
// lines with and without card stats, and the window in the interface: opened by its top-row
// button, a card that arrives while it is open shown at once.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/bestiary_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"

namespace wz {
namespace {

TEST(BestiaryRules, BoxesTotalsAndCollections) {
  const std::vector<std::string_view> order = BestiaryPanel::card_order();
  ASSERT_EQ(order.size(), 19u);
  // The loop starts at 1 so that each card is compared with the one before it. Equal levels pass
  // and only a drop fails. The result of find_mob is used without a check, so card_order must hold
  // known mob ids only.
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LE(GameData::find_mob(order[i - 1])->level, GameData::find_mob(order[i])->level) << i;

  const json none = json::array();
  for (std::string_view t : order) {
    const std::string want = "???  (Stufe " + std::to_string(GameData::find_mob(t)->level) +
                             ")\nNoch keine Karte gefunden.";
    EXPECT_EQ(BestiaryPanel::box_text(t, none, false), want) << t;
  }
  EXPECT_EQ(BestiaryPanel::total_text(none, false),
            "0 von 19 Karten · 0 von 6 Sammlungen vollständig");
  EXPECT_EQ(BestiaryPanel::collections_text(none, false),
            "Sammlungen: Wildwiesen 0/4 · Moderkrypta 0/2 · Aschenhöhen 0/3 · Frostmark 0/4 · "
            "Dämmerhain 0/4 · Schleierhallen 0/2");

  // The two crypt cards fill Moderkrypta, the one complete collection. Wolf and boar give
  // Wildwiesen 2/4 and ashwolf gives Aschenhöhen 1/3, which makes five cards of 4+2+3+4+4+2 = 19.
  const json five = json::array({"wolf", "boar", "ashwolf", "crypt_guard", "crypt_lord"});
  EXPECT_EQ(BestiaryPanel::total_text(five, false),
            "5 von 19 Karten · 1 von 6 Sammlungen vollständig");
  EXPECT_EQ(BestiaryPanel::collections_text(five, false),
            "Sammlungen: Wildwiesen 2/4 · Moderkrypta ✓ · Aschenhöhen 1/3 · Frostmark 0/4 · "
            "Dämmerhain 0/4 · Schleierhallen 0/2");
  const GameData::MobType* wolf = GameData::find_mob("wolf");
  EXPECT_EQ(BestiaryPanel::box_text("wolf", five, false),
            std::string(wolf->name) + "  (Stufe " + std::to_string(wolf->level) + ")\n" +
                std::string(GameData::card("wolf")->lore));

  // With card stats on, every box and line carries its bonus.
  EXPECT_EQ(BestiaryPanel::bonus_text({2, 0, 15}), "+2% Schaden, +15 Mana");
  // Parts that are zero are left out: {2, 0, 15} above names two bonuses, and with nothing but
  // zeros the text is empty.
  EXPECT_EQ(BestiaryPanel::bonus_text({}), "");
  EXPECT_EQ(BestiaryPanel::total_text(none, true), "0 von 19 Karten · Bonus gesamt: keiner");
  const std::string crypt = BestiaryPanel::collections_text(five, true);
  EXPECT_NE(crypt.find("Sammlung Moderkrypta ✓ – +2% Schaden, +15 Mana"), std::string::npos);
  EXPECT_NE(BestiaryPanel::box_text("wolf", five, true).find("\nBonus: "), std::string::npos);
}

struct BestiaryFixture : client_test::PanelFixture<BestiaryPanel> {
  BestiaryFixture() : PanelFixture("bestiary") {}
};

TEST_F(BestiaryFixture, OpensFromTheTopRowAndShowsANewCardAtOnce) {
  hud.toggle_panel("bestiary");
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_EQ(panel->total_label()->text(), "0 von 19 Karten · 0 von 6 Sammlungen vollständig");

  // The open panel is not toggled or laid out again here. The message on the bus alone has to
  // change the label.
  bus.dispatch({{"t", "inv"}, {"cards", {"crypt_guard", "crypt_lord"}}});
  EXPECT_EQ(panel->total_label()->text(), "2 von 19 Karten · 1 von 6 Sammlungen vollständig");
  const std::vector<std::string_view> order = BestiaryPanel::card_order();
  // Boxes are addressed by their place in card_order, so the id is first turned into an index.
  const size_t at = size_t(std::find(order.begin(), order.end(), "crypt_lord") - order.begin());
  EXPECT_EQ(panel->box_text(int(at))->text().rfind(
                std::string(GameData::find_mob("crypt_lord")->name), 0),
            0u);
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
}

}  // namespace
}  // namespace wz
