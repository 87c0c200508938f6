// The stash chest: which side has room, and the panel in the interface: the stash event opening
// it with both columns, moving by mouse, keyboard, pad and finger as the chat command, the
// answer refilling both sides and keeping the focus in its column, full sides disabling the
// other one, leaving the chest's reach and Escape closing it.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/stash_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {
namespace {

json ring(int64_t id) {
  return {{"id", id}, {"base", "ring"}, {"r", 1},
          {"lvl", 4}, {"atk", 1},       {"hp", 6},
          {"mp", 0},  {"suffix", ""},   {"runes", json::array()}};
}

json items(std::initializer_list<int64_t> ids) {
  json out = json::array();
  for (int64_t id : ids) out.push_back(id >= 100 ? Loot::make_rune("life", 1, id) : ring(id));
  return out;
}

json many(int64_t from, int n) {
  json out = json::array();
  for (int i = 0; i < n; ++i) out.push_back(ring(from + i));
  return out;
}

TEST(StashPanelRules, ASideTakesItemsWhileItHasRoom) {
  struct Case {
    size_t bag, stash;
    int64_t size;
    bool put, take;
  };
  const Case cases[] = {
      {0, 0, 30, true, true},   {29, 29, 30, true, true},   {30, 4, 30, true, false},
      {4, 30, 30, false, true}, {30, 30, 30, false, false}, {3, 10, 10, false, true},
  };
  for (const Case& c : cases) {
    const StashPanel::Limits l = StashPanel::limits(c.bag, c.stash, c.size);
    EXPECT_EQ(l.put_on, c.put) << c.bag << " in the bag, " << c.stash << "/" << c.size;
    EXPECT_EQ(l.take_on, c.take) << c.bag << " in the bag, " << c.stash << "/" << c.size;
  }
  const json rune = Loot::make_rune("mind", 2, 7);
  EXPECT_EQ(StashPanel::tooltip(rune), Loot::item_name(rune));
  EXPECT_EQ(StashPanel::tooltip(ring(1)), Loot::stats_text(ring(1)));
}

struct StashPanelFixture : client_test::PanelFixture<StashPanel> {
  StashPanelFixture() : PanelFixture("stash") {}
  void answer(json bag, json stash) {
    bus.dispatch({{"t", "inv"}, {"bag", std::move(bag)}, {"gold", 0}});
    bus.dispatch({{"t", "stash"}, {"items", std::move(stash)}, {"size", 30}});
    ui.layout();
  }
};

TEST_F(StashPanelFixture, ItemsMoveByEveryInputAndTheAnswerRefillsBothSides) {
  answer(items({1, 2}), items({100}));
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_EQ(panel->bag_heading()->text(), "Tasche 2/30");
  EXPECT_EQ(panel->stash_heading()->text(), "Lager 1/30");
  EXPECT_EQ(ui.focus(), panel->bag_button(0));
  EXPECT_FALSE(panel->bag_button(2)->visible());
  EXPECT_EQ(panel->stash_button(0)->text(), Loot::item_name(Loot::make_rune("life", 1, 100)));

  // Keyboard: the focused first ring goes in.
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lager rein 1"}));
  answer(items({2}), items({100, 1}));
  EXPECT_EQ(ui.focus(), panel->bag_button(0)) << "the bag column keeps the focus";
  EXPECT_EQ(panel->stash_heading()->text(), "Lager 2/30");

  // Pad: over to the stash and take the rune out.
  EXPECT_TRUE(pad("dpright"));
  EXPECT_EQ(ui.focus(), panel->stash_button(0));
  EXPECT_TRUE(pad("a"));
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lager raus 100"}));

  // Mouse and finger.
  panel->stash_button(1)->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lager raus 1"}));
  tap(*panel->bag_button(0));
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lager rein 2"}));

  // The last stash item out: its column is empty, the focus goes to closing.
  panel->stash_button(0)->grab_focus();
  answer(items({2, 100, 1}), json::array());
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_EQ(panel->stash_heading()->text(), "Lager 0/30");

  // Leaving the chest's reach closes it.
  hud.close_stash();
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(hud.dialog_open());
}

TEST_F(StashPanelFixture, AFullSideDisablesTheOtherAndEscapeCloses) {
  answer(many(1, 30), items({100}));
  EXPECT_EQ(panel->bag_heading()->text(), "Tasche 30/30");
  EXPECT_TRUE(panel->stash_button(0)->disabled()) << "no room in the bag";
  EXPECT_FALSE(panel->bag_button(29)->disabled());
  panel->stash_button(0)->press();
  EXPECT_TRUE(net.calls.empty());

  answer(many(1, 2), many(200, 30));
  EXPECT_TRUE(panel->bag_button(0)->disabled()) << "no room in the stash";
  EXPECT_FALSE(panel->stash_button(0)->disabled());
  answer(many(1, 30), many(200, 30));
  EXPECT_EQ(ui.focus(), panel->close_button()) << "both full: nothing to move";
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
}

}  // namespace
}  // namespace wz
