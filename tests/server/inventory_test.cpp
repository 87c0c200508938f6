// The item handlers: each one's main path, its refusals (which change nothing) and the edge
// cases of the rules, with the notice-before-inventory order and the saves.
#include <gtest/gtest.h>

#include <functional>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::gear;
using test::holdings;
using test::order_of;
using test::rune;
using test::WorldFixture;

// Puts the warrior Greta into a fresh world as peer 1 and offers short cuts for filling the bag,
// standing at an NPC and checking a refusal. The tests place items with chosen ids directly in
// bag, equipment or stash, call the handler, and then check items, gold, events and the save file.
class InventoryTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  test::TestWorld& w() { return *f.world; }
  void SetUp() override {
    h = &f.enter(1, "Greta", "warrior");
    // Leaves the ids below 100 free for items placed by hand. A test that lowers the counter must
    // keep it above its own ids.
    h->next_item = 100;
    f.transport.clear();
  }
  std::vector<json> events(const std::string& type = "") { return f.transport.events(1, type); }
  std::string last_error() {
    auto e = events("error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
  // Tops the bag up to n items with belts that take fresh ids. A bag that already holds n or more
  // stays as it is.
  void fill_bag(int n) {
    while (item_count(h->bag) < n) h->bag.push_back(gear(h->next_item++, "belt", 1, 2, 0, 4));
  }
  // Runs a request that must be refused with `text` (or ignored when empty) and change nothing.
  void expect_refused(const std::function<void()>& request, const std::string& text) {
    // Holdings are compared as a whole, so a handler that takes gold or moves an item before it
    // refuses is caught here.
    const json before = holdings(w(), *h);
    // Clears the record, so what the request sends stands alone. Events from before the call are
    // gone for the rest of the test.
    f.transport.clear();
    request();
    EXPECT_EQ(holdings(w(), *h), before) << text;
    if (text.empty()) {
      // The streamed text is evaluated on failure alone, so front() is not called on an empty
      // list.
      EXPECT_TRUE(events().empty()) << events().front().dump();
    } else {
      // The error must be the only event. An inventory update sent along with a refusal would fail
      // here.
      ASSERT_EQ(events().size(), 1u) << text;
      EXPECT_EQ(last_error(), text);
    }
  }
  void at_smith() { h->pos = GameData::NPC_SMITH + Vec2{1.0, 0.0}; }
  void at_trader() { h->pos = GameData::NPC_TRADER + Vec2{0.0, 1.0}; }
};

// Colours travel as four numbers. The first three are compared with a small tolerance, and the
// fourth must be exactly 1.
void expect_colour(const json& c, const GameData::Rgb& rgb) {
  ASSERT_EQ(c.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i].get<double>(), rgb[size_t(i)], 1e-6);
  EXPECT_EQ(c[3], 1.0);
}

// ---- equip, unequip, sell ---------------------------------------------------------------------

TEST_F(InventoryTest, EquippingIntoAnOccupiedSlotWorksWithAFullBag) {
  h->equip["weapon"] = gear(10, "axe", 1, 3, 9);
  fill_bag(29);
  // 29 belts and the sword make a full bag of 30. The sword leaves as the axe comes in, so the
  // swap needs no free place, and the count stays at 30.
  h->bag.insert(h->bag.begin() + 3, gear(11, "sword", 2, 5, 20, 0));
  ASSERT_EQ(item_count(h->bag), 30);
  // A value far below the maximum, so that any healing caused by the change of equipment would
  // show.
  h->hp = 1.0;
  const double maxhp = h->maxhp;
  w().on_equip(1, 11);
  EXPECT_EQ(h->equip["weapon"]["id"], 11);
  EXPECT_EQ(item_count(h->bag), 30);
  EXPECT_EQ(h->bag.back()["id"], 10);
  // The sword's attack of 20 counts as percent: 1 + 20 / 100. The axe's 9 must no longer be part
  // of it.
  EXPECT_NEAR(h->atk_mult, 1.2, 1e-9);
  EXPECT_EQ(h->maxhp, maxhp);
  EXPECT_EQ(h->hp, 1.0);  // no refill
  EXPECT_EQ(events("inv").back()["equip"]["weapon"]["id"], 11);
  EXPECT_EQ(test::ledger_fault(w(), *h), "");
}

