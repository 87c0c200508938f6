// Skills and combat: the checks of a skill use in their order, the effects of every kind, damage
// to monsters (threat, shield, poison) and from monsters (shield buff, scaling, death), revival
// and the hooks for hero hits inside the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/fight_support.h"

namespace wz {
namespace {

using test::FightFixture;
using test::slot_of;

class CombatTest : public ::testing::Test {
 protected:
  FightFixture x;
  Hero* h = nullptr;
  void SetUp() override { h = &x.hero_at(1, "Greta", {0.0, 9.0}, "warrior"); }
  // Looks up the slot by the skill's key, so the tests do not depend on where a skill sits on the
  // bar. The skill is used by hero 1.
  void skill(const std::string& key, int64_t target) {
    x.w().on_skill(1, slot_of(*h, key), target);
  }
  std::vector<json> casts() { return x.events(1, "cast"); }
};

// Each row breaks one rule, and some break a later one as well to prove which check comes first. A
// refusal must leave cooldowns, mana, facing and the monster as they were, whether it is answered
// or dropped silently.
TEST_F(CombatTest, RefusalsComeInTheirOrderAndChangeNothing) {
  Monster& wolf = x.mob_at("wolf", {0.0, 11.0});
  Hero& other = x.hero_at(2, "Hanno", {3.0, 9.0});
  struct Case {
    const char* what;
    std::function<void()> setup;
    int64_t slot;
    int64_t target;
    const char* error;  // nullptr: dropped without an answer
  } cases[] = {
      {"dead", [&] { h->dead = true; }, 0, wolf.id, nullptr},
      {"stunned", [&] { h->stun_until = x.now() + 1.0; }, 0, wolf.id, nullptr},
      // Flying comes before every later check, even a bad slot.
      {"flying", [&] { h->flying = h->mounted = true; }, 9, 0,
       "Im Flug kannst du nicht kämpfen. Lande zuerst."},
      {"slot past the bar", [] {}, 4, wolf.id, nullptr},
      {"negative slot", [] {}, -1, wolf.id, nullptr},
      {"cooldown", [&] { h->cds["slash"] = x.now() + 0.5; }, 0, wolf.id, nullptr},
      // Mana before the target: no target and too little mana answer with the mana text.
      {"mana", [&] { h->mp = 11.0; }, 2, 0, "Nicht genug Mana."},
      {"hero outside the arena", [] {}, 0, other.id,
       "Gegen Helden kämpfst du nur im Schlachtfeld."},
      {"self skill aimed at a hero", [] {}, 3, other.id,
       "Gegen Helden kämpfst du nur im Schlachtfeld."},
      {"no target", [] {}, 0, 0, "Kein Ziel."},
      {"unknown target", [] {}, 0, 987654, "Kein Ziel."},
      {"dead monster", [&] { wolf.dead = true; }, 0, wolf.id, "Kein Ziel."},
      {"charge without target", [] {}, 2, 0, "Kein Ziel."},
      {"out of range",
       [&] {
         // The reach is 2.6 for the skill, 0.6 for a wolf of scale 1 and 0.6 of slack, together
         // 3.8. The wolf stands at 3.81, just outside.
         wolf.pos = {0.0, 9.0 + 2.6 + 0.6 + 0.6 + 0.01};
       },
       0, wolf.id, "Außer Reichweite."},
      {"running away",
       [&] {
         // The wolf stands toward +z while the hero moves toward -z. A step made 0.29 seconds ago
         // still counts as running away.
         h->move_dir = {0.0, -0.3};
         h->moved_at = x.now() - 0.29;
       },
       0, wolf.id, "Schau dein Ziel an."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Everything a row may have changed is put back first, since a leftover such as a stun would
    // refuse the next use earlier and hide the check under test.
    h->dead = false;
    h->stun_until = 0.0;
    h->flying = h->mounted = false;
    h->cds.clear();
    h->mp = h->maxmp;
    h->move_dir = {};
    h->moved_at = -100.0;
    wolf.dead = false;
    wolf.pos = wolf.home;
    wolf.hp = wolf.maxhp;
    c.setup();
    // The snapshot is taken after the setup, because the setup itself may change cooldowns or
    // mana. Only changes made by on_skill should count.
    const auto cds = h->cds;
    const double mp = h->mp, yaw = h->yaw;
    x.f.transport.clear();
    x.w().on_skill(1, c.slot, c.target);
    if (c.error) {
      ASSERT_EQ(x.events(1).size(), 1u);
      EXPECT_EQ(x.last_error(1), c.error);
    } else {
      EXPECT_TRUE(x.events(1).empty());
    }
    // Hero 2 stands three metres away and would see a cast, so this shows that refusals go to the
    // user of the skill alone.
    EXPECT_TRUE(x.events(2).empty());
    EXPECT_EQ(h->cds, cds);
    EXPECT_EQ(h->mp, mp);
    EXPECT_EQ(h->yaw, yaw);
    EXPECT_EQ(wolf.hp, wolf.maxhp);
    EXPECT_EQ(wolf.target, 0);
  }
  // Not in the world at all: nothing.
  x.f.transport.clear();
  test::deliver(x.w(), 77, CallId::c_skill, {0, wolf.id});
  EXPECT_TRUE(x.f.transport.sent.empty());
}

TEST_F(CombatTest, AStrikeAtTheEdgeOfRangeAndAfterAStepTowardTheTarget) {
  // A boar (scale 1.15) exactly at range + 0.6 x 1.15 + 0.6, the hero stepping toward it.
  Monster& boar = x.mob_at("boar", {2.6 + 0.69 + 0.6, 9.0});
  // The step leads mostly toward +x, where the boar stands, so this recent movement passes the
  // check that refuses a hero who is running away.
  h->move_dir = {0.3, 0.1};
  h->moved_at = x.now() - 0.1;
  h->gold = 0;
  x.w().on_skill(1, 0, boar.id);
  auto c = casts();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["src"], 1);
  EXPECT_EQ(c[0]["skill"], "slash");
  EXPECT_EQ(c[0]["target"], boar.id);
  ASSERT_EQ(c[0]["hits"].size(), 1u);
  EXPECT_EQ(c[0]["hits"][0][0], boar.id);
  const double dealt = boar.maxhp - boar.hp;
  // Slash has a base of 13 and a roll of ten percent either way, so the damage lies between 11.7
  // and 14.3.
  EXPECT_GE(dealt, 13 * 0.9);
  EXPECT_LE(dealt, 13 * 1.1);
  // The message carries the rounded amount, while the monster loses the exact one. The threat
  // checked below is the exact one too.
  EXPECT_EQ(c[0]["hits"][0][1], std::llround(dealt));
  EXPECT_FALSE(c[0].contains("phits"));
  EXPECT_FALSE(c[0].contains("x"));
  // Yaw 0 looks toward +z, so a target on the +x side gives a quarter turn.
  EXPECT_NEAR(h->yaw, M_PI / 2, 1e-9);  // turned to face east
  EXPECT_DOUBLE_EQ(h->cooldown_until("slash"), x.now() + 0.9);
  EXPECT_DOUBLE_EQ(h->fight_at, x.now());
  // The hit made the boar fight the hero, with his damage as threat.
  EXPECT_EQ(boar.target, 1);
  EXPECT_DOUBLE_EQ(boar.threat_of(1), dealt);
  // The same skill again while its cooldown runs: nothing at all.
  x.f.transport.clear();
  x.w().on_skill(1, 0, boar.id);
  EXPECT_TRUE(x.f.transport.sent.empty());
}

TEST_F(CombatTest, DamageGrowsWithLevelAndGear) {
  Monster& boar = x.mob_at("boar", {0.0, 11.0});
  // Twenty hits of at most 47.19 come to about 944, so the boar survives the loop and no hit is
  // cut short by its death.
  boar.maxhp = boar.hp = 10000;
  h->level = 11;  // stat_mult 2.2
  h->atk_mult = 1.5;
  // The roll is random, so several hits are checked against the same limits: 13 x 2.2 x 1.5 =
  // 42.9, which allows 38.61 to 47.19.
  for (int i = 0; i < 20; ++i) {
    const double before = boar.hp;
    h->cds.clear();
    skill("slash", boar.id);
    const double dealt = before - boar.hp;
    EXPECT_GE(dealt, 13 * 2.2 * 1.5 * 0.9 - 1e-9);
    EXPECT_LE(dealt, 13 * 2.2 * 1.5 * 1.1 + 1e-9);
  }
}

TEST_F(CombatTest, AreaSkillsHitEveryLivingMonsterInReachWithOneRoll) {
  Monster& near = x.mob_at("wolf", {3.6 + 0.6 - 0.01, 9.0});  // whirl: radius + 0.6 x scale
  Monster& far = x.mob_at("wolf", {-(3.6 + 0.6 + 0.01), 9.0});
  // The larger scale adds 0.69 instead of 0.6, so the boar is hit exactly at 4.29, where a wolf
  // would be out of reach.
  Monster& big = x.mob_at("boar", {0.0, 9.0 + 3.6 + 0.69});
  Monster& dead = x.mob_at("wolf", {0.0, 8.0});
  dead.dead = true;
  // Instance monsters far away are tested alike and stay out of reach.
  Monster& elsewhere = x.mob_at("wolf", WorldLayout::dungeon_origin(0) + Vec2{0.0, 3.0});
  skill("whirl", 0);
  auto c = casts();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["x"], 0.0);
  EXPECT_EQ(c[0]["z"], 9.0);
  ASSERT_EQ(c[0]["hits"].size(), 2u);
  EXPECT_LT(near.hp, near.maxhp);
  // The two monsters lose the same amount because the roll is made once per use and not once per
  // monster.
  EXPECT_DOUBLE_EQ(near.maxhp - near.hp, big.maxhp - big.hp);
  EXPECT_EQ(far.hp, far.maxhp);
  EXPECT_EQ(elsewhere.hp, elsewhere.maxhp);
  EXPECT_DOUBLE_EQ(h->mp, h->maxmp - 15);

