// Daily and weekly tasks across day and week changes, their rewards and bonuses, the board, and
// gathering with its levels and the shared readiness of the spots.
#include <gtest/gtest.h>

#include <set>

#include "core/clock.h"
#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_services.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::order_of;
using test::utc;
using test::WorldFixture;

// Fills a hero's day and week books with chosen tasks, advances them through _daily_progress or by
// gathering, and checks the books, the rewards and the messages. Books go in and come out as JSON,
// through task_book and task_json, so whole records can be compared. Each book carries the key of
// its day or week, and one whose key no longer fits the clock is drawn anew, so the clock must be
// set before the tasks. Progress on a daily task can run on into its reward, the daily bonus, the
// weekly days task (index -1) and the weekly bonus, all within one call.
json task(int64_t i, int64_t need, int64_t prog = 0, bool done = false) {
  return json{{"i", i}, {"need", need}, {"prog", prog}, {"done", done}};
}

// The records as the hero file keeps them.
json day_json(const TaskBook& b) {
  // The second argument names the field that holds the book's key, and so tells a day's record
  // from a week's.
  return task_json(b, "day");
}
json week_json(const TaskBook& b) {
  return task_json(b, "week");
}

class TasksTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  void SetUp() override {
    f.unix_time = utc(2024, 5, 15);  // a Wednesday
    h = &f.enter(1, "Greta", "warrior");
    // Empty lists under the current keys: the books count as drawn, so no drawn task can add
    // rewards or messages that a test does not expect.
    set_tasks(json::array(), json::array());
    f.transport.clear();
  }
  std::vector<json> events(const std::string& type) { return f.transport.events(1, type); }
  // The day's and week's records with the given tasks.
  void set_tasks(json daily, json weekly) {
    // Both keys are taken from the clock at this moment. A test that moves the clock has to do so
    // before calling this, or the books are replaced at their next use.
    h->daily = task_book(
        {{"day", utc_date(f.unix_time)}, {"tasks", std::move(daily)}, {"bonus", false}}, "day");
    h->weekly = task_book(
        {{"week", GameData::week_key(f.unix_time)}, {"tasks", std::move(weekly)}, {"bonus", false}},
        "week");
  }
};

TEST_F(TasksTest, RecordsAreDrawnOnFirstUseAndKeptForTheDayAndWeek) {
  h->level = 3;
  // Books without a key are drawn at the next use. The level is set first because the pick depends
  // on it.
  h->daily = h->weekly = TaskBook{};
  const std::string day = utc_date(f.unix_time);
  const json daily = day_json(f.world->_daily(*h));
  EXPECT_EQ(daily["day"], day);
  EXPECT_EQ(daily["bonus"], false);
  // The pick follows from day, name and level alone, so the expected tasks can be computed here
  // instead of being listed.
  const std::vector<int> picked = GameData::daily_pick(day, "Greta", 3);
  ASSERT_EQ(daily["tasks"].size(), picked.size());
  for (size_t i = 0; i < picked.size(); ++i)
    EXPECT_EQ(daily["tasks"][i], task(picked[i], GameData::find_task(picked[i])->count));

  const json weekly = week_json(f.world->_weekly(*h));
  const std::vector<int> week = GameData::weekly_pick(GameData::week_key(f.unix_time), "Greta", 3);
  // One more than the pick: the task to finish all daily tasks on several days is added at the
  // end.
  ASSERT_EQ(weekly["tasks"].size(), week.size() + 1);
  // A weekly task asks for five times its daily count, so 8 a day would become 40 a week.
  EXPECT_EQ(weekly["tasks"][0]["need"], GameData::find_task(week[0])->count * 5);
  EXPECT_EQ(weekly["tasks"].back(), task(-1, 4));

  // The level of the first use fixes the day's pick; later in the day nothing is drawn anew.
  const json before = day_json(h->daily);
  // A new pick would now differ, which shows that the book is kept and not recomputed to the same
  // result.
  h->level = 12;
  f.unix_time += 3600 * 11;  // 23:00
  EXPECT_EQ(day_json(f.world->_daily(*h)), before);
  // 23:00 plus one hour is midnight, the first moment of the 16th.
  f.unix_time += 3600;  // the next day
  EXPECT_EQ(day_json(f.world->_daily(*h))["day"], "2024-05-16");
  // The new day's draw uses the level the hero has by now, 12 and no longer 3.
  EXPECT_EQ(day_json(f.world->_daily(*h))["tasks"][0]["i"],
            GameData::daily_pick("2024-05-16", "Greta", 12)[0]);
}