TEST_F(InventoryTest, EquipAndUnequipRefusals) {
  // A staff the warrior cannot wear, a rune that fits no slot and a ring that would fit. The ring
  // is used for the dead hero, where nothing but his death stands in the way.
  h->bag = json::array({gear(1, "staff"), rune("might", 0, 2), gear(3, "ring")});
  h->equip["armor"] = gear(4, "plate", 1, 3, 0, 20);
  h->next_item = 5;
  expect_refused([&] { w().on_equip(1, 1); }, "Das kann deine Klasse nicht tragen.");
  expect_refused([&] { w().on_equip(1, 2); }, "Das kann deine Klasse nicht tragen.");
  expect_refused([&] { w().on_equip(1, 77); }, "");
  expect_refused([&] { w().on_equip(1, 4); }, "");  // worn, not in the bag
  expect_refused([&] { w().on_unequip(1, "weapon"); }, "");
  expect_refused([&] { w().on_unequip(1, "nonsense"); }, "");
  h->dead = true;
  expect_refused([&] { w().on_equip(1, 3); }, "");
  expect_refused([&] { w().on_unequip(1, "armor"); }, "");
  h->dead = false;
  fill_bag(30);
  expect_refused([&] { w().on_unequip(1, "armor"); }, "Deine Tasche ist voll.");
  test::deliver(w(), 55, CallId::c_equip, {3});  // nobody
}

TEST_F(InventoryTest, UnequippingPutsThePieceAtTheBagsEnd) {
  h->equip["armor"] = gear(4, "plate", 1, 3, 0, 20);
  // Brings the 20 health of the plate, placed directly, into the maximum. Without this call the
  // later comparison with full - 20 would not hold.
  f.world->_apply_stats(*h, true);
  h->bag = json::array({gear(5, "ring")});
  const double full = h->maxhp;
  w().on_unequip(1, "armor");
  EXPECT_FALSE(h->equip.contains("armor"));
  EXPECT_EQ(h->bag.back()["id"], 4);
  EXPECT_EQ(h->maxhp, full - 20);
  EXPECT_LE(h->hp, h->maxhp);  // cut to the new maximum
}

TEST_F(InventoryTest, SellingPaysThePriceAndSaves) {
  h->bag = json::array({gear(5, "ring", 1, 5), rune("life", 1, 6)});
  h->equip["weapon"] = gear(7, "sword", 2, 9);
  h->gold = 10;
  w().on_sell(1, 5);
  w().on_sell(1, 6);
  expect_refused([&] { w().on_sell(1, 7); }, "");  // worn pieces are not for sale
  // The starting 10 plus 20 for the ring and 15 for the tier 1 rune. The worn sword adds nothing.
  EXPECT_EQ(h->gold, 10 + 20 + 15);
  EXPECT_TRUE(h->bag.empty());
  EXPECT_EQ(f.read_file("greta.json")["gold"], 45);
}

TEST_F(InventoryTest, SellingJunkTakesCommonPiecesWithoutRunesOrSet) {
  json socketed = gear(3, "ring", 0, 2);
  // The extra socket gives the common ring room for a rune, which makes it a piece that the junk
  // sale must leave alone.
  socketed["xs"] = 1;
  ASSERT_TRUE(Loot::socket(socketed, rune("might", 0, 0)));
  json set_piece = gear(4, "helm", 0, 2);
  set_piece["set"] = "crypt";
  // Rings 1 and 2 are the junk, at 6 gold each. The others stay for a rune, for a set, for a
  // higher rarity and for being a rune.
  h->bag = json::array({gear(1, "ring", 0, 2), socketed, gear(2, "ring", 0, 2), set_piece,
                        gear(5, "ring", 1, 2), rune("might", 0, 6)});
  w()._sell_junk(*h);
  EXPECT_EQ(events("chat").at(0)["text"], "2 gewöhnliche Teile verkauft: +12 Gold.");
  EXPECT_EQ(events("chat").at(0)["from"], "");
  EXPECT_EQ(h->gold, 12);
  ASSERT_EQ(h->bag.size(), 4u);
  EXPECT_EQ(h->bag[0]["id"], 3);
  EXPECT_EQ(h->bag[1]["id"], 4);
  EXPECT_EQ(f.read_file("greta.json")["gold"], 12);
  // With no junk left the request is silent, without a message about zero pieces.
  expect_refused([&] { w()._sell_junk(*h); }, "");
}