  // A mage's flame rune lands around its target, not around the caster.
  Hero& mage = x.hero_at(3, "Mira", {-40.0, -60.0}, "mage");
  Monster& aimed = x.mob_at("boar", {-40.0, -48.0});
  // This wolf is about 3.2 from the boar but more than 13 from the mage. The next one is 1 from
  // the mage and 13 from the boar, so only the centre of the area decides who is hit.
  Monster& beside = x.mob_at("wolf", {-43.0, -47.0});
  Monster& by_caster = x.mob_at("wolf", {-40.0, -61.0});
  x.w().on_skill(3, slot_of(mage, "flamerune"), aimed.id);
  auto m = x.events(3, "cast");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]["x"], -40.0);
  EXPECT_EQ(m[0]["z"], -48.0);
  EXPECT_EQ(m[0]["hits"].size(), 2u);
  EXPECT_LT(beside.hp, beside.maxhp);
  EXPECT_EQ(by_caster.hp, by_caster.maxhp);
  // An area skill that reaches nobody still sends its cast, with empty hits.
  x.f.transport.clear();
  Hero& lone = x.hero_at(4, "Lone", {80.0, -80.0});
  x.w().on_skill(4, slot_of(lone, "whirl"), 0);
  ASSERT_EQ(x.events(4, "cast").size(), 1u);
  EXPECT_EQ(x.events(4, "cast")[0]["hits"], json::array());
}