TEST_F(TasksTest, TheWeekChangesOnMondayAtMidnightAndDropsProgress) {
  f.unix_time = utc(2024, 5, 19, 23, 59);  // Sunday
  // Started tasks, 7 of 10 and 2 of 4, so that a change of week has progress to drop.
  set_tasks(json::array(), json::array({task(0, 10, 7), task(-1, 4, 2)}));
  // At 23:59 on Sunday the key still fits, so the progress stands.
  EXPECT_EQ(week_json(f.world->_weekly(*h))["tasks"][1]["prog"], 2);
  f.unix_time = utc(2024, 5, 20, 0, 0);  // Monday
  const json fresh = week_json(f.world->_weekly(*h));
  EXPECT_EQ(fresh["week"], GameData::week_key(f.unix_time));
  EXPECT_NE(fresh["week"], GameData::week_key(utc(2024, 5, 19, 23, 59)));
  for (const auto& t : fresh["tasks"]) EXPECT_EQ(t["prog"], 0);
  EXPECT_EQ(fresh["bonus"], false);
  // The inventory message carries the renewed rows.
  f.world->_send_inv(*h);
  // A row in the message holds the text, the progress, the need and whether it is done, in that
  // order.
  EXPECT_EQ(events("inv").back()["weekly"]["tasks"].back(),
            json::array({"Erledige an 4 Tagen alle Tagesaufgaben", 0, 4, false}));
}

TEST_F(TasksTest, AKillAdvancesTheDailyAndTheWeeklyTaskOfItsType) {
  // The same task index stands in both books with needs of its own, so one wolf counts towards 8
  // today and 40 this week.
  set_tasks(json::array({task(0, 8), task(1, 8)}), json::array({task(0, 40), task(-1, 4)}));
  f.world->_daily_progress(*h, "kill", "wolf", 1);
  f.world->_daily_progress(*h, "kill", "kobold", 1);  // no task hunts it
  f.world->_daily_progress(*h, "gather", "wolf", 1);  // kind must match too
  EXPECT_EQ(day_json(h->daily)["tasks"][0]["prog"], 1);
  EXPECT_EQ(day_json(h->daily)["tasks"][1]["prog"], 0);
  EXPECT_EQ(week_json(h->weekly)["tasks"][0]["prog"], 1);
  EXPECT_EQ(week_json(h->weekly)["tasks"][1]["prog"], 0);  // only whole days count there
  // A task short of its need sends no reward; the weekly progress sends one inventory.
  EXPECT_TRUE(events("daily").empty());
  EXPECT_EQ(events("inv").size(), 1u);
}

TEST_F(TasksTest, TheThirdDailyTaskPaysTheBonusRuneAndCountsTheDay) {
  h->level = 7;
  // Two tasks are done and the third stands at 7 of 8, so the next wolf closes the day. The weekly
  // kill task is one that wolves do not advance, which keeps weekly rewards out of the sums below.
  set_tasks(json::array({task(14, 6, 6, true), task(15, 5, 5, true), task(0, 8, 7)}),
            json::array({task(1, 40), task(-1, 4, 1)}));
  h->daily.bonus = false;
  const int64_t gold = h->gold;
  f.world->_daily_progress(*h, "kill", "wolf", 3);  // more than needed: capped

  // 7 + 3 would be 10, but progress stops at the need of 8.
  EXPECT_EQ(day_json(h->daily)["tasks"][2], task(0, 8, 8, true));
  EXPECT_EQ(day_json(h->daily)["bonus"], true);
  // The finished day moves the days task from 1 to 2.
  EXPECT_EQ(week_json(h->weekly)["tasks"][1]["prog"], 2);
  // 12 gold for each level: 12 * 7 = 84, the same figure as in the message below.
  EXPECT_EQ(h->gold, gold + 12 * 7);
  auto daily = events("daily");
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_EQ(daily[0]["text"],
            "Tagesaufgabe erfüllt: " + GameData::daily_text(0, 8) + " (+84 Gold)");
  ASSERT_EQ(h->bag.size(), 1u);
  const json& bonus = h->bag[0];
  EXPECT_TRUE(Loot::is_rune(bonus));
  EXPECT_EQ(bonus["tier"], 1);  // level 7
  EXPECT_EQ(daily[1]["text"], "Alle Tagesaufgaben erledigt! Bonus: " + Loot::item_name(bonus));
  EXPECT_EQ(events("xp").at(0)["amt"], GameData::daily_reward(7).xp);
  // Reward, experience, the bonus, then the inventory (after the weekly days progress's own).
  EXPECT_EQ(order_of(f.transport, 1, {"daily", "xp", "inv"}),
            (std::vector<std::string>{"daily", "xp", "daily", "inv", "inv"}));
  EXPECT_EQ(test::ledger_fault(*f.world, *h), "");

  // Nothing more to finish today: the day counts once.
  f.transport.clear();
  f.world->_daily_progress(*h, "kill", "wolf", 1);
  // even if a task were open again
  h->daily.tasks[2] = task_book({{"tasks", json::array({task(0, 8, 7)})}}, "day").tasks.at(0);
  // The reopened task goes from 7 to 8 once more, yet the bonus mark is already set, so neither a
  // second rune nor a second day is counted.
  f.world->_daily_progress(*h, "kill", "wolf", 1);
  EXPECT_EQ(week_json(h->weekly)["tasks"][1]["prog"], 2);
  EXPECT_EQ(h->bag.size(), 1u);
}

