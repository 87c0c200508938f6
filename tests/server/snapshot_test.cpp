// The snapshot's contents, read back from its wire encoding: who is in view, the row layouts,
// the receiver's own state, party rows, own ground loot only, exhausted gathering spots.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/world_layout.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// Sets up heroes, monsters, parties and loot by writing their fields directly, lets the world run
// until it sends a snapshot, and checks what the receiving peer's message decodes to. Since the
// world really runs in between, a test must hold still whatever the ticks would change: last_hit
// stops life from coming back, stun_until holds a monster, and times are set 0.1 seconds further
// ahead. Rows are plain arrays read by position, so the index checks fix the column layout that
// the reader of the message depends on.
class SnapshotTest : public ::testing::Test {
 protected:
  WorldFixture f;
  // Clearing first makes sure the result comes from these ticks and not from an earlier round. Two
  // ticks bring a snapshot and move the clock 0.1 seconds, so repeated calls in one test also let
  // time pass.
  json snap(PeerId p) {
    f.transport.clear();
    f.ticks(2);
    return f.transport.last_snapshot(p);
  }
  // Column 0 holds the id in hero and monster rows alike. A set makes the comparison independent
  // of row order.
  static std::set<int64_t> ids(const json& rows) {
    std::set<int64_t> out;
    for (const auto& r : rows) out.insert(r[0].get<int64_t>());
    return out;
  }
};

TEST_F(SnapshotTest, AHeroAloneSeesExactlyItsOwnRow) {
  Hero& h = f.enter(1, "Alva", "ranger");
  h.pos = {20.0, 30.0};
  h.yaw = 1.25;
  h.hp = 50.9;
  h.last_hit = f.clock;  // no life regained before the snapshot
  json s = snap(1);
  ASSERT_EQ(s["p"].size(), 1u);
  const json& row = s["p"][0];
  ASSERT_EQ(row.size(), 18u);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[1], "Alva");
  EXPECT_EQ(row[2], "ranger");
  EXPECT_DOUBLE_EQ(row[3].get<double>(), 20.0);
  EXPECT_DOUBLE_EQ(row[4].get<double>(), 30.0);
  EXPECT_DOUBLE_EQ(row[5].get<double>(), 1.25);
  EXPECT_EQ(row[6], 50);  // fraction cut off
  EXPECT_EQ(row[7], 115);
  EXPECT_EQ(row[8], 1);
  EXPECT_EQ(row[9], false);
  EXPECT_EQ(row[10], false);
  EXPECT_EQ(row[11], 0);
  EXPECT_EQ(row[12], "");
  EXPECT_EQ(row[13], 0);
  EXPECT_EQ(row[14], true);
  EXPECT_TRUE(row[15].is_array());
  EXPECT_EQ(row[16], false);
  EXPECT_EQ(row[17], false);
  // The five keys are p, m, g, gs and me. Lists with nothing in them are still sent, as empty
  // arrays.
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(s["m"], json::array());
  EXPECT_EQ(s["g"], json::array());
  EXPECT_EQ(s["gs"], json::array());
}

TEST_F(SnapshotTest, ViewEndsAtExactlySeventyUnits) {
  Hero& a = f.enter(1, "Bert");
  Hero& b = f.enter(2, "Cleo");
  Hero& c = f.enter(3, "Dirk");
  a.pos = {-30.0, 5.0};
  // 40 - (-30) = 70 along one axis, in whole numbers that a double holds exactly, so the limit
  // itself is met without rounding and counts as in view.
  b.pos = {40.0, 5.0};                                                 // exactly 70
  c.pos = {-30.0, 75.01};                                              // 70.01
  // 5 - (-65) = 70 on the other axis. Its id is read after the next spawn, so adding a monster
  // must leave earlier ones at their place in memory.
  Monster& at = f.world->_spawn_mob("wolf", {-30.0, -65.0}, 0.0);      // exactly 70
  Monster& beyond = f.world->_spawn_mob("wolf", {-100.01, 5.0}, 0.0);  // 70.01
  (void)beyond;
  json s = snap(1);
  EXPECT_EQ(ids(s["p"]), (std::set<int64_t>{1, 2}));
  EXPECT_EQ(ids(s["m"]), (std::set<int64_t>{at.id}));
}