TEST_F(CombatTest, ChargeDashesToTheTargetAndStunsIt) {
  Monster& boar = x.mob_at("boar", {10.0, 9.0});
  const int64_t seq = h->seq;
  skill("charge", boar.id);
  ASSERT_EQ(casts().size(), 1u);
  // The dash ends 1.4 plus the boar's 0.69 before it, at x = 7.91. resolve may then push the hero
  // out of an obstacle, hence the comparison with the resolved point and the tolerance below.
  const Vec2 stop{10.0 - (1.4 + 0.6 * 1.15), 9.0};
  EXPECT_EQ(h->pos, WorldLayout::resolve(stop, 0.5));
  EXPECT_LT(h->pos.distance_to(stop), 0.5);
  // The counter goes up by one when the server itself moves the hero. The leap and the revival are
  // checked for the same step.
  EXPECT_EQ(h->seq, seq + 1);
  EXPECT_DOUBLE_EQ(boar.stun_until, x.now() + 1.5);
  EXPECT_LT(boar.hp, boar.maxhp);
  // The cast is sent around the hero's new place.
  Hero& watcher = x.hero_at(2, "Wanda", {10.0 + 69.5, 9.0});
  x.f.transport.clear();
  Monster& next = x.mob_at("wolf", {h->pos.x + 12.0, 9.0});
  h->cds.clear();
  skill("charge", next.id);
  EXPECT_EQ(x.events(watcher.id, "cast").size(), 1u);
}