TEST_F(TasksTest, TheBonusRuneTierFollowsTheLevelAtTheLastTask) {
  // The levels on either side of the step: 6 still gives tier 0 and 7 gives tier 1.
  for (int level : {6, 7}) {
    h->level = level;
    // Takes away the rune of the pass before, so that index 0 is this pass's own.
    h->bag = json::array();
    // Also resets the bonus mark to false. Without that the second pass would find the day already
    // rewarded and give no rune.
    set_tasks(json::array({task(0, 1)}), json::array({task(-1, 4)}));
    f.world->_daily_progress(*h, "kill", "wolf", 1);
    ASSERT_EQ(h->bag.size(), 1u);
    EXPECT_EQ(h->bag[0]["tier"], level >= 7 ? 1 : 0) << level;
  }
}

TEST_F(TasksTest, AFullBagTurnsTheDailyRuneIntoGoldAndLaysTheWeeklyPieceDown) {
  h->level = 5;
  for (int i = 0; i < 30; ++i) h->bag.push_back(test::gear(h->next_item++, "ring", 0, 1));
  // Set up so that one wolf finishes everything: the daily task at 0 of 1, which completes the day
  // and with it the days task at 0 of 1, and the weekly kill task at 4 of 5.
  set_tasks(json::array({task(0, 1)}), json::array({task(0, 5, 4), task(-1, 1)}));
  const json bag = h->bag;
  const int64_t gold = h->gold;
  const int64_t next = h->next_item;
  f.world->_daily_progress(*h, "kill", "wolf", 1);

  EXPECT_EQ(h->bag, bag);
  // Daily task 60 and the rune's 60 in gold; the days task and the kill task 200 each.
  EXPECT_EQ(h->gold, gold + 60 + 60 + 200 + 200);
  auto daily = events("daily");
  // In order: the daily task, the daily bonus, the days task, the weekly kill task and the weekly
  // bonus. The day is carried through to its end before the kill counts for the week.
  ASSERT_EQ(daily.size(), 5u);
  EXPECT_TRUE(
      daily[1]["text"].get<std::string>().starts_with("Alle Tagesaufgaben erledigt! Bonus: "));
  EXPECT_NE(daily[1]["text"].get<std::string>().find("Tasche voll, dafür 60 Gold."),
            std::string::npos);
  // A need of 1 takes the singular wording, where 4 reads "an 4 Tagen".
  EXPECT_EQ(daily[2]["text"],
            "Wochenaufgabe erfüllt: Erledige an 1 Tag alle Tagesaufgaben (+200 Gold)");
  EXPECT_EQ(daily[3]["text"],
            "Wochenaufgabe erfüllt: " + GameData::daily_text(0, 5) + " (+200 Gold)");
  const auto& ground = f.world->ground_loot.at("Greta");
  ASSERT_EQ(ground.size(), 1u);
  const json& piece = ground[0].item();
  EXPECT_EQ(piece["r"], 2);
  // The last reward's experience made him level 6 before the piece was made.
  ASSERT_EQ(h->level, 6);
  // The piece's level is that of the monster chosen for hero level 6, and need not be 6 itself.
  EXPECT_EQ(piece["lvl"], GameData::find_mob(GameData::mob_for_level(6))->level);
  EXPECT_TRUE(Loot::can_equip(piece, "warrior"));
  // Laid at the hero's feet, moved to a free place for radius 0.3.
  EXPECT_EQ(ground[0].pos, WorldLayout::resolve(h->pos, 0.3));
  EXPECT_EQ(daily[4]["text"], "Alle Wochenaufgaben erledigt! Tasche voll \u2013 " +
                                  Loot::item_name(piece) + " liegt zu deinen Füßen.");
  // Item numbers are handed out when a piece is made. The rune was paid in gold before it took
  // one, so the weekly piece alone moved the counter.
  EXPECT_EQ(h->next_item, next + 1);  // the rune never came to be
  EXPECT_EQ(test::ledger_fault(*f.world, *h), "");
}

