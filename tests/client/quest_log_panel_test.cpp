// The quest book's text for each place in the chain (not yet taken, active, reached, finished),
// the day's and week's task rows with their notes, and the window in the interface: opened by
// its key only when no other window is open, refilled by new task rows, closed by Escape.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/quest_log_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_rich_text.h"
#include "rules/game_data.h"

namespace wz {
namespace {

std::vector<std::string> texts(const std::vector<Hud::Line>& lines) {
  std::vector<std::string> out;
  for (const Hud::Line& l : lines) {
    std::string t = l.text;
    for (const auto& m : l.more) t += m.first;
    out.push_back(t);
  }
  return out;
}

const Hud::Line* find_line(const std::vector<Hud::Line>& lines, const std::string& start) {
  for (const Hud::Line& l : lines)
    if (l.text.rfind(start, 0) == 0) return &l;
  return nullptr;
}

json me_at(int64_t qi, json quest = json::object()) {
  const GameData::Quest* q = GameData::find_quest(qi);
  const GameData::QuestGiver* g = q ? GameData::find_quest_giver(q->giver) : nullptr;
  return {{"qi", qi},
          {"quest", std::move(quest)},
          {"qready", q != nullptr},
          {"qgiver", g ? std::string(g->name) : ""}};
}

json tasks(json rows, bool bonus) {
  return {{"tasks", std::move(rows)}, {"gold", 96}, {"xp", 180}, {"bonus", bonus}};
}

TEST(QuestLogRules, EveryPlaceInTheChainAndTheTaskRows) {
  ASSERT_GE(GameData::QUESTS.size(), 3u);
  const GameData::Quest& first = GameData::QUESTS[0];
  const GameData::Quest& second = GameData::QUESTS[1];
  const std::string giver1 = std::string(GameData::find_quest_giver(second.giver)->name);
  const std::string where1 = "Wo: " + std::string(second.where.empty() ? "?" : second.where);

  // A fresh hero without any inventory message yet.
  std::vector<std::string> fresh = texts(QuestLogPanel::lines(me_at(0), json(), json()));
  const std::vector<std::string> want_fresh = {
      "Hauptquest",
      std::string(first.title),
      "Sprich mit " + std::string(GameData::find_quest_giver(first.giver)->name) +
          ", um sie anzunehmen.",
      "Wo: " + std::string(first.where.empty() ? "?" : first.where),
      "",
      "Tagesaufgaben (Aushang)",
      "Schau am Aushang im Dorf oder im Lager Grauwacht vorbei.",
      "",
      "Erledigt",
      "Noch nichts – das Abenteuer beginnt."};
  EXPECT_EQ(fresh, want_fresh);

  // Just handed in the first quest: the next one's title and its giver, the first one done.
  std::vector<std::string> next = texts(QuestLogPanel::lines(me_at(1), json(), json()));
  EXPECT_EQ(next[1], std::string(second.title));
  EXPECT_EQ(next[2], "Sprich mit " + giver1 + ", um sie anzunehmen.");
  EXPECT_EQ(next[3], where1);
  EXPECT_EQ(next.back(), "✔ " + std::string(first.title));

  // Active: the offer, the count white before and green once reached, with the way back.
  const GameData::MobType* mob = GameData::find_mob(second.type);
  ASSERT_NE(mob, nullptr);
  for (int count : {second.count - 1, second.count}) {
    const json quest = {{"title", std::string(second.title)},
                        {"count", count},
                        {"need", second.count},
                        {"type", std::string(second.type)}};
    const auto lines = QuestLogPanel::lines(me_at(1, quest), json(), json());
    EXPECT_EQ(lines[2].text, std::string(second.offer));
    const std::string progress =
        std::string(mob->name) + ": " + std::to_string(count) + "/" + std::to_string(second.count);
    const bool reached = count >= second.count;
    EXPECT_EQ(lines[3].text, reached ? progress + "  – zurück zu " + giver1 : progress);
    EXPECT_EQ(lines[3].color, reached ? QuestLogPanel::DONE : colors::WHITE);
    EXPECT_EQ(lines[4].text, where1);
    EXPECT_EQ(lines[4].color, QuestLogPanel::NOTE);
  }

  // The whole chain done: every title under "Erledigt".
  const int64_t all = int64_t(GameData::QUESTS.size());
  std::vector<std::string> end = texts(QuestLogPanel::lines(me_at(all), json(), json()));
  EXPECT_EQ(end[1], "Alle Aufgaben der Geschichte sind erledigt. Neue folgen bald.");
  EXPECT_EQ(end.back(), "✔ " + std::string(GameData::QUESTS.back().title));
  EXPECT_EQ(std::count_if(end.begin(), end.end(),
                          [](const std::string& t) { return t.rfind("✔ ", 0) == 0; }),
            all);

  // Task rows: done in green with a tick, open in white; the bonus marked once received.
  const json daily = tasks(json::array({json::array({"Besiege 8 Raubfüchse", 8, 8, true}),
                                        json::array({"Sammle 6 Silberblatt", 2, 6, false})}),
                           true);
  const json weekly =
      tasks(json::array({json::array({"Besiege 40 Aschewölfe", 17, 40, false})}), false);
  const auto lines = QuestLogPanel::lines(me_at(1), daily, weekly);
  const Hud::Line* done = find_line(lines, "✔ Besiege 8");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->text, "✔ Besiege 8 Raubfüchse  (8/8)");
  EXPECT_EQ(done->color, QuestLogPanel::DONE);
  const Hud::Line* open = find_line(lines, "• Sammle");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text, "• Sammle 6 Silberblatt  (2/6)");
  EXPECT_EQ(open->color, colors::WHITE);
  const Hud::Line* note =
      find_line(lines, "Je Aufgabe 96 Gold und 180 Erfahrung, alle drei: Bonus");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text,
            "Je Aufgabe 96 Gold und 180 Erfahrung, alle drei: Bonus-Rune (erhalten). Neue Aufgaben "
            "ab Mitternacht (UTC).");
  ASSERT_NE(find_line(lines, "Wochenaufgaben (Aushang)"), nullptr);
  const Hud::Line* week = find_line(lines, "• Besiege 40");
  ASSERT_NE(week, nullptr);
  const Hud::Line* week_note =
      find_line(lines, "Je Aufgabe 96 Gold und 180 Erfahrung, alle drei: ein");
  ASSERT_NE(week_note, nullptr);
  EXPECT_EQ(week_note->text.find("(erhalten)"), std::string::npos);
}