TEST_F(SnapshotTest, MonsterRowsRoundLifeUpAndLeaveTheDeadOut) {
  Hero& h = f.enter(1, "Emma");
  h.pos = {0, 9};
  Monster& hurt = f.world->_spawn_mob("wolf", {5, 9}, 0.0);
  hurt.hp = 0.01;
  hurt.target = 1;
  hurt.yaw = 0.5;
  // Held as they are: the ticks that bring the snapshot also run the monsters.
  hurt.stun_until = 1e9;
  Monster& dead = f.world->_spawn_mob("boar", {6, 9}, 0.0);
  dead.dead = true;
  // Puts the return far beyond the two ticks, so the boar is still dead when the snapshot is made.
  dead.respawn_at = 1e9;
  h.dead = true;
  // Heroes are cut down where monsters are rounded up: 0.9 becomes 0 here, while the wolf's 0.01
  // becomes 1, so a living monster does not appear with no life.
  h.hp = 0.9;
  json s = snap(1);
  ASSERT_EQ(s["m"].size(), 1u);
  const json& row = s["m"][0];
  ASSERT_EQ(row.size(), 9u);
  EXPECT_EQ(row[0], hurt.id);
  EXPECT_EQ(row[1], "wolf");
  EXPECT_DOUBLE_EQ(row[4].get<double>(), 0.5);
  EXPECT_EQ(row[5], 1);  // 0.01 life shows 1
  EXPECT_EQ(row[6], int64_t(GameData::find_mob("wolf")->hp));
  EXPECT_EQ(row[7], true);
  EXPECT_EQ(row[8], false);
  // A dead hero is listed, flagged dead, and 0.9 life shows 0.
  EXPECT_EQ(s["p"][0][9], true);
  EXPECT_EQ(s["p"][0][6], 0);
  EXPECT_EQ(s["me"]["hp"], 0);
  EXPECT_EQ(s["me"]["dead"], true);
}

TEST_F(SnapshotTest, OwnStateCarriesEveryKey) {
  Hero& h = f.enter(1, "Finn", "warrior");
  // The second class is stored with the player's record and not on the hero; it adds the fifth
  // entry to cds.
  f.world->players.at(1).sec = "mage";
  h.cds["whirl"] = f.clock + 3.1;  // ends 3 seconds after the snapshot's time
  h.pot_at = f.clock + 10.0;
  h.potions = 2;
  h.seq = 4;
  json me = snap(1)["me"];
  std::set<std::string> keys;
  for (auto it = me.begin(); it != me.end(); ++it) keys.insert(it.key());
  // Compared as a whole set, so a key that is added fails here just as one that is missing does.
  EXPECT_EQ(keys, (std::set<std::string>{"hp",      "maxhp",  "mp",     "maxmp", "level", "xp",
                                         "xpn",     "cds",    "seq",    "x",     "z",     "dead",
                                         "mounted", "flying", "dragon", "qi",    "pot",   "potcd",
                                         "quest",   "qready", "party",  "qgiver"}));
  ASSERT_EQ(me["cds"].size(), 5u);  // four class skills and the mage's lent skill
  EXPECT_EQ(me["cds"][0], 0.0);
  // The entries follow the order of the class's skills, with whirl second: 3.1 seconds less the
  // 0.1 of the two ticks leaves 3.0.
  EXPECT_NEAR(me["cds"][1].get<double>(), 3.0, 1e-9);
  EXPECT_EQ(me["xpn"], 100);
  EXPECT_EQ(me["seq"], 4);
  EXPECT_EQ(me["pot"], 2);
  EXPECT_NEAR(me["potcd"].get<double>(), 9.9, 1e-9);
  EXPECT_EQ(me["dragon"], false);
  EXPECT_EQ(me["qi"], 0);
  EXPECT_EQ(me["quest"], json::object());
  // No quest is taken yet, so the quest itself is empty while the next one is ready to be fetched
  // from the giver named below.
  EXPECT_EQ(me["qready"], true);
  EXPECT_EQ(me["qgiver"], "Hauptmann Edrik");

  h.qstate = "active";
  h.qcount = 2;
  me = snap(1)["me"];
  EXPECT_EQ(me["quest"],
            json({{"title", "Füchse vor dem Tor"}, {"count", 2}, {"need", 5}, {"type", "wolf"}}));
  // Taken and at 2 of 5, so there is nothing to fetch or hand in.
  EXPECT_EQ(me["qready"], false);

  // After the last quest of the chain.
  h.quest = int(GameData::QUESTS.size());
  // The quest index now equals the length of the chain, one past the last entry, so building the
  // snapshot must not look it up.
  h.qstate = "none";
  me = snap(1)["me"];
  EXPECT_EQ(me["qi"], int(GameData::QUESTS.size()));
  EXPECT_EQ(me["quest"], json::object());
  EXPECT_EQ(me["qready"], false);
  EXPECT_EQ(me["qgiver"], "");
}

