// The character panel: its values (base values, attributes with their notes, bonuses active and
// inactive), the class line, slot texts and details, and the panel in the interface: the first
// worn slot focused on opening, a tapped slot with sockets handed to the bag as the rune's
// target, taking off as the remote call, the way to the bag, the refresh economy of the
// snapshots, the preview turning and dragged, and Escape.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/character_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "engine/ui_texture_view.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {
namespace {

// Builds an item the way the server's messages carry it. The tests rely on r for the sockets: the
// ring with r 2 shows two open ones, the sword with r 0 has none. The level is fixed at 6, which
// the detail text is checked against later.
json gear(int64_t id, const char* base, int r, json ex = json(), json runes = json::array()) {
  json g = {{"id", id}, {"base", base}, {"r", r},  {"lvl", 6},     {"atk", 10},
            {"hp", 20}, {"mp", 0},      {"up", 0}, {"suffix", ""}, {"runes", runes}};
  // Without extra attributes the key "ex" is missing altogether instead of being stored as null.
  if (!ex.is_null()) g["ex"] = std::move(ex);
  return g;
}

// Looks through the sections in order and returns the first row of that name, or nullptr. The
// pointer leads into the caller's sections, so these must outlive its use. A temporary passed in
// directly lasts just to the end of the full expression.
const CharacterPanel::Row* row(const std::vector<CharacterPanel::Section>& s, const char* name) {
  for (const CharacterPanel::Section& sec : s)
    for (const CharacterPanel::Row& r : sec.rows)
      if (r.name == name) return &r;
  return nullptr;
}

TEST(CharacterPanelRules, ValuesShowTotalsAttributesAndWhichBonusesAreActive) {
  CharacterPanel::Hero hero;
  hero.cls = "warrior";
  hero.me = {{"level", 7}, {"maxhp", 310}, {"maxmp", 95}};
  // The attributes are spread over two pieces, so the panel has to add them up across the slots:
  // strength and wisdom come from the sword, stamina from the armour.
  hero.equip = {{"weapon", gear(1, "sword", 2, {{"str", 4}, {"wis", 3}})},
                {"armor", gear(2, "plate", 1, {{"sta", 2}})}};
  const auto s = CharacterPanel::values(hero);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].heading, "Grundwerte");
  EXPECT_EQ(s[1].heading, "Attribute");
  EXPECT_EQ(s[2].heading, "Boni");
  EXPECT_EQ(row(s, "Leben")->value, "310");
  EXPECT_EQ(row(s, "Mana")->value, "95");
  // The expected damage comes from the same loot rule that the game uses, so a change of item
  // balance does not break this test. The attribute notes below are fixed texts and do change with
  // the rules.
  const StatBonus totals = Loot::bonuses(hero.equip, "warrior");
  EXPECT_EQ(row(s, "Schaden")->value, "+" + std::to_string(totals.atk) + " %");

  struct Case {
    const char* name;
    const char* value;
    const char* note;
  };
  // Worked values: 4 strength give 2 % damage, 2 stamina give 10 life, and 3 wisdom give 12 mana
  // and 0.6 mana per five seconds. An attribute at zero still has its row, but with an empty note.
  const Case attributes[] = {
      {"Stärke", "4", "+2 % Schaden"},  // the warrior's main attribute
      {"Geschick", "0", ""},           {"Intelligenz", "0", ""},
      {"Ausdauer", "2", "+10 Leben"},  {"Weisheit", "3", "+12 Mana, +0.6/5 s"},
  };
  for (const Case& c : attributes) {
    const CharacterPanel::Row* r = row(s, c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->value, c.value) << c.name;
    EXPECT_EQ(r->note, c.note) << c.name;
  }
  EXPECT_EQ(row(s, "Stärke")->note_color, Hud::GOLD);

  EXPECT_EQ(row(s, "Ausrüstung")->value, "+" + std::to_string(totals.atk) + " % · +" +
                                             std::to_string(totals.hp) + " LP · +" +
                                             std::to_string(totals.mp) + " MP");
  // Bonuses that do not apply keep their rows and say so, here for a hero with no rune in a socket
  // and no dungeon set.
  EXPECT_EQ(row(s, "Bestiar")->value, "nur Sammlung");
  EXPECT_EQ(row(s, "Runenbund")->value, "inaktiv");
  EXPECT_EQ(row(s, "Runenbund")->note, "Waffe, Brust, Schmuck: Runenklang einer Art");
  EXPECT_EQ(row(s, "Set")->value, "keine");
  EXPECT_EQ(row(s, "Set")->note, "6 Rüstungsteile aus den Dungeons");

  // A mage's main attribute is intelligence.
  hero.cls = "mage";
  // The whole equipment is replaced, so nothing of the warrior's sword and armour counts any more.
  // Six intelligence give the mage 3 % damage, the same half per cent a point as the warrior's
  // strength.
  hero.equip = {{"weapon", gear(1, "staff", 2, {{"int", 6}})}};
  EXPECT_EQ(row(CharacterPanel::values(hero), "Intelligenz")->note, "+3 % Schaden");
  EXPECT_EQ(row(CharacterPanel::values(hero), "Stärke")->note, "");
}