// ---- runes ------------------------------------------------------------------------------------

TEST_F(InventoryTest, SocketingAWornItemWorksAnywhere) {
  h->equip["trinket"] = gear(1, "ring", 1, 3, 3, 6);
  h->bag = json::array({rune("might", 1, 2)});
  h->pos = {60.0, 60.0};
  w().on_socket(1, 1, 2);
  EXPECT_TRUE(h->bag.empty());
  // The rune gives up its id when it enters the socket. Taking it out later therefore needs a new
  // id from the counter.
  EXPECT_EQ(h->equip["trinket"]["runes"],
            json::array({{{"base", "rune"}, {"rune", "might"}, {"tier", 1}}}));
  EXPECT_NEAR(h->atk_mult, 1.10, 1e-9);  // 3 + 7
  auto r = events("rune");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["text"], "Kraftrune II in Ring eingesetzt.");
  expect_colour(r[0]["color"], GameData::RUNES[0].color);
  EXPECT_EQ(order_of(f.transport, 1, {"rune", "inv"}), (std::vector<std::string>{"rune", "inv"}));
}

TEST_F(InventoryTest, SocketRefusals) {
  h->bag =
      json::array({rune("life", 0, 1), gear(2, "ring", 0), gear(3, "ring", 1), rune("mind", 0, 4)});
  // Lies in the stash, where socketing does not look, so the request for id 5 is answered like one
  // for an unknown id.
  h->stash.assign(json::array({gear(5, "amulet", 2)}));
  h->next_item = 6;
  expect_refused([&] { w().on_socket(1, 2, 1); }, "Kein freier Sockel.");  // no socket
  expect_refused([&] { w().on_socket(1, 4, 1); }, "Kein freier Sockel.");  // into a rune
  expect_refused([&] { w().on_socket(1, 1, 1); }, "Kein freier Sockel.");  // into itself
  expect_refused([&] { w().on_socket(1, 5, 1); }, "Kein freier Sockel.");  // a stash item
  expect_refused([&] { w().on_socket(1, 99, 1); }, "Kein freier Sockel.");
  // Ring 3 does have a free socket, so this is ignored because of the second id: the thing put in
  // has to be a rune from the bag.
  expect_refused([&] { w().on_socket(1, 3, 2); }, "");  // not a rune
  expect_refused([&] { w().on_socket(1, 3, 99); }, "");
  h->dead = true;
  expect_refused([&] { w().on_socket(1, 3, 1); }, "");
  h->dead = false;
  // The same request as for the dead hero just above now succeeds, which shows that his death
  // alone had stopped it.
  w().on_socket(1, 3, 1);
  expect_refused([&] { w().on_socket(1, 3, 4); }, "Kein freier Sockel.");  // now full
}

