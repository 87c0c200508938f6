/*
 * Checks the NPC spots and the quest chain: who stands where, which NPC is within reach of a
 * point, which quests exist in which order, and who hands them out. Quests, givers, spots and
 * monsters are linked by text keys, and the tests follow these links so that a renamed or moved
 * entry is noticed in each table that repeats it. A quest's index in the chain is also the
 * progress number kept for a hero, so inserting a quest shifts stored values; the last test covers
 * that migration.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/game_data.h"

namespace gd = wz::GameData;
using wz::Vec2;

TEST(GameDataNpcs, SpotsInTheirOrderAtTheirPositions) {
  struct Want {
    const char* key;
    const char* name;
    Vec2 pos;
  };
  // The order is part of the expectation, because npc_at settles a tie by position in this table.
  const Want want[] = {
      {"smith", "Schmiedin Hedda", {8.5, 0}},
      {"camp_smith", "Schmied Orrik", {-390, 70}},
      {"trader", "Händlerin Ilsa", {4, 9.5}},
      {"quartermaster", "Quartiermeister Tamo", {-397, 63}},
      {"captain", "Hauptmann Edrik", {-4, -3}},
      {"scout", "Späherin Ylva", {-394, 66}},
      {"board", "Aushang", {-7.5, 3.5}},
      {"camp_board", "Aushang", {-398, 69}},
      {"warden", "Eiswächterin Brena", {11, -352}},
      {"frost_trader", "Pelzhändlerin Ruska", {8, -355}},
      {"frost_smith", "Schmiedin Kalda", {15, -348}},
      {"frost_board", "Aushang", {7, -349}},
      {"arena_board", "Ruhmestafel", {-19, 0}},
      {"tailor", "Schneiderin Wenna", {-4.5, 10.5}},
      {"stable", "Stallmeister Holm", {19, -5}},
      {"seer", "Lichtwahrerin Ysolde", {11, 352}},
      {"trainer", "Lehrmeister Arvid", {-1, -8}},
      {"dusk_trader", "Lampenhändler Ivo", {8, 353}},
      {"dusk_smith", "Mondschmiedin Talwe", {15, 360}},
      {"shrine_tablet", "Runenschrein", {10, 55}},
      {"shrine0", "Runenschrein", {10, 49}},
      {"shrine1", "Runenschrein", {15.196, 58}},
      {"shrine2", "Runenschrein", {4.804, 58}},
  };
  ASSERT_EQ(gd::NPC_SPOTS.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const gd::NpcSpot& n = gd::NPC_SPOTS[i];
    EXPECT_EQ(n.key, want[i].key) << i;
    EXPECT_EQ(n.name, want[i].name) << n.key;
    // The wanted positions are written with three decimals, hence the tolerance: shrine1 lies at x
    // = 10 + 6 x sin(60°) = 15.19615, listed as 15.196.
    EXPECT_NEAR(n.pos.x, want[i].pos.x, 1e-3) << n.key;
    EXPECT_NEAR(n.pos.z, want[i].pos.z, 1e-3) << n.key;
    // Comparing addresses also proves the key is unique: with a duplicate, the lookup could return
    // only one of the two entries.
    EXPECT_EQ(gd::find_npc(n.key), &n);
  }
  // The stones exist twice, as table entries and as the result of shrine_stone(). Both must agree
  // far more closely than the rounded list above can show, and each stone must lie on the ring
  // around the center.
  for (int i = 0; i < 3; ++i) {
    const gd::NpcSpot* stone = gd::find_npc("shrine" + std::to_string(i));
    Vec2 p = gd::shrine_stone(i);
    EXPECT_NEAR(p.x, stone->pos.x, 1e-9) << i;
    EXPECT_NEAR(p.z, stone->pos.z, 1e-9) << i;
    EXPECT_NEAR(p.distance_to(gd::SHRINE_CENTER), gd::SHRINE_RING, 1e-9);
  }
  EXPECT_EQ(gd::find_npc("nobody"), nullptr);
}

TEST(GameDataNpcs, NpcAtPicksTheNearestWithinReach) {
  struct Case {
    const char* what;
    Vec2 p;
    double reach;
    const char* want;
  };
  // The reach is inclusive: from (14, 0) the smith is exactly 14 - 8.5 = 5.5 away. At (9.5,
  // -353.5) warden and frost_trader are both 1.5 off on each axis, and the later entry wins. A
  // negative reach finds nobody even on the spot itself, so it must not simply be squared. In the
  // last case the trainer is exactly 6 away and also in reach, but the captain is nearer.
  const Case cases[] = {
      {"between the outpost NPCs", {-392, 66.5}, 5.5, "scout"},
      {"on a spot", {8.5, 0}, 5.5, "smith"},
      {"exactly at the reach", {14, 0}, 5.5, "smith"},
      {"just outside the reach", {14.001, 0}, 5.5, ""},
      {"open meadow", {60, 60}, 5.5, ""},
      {"tie: the later spot wins", {9.5, -353.5}, 5.5, "frost_trader"},
      {"shrine tablet beats the stones", {10, 57.9}, 5.5, "shrine_tablet"},
      {"next to a stone", {15, 58.5}, 5.5, "shrine1"},
      {"negative reach finds nothing", {8.5, 0}, -1, ""},
      {"service reach", {-1, -2}, 6.0, "captain"},
  };
  for (const Case& c : cases) EXPECT_EQ(gd::npc_at(c.p, c.reach), c.want) << c.what;
}

TEST(GameDataNpcs, Groups) {
  for (const gd::NpcName& s : gd::SMITH_NAMES) {
    ASSERT_NE(gd::find_npc(s.key), nullptr) << s.key;
    EXPECT_EQ(gd::find_npc(s.key)->name, s.name);
    EXPECT_EQ(gd::smith_name(s.key), s.name);
  }
  for (std::string_view k : gd::TRADER_NPCS) {
    EXPECT_NE(gd::find_npc(k), nullptr) << k;
    EXPECT_TRUE(gd::is_trader_npc(k));
    // Traders and boards must not overlap, so one key never counts as both.
    EXPECT_FALSE(gd::is_board_npc(k));
  }
  for (std::string_view k : gd::BOARD_NPCS) {
    EXPECT_NE(gd::find_npc(k), nullptr) << k;
    EXPECT_TRUE(gd::is_board_npc(k));
  }
  EXPECT_EQ(gd::smith_name("trader"), "");
  EXPECT_FALSE(gd::is_trader_npc("smith"));
  // Membership comes from the list and not from the spelling of the key: arena_board is no quest
  // board despite its ending.
  EXPECT_FALSE(gd::is_board_npc("arena_board"));
}

TEST(GameDataQuests, ChainTable) {
  struct Want {
    const char* title;
    const char* type;
    int count, xp;
    const char* giver;
  };
  // The row number is the quest's index, the same number find_quest takes, so the order of the
  // rows is the order of the chain.
  const Want want[] = {
      {"Füchse vor dem Tor", "wolf", 5, 140, "captain"},
      {"Die Keilerplage", "boar", 5, 220, "captain"},
      {"Lichter im Moor", "kobold", 6, 320, "captain"},
      {"Der Knochenfürst", "troll", 1, 700, "captain"},
      {"Graue Pelze", "ashwolf", 6, 480, "scout"},
      {"Wandelnde Asche", "ashwalker", 6, 640, "scout"},
      {"Die Wurzel des Übels", "crypt_lord", 1, 1100, "scout"},
      {"Die Glut unter dem Berg", "ember_mother", 1, 1300, "scout"},
      {"Spuren im Reif", "frostwolf", 8, 1600, "scout"},
      {"Kälte in Rüstung", "icewight", 8, 2000, "warden"},
      {"Der Eiskönig", "frost_lord", 1, 3000, "warden"},
      {"Das Herz des Winters", "rime_keeper", 1, 3600, "warden"},
      {"Licht im Zwielicht", "shadowlynx", 8, 4500, "seer"},
      {"Schleichende Schatten", "duskstalker", 8, 5500, "seer"},
      {"Dornen um den Hain", "thornwarden", 8, 6500, "seer"},
      {"Die Nachtweberin", "night_weaver", 1, 9000, "seer"},
      {"Hinter dem Schleier", "veil_queen", 1, 12000, "seer"},
  };
  ASSERT_EQ(gd::QUESTS.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const gd::Quest& q = gd::QUESTS[i];
    EXPECT_EQ(q.title, want[i].title) << i;
    EXPECT_EQ(q.type, want[i].type) << i;
    EXPECT_EQ(q.count, want[i].count) << i;
    EXPECT_EQ(q.xp, want[i].xp) << i;
    EXPECT_EQ(q.giver, want[i].giver) << i;
    const gd::MobType* m = gd::find_mob(q.type);
    ASSERT_NE(m, nullptr) << q.type;
    // Holds in both directions: a boss quest asks for exactly one kill, and a quest for one kill
    // must name a boss.
    EXPECT_EQ(m->boss, q.count == 1) << "bosses are asked for once, others several times";
    EXPECT_NE(gd::find_quest_giver(q.giver), nullptr) << q.giver;
    // A type that lives only in dungeon packs, such as veil_wraith, has no target and so could not
    // be used in a quest.
    EXPECT_TRUE(gd::quest_target(q.type).has_value()) << "the quest marker needs a place";
    EXPECT_FALSE(q.where.empty() || q.offer.empty() || q.done.empty()) << q.title;
    EXPECT_EQ(gd::find_quest(int64_t(i)), &q);
  }
  // Valid indices are 0 to 16. The value 17, one past the end, stands for a finished chain and
  // therefore has no quest.
  EXPECT_EQ(gd::find_quest(17), nullptr);
  EXPECT_EQ(gd::find_quest(-1), nullptr);
}

TEST(GameDataQuests, GiversTheirSpotsAndReferrals) {
  ASSERT_EQ(gd::QUEST_GIVERS.size(), 4u);
  const char* keys[] = {"captain", "scout", "warden", "seer"};
  for (size_t i = 0; i < 4; ++i) {
    const gd::QuestGiver& g = gd::QUEST_GIVERS[i];
    EXPECT_EQ(g.key, keys[i]);
    // A giver carries its own copy of name and position, so both must be changed together with the
    // NPC table.
    const gd::NpcSpot* spot = gd::find_npc(g.key);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->name, g.name);
    EXPECT_EQ(spot->pos, g.pos);
    EXPECT_FALSE(g.all_done.empty() || g.elsewhere.empty()) << g.key;
    for (const gd::GiverReferral& r : g.refer) {
      EXPECT_NE(gd::find_quest_giver(r.giver), nullptr) << r.giver;
      // A referral to the giver itself would send the hero back to where they already stand.
      EXPECT_NE(r.giver, g.key);
      // A referral names the giver it sends the hero to.
      EXPECT_NE(r.text.find(gd::find_quest_giver(r.giver)->name), std::string_view::npos);
    }
  }
  const gd::QuestGiver* captain = gd::find_quest_giver("captain");
  const gd::QuestGiver* warden = gd::find_quest_giver("warden");
  const gd::QuestGiver* seer = gd::find_quest_giver("seer");
  // The second argument is the giver the hero should go to. If a referral for that giver exists,
  // its text is returned, otherwise the general "elsewhere" text: the captain has one for the
  // warden but none for the scout.
  EXPECT_EQ(gd::giver_redirect(*captain, "scout"), captain->elsewhere);
  EXPECT_EQ(gd::giver_redirect(*captain, "warden"), captain->refer[0].text);
  EXPECT_EQ(gd::giver_redirect(*gd::find_quest_giver("scout"), "warden"),
            gd::find_quest_giver("scout")->refer[0].text);
  // The level is written out inside the text, so changing DUSK_MIN_LEVEL without the sentence
  // fails here.
  EXPECT_NE(gd::giver_redirect(*warden, "seer").find("Stufe " + std::to_string(gd::DUSK_MIN_LEVEL)),
            std::string_view::npos);
  EXPECT_TRUE(seer->refer.empty());
  EXPECT_EQ(gd::giver_redirect(*seer, "captain"), seer->elsewhere);
  EXPECT_EQ(gd::find_quest_giver("smith"), nullptr);
}

TEST(GameDataQuests, MigrationPastInsertedQuests) {
  struct Case {
    int64_t qi, qv, want;
  };
  // A quest was inserted at index 7, so progress stored with a version below 2 moves up by one
  // from 7 onward and stays put below that. Version 0 shifts only once as well: 9 becomes 10.
  // Values of version 2 or higher are left alone, since shifting them again would skip a quest.
  const Case cases[] = {
      {7, 1, 8},    // stored at the inserted quest's index under the old chain
      {6, 1, 6},    // before the insert
      {7, 2, 7},    // already written with the new chain
      {16, 1, 17},  // an old finished chain stays finished
      {0, 1, 0},    //
      {9, 0, 10},   // older than any version
      {9, 3, 9},    // newer than this program
  };
  for (const Case& c : cases)
    EXPECT_EQ(gd::migrate_quest(c.qi, c.qv), c.want) << c.qi << " v" << c.qv;
  // The cases above assume version 2 as the current one and have to be extended when it rises.
  EXPECT_EQ(gd::QUEST_VERSION, 2);
}
