// The smith: what it lists and in which order, the upgrade line with chance, ember and the loss
// warning, which services a piece or a rune allows at which gold, and the panel in the
// interface: the smith event opening it titled and focused, every service leaving as its remote
// call or chat command, the selection following the item across the answer, the way to
// crafting, and Escape.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/smith_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {
namespace {

json gear(int64_t id, const char* base, int r, int up = 0, int ember = 0,
          json runes = json::array()) {
  return {{"id", id}, {"base", base}, {"r", r},         {"lvl", 5},     {"atk", 10},     {"hp", 0},
          {"mp", 0},  {"up", up},     {"ember", ember}, {"suffix", ""}, {"runes", runes}};
}

json inv(json bag, json equip, int64_t gold) {
  return {{"t", "inv"}, {"bag", std::move(bag)}, {"equip", std::move(equip)}, {"gold", gold}};
}

TEST(SmithPanelRules, TheUpgradeLineNamesChanceEmberAndTheRiskOfLosingALevel) {
  struct Case {
    int up, ember;
    const char* line;
  };
  const Case cases[] = {
      {0, 0, "Nächste Stufe: 100% Erfolg"},
      {3, 0, "Nächste Stufe: 80% Erfolg"},
      {2, 5, "Nächste Stufe: 100% Erfolg (Schmiedeglut +50%)"},
      {6, 1, "Nächste Stufe: 60% Erfolg (Schmiedeglut +10%)"},
      {7, 2, "Nächste Stufe: 60% Erfolg (Schmiedeglut +20%), Fehlschlag kostet eine Stufe"},
      {9, 3, "Nächste Stufe: 55% Erfolg (Schmiedeglut +30%), Fehlschlag kostet eine Stufe"},
      {10, 0, "Höchste Veredelung erreicht."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SmithPanel::upgrade_line(gear(1, "sword", 2, c.up, c.ember)), c.line)
        << "+" << c.up << " with " << c.ember << " ember";
}

TEST(SmithPanelRules, ItListsWornThenBagGearThenRunes) {
  const json bag = json::array({Loot::make_rune("mind", 0, 7), gear(5, "ring", 1),
                                Loot::make_rune("might", 1, 8), gear(6, "sword", 0)});
  const json equip = {{"trinket", gear(3, "ring", 2)}, {"weapon", gear(2, "sword", 1)}};
  std::vector<int64_t> ids;
  for (const json* it : SmithPanel::items(bag, equip)) ids.push_back(get_int(*it, "id", -1));
  EXPECT_EQ(ids, (std::vector<int64_t>{2, 3, 5, 6, 7, 8}));
  EXPECT_TRUE(SmithPanel::items(json(), json()).empty()) << "a malformed inventory lists nothing";
}

TEST(SmithPanelRules, ServicesFollowThePieceAndTheGold) {
  const json rune = Loot::make_rune("might", 0, 9);
  const json two_runes =
      gear(4, "sword", 2, 0, 0,
           json::array({Loot::make_rune("life", 0, 10), Loot::make_rune("life", 1, 11)}));
  const json full = gear(5, "sword", 4, 10, 0, json::array());
  const int out = Loot::unsocket_cost(two_runes);
  const int extra = Loot::extra_socket_cost(two_runes);
  ASSERT_GT(out, 0);
  ASSERT_GT(extra, 0);

  // Nothing chosen: the three services stay off, shifting is hidden.
  SmithPanel::Detail none = SmithPanel::detail(nullptr, 9999);
  EXPECT_EQ(none.title, "Keine Ausrüstung.");
  EXPECT_EQ(none.text, "Bring Waffen, Rüstung, Schmuck oder Runen mit.");
  EXPECT_FALSE(none.rune || none.upgrade_on || none.unsocket_on || none.socket_on);

  // A rune only shifts, to the next kind of the cycle at the same tier.
  const std::string life(GameData::RUNES[1].name);
  const int shift = Loot::shift_cost(rune);
  SmithPanel::Detail r = SmithPanel::detail(&rune, shift);
  EXPECT_TRUE(r.rune);
  EXPECT_EQ(r.shift, "Wandeln zu " + life + " (" + std::to_string(shift) + " Gold)");
  EXPECT_TRUE(r.shift_on);
  EXPECT_NE(r.text.find("\nWandeln ergibt: " + Loot::rune_name("life", 0) + " (gleiche Stufe)."),
            std::string::npos)
      << r.text;
  EXPECT_FALSE(SmithPanel::detail(&rune, shift - 1).shift_on) << "one gold short";

  // A blue sword with two runes: every service, each at its price.
  SmithPanel::Detail g = SmithPanel::detail(&two_runes, 100000);
  EXPECT_FALSE(g.rune);
  EXPECT_EQ(g.upgrade, "Veredeln (20 Gold)");
  EXPECT_EQ(g.unsocket, "Runen lösen (" + std::to_string(out) + " Gold)");
  EXPECT_EQ(g.socket, "Sockel schlagen (" + std::to_string(extra) + " Gold)");
  EXPECT_TRUE(g.upgrade_on && g.unsocket_on && g.socket_on);
  EXPECT_NE(g.text.find("\n" + Loot::sockets_text(two_runes) + "\nNächste Stufe: 100% Erfolg"),
            std::string::npos)
      << g.text;
  SmithPanel::Detail poor = SmithPanel::detail(&two_runes, 19);
  EXPECT_FALSE(poor.upgrade_on || poor.unsocket_on || poor.socket_on) << "19 gold buys nothing";

  // A legendary +10 sword without runes: the maximum everywhere.
  SmithPanel::Detail m = SmithPanel::detail(&full, 100000);
  EXPECT_EQ(m.upgrade, "Veredeln: Maximum");
  EXPECT_EQ(m.unsocket, "Runen lösen");
  EXPECT_FALSE(m.upgrade_on || m.unsocket_on);
  EXPECT_NE(m.text.find("\nHöchste Veredelung erreicht."), std::string::npos) << m.text;
  const json bare = gear(6, "sword", 0);
  EXPECT_NE(SmithPanel::detail(&bare, 0).text.find("\nNoch keine Sockel.\n"), std::string::npos);
}

struct SmithPanelFixture : client_test::PanelFixture<SmithPanel> {
  SmithPanelFixture() : PanelFixture("smith") {}
};

TEST_F(SmithPanelFixture, EveryServiceLeavesAsItsCallAndTheSelectionFollowsTheAnswer) {
  const json rune = Loot::make_rune("might", 0, 9);
  bus.dispatch(
      inv(json::array({gear(4, "sword", 2), rune}), {{"weapon", gear(2, "sword", 1, 7, 2)}}, 1000));
  bool crafting = false;
  panel->crafting = [&] { crafting = true; };
  bus.dispatch({{"t", "smith"}, {"name", "Schmiedin Kalda"}});
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_EQ(panel->title()->text(), "Schmiede \u2013 Schmiedin Kalda");
  EXPECT_EQ(ui.focus(), panel->item_button(0)) << "the worn weapon comes first";
  EXPECT_EQ(panel->selected(), 2);
  EXPECT_NE(panel->detail_text()->text().find(
                "Nächste Stufe: 60% Erfolg (Schmiedeglut +20%), Fehlschlag kostet eine Stufe"),
            std::string::npos);
  EXPECT_FALSE(panel->shift_button()->visible());

  panel->upgrade_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_upgrade", 2}));
  // The answer: the weapon is +8 now; it stays selected with its new chance and price.
  bus.dispatch(
      inv(json::array({gear(4, "sword", 2), rune}), {{"weapon", gear(2, "sword", 1, 8, 0)}}, 670));
  ui.layout();
  EXPECT_EQ(panel->selected(), 2);
  EXPECT_NE(panel->detail_text()->text().find("Nächste Stufe: 30% Erfolg, Fehlschlag"),
            std::string::npos)
      << panel->detail_text()->text();
  EXPECT_EQ(panel->upgrade_button()->text(), "Veredeln (450 Gold)");

  // The keys walk to the bag's sword, which takes a socket.
  EXPECT_TRUE(key("Right"));
  EXPECT_EQ(panel->selected(), 4);
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(ui.focus(), panel->upgrade_button()) << "a pressed item hands the focus on";
  panel->socket_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_add_socket", 4}));
  EXPECT_TRUE(panel->unsocket_button()->disabled()) << "no runes to take out";

  // The rune: only the shift, as the chat command.
  panel->item_button(2)->press();
  EXPECT_EQ(panel->selected(), 9);
  EXPECT_TRUE(panel->shift_button()->visible());
  EXPECT_FALSE(panel->upgrade_button()->visible());
  panel->shift_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/rune wandeln 9"}));

  // A socketed sword: the runes come out for their price.
  json socketed = gear(4, "sword", 2, 0, 0, json::array({Loot::make_rune("life", 0, 12)}));
  bus.dispatch(inv(json::array({socketed}), {{"weapon", gear(2, "sword", 1, 8, 0)}}, 670));
  ui.layout();
  EXPECT_EQ(panel->selected(), 2) << "the shifted rune went into the sword: the first item";
  panel->item_button(1)->press();
  ASSERT_FALSE(panel->unsocket_button()->disabled());
  panel->unsocket_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_unsocket", 4}));

  // "Handwerk" leaves for crafting.
  panel->craft_button()->press();
  EXPECT_TRUE(crafting);
  EXPECT_FALSE(panel->visible());

  // Opened again with nothing to show: the close button takes the focus, Escape closes.
  bus.dispatch(inv(json::array(), json::object(), 0));
  bus.dispatch({{"t", "smith"}});
  ui.layout();
  EXPECT_EQ(panel->title()->text(), "Schmiede \u2013 " + std::string(GameData::SMITH_NAME));
  EXPECT_EQ(panel->detail_title()->text(), "Keine Ausrüstung.");
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(hud.dialog_open());
}

}  // namespace
}  // namespace wz
