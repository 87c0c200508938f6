// Monster behaviour: spawning and the reset, noticing, chasing and striking, the leash and the
// walk home, losing a target, threat ties, root, wandering, respawning, and which monsters the
// tick leaves resting.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/world_layout.h"
#include "server/fight_support.h"

namespace wz {
namespace {

using test::FightFixture;
using test::slot_of;

// An open meadow north-east of the village, clear of buildings and the lake.
constexpr Vec2 FIELD{70.0, -70.0};

TEST(MonstersTest, SpawningPlacesHomesInsideTheCampAndResets) {
  FightFixture x(std::map<std::string, std::string>{{"WZ_TEST_MOB_SCALING", "1"}});
  double sum = 0.0;
  for (int i = 0; i < 200; ++i) {
    Monster& m = x.w()._spawn_mob("wolf", {28.0, -30.0}, 12.0);
    const double d = m.home.distance_to({28.0, -30.0});
    EXPECT_LT(d, 12.0);
    sum += d;
    EXPECT_EQ(m.pos, m.home);
    EXPECT_EQ(m.wander_to, m.home);
    EXPECT_DOUBLE_EQ(m.special_at, x.now() + 5.0);
    // Scaling: the wolf is level 2.
    const GameData::MobScale s = GameData::mob_scale(2);
    EXPECT_DOUBLE_EQ(m.maxhp, 45.0 * s.hp);
    EXPECT_DOUBLE_EQ(m.hp, m.maxhp);
    EXPECT_DOUBLE_EQ(m.gear_dmg, s.dmg);
  }
  // A uniform distance in the radius: half the radius on average.
  EXPECT_NEAR(sum / 200.0, 6.0, 0.8);

  test::WorldFixture world(true);
  EXPECT_EQ(world.world->mobs.size(), 106u);
  EXPECT_EQ(world.world->mobs.begin()->second.id, 1);
  EXPECT_EQ(world.world->mobs.begin()->second.gear_dmg, 1.0);
  EXPECT_TRUE(world.log.has("[server] world ready: 106 monsters, " +
                            std::to_string(WorldLayout::props().size()) + " props"));
}

TEST(MonstersTest, NoticeChaseAndStrike) {
  FightFixture x;
  Monster& wolf = x.mob_at("wolf", FIELD);
  Hero& h = x.hero_at(1, "Greta", FIELD + Vec2{9.0, 0.0});  // exactly the aggro radius: unseen
  x.run(0.1);
  EXPECT_EQ(wolf.target, 0);
  h.pos = FIELD + Vec2{8.9, 0.0};
  x.run(0.05);
  EXPECT_EQ(wolf.target, 1);
  EXPECT_NEAR(wolf.pos.x, FIELD.x + 5.0 * 0.05, 1e-6);  // chased at its speed on that tick
  EXPECT_NEAR(wolf.yaw, M_PI / 2, 1e-9);
  // It strikes the moment it comes within 1.3 + 0.6 of the hero, then every 1.6 seconds.
  x.run(1.6);
  auto hits = x.events(1, "mhit");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_LE(wolf.pos.distance_to(h.pos), 1.9 + 1e-9);
  EXPECT_GT(wolf.pos.distance_to(h.pos), 1.9 - 0.25 - 1e-9);
  const double taken = h.maxhp - h.hp;
  EXPECT_GE(taken, 5 * 0.85 - 1e-9);
  EXPECT_LE(taken, 5 * 1.15 + 1e-9);
  EXPECT_EQ(hits[0]["amt"], std::llround(taken));
  const double first = wolf.attack_at - 1.6;
  while (x.now() < first + 1.55) x.run(0.05);
  EXPECT_EQ(x.events(1, "mhit").size(), 1u);
  x.run(0.1);
  EXPECT_EQ(x.events(1, "mhit").size(), 2u);
}

TEST(MonstersTest, AHitFromAfarPullsAWolfAtOnce) {
  FightFixture x;
  Monster& wolf = x.mob_at("wolf", FIELD);
  Hero& r = x.hero_at(1, "Runa", FIELD + Vec2{0.0, 16.0}, "ranger");
  x.w().on_skill(1, slot_of(r, "shot"), wolf.id);
  EXPECT_EQ(wolf.target, 1);
  x.run(0.5);
  EXPECT_LT(wolf.pos.distance_to(r.pos), 16.0 - 2.0);
}

TEST(MonstersTest, TheLeashSendsItHomeHealingAllTheWay) {
  FightFixture x;
  Monster& wolf = x.mob_at("wolf", FIELD);
  Hero& h = x.hero_at(1, "Greta", FIELD + Vec2{31.5, 0.0});
  wolf.pos = FIELD + Vec2{30.2, 0.0};
  wolf.target = 1;
  wolf.threat = {{1, 20.0}};
  wolf.hp = 25.0;
  wolf.dots.push_back({1, 1.0, x.now() + 10.0});
  x.run(0.05);
  EXPECT_TRUE(wolf.returning);
  EXPECT_EQ(wolf.target, 0);
  EXPECT_TRUE(wolf.threat.empty());
  EXPECT_TRUE(wolf.dots.empty());
  // Home at 1.4 x its speed, healed on every tick, deaf to the hero beside it.
  const Vec2 start = wolf.pos;
  x.run(1.0);
  EXPECT_NEAR(start.distance_to(wolf.pos), 7.0, 1e-6);
  EXPECT_EQ(wolf.hp, wolf.maxhp);
  h.pos = wolf.pos + Vec2{1.0, 0.0};
  x.w()._hit_mob(wolf, 10.0, 1);
  EXPECT_EQ(wolf.target, 0);
  x.run(0.05);
  EXPECT_EQ(wolf.hp, wolf.maxhp);
  EXPECT_TRUE(wolf.returning);
  x.run(4.0);
  EXPECT_FALSE(wolf.returning);
  EXPECT_LT(wolf.pos.distance_to(wolf.home), 1.0);
}

TEST(MonstersTest, LosingTheTargetWithoutOtherThreatStopsTheFightWhereItStands) {
  FightFixture x;
  Monster& wolf = x.mob_at("wolf", FIELD);
  Hero& a = x.hero_at(1, "Greta", FIELD + Vec2{12.0, 0.0});
  wolf.pos = FIELD + Vec2{11.0, 0.0};
  wolf.target = 1;
  wolf.threat = {{1, 20.0}};
  wolf.hp = 25.0;
  x.w()._hit_player(a, 1000.0, wolf);
  EXPECT_EQ(wolf.target, 0);
  x.run(0.05);
  EXPECT_FALSE(wolf.returning);
  EXPECT_EQ(wolf.hp, 25.0);
  // Nobody near: it wanders back toward its camp at 0.3 x its speed.
  const Vec2 before = wolf.pos;
  x.run(0.05);
  EXPECT_NEAR(before.distance_to(wolf.pos), 5.0 * 0.3 * 0.05, 1e-6);
  // A hero within its aggro radius where it stands is its next foe.
  x.hero_at(2, "Hanno", wolf.pos + Vec2{0.0, 5.0});
  x.run(0.05);
  EXPECT_EQ(wolf.target, 2);
}

TEST(MonstersTest, AfterADeathTheFirstOfEqualThreatsTakesOver) {
  FightFixture x;
  Monster& boar = x.mob_at("boar", FIELD);
  Hero& a = x.hero_at(1, "Anna", FIELD + Vec2{1.0, 0.0});
  x.hero_at(2, "Bert", FIELD + Vec2{5.0, 0.0});
  x.hero_at(3, "Carl", FIELD + Vec2{-5.0, 0.0});
  boar.target = 1;
  boar.threat = {{1, 50.0}, {3, 10.0}, {2, 10.0}};
  x.w()._hit_player(a, 1000.0, boar);
  EXPECT_EQ(boar.target, 3);
  // A living target within the leash is kept, however the threat grows.
  boar.threat.emplace_back(4, 1.0);
  x.w()._hit_mob(boar, 5.0, 2);
  x.run(0.2);
  EXPECT_EQ(boar.target, 3);
}

TEST(MonstersTest, ARootedMonsterStrikesInReachAndStandsOutOfIt) {
  FightFixture x;
  Monster& boar = x.mob_at("boar", FIELD);
  x.hero_at(1, "Greta", FIELD + Vec2{1.5, 0.0});
  boar.target = 1;
  boar.root_until = x.now() + 5.0;
  x.run(0.05);
  EXPECT_EQ(x.events(1, "mhit").size(), 1u);
  Hero& far = x.hero_at(2, "Hanno", FIELD + Vec2{8.0, 0.0});
  Monster& rooted = x.mob_at("boar", FIELD + Vec2{0.0, 20.0});
  rooted.target = far.id;
  rooted.root_until = x.now() + 5.0;
  const Vec2 at = rooted.pos;
  x.run(1.0);
  EXPECT_EQ(rooted.pos, at);
  EXPECT_TRUE(x.events(2, "mhit").empty());
}

TEST(MonstersTest, WhenItsTargetLogsOutItLooksAroundAnew) {
  FightFixture x;
  Monster& wolf = x.mob_at("wolf", FIELD);
  x.hero_at(1, "Greta", FIELD + Vec2{1.0, 0.0});
  x.hero_at(2, "Hanno", FIELD + Vec2{0.0, 6.0});
  wolf.target = 1;
  wolf.threat = {{1, 5.0}, {2, 1.0}};
  x.w().on_leave(1);
  EXPECT_EQ(wolf.target, 0);
  EXPECT_EQ(wolf.threat_of(1), 0.0);
  x.run(0.05);
  EXPECT_EQ(wolf.target, 2);
}

TEST(MonstersTest, RespawnAfterEighteenOrNinetySecondsButNeverInAnInstance) {
  FightFixture x;
  Monster& wolf = x.mob_at("wolf", FIELD);
  Monster& lord = x.mob_at("frost_lord", FIELD + Vec2{0.0, 30.0});
  Monster& kept = x.mob_at("kobold", WorldLayout::dungeon_origin(17) + Vec2{0.0, 14.0});
  kept.instance = 99;
  for (Monster* m : {&wolf, &lord, &kept}) {
    m->pos += Vec2{2.0, 0.0};
    m->hp = 1.0;
    x.w()._kill_mob(*m);
    EXPECT_TRUE(m->dead);
  }
  x.run(17.9);
  EXPECT_TRUE(wolf.dead);
  x.run(0.2);
  EXPECT_FALSE(wolf.dead);
  EXPECT_EQ(wolf.pos, wolf.home);
  EXPECT_EQ(wolf.hp, wolf.maxhp);
  x.run(71.8);
  EXPECT_TRUE(lord.dead);
  x.run(0.2);
  EXPECT_FALSE(lord.dead);
  EXPECT_TRUE(kept.dead);
}

TEST(MonstersTest, RestingMonstersFarFromEveryHeroCostNothing) {
  FightFixture x;
  // The hero's cell is (0, -1) (70 m cells); one cell east is awake, two cells are not.
  x.hero_at(1, "Greta", {35.0, -35.0});
  Monster& near = x.mob_at("boar", {105.0, -35.0});
  Monster& far = x.mob_at("boar", {175.0 + 10.0, -35.0});
  Monster& busy = x.mob_at("wolf", {190.0, -35.0});
  busy.hp = 1.0;
  x.w()._kill_mob(busy);
  x.run(2.0);
  EXPECT_GT(near.wander_at, 0.0);
  EXPECT_EQ(far.wander_at, 0.0);
  EXPECT_EQ(far.pos, far.home);
  EXPECT_EQ(x.w().awake_last_tick, 2);
  x.run(17.0);
  EXPECT_FALSE(busy.dead);  // a dead monster's respawn runs wherever it lies
}

TEST(MonstersTest, WanderingPicksCampPointsEveryFewSeconds) {
  FightFixture x;
  x.hero_at(1, "Greta", FIELD + Vec2{30.0, 0.0});
  Monster& wolf = x.w()._spawn_mob("wolf", FIELD, 6.0);
  x.run(0.1);
  const double first = wolf.wander_at;
  EXPECT_GE(first - (x.now() - 0.1), 3.0 - 0.06);
  EXPECT_LE(first - (x.now() - 0.1), 8.0);
  EXPECT_LT(wolf.wander_to.distance_to(FIELD), 6.0);
  while (x.now() < first) x.run(0.05);
  x.run(0.05);
  EXPECT_GT(wolf.wander_at, first);
  // It never leaves the camp by wandering.
  for (int i = 0; i < 30; ++i) {
    x.run(1.0);
    EXPECT_LT(wolf.pos.distance_to(FIELD), 6.0 + 1e-9);
  }
}

TEST(MonstersTest, AMonsterGivesUpAHeroWhoLeftItsDungeon) {
  FightFixture x;
  const Vec2 origin = WorldLayout::dungeon_origin(16);
  Instance inst = test::make_instance(1, 16, -1, "cave");
  Monster& kobold = x.mob_at("kobold", origin + Vec2{0.0, 14.0});
  kobold.instance = 1;
  inst.mobs.push_back(kobold.id);
  x.w().instances[1] = inst;
  Hero& h = x.hero_at(1, "Greta", origin + Vec2{0.0, 6.0});
  h.dungeon = 1;
  x.run(1.0);
  EXPECT_EQ(kobold.target, 1);
  x.w()._leave_dungeon(h);
  x.run(0.05);
  EXPECT_EQ(kobold.target, 0);
  EXPECT_TRUE(kobold.returning);
}

// A monster's look around, testing every hero or by cells of the tick's index of them: both find
// the hero that testing every hero one by one finds, across cell edges and negative coordinates,
// with the lower id of two as near.
TEST(MonstersTest, TheNearestHeroIsTheOneEveryHeroTestedWouldGive) {
  FightFixture x;
  test::TestWorld& w = x.w();
  SeededRng rng(77);
  for (int round = 0; round < 40; ++round) {
    w.players.clear();
    const Vec2 centre{rng.range(-40.0, 40.0), rng.range(-40.0, 40.0)};
    for (PeerId id = 1; id <= 60; ++id) {
      Hero h;
      h.id = id;
      h.name = "Held" + std::to_string(id);
      // On a coarse lattice some stand exactly as far as others (ties), some on cell edges.
      h.pos = centre + Vec2{std::round(rng.range(-30.0, 30.0)), std::round(rng.range(-30.0, 30.0))};
      h.dead = rng.randf() < 0.1;
      h.flying = rng.randf() < 0.1;
      h.dungeon = rng.randf() < 0.1 ? 7 : 0;
      w.players[id] = std::move(h);
    }
    for (int look = 0; look < 20; ++look) {
      Vec2 at = centre + Vec2{rng.range(-20.0, 20.0), rng.range(-20.0, 20.0)};
      if (look % 2) at = centre + Vec2{std::round(at.x - centre.x), std::round(at.z - centre.z)};
      const double radius = look % 5 == 0 ? 32.0 : rng.range(1.0, 14.0);
      const int64_t instance = look % 4 == 0 ? 7 : 0;
      Hero* want = nullptr;
      double best = radius * radius;
      for (auto& [id, p] : w.players) {
        if (p.dead || p.flying || p.dungeon != instance) continue;
        if (const double d2 = p.pos.distance_squared_to(at); d2 < best) best = d2, want = &p;
      }
      // Testing every hero, and through the tick's index of them.
      w.seekers_kept_ = w.seekers_valid_ = false;
      EXPECT_EQ(w._nearest_player(at, radius, instance), want)
          << "round " << round << " look " << look;
      w.seekers_kept_ = true;
      w._index_seekers();
      EXPECT_EQ(w._nearest_player(at, radius, instance), want)
          << "indexed, round " << round << " look " << look;
      w.seekers_kept_ = w.seekers_valid_ = false;
    }
  }
}

}  // namespace
}  // namespace wz