TEST_F(CombatTest, LeapHealShieldAndPoison) {
  h->hp = 40.0;
  h->yaw = 0.0;  // facing +z: the leap goes toward -z
  h->pos = {30.0, 0.0};
  Hero& ranger = x.hero_at(2, "Runa", {-40.0, -60.0}, "ranger");
  ranger.hp = 40.0;
  ranger.yaw = 0.0;
  const Vec2 from = ranger.pos;
  const int64_t seq = ranger.seq;
  x.w().on_skill(2, slot_of(ranger, "leap"), 0);
  // With yaw 0 the leap moves the hero 7 toward -z and, like the charge, ends at a point cleared
  // of obstacles.
  EXPECT_EQ(ranger.pos, WorldLayout::resolve(from - Vec2{0.0, 7.0}, 0.5));
  EXPECT_EQ(ranger.seq, seq + 1);
  EXPECT_DOUBLE_EQ(ranger.hp, 40.0 + 0.1 * ranger.maxhp);

  skill("shieldwall", 0);
  EXPECT_DOUBLE_EQ(h->buff_until("shield"), x.now() + 6.0);
  ASSERT_EQ(casts().size(), 1u);
  EXPECT_EQ(casts()[0]["hits"], json::array());

  Hero& mage = x.hero_at(3, "Mira", {-60.0, -40.0}, "mage");
  // Only 5 points are missing, less than the rune restores, so the result must stop at the
  // maximum.
  mage.hp = mage.maxhp - 5.0;
  x.w().on_skill(3, slot_of(mage, "healrune"), 0);
  EXPECT_DOUBLE_EQ(mage.hp, mage.maxhp);  // capped at the maximum

  // Poison: one record per use, stacking, damage per second without a random factor.
  Monster& boar = x.mob_at("boar", {-40.0, -55.0});
  ranger.level = 6;  // stat_mult 1.6
  ranger.atk_mult = 1.25;
  ranger.pos = {-40.0, -60.0};
  x.w().on_skill(2, slot_of(ranger, "poison"), boar.id);
  // The clock stands still between the two uses, so cooldown and mana are reset by hand. Otherwise
  // the second poison would be refused and there would be nothing to stack.
  ranger.cds.clear();
  ranger.mp = ranger.maxmp;
  x.w().on_skill(2, slot_of(ranger, "poison"), boar.id);
  ASSERT_EQ(boar.dots.size(), 2u);
  EXPECT_EQ(boar.dots[0].src, 2);
  // The total of 30 x 1.6 x 1.25 = 60 is spread over 6 seconds, which makes 10 damage per second
  // for each record.
  EXPECT_DOUBLE_EQ(boar.dots[0].dps, 30.0 * 1.6 * 1.25 / 6.0);
  EXPECT_DOUBLE_EQ(boar.dots[1].until, x.now() + 6.0);
}

