// The trader's wagon: the offers on sale (withdrawn ones hidden and never selected), buying by
// gold and bag room, the junk button's count and value, and the panel in the interface: opened
// by the shop event, its requests leaving as the remote call and the chat command.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/game_fixture.h"
#include "client/panel_fixture.h"
#include "client/hud/hud.h"
#include "client/panels/shop_panel.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {
namespace {

// Only the id and the rarity r vary, so two rings with the same r differ in nothing but their id.
// Here r 0 is a common ring, which counts as junk, and r 1 an uncommon one, which does not.
json ring(int64_t id, int r) {
  return {{"id", id}, {"base", "ring"}, {"r", r},  {"lvl", 2},
          {"atk", 0}, {"hp", 5},        {"mp", 0}, {"runes", json::array()}};
}

// The same message serves both tests: the rules test hands it straight to stock_of, the panel test
// sends it over the bus. Nothing is worn, so only the gold and the bag decide the outcome.
json inventory(int gold, json bag) {
  return {{"t", "inv"}, {"bag", std::move(bag)}, {"equip", json::object()}, {"gold", gold}};
}

TEST(ShopPanelRules, BuyingNeedsGoldAndRoomAndTheJunkButtonCountsCommonItems) {
  // The index is checked before the cast to size_t, since a negative one would turn into a huge
  // index into SHOP.
  const int first = ShopPanel::on_sale(0);
  ASSERT_GE(first, 0);
  const GameData::Offer& offer = GameData::SHOP[size_t(first)];
  EXPECT_FALSE(offer.off);
  // Every index is asked for, those of withdrawn offers too, and each must lead to an offer that
  // is still sold.
  for (int i = 0; i < int(GameData::SHOP.size()); ++i)
    EXPECT_FALSE(GameData::SHOP[size_t(ShopPanel::on_sale(i))].off) << i;

  // Ids run from 1 to BAG_SIZE, one ring for each place, so no room is left.
  json full = json::array();
  for (int64_t id = 1; id <= GameData::BAG_SIZE; ++id) full.push_back(ring(id, 1));
  struct Case {
    const char* what;
    int gold;
    json bag;
    bool buys;
    std::string button;
  };
  const std::string price = "Kaufen (" + std::to_string(offer.price) + " Gold)";
  // The price itself is enough, one gold less is not, and the button then still names the price. A
  // full bag refuses even 99999 gold and changes the text instead.
  const Case cases[] = {
      {"exactly the price", offer.price, json::array(), true, price},
      {"one gold short", offer.price - 1, json::array(), false, price},
      {"a full bag", 99999, full, false, "Tasche voll"},
  };
  for (const Case& c : cases) {
    const ShopPanel::Stock s = ShopPanel::stock_of(inventory(c.gold, c.bag), "warrior");
    EXPECT_EQ(ShopPanel::can_buy(offer, s), c.buys) << c.what;
    EXPECT_EQ(ShopPanel::buy_text(offer, s), c.button) << c.what;
  }

  // Two common rings count; an uncommon one and a rune do not.
  json bag = json::array({ring(1, 0), ring(2, 0), ring(3, 1), Loot::make_rune("might", 0, 4)});
  const ShopPanel::Stock s = ShopPanel::stock_of(inventory(0, bag), "warrior");
  EXPECT_EQ(s.junk, 2);
  // Both common rings are worth the same, so the expected total is the price of one times two.
  EXPECT_EQ(
      ShopPanel::junk_text(s),
      "Gewöhnliches verkaufen (2 · " + std::to_string(Loot::sell_price(ring(1, 0)) * 2) + " Gold)");
  EXPECT_EQ(ShopPanel::junk_text(ShopPanel::stock_of(inventory(0, json::array()), "warrior")),
            "Nichts Gewöhnliches");
}

struct ShopPanelFixture : client_test::PanelFixture<ShopPanel> {
  ShopPanelFixture() : PanelFixture("shop") {}
};

TEST_F(ShopPanelFixture, TheWagonHidesWithdrawnOffersAndSendsBuyAndSellJunk) {
  // The single common ring is what enables the junk button pressed further down.
  bus.dispatch(inventory(500, json::array({ring(1, 0)})));
  bus.dispatch({{"t", "shop"}});
  ui.layout();
  ASSERT_TRUE(panel->visible());
  int shown = 0;
  for (int i = 0; i < int(GameData::SHOP.size()); ++i) {
    // Buttons share their index with SHOP, and a hidden one keeps its place, so selected() can
    // index the table and go out in c_buy unchanged.
    EXPECT_EQ(panel->offer_button(i)->visible(), !GameData::SHOP[size_t(i)].off) << i;
    shown += panel->offer_button(i)->visible();
  }
  // A fixed count: adding, withdrawing or restoring an offer in SHOP means changing it here.
  EXPECT_EQ(shown, 9);
  EXPECT_FALSE(GameData::SHOP[size_t(panel->selected())].off);
  EXPECT_EQ(ui.focus(), panel->offer_button(panel->selected()));

  panel->buy_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_buy", panel->selected()}));
  EXPECT_FALSE(panel->junk_button()->disabled());
  panel->junk_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/verkaufen gewöhnlich"}));
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
}

}  // namespace
}  // namespace wz
