// The offer window: the stable master's horse and the house at the door by ownership, level and
// gold; the trainer's paragraphs and choices for each state of learning and placing his skill;
// and the window in the interface, opened by the server's events, every button leaving as its
// chat command and closing, a new skill closing the dialog until the fresh offer.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/stable_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"

namespace wz {
namespace {

using Choice = StablePanel::Choice;

// The offer functions are static and take plain values, so no window or event is needed here. In
// both rows with too low a level the gold would suffice, yet the text speaks of the level alone:
// the level is judged before the gold.
TEST(StablePanelRules, TheHorseAndTheHouseByOwnershipLevelAndGold) {
  struct Case {
    const char* what;
    // Computed while the table is built. The horse takes owned, price, gold and whether the level
    // suffices; the house takes the last three.
    StablePanel::Offer offer;
    // An empty label means no purchase button; a refused purchase keeps its label and is merely
    // disabled.
    std::string text, label;
    bool enabled;
  };
  // The missing gold is price minus gold: 5000 - 1200 = 3800 for the horse, 600 - 450 = 150 for
  // the house. Gold equal to the price is enough, so 5000 of 5000 names no shortage and enables
  // the button.
  const Case cases[] = {
      {"horse owned", StablePanel::horse_offer(true, 5000, 9000, true),
       "Dein Reitpferd steht gut im Futter. Ruf es mit dem Knopf \"Reiten\" (Taste M), wann immer "
       "du außerhalb eines Kampfs unterwegs bist.",
       "", false},
      {"horse, level too low", StablePanel::horse_offer(false, 5000, 9000, false),
       "Ein Reitpferd vertraue ich nur erfahrenen Helden an. Komm wieder, wenn du Stufe 5 "
       "erreicht hast.",
       "Kaufen (5000 Gold)", false},
      {"horse, gold short", StablePanel::horse_offer(false, 5000, 1200, true),
       "Ein ausdauerndes Reitpferd für 5000 Gold. Beritten bist du deutlich schneller unterwegs. "
       "Wer angreift oder getroffen wird, springt ab, und in Dungeons bleibt es draußen.\nDir "
       "fehlen noch 3800 Gold.",
       "Kaufen (5000 Gold)", false},
      {"horse, exactly the price", StablePanel::horse_offer(false, 5000, 5000, true),
       "Ein ausdauerndes Reitpferd für 5000 Gold. Beritten bist du deutlich schneller unterwegs. "
       "Wer angreift oder getroffen wird, springt ab, und in Dungeons bleibt es draußen.",
       "Kaufen (5000 Gold)", true},
      {"house, level too low", StablePanel::house_offer(600, 900, false),
       "Die Ortsvorsteherin verkauft dieses Haus nur an Helden ab Stufe 4.", "Kaufen (600 Gold)",
       false},
      {"house, gold short", StablePanel::house_offer(600, 450, true),
       "Ein kleines Haus mit Kamin, Bett und Tisch, deine eigene Heimstatt für 600 Gold. Nur du "
       "kannst sie betreten.\nDir fehlen noch 150 Gold.",
       "Kaufen (600 Gold)", false},
      {"house affordable", StablePanel::house_offer(600, 900, true),
       "Ein kleines Haus mit Kamin, Bett und Tisch, deine eigene Heimstatt für 600 Gold. Nur du "
       "kannst sie betreten.",
       "Kaufen (600 Gold)", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.offer.text, c.text) << c.what;
    EXPECT_EQ(c.offer.label, c.label) << c.what;
    EXPECT_EQ(c.offer.enabled, c.enabled) << c.what;
    EXPECT_TRUE(c.offer.choices.empty()) << c.what;
  }
  // Rows are picked by position: 0 is the first horse row, 4 the first house row, so a row
  // inserted before them shifts these indexes. The command is filled in even for the owned horse,
  // where no button can send it.
  EXPECT_EQ(cases[0].offer.title, "Stallmeister Holm");
  EXPECT_EQ(cases[0].offer.command, "/reittier kaufen");
  EXPECT_EQ(cases[4].offer.title, "Haus zu verkaufen");
  EXPECT_EQ(cases[4].offer.command, "/haus kaufen");
}

// Builds the trainer's event. `level` and `gold` are the hero's, `lvl` and `price` what the skill
// demands; `swaps` maps a bar index, written as a string key, to the learned skill placed there.
json trainer(json skill, int level, int gold, json learned, json swaps) {
  // An empty skill means nothing is on offer, and the demanded level and price become 0. The skill
  // must be a JSON string, since get<std::string>() throws on other types.
  const bool offer = !skill.get<std::string>().empty();
  return {{"t", "trainer"}, {"skill", skill}, {"lvl", offer ? 20 : 0}, {"price", offer ? 800 : 0},
          {"level", level}, {"gold", gold},   {"learned", learned},    {"swaps", swaps}};
}

TEST(StablePanelRules, TheTrainersParagraphsAndChoicesForEachState) {
  // The event carries only the skill's id, so the class, damage, cooldown and mana named here come
  // from elsewhere; if they change there, this text must follow.
  const std::string head =
      "\"Erdspalter\" (Krieger)\nTrifft alle Feinde um dich herum: 55 Schaden, Abklingzeit 14 s, "
      "30 Mana.\n";
  const std::string tail = " Gelerntes ersetzt eine deiner Fähigkeiten, du entscheidest welche.";
  struct Case {
    const char* what;
    json event;
    std::string sec;
    std::string text;
    std::vector<Choice> choices;
  };
  const json none = json::array();
  const json earth = json::array({"earthsplit"});
  // A choice carries the zero-based bar index in its command and the one-based place in its text:
  // index 1 is "Platz 2". Index 0 is offered in no row. A place already holding the learned skill
  // offers the way back instead of a swap, so index 2 turns from "/lernen setzen earthsplit 2"
  // into "/lernen zurück 2". Level 19 with exactly 800 gold isolates the level check; level 20
  // with 650 gold leaves 800 - 650 = 150 missing.
  const Case cases[] = {
      {"level 19 with the gold",
       trainer("earthsplit", 19, 800, none, json::object()),
       "",
       head + "Das bringe ich dir bei, sobald du Stufe 20 erreicht hast." + tail,
       {{"Erlernen (800 Gold)", "/lernen", false}}},
      {"gold short",
       trainer("earthsplit", 20, 650, none, json::object()),
       "",
       head + "Für 800 Gold zeige ich es dir. Dir fehlen noch 150 Gold." + tail,
       {{"Erlernen (800 Gold)", "/lernen", false}}},
      {"level and gold suffice",
       trainer("earthsplit", 20, 800, none, json::object()),
       "",
       head + "Für 800 Gold zeige ich es dir." + tail,
       {{"Erlernen (800 Gold)", "/lernen", true}}},
      {"learned, not on the bar",
       trainer("", 20, 0, earth, json::object()),
       "",
       "\"Erdspalter\" ist noch nicht auf deiner Leiste. Tauschen kannst du hier jederzeit.",
       {{"Statt Wirbel (Platz 2)", "/lernen setzen earthsplit 1", true},
        {"Statt Ansturm (Platz 3)", "/lernen setzen earthsplit 2", true},
        {"Statt Schildwall (Platz 4)", "/lernen setzen earthsplit 3", true}}},
      {"placed on index 2",
       trainer("", 20, 0, earth, {{"2", "earthsplit"}}),
       "",
       "\"Erdspalter\" liegt auf Platz 3. Tauschen kannst du hier jederzeit.",
       {{"Statt Wirbel (Platz 2)", "/lernen setzen earthsplit 1", true},
        {"Platz 3: Ansturm zurück", "/lernen zurück 2", true},
        {"Statt Schildwall (Platz 4)", "/lernen setzen earthsplit 3", true}}},
      // With a secondary class the lent skill's place is offered too.
      {"placed over the lent skill",
       trainer("", 20, 0, earth, {{"4", "earthsplit"}}),
       "mage",
       "\"Erdspalter\" liegt auf Platz 5. Tauschen kannst du hier jederzeit.",
       {{"Statt Wirbel (Platz 2)", "/lernen setzen earthsplit 1", true},
        {"Statt Ansturm (Platz 3)", "/lernen setzen earthsplit 2", true},
        {"Statt Schildwall (Platz 4)", "/lernen setzen earthsplit 3", true},
        {"Platz 5: Heilrune zurück", "/lernen zurück 4", true}}},
      // Another class's skill in the list is not the trainer's business with this hero.
      {"nothing left to teach",
       trainer("", 20, 0, json::array({"starfall"}), json::object()),
       "",
       "Ich habe dir alles beigebracht, was ich weiß. Wenn die Welt größer wird, lerne ich selbst "
       "wieder dazu.",
       {}},
  };
  for (const Case& c : cases) {
    // The hero's classes are passed beside the event, which does not carry them; they decide which
    // learned skills and bar places count.
    const StablePanel::Offer o = StablePanel::trainer_offer(c.event, "warrior", c.sec);
    EXPECT_EQ(o.title, "Lehrmeister Arvid") << c.what;
    EXPECT_EQ(o.text, c.text) << c.what;
    // Comparing whole vectors checks number and order as well; the order matters because the
    // dialog test below picks its buttons by position.
    EXPECT_EQ(o.choices, c.choices) << c.what;
    EXPECT_TRUE(o.label.empty()) << c.what;
  }
}

// Stable, house and trainer events all fill the one panel of this fixture. `bus` brings the
// server's events in and `net` records the calls going out.
struct StablePanelFixture : client_test::PanelFixture<StablePanel> {
  StablePanelFixture() : PanelFixture("stable") {}
};

TEST_F(StablePanelFixture, TheStableAndTheHouseSendTheirPurchaseAndClose) {
  bus.dispatch(
      {{"t", "stable"}, {"owned", false}, {"price", 5000}, {"gold", 6000}, {"level_ok", true}});
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_EQ(panel->title_label()->text(), "Stallmeister Holm");
  EXPECT_EQ(ui.focus(), panel->main_button());
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/reittier kaufen"}));
  // The window closes as soon as the command is out, without waiting for an answer: none has been
  // dispatched yet.
  EXPECT_FALSE(panel->visible());

  // The owner sees no button; the focus waits on "Schließen", and Escape closes.
  bus.dispatch(
      {{"t", "stable"}, {"owned", true}, {"price", 5000}, {"gold", 0}, {"level_ok", true}});
  ui.layout();
  EXPECT_FALSE(panel->main_button()->visible());
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());