TEST(CharacterPanelRules, ClassLineSlotsAndDetail) {
  CharacterPanel::Hero hero;
  hero.cls = "warrior";
  hero.me = {{"level", 12}};
  const std::string warrior(GameData::find_class("warrior")->name);
  EXPECT_EQ(CharacterPanel::class_text(hero), "Stufe 12 · " + warrior);
  hero.sec = "mage";
  EXPECT_EQ(CharacterPanel::class_text(hero),
            "Stufe 12 · " + warrior + " / " + std::string(GameData::find_class("mage")->name));

  const json ring = gear(5, "ring", 2);
  const json equip = {{"trinket", ring}};
  const std::string trinket(GameData::SLOTS[size_t(GameData::SLOT_TRINKET)].label);
  const std::string head(GameData::SLOTS[size_t(GameData::SLOT_HEAD)].label);
  // Each open socket adds one hollow circle behind the item's name, two for this ring.
  EXPECT_EQ(CharacterPanel::slot_text("trinket", equip),
            trinket + "\n" + Loot::item_name(ring) + " \u25cb\u25cb");
  EXPECT_EQ(CharacterPanel::slot_text("head", equip), head + "\nleer");

  const CharacterPanel::Detail none = CharacterPanel::detail("", equip);
  EXPECT_EQ(none.title, "Wähle einen Platz.");
  EXPECT_FALSE(none.unequip_on);
  const CharacterPanel::Detail empty = CharacterPanel::detail("head", equip);
  EXPECT_EQ(empty.title, "Platz " + head + " ist leer.");
  EXPECT_EQ(empty.text,
            "Ausrüstung legst du in der Tasche an. Ein angetippter Platz mit Sockel ist das Ziel "
            "für die nächste Rune.");
  const CharacterPanel::Detail worn = CharacterPanel::detail("trinket", equip);
  EXPECT_EQ(worn.title, Loot::item_name(ring));
  EXPECT_TRUE(worn.unequip_on);
  // Only the part from the level on is searched for, because the beginning of the text is not
  // fixed by this test.
  EXPECT_NE(
      worn.text.find(" · Stufe 6 · " + Loot::stats_text(ring) + "\n" + Loot::sockets_text(ring)),
      std::string::npos)
      << worn.text;
}

struct CharacterPanelFixture : client_test::PanelFixture<CharacterPanel> {
  CharacterPanelFixture() : PanelFixture("character") {
    // The cape number 2 given here is the one the preview figure must still wear in the last test,
    // until a "look" message changes it.
    panel->set_hero("Aldric", "warrior", "", 2, true);
  }
};