struct QuestLogFixture : client_test::PanelFixture<QuestLogPanel> {
  QuestLogFixture() : PanelFixture("questlog") {}
};

TEST_F(QuestLogFixture, OpensByItsKeyOnlyWithoutAnotherWindowAndFollowsNewTaskRows) {
  game.last_me = me_at(1);
  hud.show_dialog("Hauptmann", "Hallo");
  hud.toggle_questlog();
  EXPECT_FALSE(panel->visible()) << "another window is open";
  EXPECT_TRUE(key("Escape"));
  ASSERT_FALSE(hud.dialog_open());

  hud.toggle_questlog();
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_EQ(ui.focus(), panel->close_button());
  EXPECT_NE(panel->text()->plain_text().find(std::string(GameData::QUESTS[1].title)),
            std::string::npos);
  EXPECT_NE(panel->text()->plain_text().find("Schau am Aushang"), std::string::npos);
  // The snapshot alone does not rebuild the open text; new task rows do.
  game.last_me = me_at(2);
  bus.dispatch(
      {{"t", "inv"},
       {"daily", tasks(json::array({json::array({"Sammle 6 Silberblatt", 2, 6, false})}), false)},
       {"weekly", json::object()}});
  const std::string now = panel->text()->plain_text();
  EXPECT_NE(now.find("• Sammle 6 Silberblatt  (2/6)"), std::string::npos);
  EXPECT_EQ(now.find("Wochenaufgaben"), std::string::npos);
  EXPECT_NE(now.find(std::string(GameData::QUESTS[2].title)), std::string::npos);
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
}

}  // namespace
}  // namespace wz