TEST_F(InventoryTest, FusingTakesTheEqualRunesNearestTheEnd) {
  h->bag = json::array({rune("life", 0, 1), gear(2, "ring"), rune("life", 0, 3), rune("life", 1, 4),
                        rune("life", 0, 5), rune("life", 0, 6)});
  h->next_item = 7;
  // Four runes are equal: 1, 3, 5 and 6. The named rune 1 goes together with the two nearest the
  // end, 6 and 5, so rune 3 is the one that stays.
  w().on_fuse(1, 1);
  ASSERT_EQ(h->bag.size(), 4u);
  EXPECT_EQ(h->bag[0]["id"], 2);
  EXPECT_EQ(h->bag[1]["id"], 3);
  EXPECT_EQ(h->bag[2]["id"], 4);
  // The result is a new item at the end of the bag, one tier higher, with the next id from the
  // counter.
  EXPECT_EQ(h->bag[3], rune("life", 1, 7));
  EXPECT_EQ(h->next_item, 8);
  EXPECT_EQ(events("rune").at(0)["text"], "Verschmolzen: Lebensrune II!");
  EXPECT_EQ(order_of(f.transport, 1, {"rune", "inv"}), (std::vector<std::string>{"rune", "inv"}));

  const std::string text = "Dafür brauchst du 3 gleiche Runen.";
  expect_refused([&] { w().on_fuse(1, 3); }, text);  // only one tier-0 life rune left
  expect_refused([&] { w().on_fuse(1, 2); }, text);  // not a rune
  expect_refused([&] { w().on_fuse(1, 42); }, text);
  // There are enough equal runes this time, so the refusal comes from the tier, although the text
  // is the same.
  h->bag = json::array({rune("might", 2, 10), rune("might", 2, 11), rune("might", 2, 12)});
  h->next_item = 13;
  expect_refused([&] { w().on_fuse(1, 10); }, text);  // the highest tier
}

// ---- at the smith -----------------------------------------------------------------------------

TEST_F(InventoryTest, ServicesAnswerOnlyWhereTheirNpcIsTheNearestSpot) {
  h->gold = 1000;
  h->equip["weapon"] = gear(1, "sword", 1, 3, 5);
  h->bag = json::array({rune("mind", 0, 2)});
  h->next_item = 3;
  const Vec2 smith = GameData::NPC_CAMP_SMITH;
  const Vec2 scout = GameData::NPC_SCOUT;
  // Takes the direction from smith to scout at length 1 and goes 5 along it. With gold, a worn
  // weapon and a rune at hand, the spot is what makes the services silent.
  h->pos = smith + (scout - smith).normalized() * 5.0;  // 5 from the smith, nearer the scout
  expect_refused([&] { w().on_upgrade(1, 1); }, "");
  expect_refused([&] { w().on_add_socket(1, 1); }, "");
  expect_refused([&] { w().on_craft(1, 6); }, "");
  expect_refused([&] { w()._shift_rune(*h, 2); }, "");
  expect_refused([&] { w().on_buy(1, 3); }, "");
  // Turning the direction round keeps the distance to the smith and moves away from the scout, so
  // the smith is now the nearest. Being in range alone is thus not enough.
  h->pos = smith + (smith - scout).normalized() * 5.0;  // the same distance on the far side
  w().on_upgrade(1, 1);
  EXPECT_EQ(h->equip["weapon"]["up"], 1);
  h->dead = true;
  expect_refused([&] { w().on_upgrade(1, 1); }, "");
}

TEST_F(InventoryTest, TakingRunesOutChecksGoldBeforeRoom) {
  at_smith();
  json ring = gear(1, "ring", 2, 5);
  ASSERT_TRUE(Loot::socket(ring, rune("might", 0, 0)));
  ASSERT_TRUE(Loot::socket(ring, rune("life", 1, 0)));
  h->equip["trinket"] = ring;
  // 29 items leave one free place, but the ring holds two runes. Gold and room are both short at
  // first, and the gold message must win.
  fill_bag(29);
  h->gold = 32;
  expect_refused([&] { w().on_unsocket(1, 1); }, "Das kostet 33 Gold.");
  h->gold = 33;
  expect_refused([&] { w().on_unsocket(1, 1); }, "Deine Tasche ist zu voll.");
  // Down to 28 items, so both runes just fit and the bag ends at exactly 30.
  h->bag.erase(h->bag.begin());
  const int64_t next = h->next_item;
  w().on_unsocket(1, 1);
  EXPECT_EQ(h->gold, 0);
  EXPECT_EQ(h->equip["trinket"]["runes"], json::array());
  ASSERT_EQ(item_count(h->bag), 30);
  // The runes come out in the order they were put in and receive consecutive new ids.
  EXPECT_EQ(h->bag[28], rune("might", 0, next));
  EXPECT_EQ(h->bag[29], rune("life", 1, next + 1));
  EXPECT_EQ(h->next_item, next + 2);
  EXPECT_EQ(events("rune").at(0)["text"], "2 Rune(n) aus Ring gelöst.");
  expect_colour(events("rune").at(0)["color"], {1.0, 0.8, 0.4});
  // The counter is saved along with the items. A stale one would hand out ids after loading that
  // the two runes already carry.
  EXPECT_EQ(f.read_file("greta.json")["next_item"], next + 2);
  EXPECT_EQ(test::ledger_fault(w(), *h), "");
  expect_refused([&] { w().on_unsocket(1, 1); }, "");  // nothing left in it
}

