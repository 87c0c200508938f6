// The bag: item labels with their sockets, the improvement mark, the detail's comparison and
// buttons for bag and worn pieces, runes and their socket target, fusing, and the panel in the
// interface: its selection following the item across inventories, equip and sell leaving as
// remote calls, the focus on opening and Escape closing it.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/game_fixture.h"
#include "client/hud/hud.h"
#include "client/panels/inventory_panel.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {
namespace {

Font& font() {
  static Font f;
  static bool loaded = f.load_default();
  EXPECT_TRUE(loaded) << f.error();
  return f;
}

json gear(int64_t id, const char* base, int atk, int hp, int r = 0, json runes = json::array()) {
  return {{"id", id}, {"base", base}, {"r", r},
          {"lvl", 3}, {"atk", atk},   {"hp", hp},
          {"mp", 0},  {"suffix", ""}, {"runes", std::move(runes)}};
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(InventoryPanelRules, LabelsShowSocketsAndTheMarkShowsImprovements) {
  EXPECT_EQ(InventoryPanel::label(json::object()), "");
  json socketed = gear(1, "sword", 8, 0, 2, json::array({Loot::make_rune("might", 0, 9)}));
  const std::string l = InventoryPanel::label(socketed);
  EXPECT_TRUE(l.ends_with(" \u25cf\u25cb")) << l << ": blue has two sockets, one holds a rune";
  EXPECT_EQ(InventoryPanel::label(Loot::make_rune("life", 1, 4)),
            Loot::item_name(Loot::make_rune("life", 1, 4)));

  const json equip = {{"weapon", gear(2, "sword", 10, 0)}};
  struct Case {
    const char* what;
    json item;
    bool up;
  };
  const Case cases[] = {
      {"a stronger sword", gear(3, "sword", 14, 0), true},
      {"a weaker sword", gear(3, "sword", 6, 0), false},
      {"an equal sword", gear(3, "sword", 10, 0), false},
      {"a ring for the free trinket place", gear(3, "ring", 2, 4), true},
      {"a staff the warrior cannot wear", gear(3, "staff", 40, 0), false},
      {"a rune", Loot::make_rune("might", 0, 3), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Loot::upgrade_dir(c.item, equip, "warrior") > 0, c.up) << c.what;
}

TEST(InventoryPanelRules, TheDetailComparesWithTheWornPieceAndEnablesWhatIsAllowed) {
  InventoryPanel::Hero hero;
  hero.equip = {{"weapon", gear(2, "sword", 10, 0)}};
  hero.bag = json::array({gear(3, "sword", 14, 0), gear(4, "staff", 40, 0)});

  // A bag item the class can wear: its comparison against the worn sword, equip and sell on.
  auto d = InventoryPanel::detail(&hero.bag[0], "", hero, nullptr);
  EXPECT_TRUE(has(d.text, "Gewöhnlich \u00b7 Waffe \u00b7 Stufe 3 \u00b7 Krieger")) << d.text;
  EXPECT_TRUE(has(d.text, "Verkaufswert")) << d.text;
  EXPECT_TRUE(has(d.text, "\nStatt " + Loot::item_name(hero.equip["weapon"]) + ": ")) << d.text;
  EXPECT_EQ(d.action, "Anlegen");
  EXPECT_TRUE(d.action_on);
  EXPECT_TRUE(d.sell_on);
  EXPECT_FALSE(d.fuse_shown);

  // Another class's piece: no comparison and a disabled "Anlegen", but it can be sold.
  d = InventoryPanel::detail(&hero.bag[1], "", hero, nullptr);
  EXPECT_FALSE(has(d.text, "Statt")) << d.text;
  EXPECT_TRUE(has(d.text, std::string(GameData::find_class("mage")->name))) << d.text;
  EXPECT_EQ(d.action, "Anlegen");
  EXPECT_FALSE(d.action_on);
  EXPECT_TRUE(d.sell_on);

  // The worn piece: "Ablegen", no comparison, never sold.
  d = InventoryPanel::detail(&hero.equip["weapon"], "weapon", hero, nullptr);
  EXPECT_EQ(d.action, "Ablegen");
  EXPECT_TRUE(d.action_on);
  EXPECT_FALSE(d.sell_on);
  EXPECT_FALSE(has(d.text, "Statt"));

  // Nothing chosen.
  d = InventoryPanel::detail(nullptr, "", hero, nullptr);
  EXPECT_EQ(d.title, "Wähle einen Gegenstand.");
  EXPECT_FALSE(d.action_on);
  EXPECT_FALSE(d.sell_on);
  EXPECT_FALSE(d.fuse_shown);
}

TEST(InventoryPanelRules, RunesFindTheirSocketAndFuseOnlyInThrees) {
  InventoryPanel::Hero hero;
  hero.equip = {{"weapon", gear(2, "sword", 10, 0, 1)}, {"trinket", gear(5, "ring", 2, 4, 1)}};
  const json might = Loot::make_rune("might", 0, 7);
  hero.bag = json::array({might, Loot::make_rune("might", 0, 8)});

  // A might rune goes to the weapon first, or to the remembered ring.
  const json* target = InventoryPanel::socket_target(might, -1, hero);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(get_int(*target, "id"), 2);
  target = InventoryPanel::socket_target(might, 5, hero);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(get_int(*target, "id"), 5);
  auto d = InventoryPanel::detail(&hero.bag[0], "", hero, target);
  EXPECT_TRUE(has(d.text, "Wird eingesetzt in: " + Loot::item_name(*target))) << d.text;
  EXPECT_EQ(d.action, "Einsetzen");
  EXPECT_TRUE(d.action_on);
  EXPECT_TRUE(d.fuse_shown);
  EXPECT_EQ(d.fuse, "Verschmelzen (2/3)");
  EXPECT_FALSE(d.fuse_on);

  // Three equal runes fuse, unless already of the highest tier.
  hero.bag.push_back(Loot::make_rune("might", 0, 9));
  EXPECT_TRUE(InventoryPanel::detail(&hero.bag[0], "", hero, target).fuse_on);
  json top = json::array();
  for (int64_t id = 10; id < 14; ++id) top.push_back(Loot::make_rune("might", 2, id));
  hero.bag = top;
  d = InventoryPanel::detail(&hero.bag[0], "", hero, target);
  EXPECT_EQ(d.fuse, "Verschmelzen (3/3)");
  EXPECT_FALSE(d.fuse_on);

  // No free socket anywhere: the hint and a disabled "Einsetzen".
  hero.equip = {{"weapon", gear(2, "sword", 10, 0, 0)}};
  EXPECT_EQ(InventoryPanel::socket_target(might, 5, hero), nullptr);
  d = InventoryPanel::detail(&hero.bag[0], "", hero, nullptr);
  EXPECT_TRUE(has(d.text, "Kein freier Sockel")) << d.text;
  EXPECT_FALSE(d.action_on);
}

// The panel on a 1280 x 720 interface beside the HUD, its requests recorded.
struct InventoryPanelFixture : ::testing::Test {
  InventoryPanelFixture() : ui(font(), &input), hud(ui.root(), game) {
    ui.set_screen(1280, 720);
    game.set_link(&net);
    panel = ui.root().add<InventoryPanel>();
    hud.add_panel("inventory", panel);
    panel->connect(game);
    panel->subscribe(bus);
    panel->set_class("warrior");
    hud.show(true);
    ui.layout();
  }
  bool key(const char* name) {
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
  static json inv(json bag, json equip) {
    return {{"t", "inv"}, {"bag", std::move(bag)}, {"equip", std::move(equip)},
            {"gold", 42}, {"gskill", 2},           {"mats", {{"herb", 3}}}};
  }
  Input input;
  Ui ui;
  Game game;
  client_test::CallRecorder net;
  Hud hud;
  EventBus bus;
  InventoryPanel* panel = nullptr;
};

TEST_F(InventoryPanelFixture, EquipKeepsTheSelectionAndSellLeavesAsTheRemoteCall) {
  // An empty bag focuses "Schließen".
  bus.dispatch(inv(json::array(), json::object()));
  hud.toggle_inventory();
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());

  bus.dispatch(inv(json::array({gear(3, "sword", 14, 0), gear(4, "ring", 2, 4)}),
                   {{"weapon", gear(2, "sword", 10, 0)}}));
  hud.toggle_inventory();
  ui.layout();
  EXPECT_EQ(ui.focus(), panel->place(0));
  EXPECT_EQ(panel->selected(), 3);
  EXPECT_TRUE(panel->mark(0)->visible()) << "the stronger sword is marked";
  EXPECT_FALSE(panel->mark(2)->visible());
  panel->action_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_equip", 3}));

  // The server's answer: the sword worn, the old one in the bag; the selection follows it.
  bus.dispatch(inv(json::array({gear(2, "sword", 10, 0), gear(4, "ring", 2, 4)}),
                   {{"weapon", gear(3, "sword", 14, 0)}}));
  ui.layout();
  EXPECT_EQ(panel->selected(), 3);
  EXPECT_EQ(panel->action_button()->text(), "Ablegen");
  EXPECT_TRUE(panel->sell_button()->disabled());

  panel->place(1)->press();
  EXPECT_EQ(panel->selected(), 4);
  panel->sell_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_sell", 4}));
  bus.dispatch(inv(json::array({gear(2, "sword", 10, 0)}), {{"weapon", gear(3, "sword", 14, 0)}}));
  ui.layout();
  EXPECT_EQ(panel->selected(), -1) << "the sold ring is gone";
  EXPECT_EQ(panel->detail_title()->text(), "Wähle einen Gegenstand.");
}

}  // namespace
}  // namespace wz