TEST_F(TasksTest, TheWeeklyBonusPieceGoesIntoTheBagWhenThereIsRoom) {
  // Two ore bring the weekly task from 24 to its 25, and the days task is already done, so the
  // week is complete. The daily task gets to just 2 of 5.
  set_tasks(json::array({task(15, 5)}), json::array({task(15, 25, 24), task(-1, 4, 4, true)}));
  f.world->_daily_progress(*h, "gather", "ore", 2);
  EXPECT_EQ(day_json(h->daily)["tasks"][0]["prog"], 2);
  // The weekly piece alone; the unfinished day gives no rune.
  ASSERT_EQ(h->bag.size(), 1u);
  EXPECT_EQ(events("daily").back()["text"],
            "Alle Wochenaufgaben erledigt! Bonus: " + Loot::item_name(h->bag[0]));
  EXPECT_EQ(week_json(h->weekly)["bonus"], true);
}

TEST_F(TasksTest, TheDevelopersSwitchMakesOneTaskADayAndAWeek) {
  // A world of its own, because the switch is handed over when the fixture is built and the shared
  // one already exists.
  WorldFixture g(false, {{"WZ_TEST_DAILY", "1"}});
  Hero& p = g.enter(2, "Hanna", "mage");
  EXPECT_EQ(day_json(g.world->_daily(p))["tasks"], json::array({task(0, 1)}));
  EXPECT_EQ(week_json(g.world->_weekly(p))["tasks"], json::array({task(0, 1), task(-1, 1)}));
  g.transport.clear();
  // Each need is 1, so a single wolf completes the day, the days task and the week.
  g.world->_daily_progress(p, "kill", "wolf", 1);
  EXPECT_EQ(day_json(p.daily)["bonus"], true);
  EXPECT_EQ(week_json(p.weekly)["bonus"], true);
  // The same five kinds of message as with the full bag: two for the day, two weekly tasks and the
  // weekly bonus.
  EXPECT_EQ(g.transport.events(2, "daily").size(), 5u);
}

TEST_F(TasksTest, TheBoardListsBothBlocksWithTheirMarks) {
  h->level = 2;
  set_tasks(json::array({task(0, 8, 8, true), task(14, 6, 2)}), json::array({task(-1, 4, 1)}));
  // Set although the second task is open: the note "(schon erhalten)" follows this mark and not
  // the state of the tasks.
  h->daily.bonus = true;
  f.world->_show_board(*h);
  auto d = events("dialog");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["title"], "Aushang \u2013 Tagesaufgaben");
  // Taken from the rules for level 2, so that the test fixes the wording of the board and not the
  // amounts.
  const GameData::TaskReward dr = GameData::daily_reward(2), wr = GameData::weekly_reward(2);
  EXPECT_EQ(d[0]["text"],
            "Tagesaufgaben für heute:\n\n\u2714 " + GameData::daily_text(0, 8) +
                "  (8/8)\n\u2022 " + GameData::daily_text(14, 6) + "  (2/6)\n\nJe Aufgabe: " +
                std::to_string(dr.gold) + " Gold und " + std::to_string(dr.xp) +
                " Erfahrung.\nAlle erledigt: eine Bonus-Rune.  (schon erhalten)\nMorgen hängen "
                "neue Zettel aus.\n\nWochenaufgaben:\n\n\u2022 Erledige an 4 Tagen alle "
                "Tagesaufgaben  (1/4)\n\nJe Aufgabe: " +
                std::to_string(wr.gold) + " Gold und " + std::to_string(wr.xp) +
                " Erfahrung.\nAlle erledigt: ein seltenes Ausrüstungsteil.\nNeue Wochenzettel "
                "jeden Montag.");
}