TEST_F(InventoryTest, ShiftingARuneKeepsItsIdAndTier) {
  at_smith();
  h->bag = json::array({rune("mind", 1, 4)});
  h->gold = 59;
  expect_refused([&] { w()._shift_rune(*h, 4); }, "Das kostet 60 Gold.");
  // Shifting a tier 1 rune costs 60, so the balance ends at zero. Mind turns into might here,
  // while id, tier and place in the bag remain.
  h->gold = 60;
  w()._shift_rune(*h, 4);
  EXPECT_EQ(h->bag[0], rune("might", 1, 4));
  EXPECT_EQ(h->gold, 0);
  EXPECT_EQ(events("rune").at(0)["text"], "Geistrune II gewandelt: Kraftrune II.");
  expect_colour(events("rune").at(0)["color"], GameData::RUNES[0].color);
  h->bag.push_back(gear(5, "ring"));
  h->next_item = 6;
  // The hero has no gold left, yet no price is named: a piece that is not a rune is ignored before
  // the cost is looked at.
  expect_refused([&] { w()._shift_rune(*h, 5); }, "");
}

TEST_F(InventoryTest, SocketsAreAddedUpToThree) {
  at_smith();
  h->bag = json::array({gear(1, "ring", 0)});
  h->next_item = 2;
  h->gold = 39;
  expect_refused([&] { w().on_add_socket(1, 1); }, "Das kostet 40 Gold.");
  // Pays for exactly three sockets: 40 for the first and 420 for the other two together. The price
  // therefore rises with the sockets already added.
  h->gold = 460;
  for (int i = 0; i < 3; ++i) w().on_add_socket(1, 1);
  EXPECT_EQ(h->bag[0]["xs"], 3);
  EXPECT_EQ(h->gold, 0);
  EXPECT_EQ(events("rune").at(0)["text"], "Neuer Sockel in Ring!");
  h->gold = 1000;
  expect_refused([&] { w().on_add_socket(1, 1); }, "Mehr Sockel gehen nicht.");
  // An unknown id gets the same answer as a piece that is already at its limit.
  expect_refused([&] { w().on_add_socket(1, 9); }, "Mehr Sockel gehen nicht.");
}