TEST_F(CombatTest, PoisonTicksThroughTheMonsterUpdateAndShowsNowAndThen) {
  Monster& boar = x.mob_at("boar", {0.0, 12.0});
  boar.maxhp = boar.hp = 5000;
  boar.stun_until = 1e9;  // keeps it from striking back
  // At 20 damage per second, a step of 0.05 seconds takes 1 point. The end falls half a step after
  // the 60th, so rounding of the clock can neither add nor drop a tick.
  boar.dots.push_back({1, 20.0, x.now() + 3.025});
  boar.target = 1;
  x.run(2.0);
  EXPECT_NEAR(boar.maxhp - boar.hp, 40.0, 1e-6);
  EXPECT_NEAR(boar.threat_of(1), 40.0, 1e-6);
  auto dots = x.events(1, "dot");
  // 40 ticks at 8 %: a handful of events, each showing the damage per second.
  EXPECT_GE(dots.size(), 1u);
  EXPECT_LE(dots.size(), 10u);
  for (const auto& d : dots) {
    EXPECT_EQ(d["mob"], boar.id);
    // The event shows the 20 per second and not the single point that one tick takes.
    EXPECT_EQ(d["amt"], 20);
  }
  x.run(1.5);
  EXPECT_TRUE(boar.dots.empty());
  // The world ran for 3.5 seconds in all, but the poison stops after its 60 ticks, so the total
  // stays at 60.
  EXPECT_NEAR(boar.maxhp - boar.hp, 60.0, 1e-6);
}

TEST_F(CombatTest, RootAndPoisonStayOnAMonsterTheirHitKilled) {
  Hero& mage = x.hero_at(2, "Mira", {0.0, 20.0}, "mage");
  Monster& wolf = x.mob_at("wolf", {0.0, 25.0});
  // With one point left the hit is sure to kill, so the root has to be set even though the damage
  // has already felled the wolf.
  wolf.hp = 1.0;
  x.w().on_skill(2, slot_of(mage, "frostbind"), wolf.id);
  EXPECT_TRUE(wolf.dead);
  EXPECT_DOUBLE_EQ(wolf.root_until, x.now() + 3.0);
  Hero& ranger = x.hero_at(3, "Runa", {0.0, 30.0}, "ranger");
  Monster& boar = x.mob_at("boar", {0.0, 35.0});
  boar.hp = 1.0;
  x.w().on_skill(3, slot_of(ranger, "poison"), boar.id);
  EXPECT_TRUE(boar.dead);
  EXPECT_EQ(boar.dots.size(), 1u);
  // The respawn reset clears both.
  x.run(18.1);
  EXPECT_FALSE(wolf.dead);
  EXPECT_EQ(wolf.root_until, 0.0);
  EXPECT_FALSE(boar.dead);
  EXPECT_TRUE(boar.dots.empty());
}

TEST_F(CombatTest, AShieldedMonsterShowsZeroAndTakesTheFirstHitterAsTarget) {
  Monster& boss = x.mob_at("rime_keeper", {0.0, 11.5});
  boss.shielded = true;
  skill("slash", boss.id);
  auto c = casts();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["hits"], json::array({json::array({boss.id, 0})}));
  EXPECT_EQ(boss.hp, boss.maxhp);
  // An absorbed hit earns no threat, so the target cannot come from the threat table. It is set
  // directly, or the boss would ignore whoever strikes its shield.
  EXPECT_TRUE(boss.threat.empty());
  EXPECT_EQ(boss.target, 1);
}

TEST_F(CombatTest, TheSecondaryClassSkillAndTrainerSwapsSitOnTheBar) {
  Hero& dual = x.hero_at(2, "Doro", {40.0, 40.0});
  dual.sec = "mage";
  dual.hp = 10.0;
  x.w().on_skill(2, 4, 0);  // the mage's lent skill: the heal rune
  EXPECT_EQ(x.events(2, "cast").at(0)["skill"], "healrune");
  EXPECT_GT(dual.hp, 10.0);
  // Swaps are keyed by the slot number as text. Slot 1 is the whirl's, and the cooldown is then
  // stored under the skill that was really used, so the whirl stays ready.
  dual.swaps["1"] = "earthsplit";
  dual.mp = dual.maxmp;
  x.w().on_skill(2, 1, 0);
  EXPECT_EQ(x.events(2, "cast").at(1)["skill"], "earthsplit");
  EXPECT_GT(dual.cooldown_until("earthsplit"), x.now());
  EXPECT_EQ(dual.cooldown_until("whirl"), 0.0);
}

