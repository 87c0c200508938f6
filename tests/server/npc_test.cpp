// The interact action: its order, gates with their level limits, the service events, and the
// quest chain from offer to hand-in.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/names.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::make_instance;
using test::WorldFixture;

// Each test gets a fresh world with one hero entered as peer 1, and h points at the record the
// world itself works on, so writing its fields sets up a state directly. Events pile up in the
// transport until it is cleared, which is why at(0) means the first of its type since then and
// back() the latest.
class NpcTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  void SetUp() override { h = &f.enter(1, "Greta", "warrior"); }
  std::vector<json> events(const std::string& type) { return f.transport.events(1, type); }
  // Puts the hero on the spot without a movement report, so neither the step allowance nor the
  // push-out has a say in where he stands when he interacts.
  void interact_at(Vec2 pos) {
    h->pos = pos;
    f.world->on_interact(1);
  }
};

TEST_F(NpcTest, GatesCarryHeroesBetweenRegionsWithTheirLevelLimits) {
  struct Case {
    Vec2 gate;
    int level;
    Vec2 arrival;
    int zone;  // -1: refused
    const char* refusal;
  } cases[] = {
      {GameData::PASS_GATE, 1, GameData::HIGH_ENTRY, 1, nullptr},
      {GameData::HIGH_GATE, 1, {0.0, -98.0}, 0, nullptr},
      {GameData::FROST_GATE_HIGH, 9, {}, -1, "Der Frostgrat ist erst ab Stufe 10 zu bezwingen."},
      {GameData::FROST_GATE_HIGH, 10, {0.0, -346.0}, 2, nullptr},
      {GameData::FROST_GATE, 1, GameData::HIGH_NORTH_ENTRY, 1, nullptr},
      {GameData::DUSK_GATE_FROST, 14, {}, -1, "Das Dämmertor öffnet sich erst ab Stufe 15."},
      {GameData::DUSK_GATE_FROST, 15, GameData::DUSK_ENTRY, 3, nullptr},
      {GameData::DUSK_GATE, 1, {0.0, -454.0}, 2, nullptr},
  };
  // One hero runs through all the cases, so the transport is emptied and the level set each time,
  // and the sequence number is compared with its value just before the interaction.
  for (const auto& c : cases) {
    f.transport.clear();
    h->level = c.level;
    const int64_t seq = h->seq;
    Vec2 stand = c.gate + Vec2{0.0, 5.0};  // within 5.5
    interact_at(stand);
    if (c.zone < 0) {
      EXPECT_EQ(events("error").at(0)["text"], c.refusal);
      EXPECT_EQ(h->pos, stand);
      // A refused hero has not been moved, so his sequence number must stay as it was.
      EXPECT_EQ(h->seq, seq);
      continue;
    }
    EXPECT_EQ(h->pos, WorldLayout::resolve(c.arrival, 0.5));
    // The push-out may shift the arrival point a little; this bound catches an arrival lying deep
    // inside an obstacle, which the comparison with resolve alone would accept.
    EXPECT_LT(h->pos.distance_to(c.arrival), 1.5);
    // The raised number makes on_move drop reports the client still sends from the old side of the
    // gate.
    EXPECT_EQ(h->seq, seq + 1);
    EXPECT_EQ(events("zone").at(0)["zone"], c.zone);
    EXPECT_TRUE(f.log.contains("[server] Greta travels to zone " + std::to_string(c.zone)));
  }
}

TEST_F(NpcTest, TheFrostSwitchLiftsTheLevelLimits) {
  // The switch is handed to a second world when it is built; the one from SetUp lacks it. Ulla
  // enters at the starting level, yet passes the gate that refuses level 14 above.
  WorldFixture g(false, {{"WZ_TEST_FROST", "1"}});
  Hero& low = g.enter(1, "Ulla");
  low.pos = GameData::DUSK_GATE_FROST + Vec2{0.0, 3.0};
  g.world->on_interact(1);
  EXPECT_EQ(g.transport.events(1, "zone").at(0)["zone"], 3);
}

TEST_F(NpcTest, ServicesOpenTheirPanels) {
  // The stable event reports this gold, and the tailor event reports it along with both parts of
  // the look, so distinct values show that they come from the hero.
  h->gold = 321;
  h->look = {5, false};
  interact_at(GameData::NPC_SMITH + Vec2{1.0, 0.0});
  interact_at(GameData::NPC_QUARTERMASTER + Vec2{0.0, 1.0});
  interact_at(GameData::NPC_STABLE);
  interact_at(GameData::NPC_TAILOR + Vec2{0.5, 0.0});
  EXPECT_EQ(events("smith").at(0), json({{"t", "smith"}, {"name", "Schmiedin Hedda"}}));
  EXPECT_EQ(events("shop").size(), 1u);
  EXPECT_EQ(events("stable").at(0), json({{"t", "stable"},
                                          {"owned", false},
                                          {"price", 5000},
                                          {"gold", 321},
                                          {"level_ok", false}}));
  EXPECT_EQ(events("tailor").at(0),
            json({{"t", "tailor"}, {"cape", 5}, {"helm", false}, {"gold", 321}}));
}