TEST_F(InventoryTest, UpgradeResultsNameTheItemAfterTheAttempt) {
  at_smith();
  // A second hero, because the announcement of the +6 sword is checked at another peer.
  f.enter(2, "Ivo", "mage");
  f.transport.clear();
  h->gold = 100000;
  json sword = gear(1, "sword", 1, 3, 10);
  sword["up"] = 5;
  sword["ember"] = 10;  // certain success
  h->bag = json::array({sword});
  h->next_item = 2;
  w().on_upgrade(1, 1);
  auto r = events("rune");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["text"], "Veredelt: Schwert +6!");
  EXPECT_EQ(r[0]["upgrade"], "ok");
  EXPECT_EQ(f.transport.events(2, "chat").at(0)["text"], "Greta hat Schwert +6 geschmiedet.");
  // The step from 5 to 6 costs 170 gold.
  EXPECT_EQ(h->gold, 100000 - 170);

  // At level 7 and above a failure costs a level; below it the level stays.
  bool dropped = false, failed = false;
  // A fixed seed makes the rolls repeat, so the loop finds both outcomes on each run or on none.
  seed_global_rng(3);
  for (int i = 0; i < 200 && !(dropped && failed); ++i) {
    // Odd rounds start at 7, where a failure drops the sword to 6. Even rounds start at 6, where a
    // failure keeps it. Both messages therefore name +6, the level after the attempt.
    h->bag[0]["up"] = i % 2 ? 7 : 6;
    // Reset every round, since a failure raises this value and a high one makes success certain.
    // The failed case can then expect exactly 1.
    h->bag[0]["ember"] = 0;
    f.transport.clear();
    w().on_upgrade(1, 1);
    const json e = events("rune").at(0);
    if (e["upgrade"] == "drop") {
      dropped = true;
      EXPECT_EQ(e["text"], "Zu heiß geschmiedet! Schwert +6 verliert eine Stufe.");
      EXPECT_EQ(h->bag[0]["up"], 6);
    }
    if (e["upgrade"] == "fail") {
      failed = true;
      EXPECT_EQ(e["text"], "Der Versuch misslingt. Schwert +6 glüht nach (Schmiedeglut).");
      EXPECT_EQ(h->bag[0]["ember"], 1);
    }
  }
  EXPECT_TRUE(dropped && failed);

  h->bag[0]["up"] = 10;
  expect_refused([&] { w().on_upgrade(1, 1); }, "Weiter lässt sich das nicht veredeln.");
  h->bag.push_back(rune("might", 0, 2));
  h->next_item = 3;
  // A rune cannot be upgraded and is answered like a piece at the highest level.
  expect_refused([&] { w().on_upgrade(1, 2); }, "Weiter lässt sich das nicht veredeln.");
  h->bag[0]["up"] = 0;
  h->gold = 19;
  expect_refused([&] { w().on_upgrade(1, 1); }, "Das kostet 20 Gold.");
}

TEST_F(InventoryTest, CraftingPotionsAndGear) {
  at_smith();
  h->mats = {{"herb", 9}, {"ore", 6}, {"wood", 4}};
  h->gold = 90;
  // The recipe yields two potions, so 19 would become 21 and is refused as a whole, while 18
  // reaches the limit of 20 exactly.
  h->potions = 19;
  expect_refused([&] { w().on_craft(1, 6); }, "Mehr als 20 Tränke kannst du nicht tragen.");
  h->potions = 18;
  w().on_craft(1, 6);
  EXPECT_EQ(h->potions, 20);
  // One brew uses 3 of the 9 herbs and 5 of the 90 gold.
  EXPECT_EQ(h->mats["herb"], 6);
  EXPECT_EQ(h->gold, 85);
  auto r = events("rune");
  EXPECT_EQ(r.at(0)["text"], "Hergestellt: 2\u00d7 Silberblatt-Trank");
  expect_colour(r.at(0)["color"], GameData::material("herb")->color);

  w().on_craft(1, 3);  // the level-7 weapon: ore 6, wood 4, 80 gold
  ASSERT_EQ(h->bag.size(), 1u);
  EXPECT_EQ(h->bag[0]["base"], "sword");
  EXPECT_EQ(h->bag[0]["suffix"], " aus eigener Hand");
  EXPECT_EQ(h->bag[0]["atk"], 21);
  // The first id handed out in this test. Potions are a mere number on the hero, so the brew
  // before took none from the counter.
  EXPECT_EQ(h->bag[0]["id"], 100);
  EXPECT_EQ(h->next_item, 101);
  EXPECT_EQ(h->mats["ore"], 0);
  EXPECT_EQ(h->gold, 5);
  EXPECT_EQ(events("rune").back()["text"], "Hergestellt: Schwert aus eigener Hand");
  EXPECT_EQ(f.read_file("greta.json")["bag"].size(), 1u);

  // The 5 gold left would not pay for it either, so material is checked before gold. The text
  // names the full need of the recipe.
  expect_refused([&] { w().on_craft(1, 3); }, "Dir fehlt Material: 6 Eisenerz, 4 Eichenholz");
  h->mats["ore"] = 3;
  h->mats["wood"] = 1;
  expect_refused([&] { w().on_craft(1, 0); }, "Das kostet 10 Gold.");
  h->gold = 10;
  // Material and gold now suffice for recipe 0, which leaves room in the bag as the last of the
  // three checks.
  fill_bag(30);
  expect_refused([&] { w().on_craft(1, 0); }, "Deine Tasche ist voll.");
  // 24 and -1 lie just outside the list at either end and are ignored without a message.
  expect_refused([&] { w().on_craft(1, 24); }, "");
  expect_refused([&] { w().on_craft(1, -1); }, "");
}