TEST_F(CombatTest, MonsterHitsWithShieldScalingAndDeath) {
  Monster& wolf = x.mob_at("wolf", {0.0, 10.0});
  Hero& watcher = x.hero_at(2, "Wanda", {0.0, 75.0});  // 66 from Greta: in view
  // The hit is applied directly, without the monster's own attack, so the amount is exact and
  // needs no tolerance for a roll.
  x.w()._hit_player(*h, 10.0, wolf);
  EXPECT_DOUBLE_EQ(h->hp, h->maxhp - 10.0);
  EXPECT_DOUBLE_EQ(h->last_hit, x.now());
  EXPECT_DOUBLE_EQ(h->fight_at, x.now());
  auto hit = x.events(watcher.id, "mhit");
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0], json({{"t", "mhit"}, {"mob", wolf.id}, {"pid", 1}, {"amt", 10}}));

  h->buffs["shield"] = x.now() + 1.0;
  wolf.dmg_mult = 1.2;
  wolf.gear_dmg = 1.5;
  const double before = h->hp;
  x.w()._hit_player(*h, 10.0, wolf);
  // The multipliers of the monster stack and the shield lets 45 percent through: 10 x 1.2 x 1.5 x
  // 0.45 = 8.1.
  EXPECT_NEAR(before - h->hp, 10.0 * 1.2 * 1.5 * 0.45, 1e-9);

  // A hero in flight takes no damage, not even from a hit far above his health.
  h->flying = h->mounted = true;
  x.w()._hit_player(*h, 1000.0, wolf);
  EXPECT_FALSE(h->dead);
  h->flying = h->mounted = false;

  // A lethal hit: the hero falls, the line goes around him, monsters turn away.
  Monster& boar = x.mob_at("boar", {1.0, 10.0});
  boar.target = 1;
  // Greta leads the boar's threat and hero 2 comes second. Her death must remove her entry and
  // hand the target on, while the wolf, which knows only her, ends with no target.
  boar.threat = {{1, 30.0}, {2, 5.0}};
  watcher.pos = {1.0, 20.0};
  wolf.target = 1;
  wolf.threat = {{1, 10.0}};
  x.f.transport.clear();
  x.w()._hit_player(*h, 1000.0, wolf);
  EXPECT_TRUE(h->dead);
  EXPECT_EQ(h->hp, 0.0);
  EXPECT_EQ(boar.target, 2);
  EXPECT_EQ(boar.threat_of(1), 0.0);
  EXPECT_EQ(wolf.target, 0);
  auto chat = x.events(watcher.id, "chat");
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0]["text"], "Greta wurde von Raubfuchs besiegt.");
  // An empty sender marks a line from the world itself and not from a hero.
  EXPECT_EQ(chat[0]["from"], "");
  // A dead hero takes nothing more.
  x.f.transport.clear();
  x.w()._hit_player(*h, 5.0, wolf);
  EXPECT_TRUE(x.events(1, "mhit").empty());
}