TEST_F(TasksTest, StoredJunkInTheRecordsIsReadSafely) {
  // The task list is a text and the mark a number, where a list and a boolean belong.
  h->daily = task_book({{"day", utc_date(f.unix_time)}, {"tasks", "kaputt"}, {"bonus", 3}}, "day");
  // One entry for each kind of damage: no fields, an unknown task, no object at all, a need of
  // zero and a negative need. Task 0 is the one wolves advance, so the last two are really reached
  // by the kill below.
  h->weekly = task_book(
      {{"week", GameData::week_key(f.unix_time)},
       {"tasks", json::array({json::object(), task(999, 2), 17, task(0, 0), task(0, -3)})}},
      "week");
  const int64_t gold = h->gold;
  f.world->_daily_progress(*h, "kill", "wolf", 1);
  EXPECT_EQ(h->gold, gold);  // tasks without a need pay nothing
  f.world->_send_inv(*h);
  f.world->_show_board(*h);
  // The text in place of the list is read as having no tasks.
  EXPECT_EQ(events("inv").back()["daily"]["tasks"], json::array());
}

TEST_F(TasksTest, RecordsComeBackFromTheHeroFileAsTheyWere) {
  // The third entry has no "i", as a damaged file might hold it.
  const json stored = {{"week", "2024-W20"},
                       {"tasks", json::array({task(3, 50, 12),
                                              task(-1, 4, 4, true),
                                              {{"need", 2}, {"prog", 1}, {"done", false}}})},
                       {"bonus", true}};
  const TaskBook book = task_book(stored, "week");
  // The damaged entry is kept, so the tasks after it would not move up and nothing is lost when
  // the book is saved.
  ASSERT_EQ(book.tasks.size(), 3u);
  EXPECT_EQ(book.tasks[2].i, TaskEntry::NO_INDEX);  // a damaged entry stays without its number
  // Reading and writing back changes nothing; the missing number stays missing and NO_INDEX does
  // not end up in the file.
  EXPECT_EQ(week_json(book), stored);
  EXPECT_EQ(day_json(TaskBook{}), json::object());  // nothing drawn yet: an empty record
  // A record that is no object at all gives a book without a key instead of an exception.
  EXPECT_EQ(task_book(json("kaputt"), "day").key, "");
}

// ---- gathering ------------------------------------------------------------------------------

const WorldLayout::GatherSpot& first_spot(std::string_view kind) {
  for (const auto& s : WorldLayout::gather_spots())
    if (s.kind == kind) return s;
  // There is no spot to return a reference to, so the test stops here with a clear message.
  throw std::runtime_error("no spot of that kind");
}

TEST_F(TasksTest, GatheringTakesTheSpotForEveryoneForSeventyFiveSeconds) {
  const auto& spot = first_spot("herb");
  Hero& other = f.enter(2, "Ivo", "ranger");
  // Both heroes stand one unit from the spot, well within reach, so distance cannot be why the
  // second one gets nothing.
  h->pos = spot.pos + Vec2{1.0, 0.0};
  other.pos = spot.pos + Vec2{0.0, 1.0};
  f.transport.clear();
  // Makes the yield the same on each run; the check below still accepts either amount that a
  // beginner can get.
  seed_global_rng(7);

  f.world->on_interact(1);
  auto g = events("gather");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0]["spot"], spot.id);
  EXPECT_EQ(g[0]["kind"], "herb");
  const int64_t amt = g[0]["amt"];
  EXPECT_TRUE(amt == 1 || amt == 2);
  EXPECT_EQ(h->mats["herb"], amt);
  EXPECT_EQ(h->gskill, 1);
  EXPECT_EQ(events("xp").at(0)["amt"], 6);
  EXPECT_EQ(order_of(f.transport, 1, {"gather", "xp", "inv"}),
            (std::vector<std::string>{"gather", "xp", "inv"}));
  // The spot is listed by its id, which is also its index in gather_ready.
  const std::vector<int> gone = f.world->_gone_spots(*h, f.world->now());
  EXPECT_NE(std::find(gone.begin(), gone.end(), spot.id), gone.end());

  // The other hero finds the spot gone; nothing is said.
  f.world->on_interact(2);
  EXPECT_TRUE(f.transport.events(2).empty());
  // Just short of the 75 seconds, so the spot must still be gone for the second hero.
  f.advance(74.9);
  f.world->on_interact(2);
  EXPECT_TRUE(f.transport.events(2).empty());
  // 74.9 + 0.1 = 75: the spot can be used again from that moment on.
  f.advance(0.1);
  f.world->on_interact(2);
  EXPECT_EQ(f.transport.events(2, "gather").size(), 1u);
}