// ---- at the trader ----------------------------------------------------------------------------

TEST_F(InventoryTest, BuyingFromTheTrader) {
  at_trader();
  h->gold = 1000;
  // The first entry is refused with its own text even though there is gold and room enough.
  expect_refused([&] { w().on_buy(1, 0); },
                 "Runen verkaufe ich nicht mehr. Die musst du dir draußen verdienen.");
  w().on_buy(1, 3);
  ASSERT_EQ(h->bag.size(), 1u);
  EXPECT_EQ(h->bag[0]["base"], "sword");
  EXPECT_EQ(h->bag[0]["atk"], 11);
  EXPECT_EQ(h->gold, 930);
  EXPECT_EQ(events("rune").at(0)["text"], "Gekauft: Schwert vom Händlerwagen");
  // The notice takes the colour of the bought piece's rarity, here 1, where crafting potions uses
  // that of the herb.
  expect_colour(events("rune").at(0)["color"], GameData::RARITIES[1].color);
  EXPECT_EQ(order_of(f.transport, 1, {"rune", "inv"}), (std::vector<std::string>{"rune", "inv"}));
  EXPECT_EQ(f.read_file("greta.json")["gold"], 930);

  h->gold = 69;
  fill_bag(30);
  expect_refused([&] { w().on_buy(1, 3); }, "Das kostet 70 Gold.");  // gold before room
  h->gold = 70;
  expect_refused([&] { w().on_buy(1, 3); }, "Deine Tasche ist voll.");
  expect_refused([&] { w().on_buy(1, 12); }, "");
  // Room and gold are both sufficient now, so standing at the smith is the reason for the silence.
  h->bag = json::array();
  h->pos = GameData::NPC_SMITH;
  expect_refused([&] { w().on_buy(1, 3); }, "");
}

// ---- potions ----------------------------------------------------------------------------------

TEST_F(InventoryTest, DrinkingAPotionHealsAndStartsTheCooldown) {
  Hero& near = f.enter(2, "Ivo", "mage");
  // Near enough to be told about the drink, which is checked through his events.
  near.pos = h->pos + Vec2{3.0, 0.0};
  f.transport.clear();
  // The hero is also unhurt at this point, so missing potions are reported before full health.
  expect_refused([&] { w().on_potion(1); }, "Keine Tränke. Stell sie beim Schmied her (Handwerk).");
  h->potions = 2;
  expect_refused([&] { w().on_potion(1); }, "Du bist unverletzt.");
  // A potion restores 40 percent of the maximum, but just 10 are missing. Health stops at the
  // maximum, and the event reports the 10 actually healed.
  h->hp = h->maxhp - 10.0;
  w().on_potion(1);
  EXPECT_DOUBLE_EQ(h->hp, h->maxhp);
  EXPECT_EQ(h->potions, 1);
  EXPECT_EQ(f.transport.events(2, "potion").at(0),
            json({{"t", "potion"}, {"pid", 1}, {"amt", 10}}));
  // Hurt and with one potion left, so the cooldown is the one thing in the way. The refusal must
  // also leave that potion in place.
  h->hp = 1.0;
  expect_refused([&] { w().on_potion(1); }, "");  // the cooldown, silently
  f.advance(20.0);
  w().on_potion(1);
  // Far from the maximum the full amount arrives, added to the 1 health that was left.
  EXPECT_NEAR(h->hp, 1.0 + 0.4 * h->maxhp, 1e-9);
  EXPECT_EQ(h->potions, 0);
}

}  // namespace
}  // namespace wz