TEST_F(NpcTest, FlyingDeadAndAbsentHeroesDoNothing) {
  h->flying = h->mounted = true;
  interact_at(GameData::NPC_SMITH);
  EXPECT_EQ(events("error").at(0)["text"], "Lande zuerst.");
  EXPECT_TRUE(events("smith").empty());
  // Landing him first leaves death as the only reason for the smith's silence, and death brings no
  // panel.
  h->flying = h->mounted = false;
  h->dead = true;
  interact_at(GameData::NPC_SMITH);
  EXPECT_TRUE(events("smith").empty());
  // Peer 55 has no hero; the call just has to return without harm.
  test::deliver(*f.world, 55, CallId::c_interact, {});
}

TEST_F(NpcTest, InsideAnInstanceOnlyItsOwnThingsAnswer) {
  // A hero whose record says he is in an instance talks to nobody of the open world, even when
  // he stands where an NPC would be.
  f.world->instances[3] = make_instance(3, 2, -1, "crypt");
  h->dungeon = 3;
  interact_at(GameData::NPC_SMITH);
  EXPECT_TRUE(events("smith").empty());
  // The counter-check: on the same spot the smith answers as soon as the record says open world,
  // so the silence before came from the dungeon field and not from the position.
  h->dungeon = 0;
  interact_at(GameData::NPC_SMITH);
  EXPECT_EQ(events("smith").size(), 1u);
}

TEST_F(NpcTest, TheQuestChainIsTakenFollowedAndHandedIn) {
  const Vec2 captain = GameData::NPC_CAPTAIN;
  interact_at(captain);
  auto dialogs = events("dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["title"], "Füchse vor dem Tor");
  EXPECT_TRUE(dialogs[0]["text"].get<std::string>().ends_with("\n\n[Quest angenommen]"));
  EXPECT_EQ(h->qstate, "active");

  // Progress is written straight into the hero instead of killing wolves; 3 of 5 leaves the 2
  // named in the reply.
  h->qcount = 3;
  interact_at(captain);
  EXPECT_EQ(events("dialog").back()["text"], "Noch 2 von 5. Ich zähle auf dich.");

  h->qcount = 5;
  // Drops the offer and progress dialogs, so index 0 below is the hand-in and index 1 the next
  // offer.
  f.transport.clear();
  interact_at(captain);
  interact_at(captain);
  dialogs = events("dialog");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(dialogs[0]["text"].get<std::string>().ends_with("\n\n+140 Erfahrung"));
  EXPECT_EQ(events("xp").at(0)["amt"], 140);
  EXPECT_EQ(events("levelup").at(0)["level"], 2);  // 140 of 100 needed
  EXPECT_EQ(h->level, 2);
  // Experience beyond the need carries over: 140 - 100 = 40.
  EXPECT_EQ(h->xp, 40);
  EXPECT_DOUBLE_EQ(h->hp, h->maxhp);
  EXPECT_EQ(dialogs[1]["title"], "Die Keilerplage");  // the next quest, offered on the second talk
  EXPECT_EQ(h->quest, 1);
  EXPECT_EQ(f.read_file("greta.json")["quest"], 1);  // saved at the hand-in
}

TEST_F(NpcTest, KillsCountOnlyForTheActiveQuestsTypeUpToItsCount) {
  f.world->_count_quest_kill(*h, "wolf");  // before acceptance: nothing
  EXPECT_EQ(h->qcount, 0);
  h->qstate = "active";
  f.world->_count_quest_kill(*h, "boar");
  EXPECT_EQ(h->qcount, 0);
  // Seven kills against a need of five: the count stops at 5 and the last two change nothing.
  for (int i = 0; i < 7; ++i) f.world->_count_quest_kill(*h, "wolf");
  EXPECT_EQ(h->qcount, 5);
}

TEST_F(NpcTest, GiversSendTheHeroToTheGiverOfHisQuest) {
  const auto* captain = GameData::find_quest_giver("captain");
  h->quest = 4;  // the scout's quest
  interact_at(GameData::NPC_CAPTAIN);
  EXPECT_EQ(events("dialog").back(), json({{"t", "dialog"},
                                           {"title", captain->name},
                                           {"text", GameData::giver_redirect(*captain, "scout")}}));
  // For the scout the redirect is the captain's own elsewhere text; for the warden, below, it has
  // to be a different one.
  EXPECT_EQ(events("dialog").back()["text"], captain->elsewhere);
  h->quest = 9;  // the warden's quest
  interact_at(GameData::NPC_CAPTAIN);
  EXPECT_EQ(events("dialog").back()["text"], GameData::giver_redirect(*captain, "warden"));
  EXPECT_NE(events("dialog").back()["text"], captain->elsewhere);
  // An index one past the last quest stands for a finished chain. Talking then gives the closing
  // text and must not activate anything, so the state stays none.
  h->quest = int(GameData::QUESTS.size());
  interact_at(GameData::NPC_CAPTAIN);
  EXPECT_EQ(events("dialog").back()["text"], captain->all_done);
  EXPECT_EQ(h->qstate, "none");
}

TEST_F(NpcTest, LevelTwentyKeepsNoExperience) {
  h->level = 19;
  // A single grant far beyond what the level needs: it yields one level-up, and at level 20 the
  // remainder is discarded instead of carried over as at lower levels.
  f.world->_give_xp(*h, 51722 + 70000);
  EXPECT_EQ(h->level, 20);
  EXPECT_EQ(h->xp, 0);
  EXPECT_EQ(events("levelup").size(), 1u);
}

}  // namespace
}  // namespace wz