TEST_F(CharacterPanelFixture, SlotsTargetRunesTakeOffAndLeadToTheBag) {
  const json ring = gear(5, "ring", 2);
  bus.dispatch({{"t", "inv"},
                {"equip", {{"weapon", gear(4, "sword", 0)}, {"trinket", ring}}},
                {"cards", json::array()}});
  // No item here has the id -1, so the value stands for "callback not called".
  int64_t target = -1;
  bool bag = false;
  panel->socket_target = [&](int64_t id) { target = id; };
  panel->bag = [&] { bag = true; };
  hud.toggle_character();
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  // The sword is chosen although the message also holds a ring, because the weapon comes first in
  // the slot table.
  EXPECT_EQ(panel->selected_slot(), "weapon") << "the first worn slot in table order";
  EXPECT_EQ(ui.focus(), panel->slot_button("weapon"));

  // Tapping the ring with its free sockets hands it to the bag as the rune's target.
  tap(*panel->slot_button("trinket"));
  EXPECT_EQ(panel->selected_slot(), "trinket");
  EXPECT_EQ(target, 5);
  EXPECT_EQ(panel->detail_title()->text(), Loot::item_name(ring));
  // Pressing the button sends the request. The test then plays the server and dispatches the new
  // equipment itself.
  panel->unequip_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_unequip", "trinket"}));

  // The answer: the slot is empty now, unequipping is off; the sword has no sockets.
  bus.dispatch({{"t", "inv"}, {"equip", {{"weapon", gear(4, "sword", 0)}}}});
  ui.layout();
  EXPECT_EQ(
      panel->detail_title()->text(),
      "Platz " + std::string(GameData::SLOTS[size_t(GameData::SLOT_TRINKET)].label) + " ist leer.");
  EXPECT_TRUE(panel->unequip_button()->disabled());
  // The earlier tap left 5 in target. It is reset so that an unwanted call by the sword's button
  // would show.
  target = -1;
  panel->slot_button("weapon")->press();
  EXPECT_EQ(target, -1) << "a piece without sockets is no target";

  panel->bag_button()->press();
  EXPECT_TRUE(bag);
  EXPECT_FALSE(panel->visible());

  // Nothing worn: the close button takes the focus; Escape closes.
  bus.dispatch({{"t", "inv"}, {"equip", json::object()}});
  // An empty slot is selected before opening, and still the focus goes to the close button, since
  // no worn slot can take it.
  panel->select_slot("head");
  hud.toggle_character();
  ui.layout();
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(hud.dialog_open());
}

TEST_F(CharacterPanelFixture, SnapshotsRebuildOnlyOnChangeAndThePreviewTurnsOrIsDragged) {
  const json me = {{"level", 3}, {"maxhp", 180}, {"maxmp", 70}, {"hp", 100}};
  panel->set_state(me, json::array());
  // The count is taken after the first snapshot, so the checks below measure only what later
  // snapshots add.
  const int rebuilt = panel->value_rebuilds();
  EXPECT_EQ(panel->value_of("Leben"), "180");
  json hurt = me;
  hurt["hp"] = 40;
  // Snapshots arrive often and mostly differ in current life. The row "Leben" shows maxhp, so a
  // drop from 100 to 40 must not cost a rebuild.
  for (int i = 0; i < 10; ++i) panel->set_state(hurt, json::array());
  EXPECT_EQ(panel->value_rebuilds(), rebuilt) << "life and mana alone change nothing here";
  json stronger = me;
  stronger["maxhp"] = 200;
  panel->set_state(stronger, json::array());
  EXPECT_EQ(panel->value_rebuilds(), rebuilt + 1);
  EXPECT_EQ(panel->value_of("Leben"), "200");
  // The state is the same as in the call before, so the rebuild comes from the card list alone.
  panel->set_state(stronger, json::array({"wolf"}));
  EXPECT_EQ(panel->value_rebuilds(), rebuilt + 2) << "a new card";

  // The figure turns by itself while visible, and follows a drag instead.
  hud.toggle_character();
  ui.layout();
  const float start = panel->figure().yaw;
  ui.update(1.0f);
  // One second of update turns the figure by exactly its speed per second.
  EXPECT_NEAR(panel->figure().yaw - start, CharacterPanel::TURN_SPEED, 1e-4);
  // The events go straight to the preview view and past the hit test of the interface, so no
  // screen position is needed.
  auto pointer = [&](ui::PointerEvent::Type type, glm::vec2 delta) {
    ui::PointerEvent e;
    e.type = type;
    e.delta = delta;
    panel->preview_view()->on_pointer_event(e);
  };
  pointer(ui::PointerEvent::Type::Press, {0, 0});
  EXPECT_TRUE(panel->dragging());
  const float held = panel->figure().yaw;
  // Only the 50 sideways count, the 3 downwards do not turn the figure. The full second of update
  // that follows would add TURN_SPEED if the drag did not hold it.
  pointer(ui::PointerEvent::Type::Move, {50, 3});
  ui.update(1.0f);
  EXPECT_NEAR(panel->figure().yaw - held, 50 * CharacterPanel::DRAG_TURN, 1e-4)
      << "no turning of its own while dragged";
  pointer(ui::PointerEvent::Type::Release, {0, 0});
  EXPECT_FALSE(panel->dragging());
  EXPECT_EQ(panel->figure().cape, 2);
  // The message changes cape and helm only. The class given to set_hero has to survive it.
  bus.dispatch({{"t", "look"}, {"cape", 5}, {"helm", false}});
  EXPECT_EQ(panel->figure().cape, 5);
  EXPECT_FALSE(panel->figure().helm);
  EXPECT_EQ(panel->figure().cls, "warrior");
}

}  // namespace
}  // namespace wz
