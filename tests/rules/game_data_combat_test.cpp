// The small rules of fighting: facing, skill range, experience by level difference, drop caps,
// the bosses' rhythm and the scaling of instances.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_world.h"

namespace gd = wz::GameData;
using wz::Vec2;

TEST(GameDataCombat, FacingAllowsUpToEightyDegreesAndIgnoresTinyVectors) {
  // The angle is measured from the +z axis, hence sine for x and cosine for z, so 0 degrees
  // matches the direction of "ahead". The length of 5 against 2 shows that only direction counts.
  auto at_angle = [](double deg) {
    const double r = deg * M_PI / 180.0;
    return Vec2{std::sin(r), std::cos(r)} * 5.0;
  };
  const Vec2 ahead{0.0, 2.0};
  EXPECT_TRUE(gd::facing_ok(ahead, at_angle(0)));
  EXPECT_TRUE(gd::facing_ok(ahead, at_angle(79.9)));
  EXPECT_TRUE(gd::facing_ok(ahead, at_angle(-79.9)));
  EXPECT_FALSE(gd::facing_ok(ahead, at_angle(80.2)));
  EXPECT_FALSE(gd::facing_ok(ahead, at_angle(180)));
  // Squared length below 0.0001 on either side: no direction to judge.
  EXPECT_TRUE(gd::facing_ok({0.0, 0.0099}, at_angle(180)));
  // 0.0099 squared is 0.000098 and falls below the limit, so even a target straight behind passes.
  // 0.0101 squared is 0.000102, and the angle counts again.
  EXPECT_TRUE(gd::facing_ok(ahead, {0.0, -0.0099}));
  EXPECT_FALSE(gd::facing_ok({0.0, 0.0101}, at_angle(180)));
}

TEST(GameDataCombat, SkillRangeCountsBothBodies) {
  // range + 0.6 x scale + 0.6: a slash (2.6) reaches a boar (1.15) at 3.89.
  EXPECT_TRUE(gd::in_skill_range(2.6 + 0.69 + 0.6, 2.6, 1.15));
  // The limit itself is still in range, as the line above shows; one millionth more is not.
  EXPECT_FALSE(gd::in_skill_range(2.6 + 0.69 + 0.6 + 1e-6, 2.6, 1.15));
  EXPECT_DOUBLE_EQ(gd::mob_reach(2.0), 2.5);
}

TEST(GameDataCombat, KillExperienceByLevelDifference) {
  // The mob's level is compared with the hero's: each level the hero is ahead costs a fifth, down
  // to the floor of 0.2. A bystander gets 80 percent of the fighter's unrounded value, and the cut
  // comes last: 105 x 1.3 = 136.5 gives 136, and 136.5 x 0.8 = 109.2 gives 109. Starting from the
  // already cut 136 would give only 108.
  struct Case {
    int hero, mob, base;
    int64_t fighter, bystander;
  } cases[] = {
      {1, 8, 105, 136, 109},                                             // far below: 1.3
      {7, 8, 105, 126, 100},                                             // -1: 1.2
      {8, 8, 105, 105, 84},  {9, 8, 105, 84, 67}, {10, 8, 105, 63, 50},  // the documented example
      {11, 8, 105, 41, 33},                      // 0.4 lies just below: 41, not 42
      {12, 8, 105, 21, 16},  {20, 2, 22, 4, 3},  // far above: one fifth
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gd::kill_xp(c.base, c.hero, c.mob), c.fighter) << c.hero;
    EXPECT_EQ(gd::kill_xp(c.base, c.hero, c.mob, true), c.bystander) << c.hero;
  }
}

TEST(GameDataCombat, DropCapsByPlace) {
  EXPECT_EQ(gd::drop_cap(false, nullptr), 1);
  EXPECT_EQ(gd::drop_cap(true, nullptr), 2);
  const gd::Dungeon* crypt = gd::find_dungeon("crypt");
  const gd::Dungeon* veil = gd::find_dungeon("veil");
  // In the crypt the flag changes nothing, while in the veil it raises the cap from 2 to 3, just
  // as it adds one outside dungeons.
  EXPECT_EQ(gd::drop_cap(false, crypt), 2);
  EXPECT_EQ(gd::drop_cap(true, crypt), 2);
  EXPECT_EQ(gd::drop_cap(false, veil), 2);
  EXPECT_EQ(gd::drop_cap(true, veil), 3);
}

TEST(GameDataCombat, BossRhythmStompsAndEnrage) {
  struct Case {
    const char* boss;
    bool stomps, enrages;
    // Both intervals exist for each boss, even one that does not enrage: the troll still answers 6
    // when asked for the enraged rhythm.
    double every, enraged_every;
  } cases[] = {
      {"troll", true, false, 9, 6},        {"frost_lord", true, false, 9, 6},
      {"crypt_lord", true, true, 9, 6},    {"rime_keeper", true, true, 9, 6},
      {"ember_mother", false, true, 8, 5}, {"night_weaver", false, true, 15, 11},
      {"veil_queen", false, true, 12, 8},
  };
  for (const auto& c : cases) {
    const gd::MobType* t = gd::find_mob(c.boss);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(gd::stomps(*t), c.stomps) << c.boss;
    EXPECT_EQ(gd::enrages(*t), c.enrages) << c.boss;
    EXPECT_EQ(gd::special_every(*t, false), c.every) << c.boss;
    EXPECT_EQ(gd::special_every(*t, true), c.enraged_every) << c.boss;
  }
}

TEST(GameDataCombat, InstanceScalingAndTheBossTestDamage) {
  EXPECT_DOUBLE_EQ(gd::group_hp_mult(1), 1.0);
  // 2.4 is 1 + 2 x 0.7 for two members beyond the first, and the damage factor for four is 1 + 3 x
  // 0.1. A group size of 0 does not drop the factor below 1.0.
  EXPECT_DOUBLE_EQ(gd::group_hp_mult(3), 2.4);
  EXPECT_DOUBLE_EQ(gd::group_dmg_mult(4), 1.3);
  EXPECT_DOUBLE_EQ(gd::group_dmg_mult(0), 1.0);
  EXPECT_DOUBLE_EQ(gd::boss_test_damage(8), 0.15);
  EXPECT_DOUBLE_EQ(gd::boss_test_damage(13), 0.15);
  // 0.4225 is (13 / 20) squared, while levels 8 and 13 both stay at the full 0.15. The tolerance
  // absorbs floating-point rounding.
  EXPECT_NEAR(gd::boss_test_damage(20), 0.15 * 0.4225, 1e-12);
  EXPECT_EQ(gd::ARENA_RESPAWN, (Vec2{-19.5, 4.0}));
}
