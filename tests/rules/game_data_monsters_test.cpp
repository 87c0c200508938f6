/*
 * Checks the monster tables and the lookups built on them: types, bosses' hit looks, open-world
 * camps, the type chosen for a level, the place a quest marker points to, and level scaling. The
 * tables refer to each other by text key, so much of the work is resolving those keys and
 * comparing sets of them. Table order matters as well, since the level lookup starts from the
 * front entry and a quest target takes the first camp of its type.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/game_data.h"

namespace gd = wz::GameData;
using wz::Vec2;

TEST(GameDataMonsters, TableInvariants) {
  ASSERT_EQ(gd::MOBS.size(), 20u);
  EXPECT_EQ(gd::MOBS.front().key, "wolf");  // mob_for_level starts from it
  // "keys" finds duplicates; "bosses" gathers the flagged types, to be compared first with the
  // expected names and then with the hit looks.
  std::set<std::string_view> keys, bosses;
  for (const gd::MobType& m : gd::MOBS) {
    EXPECT_TRUE(keys.insert(m.key).second) << "duplicate " << m.key;
    EXPECT_GT(m.hp, 0) << m.key;
    if (m.boss) bosses.insert(m.key);
    // A summoning type must name an existing type that is no boss itself, and must call at least
    // one. The ASSERT stops the test before a null pointer is dereferenced.
    if (!m.adds.empty()) {
      const gd::MobType* add = gd::find_mob(m.adds);
      ASSERT_NE(add, nullptr) << m.key << " summons " << m.adds;
      EXPECT_FALSE(add->boss);
      EXPECT_GT(m.add_count, 0);
    }
    // Whoever enrages (adds or a mechanic) shouts, and only they do.
    EXPECT_EQ(!m.yell.empty(), !m.adds.empty() || !m.mech.empty()) << m.key;
  }
  EXPECT_EQ(bosses, (std::set<std::string_view>{"troll", "frost_lord", "crypt_lord", "ember_mother",
                                                "rime_keeper", "night_weaver", "veil_queen"}));
  // Every boss has a hit look, and every hit look belongs to a boss.
  std::set<std::string_view> fx;
  for (const gd::BossHitFx& f : gd::BOSS_HIT_FX) fx.insert(f.boss);
  // Comparing whole sets finds a boss without a hit look and a hit look without a boss in one
  // step.
  EXPECT_EQ(fx, bosses);
  EXPECT_EQ(gd::boss_hit_fx("night_weaver")->style, gd::HitStyle::claw);
  EXPECT_EQ(gd::boss_hit_fx("wolf"), nullptr);

  const gd::MobType* crystal = gd::find_mob("ice_crystal");
  ASSERT_NE(crystal, nullptr);
  EXPECT_TRUE(crystal->is_static);
  EXPECT_FALSE(crystal->boss);
  EXPECT_EQ(crystal->body, gd::MobBody::crystal);
  EXPECT_EQ(gd::find_mob("veil_queen")->mech, "veilmark");
  EXPECT_EQ(gd::find_mob("crypt_lord")->yell, "Erhebt euch, meine Knechte! Die Krypta hungert!");
  EXPECT_EQ(gd::find_mob("troll")->name, "Grimmbart der Knochenfürst");
  EXPECT_EQ(gd::find_mob("dragon"), nullptr);
}

TEST(GameDataMonsters, CampsAtTheirAbsolutePositions) {
  struct Want {
    const char* type;
    Vec2 center;
    double radius;
    int count;
  };
  // The order belongs to the expectation: the first wolf camp at (28, -30) is the one the quest
  // target test wants, not the second at (-30, -26).
  const Want want[] = {
      {"wolf", {28, -30}, 12, 7},         {"wolf", {-30, -26}, 10, 5},
      {"boar", {62, 4}, 13, 6},           {"kobold", {-52, 50}, 12, 7},
      {"ashwolf", {-368, 30}, 12, 6},     {"ashwolf", {-436, 22}, 10, 5},
      {"ashwalker", {-372, -34}, 12, 6},  {"ashwalker", {-430, -42}, 10, 5},
      {"frostwolf", {30, -388}, 12, 6},   {"frostwolf", {-34, -394}, 11, 6},
      {"icewight", {32, -446}, 12, 6},    {"icewight", {-30, -450}, 11, 6},
      {"frost_lord", {0, -482}, 1, 1},    {"shadowlynx", {30, 388}, 12, 6},
      {"shadowlynx", {-34, 394}, 11, 6},  {"duskstalker", {32, 430}, 12, 6},
      {"duskstalker", {-30, 434}, 11, 5}, {"thornwarden", {28, 462}, 11, 5},
      {"thornwarden", {-28, 466}, 11, 5}, {"night_weaver", {0, 484}, 1, 1},
  };
  // The loop indexes "want" with the camp's index, so a length mismatch has to end the test first.
  ASSERT_EQ(gd::CAMPS.size(), std::size(want));
  int total = 0;
  for (size_t i = 0; i < gd::CAMPS.size(); ++i) {
    const gd::Camp& c = gd::CAMPS[i];
    EXPECT_EQ(c.type, want[i].type) << "camp " << i + 1;
    EXPECT_EQ(c.center, want[i].center) << "camp " << i + 1;
    EXPECT_EQ(c.radius, want[i].radius) << "camp " << i + 1;
    EXPECT_EQ(c.count, want[i].count) << "camp " << i + 1;
    const gd::MobType* m = gd::find_mob(c.type);
    ASSERT_NE(m, nullptr) << c.type;
    EXPECT_FALSE(m->is_static) << "summoned types never stand in a camp";
    total += c.count;
  }
  // The total guards the overall population of the open world; changing any camp's count means
  // changing this number too.
  EXPECT_EQ(total, 106);
  for (const char* dungeon_only : {"troll", "crypt_guard", "crypt_lord", "ember_mother",
                                   "rime_keeper", "veil_wraith", "veil_queen", "ice_crystal"}) {
    for (const gd::Camp& c : gd::CAMPS) EXPECT_NE(c.type, dungeon_only);
  }
}

TEST(GameDataMonsters, MobForLevel) {
  // Indexed directly by level, with 0 as an extra entry below the first real level. No boss
  // appears in the list. Levels beyond either end get the nearest entry, so -5 gives the wolf and
  // 1000 the veil_wraith.
  const char* want[21] = {"wolf",       "wolf",        "wolf",        "boar",        "boar",
                          "kobold",     "crypt_guard", "ashwolf",     "ashwalker",   "ashwalker",
                          "ashwalker",  "frostwolf",   "icewight",    "ice_crystal", "ice_crystal",
                          "shadowlynx", "shadowlynx",  "duskstalker", "thornwarden", "veil_wraith",
                          "veil_wraith"};
  for (int level = 0; level <= 20; ++level)
    EXPECT_EQ(gd::mob_for_level(level), want[level]) << "level " << level;
  EXPECT_EQ(gd::mob_for_level(-5), "wolf");
  EXPECT_EQ(gd::mob_for_level(1000), "veil_wraith");
}

TEST(GameDataMonsters, QuestTarget) {
  struct Case {
    const char* type;
    // Optional, so that "no place known" stays distinct from a real position such as (0, 0).
    std::optional<Vec2> want;
  };
  // A dungeon boss leads to the portal of its dungeon, because it stands in no camp. Types with a
  // camp lead to that camp's center. Types found only in dungeon packs, and the empty key, have no
  // target.
  const Case cases[] = {
      {"troll", Vec2{-78, 82}},          // the cave's portal
      {"crypt_lord", Vec2{-36, 95}},     // the crypt's portal
      {"ember_mother", Vec2{-455, -5}},  //
      {"rime_keeper", Vec2{-50, -472}},  //
      {"veil_queen", Vec2{-70, 417}},    // the veil's portal
      {"kobold", Vec2{-52, 50}},         // the first camp of its type
      {"wolf", Vec2{28, -30}},           //
      {"frost_lord", Vec2{0, -482}},     // open-world boss: its camp
      {"veil_wraith", std::nullopt},     // only in dungeon packs
      {"crypt_guard", std::nullopt},     //
      {"", std::nullopt},                //
  };
  for (const Case& c : cases) EXPECT_EQ(gd::quest_target(c.type), c.want) << c.type;
}

TEST(GameDataMonsters, LevelScaling) {
  // Steps of 0.015 for damage and 0.00825 for health join the two ends: 1.3375 + 19 x 0.015 =
  // 1.6225 and 1.0375 + 19 x 0.00825 = 1.19425.
  gd::MobScale one = gd::mob_scale(1);
  EXPECT_DOUBLE_EQ(one.dmg, 1.3375);
  EXPECT_DOUBLE_EQ(one.hp, 1.0375);
  gd::MobScale top = gd::mob_scale(20);
  EXPECT_DOUBLE_EQ(top.dmg, 1.6225);
  EXPECT_DOUBLE_EQ(top.hp, 1.19425);
  // Both switches are expected to be off, so turning either on fails here and has to be a
  // deliberate change.
  EXPECT_FALSE(gd::MOB_GEAR_SCALING);
  EXPECT_FALSE(gd::GROUP_SCALING);
}