  // The house too short of gold: the button shows but takes no press.
  const size_t sent = net.calls.size();
  bus.dispatch(
      {{"t", "house"}, {"owned", false}, {"price", 600}, {"gold", 100}, {"level_ok", true}});
  ui.layout();
  EXPECT_EQ(panel->title_label()->text(), "Haus zu verkaufen");
  EXPECT_TRUE(panel->main_button()->visible());
  EXPECT_TRUE(panel->main_button()->disabled());
  // Pressed directly, without going through the focus, so the disabled state itself has to stop
  // the command.
  panel->main_button()->press();
  // The count is compared because calls.back() would still show the horse's purchase and prove
  // nothing.
  EXPECT_EQ(net.calls.size(), sent);
  EXPECT_TRUE(panel->visible());
  // The next answer refills the open window, now affordable.
  bus.dispatch(
      {{"t", "house"}, {"owned", false}, {"price", 600}, {"gold", 700}, {"level_ok", true}});
  ui.layout();
  EXPECT_FALSE(panel->main_button()->disabled());
  panel->main_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/haus kaufen"}));
  EXPECT_FALSE(panel->visible());
}

TEST_F(StablePanelFixture, TheTrainerDialogLearnsThenPlacesAndEveryOpeningReplacesItsChoices) {
  bus.dispatch(trainer("earthsplit", 20, 900, json::array(), json::object()));
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_FALSE(panel->main_button()->visible());
  // Stops the test before index 0 is read from an empty list.
  ASSERT_EQ(panel->choice_buttons().size(), 1u);
  EXPECT_EQ(ui.focus(), panel->choice_buttons()[0]);
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lernen"}));
  EXPECT_FALSE(panel->visible());

  // The server's answer: the new skill (the dialog stays closed), then the fresh offer.
  bus.dispatch({{"t", "learned"}, {"skill", "earthsplit"}, {"learned", {"earthsplit"}}});
  EXPECT_FALSE(panel->visible());
  bus.dispatch(trainer("", 20, 100, json::array({"earthsplit"}), json::object()));
  ui.layout();
  ASSERT_TRUE(panel->visible());
  // With nothing placed yet, buttons 0, 1 and 2 stand for bar indexes 1, 2 and 3, which is why the
  // third button sends 3 below.
  ASSERT_EQ(panel->choice_buttons().size(), 3u);
  EXPECT_EQ(ui.focus(), panel->choice_buttons()[0]);
  // The D-pad walks the grid of two columns: right, back left, then down to the third place.
  EXPECT_TRUE(key("Right"));
  EXPECT_EQ(ui.focus(), panel->choice_buttons()[1]);
  // The third button lies beneath the first, so the focus returns to the left column before Down
  // takes it from 0 to 2.
  EXPECT_TRUE(key("Left"));
  EXPECT_EQ(ui.focus(), panel->choice_buttons()[0]);
  EXPECT_TRUE(key("Down"));
  EXPECT_EQ(ui.focus(), panel->choice_buttons()[2]);
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lernen setzen earthsplit 3"}));
  EXPECT_FALSE(panel->visible());

  // After the swap the window opens again while still open elsewhere; no old button survives.
  bus.dispatch(trainer("", 20, 100, json::array({"earthsplit"}), {{"3", "earthsplit"}}));
  // Sent twice without closing in between: if the choices were appended, the list would hold 3 + 3
  // = 6 buttons.
  bus.dispatch(trainer("", 20, 100, json::array({"earthsplit"}), {{"3", "earthsplit"}}));
  ui.layout();
  ASSERT_EQ(panel->choice_buttons().size(), 3u);
  // The key "3" is the fourth place, so the last button now gives Schildwall back instead of
  // replacing it.
  EXPECT_EQ(panel->choice_buttons()[2]->text(), "Platz 4: Schildwall zurück");
  panel->choice_buttons()[2]->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/lernen zurück 3"}));
}

}  // namespace
}  // namespace wz