TEST_F(SnapshotTest, PartyRowsListTheOtherMembersInTheWorld) {
  Hero& a = f.enter(1, "Gero", "warrior");
  Hero& b = f.enter(2, "Hilde", "mage");
  // Member 3 is listed but has no hero, so its row is skipped; the receiver is left out too, which
  // leaves one row of three members.
  f.world->parties[1] = {1, 2, 3};  // member 3 has left the world
  a.party = b.party = 1;
  b.pos = {300.0, 0.0};  // party rows do not depend on distance
  b.hp = 12.7;
  b.last_hit = f.clock;
  json rows = snap(1)["me"]["party"];
  ASSERT_EQ(rows.size(), 1u);
  // The life of 12.7 is cut to 12 as in the hero rows, and the last column is the member's peer
  // id.
  EXPECT_EQ(rows[0], json::array({"Hilde", "mage", 12, int64_t(b.maxhp), 1, false, 2}));
  EXPECT_EQ(snap(2)["me"]["party"][0][0], "Gero");
}

TEST_F(SnapshotTest, GroundLootIsPrivateAndSpotsShowWhenGone) {
  Hero& a = f.enter(1, "Ines");
  Hero& b = f.enter(2, "Jan");
  // Both stand at the first gathering spot, which is exhausted.
  const Vec2 at = WorldLayout::gather_spots()[0].pos;
  a.pos = b.pos = at;
  f.world->gather_ready[0] = f.clock + 60.0;
  // Points from the spot towards x = 0, so that the offsets, up to 80 units, lead into the world
  // and not over its edge.
  const double inward = at.x > 0 ? -1.0 : 1.0;
  f.world->_drop_item(b, json{{"id", 1}, {"base", "ring"}, {"r", 0}}, at + Vec2{3.0 * inward, 0},
                      false);
  f.world->_drop_item(a, json{{"id", 5}, {"base", "rune"}, {"rune", "life"}, {"tier", 0}},
                      at + Vec2{4.0 * inward, 0}, false);
  // Belongs to the receiver but lies 80 units off, past the view limit of 70, so it must be
  // missing as well.
  f.world->_drop_item(a, json{{"id", 6}, {"base", "ring"}}, at + Vec2{80.0 * inward, 0}, false);
  json s = snap(1);
  ASSERT_EQ(s["g"].size(), 1u);
  EXPECT_EQ(s["g"][0].size(), 4u);
  // Column 3 is the item itself. Of the three pieces, id 1 is another hero's and id 6 is too far
  // away, which leaves id 5.
  EXPECT_EQ(s["g"][0][3]["id"], 5);
  EXPECT_EQ(s["gs"], json::array({0}));
  EXPECT_EQ(snap(2)["g"][0][3]["id"], 1);
  // Past the 60 seconds set above, so the spot drops out of the list again.
  f.advance(61.0);
  EXPECT_EQ(snap(1)["gs"], json::array());
}

}  // namespace
}  // namespace wz