// The place of death picks the place of revival. An ordinary death gives back 60 percent of health
// and mana, one in the arena full health, and cooldowns and buffs run on through it.
TEST_F(CombatTest, RevivalAtTheZoneEntryTheVillageOrTheArena) {
  struct Case {
    Vec2 died;
    Vec2 revived;
  } cases[] = {
      {{30.0, -30.0}, GameData::SPAWN_POINT},
      {{-380.0, 20.0}, {-400.0, 74.0}},
      {{10.0, -400.0}, {0.0, -346.0}},
      {{5.0, 430.0}, {0.0, 346.0}},
      {WorldLayout::dungeon_origin(50) + Vec2{0.0, 20.0}, {0.0, 9.0}},
  };
  h->cds["whirl"] = x.now() + 3.0;
  h->buffs["shield"] = x.now() + 2.0;
  for (const auto& c : cases) {
    h->pos = c.died;
    h->dead = true;
    h->hp = 0.0;
    // Mana starts almost empty, so the 60 percent found afterwards must have been set by the
    // revival.
    h->mp = 1.0;
    const int64_t seq = h->seq;
    x.w().on_respawn(1);
    EXPECT_FALSE(h->dead);
    EXPECT_EQ(h->pos, c.revived);
    EXPECT_EQ(h->seq, seq + 1);
    EXPECT_DOUBLE_EQ(h->hp, 0.6 * h->maxhp);
    EXPECT_DOUBLE_EQ(h->mp, 0.6 * h->maxmp);
  }
  EXPECT_DOUBLE_EQ(h->cooldown_until("whirl"), x.now() + 3.0);
  EXPECT_DOUBLE_EQ(h->buff_until("shield"), x.now() + 2.0);

  // A death inside an instance also leaves the instance.
  h->dungeon = 7;
  h->dead = true;
  x.f.transport.clear();
  x.w().on_respawn(1);
  EXPECT_EQ(h->dungeon, 0);
  EXPECT_EQ(x.events(1, "dungeon").at(0)["slot"], -1);

  h->dead = true;
  // The flag, not the position alone, marks a death in the arena. It must be cleared by the
  // revival, or a later death elsewhere would still carry it.
  h->arena_death = true;
  h->pos = GameData::ARENA_CENTER;
  x.w().on_respawn(1);
  EXPECT_FALSE(h->arena_death);
  EXPECT_EQ(h->pos, (Vec2{-19.5, 4.0}));
  EXPECT_DOUBLE_EQ(h->hp, h->maxhp);

  // A living hero is not revived.
  h->hp = 3.0;
  const int64_t seq = h->seq;
  x.w().on_respawn(1);
  EXPECT_EQ(h->seq, seq);
  EXPECT_EQ(h->hp, 3.0);
}

TEST_F(CombatTest, InsideTheArenaHeroesHitHeroesButNotPartyMates) {
  Hero& foe = x.hero_at(2, "Falk", GameData::ARENA_CENTER + Vec2{1.5, 0.0});
  h->pos = GameData::ARENA_CENTER;
  Monster& wolf = x.mob_at("wolf", GameData::ARENA_CENTER + Vec2{-2.0, 0.0});
  skill("slash", foe.id);
  auto c = casts();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]["hits"], json::array());
  // Hits on heroes go into a list of their own, so the list of monster hits stays empty here
  // although the slash landed.
  ASSERT_EQ(c[0]["phits"].size(), 1u);
  EXPECT_EQ(c[0]["phits"][0][0], foe.id);
  EXPECT_LT(foe.hp, foe.maxhp);

  // The whirl strikes monster and foe alike, the foe with 0.4 of the roll.
  foe.hp = foe.maxhp;
  h->cds.clear();
  skill("whirl", 0);
  c = casts();
  ASSERT_EQ(c.size(), 2u);
  ASSERT_EQ(c[1]["hits"].size(), 1u);
  ASSERT_EQ(c[1]["phits"].size(), 1u);
  // The wolf takes the full roll and serves as the measure: if it loses 10, the foe loses 4. This
  // works because the wolf was still unhurt before the whirl.
  EXPECT_NEAR(foe.maxhp - foe.hp, 0.4 * (wolf.maxhp - wolf.hp), 1e-9);

  // Party mates never.
  x.w().parties[5] = {1, 2};
  // Membership is kept twice, in the party's list and on each hero, so the test sets both.
  h->party = foe.party = 5;
  h->cds.clear();
  foe.hp = foe.maxhp;
  x.f.transport.clear();
  skill("slash", foe.id);
  EXPECT_EQ(x.last_error(1), "Gegen Helden kämpfst du nur im Schlachtfeld.");
  h->cds.clear();
  h->mp = h->maxmp;
  skill("whirl", 0);
  // With the party mate spared, the field is left out altogether and not sent as an empty list.
  EXPECT_FALSE(casts().at(0).contains("phits"));
  EXPECT_EQ(foe.hp, foe.maxhp);
}