TEST_F(TasksTest, ASpotIsUsedFromStrictlyCloserThanFourMetres) {
  const auto& spot = first_spot("ore");
  // Away from every other spot, straight east of this one.
  for (double d : {4.0, 3.99}) {
    // The distance that must fail comes first. The other way round, 3.99 would use up the spot and
    // 4.0 would then find it gone, which proves nothing about reach.
    h->pos = spot.pos + Vec2{d, 0.0};
    f.world->_gather(*h, f.world->now());
  }
  ASSERT_EQ(events("gather").size(), 1u);
  EXPECT_EQ(h->gskill, 1);
}

TEST_F(TasksTest, TheMaterialsOfLaterRegionsNeedTheirGatheringLevel) {
  const auto& spot = first_spot("emberleaf");
  h->pos = spot.pos;
  // gskill counts uses, and the tenth brings level 2, so this hero is one use short.
  h->gskill = 9;
  const json before = test::holdings(*f.world, *h);
  f.world->_gather(*h, f.world->now());
  EXPECT_EQ(events("error").at(0)["text"], "Glutblatt braucht Sammelstufe 2 (du hast 1).");
  EXPECT_EQ(test::holdings(*f.world, *h), before);
  // The refused attempt is not counted; otherwise it would itself have raised the hero to the
  // level that was missing.
  EXPECT_EQ(h->gskill, 9);
  EXPECT_EQ(f.world->gather_ready[size_t(spot.id)], 0.0);  // still ready
}

TEST_F(TasksTest, NewGatheringLevelsAreAnnouncedAndRaiseTheYield) {
  const auto& spot = first_spot("wood");
  h->pos = spot.pos;
  // This use makes it 10 and so reaches level 2.
  h->gskill = 9;
  f.world->_gather(*h, f.world->now());
  auto r = events("rune");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["text"], "Sammelstufe 2 erreicht!");
  // The new level is announced before the yield it belongs to.
  EXPECT_EQ(order_of(f.transport, 1, {"rune", "gather", "inv"}),
            (std::vector<std::string>{"rune", "gather", "inv"}));
  const json c = r[0]["color"];
  EXPECT_NEAR(c[0].get<double>(), 0.6, 1e-6);
  EXPECT_NEAR(c[1].get<double>(), 0.95, 1e-6);
  EXPECT_NEAR(c[2].get<double>(), 0.75, 1e-6);

  // The 30th use reaches level 3 and its one extra unit: 2 or 3 in all.
  std::set<int64_t> amounts;
  // The yield is random between two amounts. Forty uses make it practically certain that both turn
  // up.
  for (int i = 0; i < 40; ++i) {
    // Makes each spot ready again without moving the clock; otherwise the second pass would find
    // this one gone.
    f.world->gather_ready.assign(f.world->gather_ready.size(), 0.0);
    // Set back each time, so that every pass is the 30th use. The level is counted before the
    // yield: 1 or 2 units plus the extra one gives 2 or 3.
    h->gskill = 29;
    f.world->_gather(*h, f.world->now());
    amounts.insert(events("gather").back()["amt"].get<int64_t>());
  }
  EXPECT_EQ(amounts, (std::set<int64_t>{2, 3}));
}

TEST_F(TasksTest, GatheringFeedsTheGatherTasks) {
  const auto& spot = first_spot("herb");
  h->pos = spot.pos;
  // Task 14 counts herbs. Both needs are far above the 1 or 2 units of one use, so no reward or
  // cap gets in the way.
  set_tasks(json::array({task(14, 6)}), json::array({task(14, 30), task(-1, 4)}));
  f.world->_gather(*h, f.world->now());
  const int64_t amt = events("gather").at(0)["amt"];
  // Progress grows by the units gathered and not by one for each use.
  EXPECT_EQ(day_json(h->daily)["tasks"][0]["prog"], amt);
  EXPECT_EQ(week_json(h->weekly)["tasks"][0]["prog"], amt);
}

}  // namespace
}  // namespace wz
