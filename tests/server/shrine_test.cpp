// The rune shrine: the day's verse, waking the stones in the day's order, wrong stones, one
// solution per UTC day, and the reward's tier and place.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "rules/game_data.h"
#include "rules/game_data_services.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::order_of;
using test::utc;
using test::WorldFixture;

// Plays heroes through the rune shrine by placing them beside a stone or at the tablet and calling
// on_interact, then reads the outcome from the recorded messages, the hero's fields, the hero file
// and the ground loot. The stone order is computed from the fixture's clock instead of being
// written down, so the checks hold for whatever order the date gives. The same clock decides which
// day a solution counts for, so moving it changes both. A hero's position selects what is touched,
// so it has to be set before each interaction.
class ShrineTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  void SetUp() override {
    // One minute before midnight UTC: adding 120 seconds later gives 00:01 on the 18th.
    f.unix_time = utc(2024, 5, 17, 23, 59);
    h = &f.enter(1, "Greta", "warrior");
    f.transport.clear();
  }
  // Worked out anew at each call, so a copy taken before the clock moves keeps the old day's
  // order.
  GameData::ShrineOrder order() const { return GameData::shrine_order(utc_date(f.unix_time)); }
  // Walks to stone i and wakes it, as the client's interact button does.
  void touch(Hero& p, int stone) {
    p.pos = GameData::shrine_stone(stone) + Vec2{0.0, 0.5};
    f.world->on_interact(p.id);
  }
  std::vector<json> events(const std::string& type) { return f.transport.events(1, type); }
  // The latest error since the last clear, or an empty text if there was none, which lets a test
  // compare without checking for a message first.
  std::string error() {
    auto e = events("error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
  void solve(Hero& p) {
    for (int stone : order()) touch(p, stone);
  }
};

TEST_F(ShrineTest, TheTabletShowsTheDaysVerse) {
  h->pos = GameData::SHRINE_CENTER;
  f.world->on_interact(1);
  const std::string verse = GameData::shrine_riddle(order());
  EXPECT_EQ(events("dialog").at(0),
            json({{"t", "dialog"}, {"title", "Runenschrein"}, {"text", verse}}));
  solve(*h);
  h->pos = GameData::SHRINE_CENTER;
  f.world->on_interact(1);
  EXPECT_EQ(events("dialog").at(1)["text"], verse + "\n\nDie Steine ruhen bis morgen.");
}

TEST_F(ShrineTest, WakingTheStonesInOrderGivesGoldAndARune) {
  // Taken on the 17th and kept through the clock change below; solve() asks for the new day's
  // order itself.
  const auto o = order();
  const int64_t gold = h->gold;
  touch(*h, o[0]);
  touch(*h, o[0]);  // twice: ignored without a word
  EXPECT_EQ(events("shrine").size(), 1u);
  EXPECT_EQ(events("shrine").at(0), json({{"t", "shrine"}, {"lit", {o[0]}}, {"done", false}}));
  touch(*h, o[1]);
  EXPECT_EQ(events("shrine").at(1)["lit"], json::array({o[0], o[1]}));
  // With the first two stones' messages gone, index 0 is the third stone's and the order check
  // below sees just the finish.
  f.transport.clear();
  touch(*h, o[2]);
  EXPECT_EQ(events("shrine").at(0),
            json({{"t", "shrine"}, {"lit", {o[0], o[1], o[2]}}, {"done", true}}));
  EXPECT_EQ(h->gold, gold + 60);
  ASSERT_EQ(h->bag.size(), 1u);
  const json& rune = h->bag[0];
  EXPECT_TRUE(Loot::is_rune(rune));
  EXPECT_EQ(rune["tier"], 0);  // level 1
  EXPECT_EQ(events("rune").at(0)["text"],
            "Der Runenschrein erwacht! " + Loot::item_name(rune) + " und 60 Gold");
  EXPECT_EQ(order_of(f.transport, 1, {"shrine", "rune", "inv"}),
            (std::vector<std::string>{"shrine", "rune", "inv"}));
  EXPECT_EQ(h->shrine_day, "2024-05-17");
  // The finished attempt is emptied; from here on it is shrine_day that refuses further touches.
  EXPECT_TRUE(h->shrine_seq.empty());
  EXPECT_EQ(f.read_file("greta.json")["shrine_day"], "2024-05-17");

  f.transport.clear();
  touch(*h, o[0]);
  EXPECT_EQ(error(), "Die Runensteine ruhen bis morgen.");
  EXPECT_TRUE(events("shrine").empty());
  // Two minutes later it is another UTC day.
  f.unix_time += 120;
  solve(*h);
  EXPECT_EQ(h->shrine_day, "2024-05-18");
  EXPECT_EQ(h->bag.size(), 2u);
}

TEST_F(ShrineTest, AWrongStoneSilencesTheRing) {
  const auto o = order();
  touch(*h, o[0]);
  touch(*h, o[2]);
  EXPECT_EQ(events("shrine").back(),
            json({{"t", "shrine"}, {"lit", json::array()}, {"done", false}}));
  EXPECT_EQ(error(), "Die Steine verstummen. Lies den Vers auf der Tafel noch einmal.");
  EXPECT_TRUE(h->shrine_seq.empty());
  touch(*h, o[1]);  // the attempt begins again with the first stone
  // Two errors: o[2] was wrong after o[0], and o[1] was wrong as the opening stone of the new
  // attempt.
  EXPECT_EQ(f.transport.events(1, "error").size(), 2u);
  solve(*h);
  EXPECT_EQ(h->shrine_day, "2024-05-17");
}

TEST_F(ShrineTest, TwoHeroesSolveWithoutDisturbingEachOther) {
  Hero& other = f.enter(2, "Ivo");
  const auto o = order();
  // The touches interleave so that each hero is partway through while the other moves on; progress
  // kept in one place for both would mix the two attempts.
  touch(*h, o[0]);
  touch(other, o[0]);
  touch(other, o[1]);
  touch(*h, o[1]);
  touch(*h, o[2]);
  touch(other, o[2]);
  EXPECT_EQ(h->shrine_day, "2024-05-17");
  EXPECT_EQ(other.shrine_day, "2024-05-17");
  EXPECT_TRUE(f.transport.events(2, "error").empty());
}

TEST_F(ShrineTest, TheRuneTierFollowsTheLevelAndAFullBagLeavesItAtTheTablet) {
  h->level = 10;
  solve(*h);
  EXPECT_EQ(h->bag.at(0)["tier"], 1);
  EXPECT_EQ(Loot::item_name(h->bag.at(0)).substr(Loot::item_name(h->bag.at(0)).size() - 3), " II");

  Hero& full = f.enter(2, "Ivo");
  // One level below the first hero's 10, which gave tier 1; level 9 still gives tier 0, so the
  // step lies exactly at 10.
  full.level = 9;
  while (item_count(full.bag) < 30) full.bag.push_back(test::gear(full.next_item++, "ring"));
  solve(full);
  EXPECT_EQ(full.bag.size(), 30u);
  const auto& ground = f.world->ground_loot.at("Ivo");
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(ground[0].item()["tier"], 0);
  // The rune lies at the tablet, moved to a free place for radius 0.3, and not at the last stone
  // where the hero stands.
  EXPECT_EQ(ground[0].pos, WorldLayout::resolve(GameData::SHRINE_CENTER, 0.3));
  EXPECT_EQ(test::ledger_fault(*f.world, full), "");
}

}  // namespace
}  // namespace wz
