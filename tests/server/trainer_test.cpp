// The trainer: his offer, learning with its level and gold limits, and putting learned skills on
// the bar or taking them off again.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "server/events.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::order_of;
using test::WorldFixture;

// Lays out the bar from class, secondary class and swaps, copied into strings so that a test can
// compare it with a list of names in index order.
std::vector<std::string> bar(const Hero& p) {
  std::vector<std::string> out;
  for (auto k : GameData::skill_bar(p.cls, p.sec, swaps_json(p))) out.emplace_back(k);
  return out;
}

// Greta enters at level 1 without gold and stands one unit from the trainer, so he is in reach
// unless a test moves her. h points at the world's own record: what a test writes there is what
// the next request sees.
class TrainerTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  void SetUp() override {
    h = &f.enter(1, "Greta", "warrior");
    h->pos = GameData::NPC_TRAINER + Vec2{1.0, 0.0};
    f.transport.clear();
  }
  test::TestWorld& w() { return *f.world; }
  std::vector<json> events(const std::string& type) { return f.transport.events(1, type); }
  // The text of the newest error since the last clear, or an empty string when there was none.
  std::string error() {
    auto e = events("error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
};

TEST_F(TrainerTest, LearningNeedsTheLevelAndTheGold) {
  w()._offer_skill(*h);
  // The whole event is compared, so an added or missing field fails too. The offer comes even to a
  // hero who lacks both the level and the gold.
  EXPECT_EQ(events("trainer").at(0), json({{"t", "trainer"},
                                           {"skill", "earthsplit"},
                                           {"lvl", 20},
                                           {"price", 800},
                                           {"level", 1},
                                           {"gold", 0},
                                           {"learned", json::array()},
                                           {"swaps", json::object()}}));
  h->level = 19;
  // The price is already covered, so only the level can refuse; below, 799 of 800 gold does the
  // same for the price.
  h->gold = 800;
  w().on_chat(1, "/lernen");
  EXPECT_EQ(error(), "Komm wieder, wenn du Stufe 20 erreicht hast.");
  h->level = 20;
  h->gold = 799;
  w().on_chat(1, "/lernen");
  EXPECT_EQ(error(), "Das kostet 800 Gold.");
  EXPECT_TRUE(h->learned.empty());

  // Ivo stands far from the trainer to show that the news of a learned skill isn't limited to
  // heroes nearby.
  Hero& other = f.enter(2, "Ivo");
  other.pos = {200.0, 200.0};
  h->gold = 850;
  f.transport.clear();
  w().on_chat(1, "/lernen");
  EXPECT_EQ(h->learned, std::vector<std::string>{"earthsplit"});
  EXPECT_EQ(h->gold, 50);
  EXPECT_EQ(events("learned").at(0),
            json({{"t", "learned"}, {"skill", "earthsplit"}, {"learned", {"earthsplit"}}}));
  EXPECT_EQ(f.transport.events(2, "chat").at(0)["text"], "Greta hat Erdspalter erlernt.");
  EXPECT_EQ(order_of(f.transport, 1, {"learned", "chat", "inv", "trainer"}),
            (std::vector<std::string>{"learned", "chat", "inv", "trainer"}));
  EXPECT_EQ(events("trainer").back()["skill"], "");
  EXPECT_EQ(events("trainer").back()["price"], 0);
  // No tick has run in this test, so learning itself must have saved the hero, not the periodic
  // save.
  EXPECT_EQ(f.read_file("greta.json")["learned"], json::array({"earthsplit"}));
  EXPECT_EQ(bar(*h)[1], "whirl");  // learning leaves the bar alone

  f.transport.clear();
  w().on_chat(1, "/lernen");  // nothing left to learn
  EXPECT_TRUE(f.transport.events(1).empty());
}

TEST_F(TrainerTest, BesideTheHomesDoorTheNearerOfTrainerAndDoorAnswers) {
  // The door lies 3.9 m from the trainer: both are in reach between them.
  struct Case {
    Vec2 at;
    const char* answer;
  } cases[] = {
      {GameData::NPC_TRAINER + Vec2{1.0, -1.0}, "trainer"},
      {GameData::NPC_TRAINER + Vec2{0.0, -0.5}, "trainer"},
      {GameData::HOME_DOOR + Vec2{0.0, 0.5}, "house"},
      {GameData::HOME_DOOR + Vec2{-1.0, 0.0}, "house"},
  };
  for (const Case& c : cases) {
    f.transport.clear();
    h->pos = c.at;
    w().on_interact(1);
    const auto sent = f.transport.events(1);
    // Exactly one event: the farther of the two must stay silent, not merely answer second.
    ASSERT_EQ(sent.size(), 1u) << c.at.x << " " << c.at.z;
    EXPECT_EQ(sent[0]["t"], c.answer) << c.at.x << " " << c.at.z;
  }
}

TEST_F(TrainerTest, RequestsAwayFromTheTrainerOrWhileDeadAreIgnored) {
  h->level = 20;
  h->gold = 800;
  h->learned = {"earthsplit"};
  h->pos = GameData::NPC_TRAINER + Vec2{0.0, 6.5};
  w()._learn_skill(*h);
  // A learned skill on index 2 is accepted within reach, so the distance alone must stop this
  // swap.
  w()._swap_skill(*h, "earthsplit", 2);
  h->pos = GameData::NPC_TRAINER;
  h->dead = true;
  w()._learn_skill(*h);
  w()._swap_skill(*h, "earthsplit", 2);
  EXPECT_TRUE(f.transport.events(1).empty());
  EXPECT_TRUE(h->swaps.empty());
}

TEST_F(TrainerTest, ASkillStandsOnOneIndexAtMost) {
  h->learned = {"earthsplit"};
  w().on_chat(1, "/lernen setzen earthsplit 2");
  EXPECT_EQ(bar(*h), (std::vector<std::string>{"slash", "whirl", "earthsplit", "shieldwall"}));
  w().on_chat(1, "/lernen setzen earthsplit 3");
  // Moving the skill from 2 to 3 drops the entry for 2, so charge is back there and only
  // shieldwall is covered.
  EXPECT_EQ(h->swaps, (std::map<std::string, std::string>{{"3", "earthsplit"}}));
  EXPECT_EQ(bar(*h), (std::vector<std::string>{"slash", "whirl", "charge", "earthsplit"}));
  EXPECT_EQ(events("skills").back(), json({{"t", "skills"}, {"swaps", {{"3", "earthsplit"}}}}));
  // Each accepted change answers with skills and then trainer, hence two pairs.
  EXPECT_EQ(order_of(f.transport, 1, {"skills", "trainer"}),
            (std::vector<std::string>{"skills", "trainer", "skills", "trainer"}));
  EXPECT_EQ(f.read_file("greta.json")["swaps"], json({{"3", "earthsplit"}}));
  w().on_chat(1, "/lernen zurück 3");
  EXPECT_TRUE(h->swaps.empty());
  EXPECT_EQ(bar(*h)[3], "shieldwall");
}

TEST_F(TrainerTest, OnlyIndicesPastTheFirstOfTheBaseBarTakeASkill) {
  h->learned = {"earthsplit", "starfall"};
  // The base bar has indices 0 to 3: the first is fixed, 4 and -1 lie outside and x is no number.
  // These get no answer at all, while an unlearned skill gets an error.
  for (const char* line : {"/lernen setzen earthsplit 0", "/lernen setzen earthsplit 4",
                           "/lernen setzen earthsplit -1", "/lernen setzen earthsplit x"}) {
    f.transport.clear();
    w().on_chat(1, line);
    EXPECT_TRUE(f.transport.events(1).empty()) << line;
  }
  // Learned, but the mage's: not for a warrior's bar.
  w().on_chat(1, "/lernen setzen starfall 1");
  EXPECT_EQ(error(), "Das hast du bei mir noch nicht gelernt.");
  h->learned = {};
  w().on_chat(1, "/lernen setzen earthsplit 1");
  EXPECT_EQ(error(), "Das hast du bei mir noch nicht gelernt.");
  EXPECT_TRUE(h->swaps.empty());

  // With a secondary class the lent skill on index 4 can be replaced too.
  h->sec = "mage";
  // The second class brings the bar to five entries, so index 4, ignored above, now exists.
  h->learned = {"earthsplit"};
  w().on_chat(1, "/lernen setzen earthsplit 4");
  EXPECT_EQ(bar(*h).size(), 5u);
  EXPECT_EQ(bar(*h)[4], "earthsplit");
}

}  // namespace
}  // namespace wz