TEST(CombatFight, ARangerHuntsWolvesUntilOneLeavesSomethingToPickUp) {
  FightFixture x;
  const Vec2 field{70.0, -70.0};
  Monster& wolf = x.mob_at("wolf", field);
  Hero& r = x.hero_at(1, "Runa", field + Vec2{6.0, 0.0}, "ranger");
  const int shot = slot_of(r, "shot"), poison = slot_of(r, "poison");

  // The opening: poison from 6 metres costs its mana and starts its cooldown.
  x.w().on_skill(1, poison, wolf.id);
  EXPECT_DOUBLE_EQ(r.mp, r.maxmp - 12);
  EXPECT_DOUBLE_EQ(r.cooldown_until("poison"), x.now() + 8.0);
  EXPECT_EQ(wolf.target, 1);
  x.w().on_skill(1, poison, wolf.id);
  EXPECT_EQ(x.events(1, "cast").size(), 1u);  // the second press meets the cooldown

  int rounds = 0;
  // Drops are random and stored under the hero's name. The loop goes on until one lies there, and
  // 40 rounds keep an unlucky run from going on without end.
  while (x.w().ground_loot.count("Runa") == 0 && rounds < 40) {
    ++rounds;
    x.f.transport.clear();
    // The level is read before the fight, because the experience from the kill may raise it while
    // the amount is worked out from the old level.
    const int level = r.level;
    // The shot is tried at each step of 0.05 seconds and is silently dropped while it cools down.
    // 400 steps give the ranger 20 seconds to win.
    for (int i = 0; i < 400 && !wolf.dead; ++i) {
      x.w().on_skill(1, shot, wolf.id);
      x.run(0.05);
    }
    ASSERT_TRUE(wolf.dead) << "round " << rounds;
    EXPECT_FALSE(x.events(1, "mhit").empty());  // it reached the ranger and bit back
    EXPECT_EQ(x.events(1, "mhit")[0]["mob"], wolf.id);
    EXPECT_EQ(x.events(1, "xp").at(0)["amt"], GameData::kill_xp(22, level, 2));
    const int64_t gold = x.events(1, "loot").at(0)["gold"];
    EXPECT_GE(gold, 1);
    EXPECT_LE(gold, 4);
    EXPECT_EQ(x.events(1, "inv").at(0)["gold"], r.gold);
    // Leaving before the respawn keeps the wolf where it fell, which the distance check after the
    // loop needs.
    if (x.w().ground_loot.count("Runa")) break;
    // The next wolf: the same one, back at its home after 18 seconds.
    r.hp = r.maxhp;
    x.run(18.1);
    ASSERT_FALSE(wolf.dead);
    r.pos = wolf.home + Vec2{6.0, 0.0};
  }
  ASSERT_EQ(x.w().ground_loot.count("Runa"), 1u) << "no drop in 40 wolves";
  const GroundItem drop = x.w().ground_loot["Runa"].front();
  EXPECT_LE(drop.pos.distance_to(wolf.pos), 1.8 + 0.5);
  x.f.transport.clear();
  // Standing 1.7 from the item is close enough: a short run of the world picks it up without any
  // call from the hero, and it lands at the end of the bag.
  r.pos = drop.pos + Vec2{1.7, 0.0};
  x.run(0.1);
  ASSERT_EQ(x.events(1, "pickup").size(), 1u);
  EXPECT_EQ(x.events(1, "pickup")[0]["item"], drop.item());
  EXPECT_EQ(x.events(1, "inv").at(0)["bag"].back(), drop.item());
}

}  // namespace
}  // namespace wz
