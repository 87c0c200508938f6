// The arena: the hero-combat rule, hero hits with their factors, victories with the ranking,
// the board of fame, and how the skill path and the revival use them.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_services.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// Sets a warrior and a mage four units apart around the arena's centre and checks fights between
// heroes from the bare rule up to whole skills. The tests call the world's rule, hit and board
// functions directly, or go through on_skill and on_respawn as a client would, then compare the
// heroes' fields with the events sent. The two hero pointers are borrowed from the world and stay
// in use while more heroes enter, so its heroes must keep their place in memory.
class ArenaTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* a = nullptr;
  Hero* b = nullptr;
  void SetUp() override {
    a = &f.enter(1, "Anna");
    b = &f.enter(2, "Bert", "mage");
    a->pos = GameData::ARENA_CENTER + Vec2{-2.0, 0.0};
    b->pos = GameData::ARENA_CENTER + Vec2{2.0, 0.0};
    // Drops the events of entering, so that at(0) in a test is the first one it caused itself.
    f.transport.clear();
  }
  test::TestWorld& w() { return *f.world; }
};

TEST_F(ArenaTest, HeroesFightOnlyInsideTheCircleAndNotTheirPartyMates) {
  const Vec2 c = GameData::ARENA_CENTER;
  // The circle's edge at 13 is already outside, and both heroes must be within it. How far apart
  // they stand does not matter: the first pair is 25.8 apart and may fight.
  struct Case {
    Vec2 pa, pb;
    bool ok;
  } cases[] = {
      {c + Vec2{-12.9, 0.0}, c + Vec2{12.9, 0.0}, true},
      {c + Vec2{-12.9, 0.0}, c + Vec2{13.0, 0.0}, false},
      {c + Vec2{0.0, -13.0}, c, false},
      {c, c + Vec2{40.0, 0.0}, false},
  };
  for (const auto& k : cases) {
    a->pos = k.pa;
    b->pos = k.pb;
    EXPECT_EQ(w()._pvp_ok(*a, *b), k.ok);
    EXPECT_EQ(w()._pvp_ok(*b, *a), k.ok);
  }
  a->pos = c;
  b->pos = c + Vec2{1.0, 0.0};
  EXPECT_TRUE(w()._pvp_ok(*a, *b));  // party 0 is no party
  EXPECT_FALSE(w()._pvp_ok(*a, *a));
  a->party = b->party = 1;
  EXPECT_FALSE(w()._pvp_ok(*a, *b));
  // Takes Anna out of the party again, so that only Bert's death can forbid the fight.
  a->party = 0;
  b->dead = true;
  EXPECT_FALSE(w()._pvp_ok(*a, *b));
}

TEST_F(ArenaTest, AHeroHitTakesFourTenthsAndLessBehindAShield) {
  b->mounted = true;
  // Enough health to survive both hits: 50 x 0.4 takes 20 and leaves 480, then 9 behind the shield
  // leaves 471.
  b->hp = b->maxhp = 500.0;
  auto [id, dmg] = w()._hit_hero(*b, 50.0, *a);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(dmg, 20);
  EXPECT_DOUBLE_EQ(b->hp, 480.0);
  EXPECT_FALSE(b->mounted);  // dismounted
  EXPECT_EQ(f.transport.events(1, "mount").at(0),
            json({{"t", "mount"}, {"pid", 2}, {"on", false}}));
  EXPECT_EQ(b->fight_at, w().now());
  EXPECT_EQ(b->last_hit, w().now());
  b->buffs["shield"] = w().now() + 3.0;
  EXPECT_EQ(w()._hit_hero(*b, 50.0, *a).second, 9);  // 50 x 0.18
  EXPECT_NEAR(b->hp, 471.0, 1e-9);
  EXPECT_EQ(a->pk, 0);
}

TEST_F(ArenaTest, TheFinalHitWinsTheVictory) {
  Hero& watcher = f.enter(3, "Cleo");
  watcher.pos = b->pos + Vec2{30.0, 0.0};
  Hero& far = f.enter(4, "Dora");
  far.pos = {300.0, 300.0};
  Monster& m = w()._spawn_mob("wolf", b->pos, 0.0);
  // Bert leads the wolf's list with 30 against Cleo's 10, so his death must move the target to
  // her.
  m.threat = {{2, 30.0}, {3, 10.0}};
  m.target = 2;
  f.transport.clear();
  b->hp = 7.0;

  // The hit reports the full 100 x 0.4 = 40 although Bert had only 7 health left; his health stops
  // at zero.
  auto hit = w()._hit_hero(*b, 100.0, *a);
  EXPECT_EQ(hit.second, 40);
  EXPECT_TRUE(b->dead);
  EXPECT_TRUE(b->arena_death);
  EXPECT_EQ(b->hp, 0.0);
  EXPECT_EQ(a->pk, 1);
  EXPECT_EQ(w().pk_table.at("Anna"), 1);
  EXPECT_EQ(m.target, 3);  // the monster turns to the next hero on its list
  EXPECT_EQ(m.threat_of(2), 0.0);
  const json line =
      json({{"t", "chat"}, {"from", ""}, {"text", "Anna hat Bert im Schlachtfeld besiegt."}});
  EXPECT_EQ(f.transport.events(3, "chat").at(0), line);
  EXPECT_EQ(f.transport.events(2, "chat").at(0), line);
  // Dora stands far away: the news of a victory goes to those nearby, not to the whole world.
  EXPECT_TRUE(f.transport.events(4, "chat").empty());
  const auto r = f.transport.events(1, "rune");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["text"], "Sieg! (1 im Schlachtfeld)");
  EXPECT_NEAR(r[0]["color"][1].get<double>(), 0.75, 1e-6);

  // A dead hero takes no more hits; the revival stands him beside the circle at full strength.
  EXPECT_EQ(w()._hit_hero(*b, 100.0, *a).second, 0);
  // The blow at the fallen Bert must not count as a second victory.
  EXPECT_EQ(a->pk, 1);
  w().on_respawn(2);
  EXPECT_FALSE(b->dead);
  EXPECT_EQ(b->pos, GameData::ARENA_RESPAWN);
  EXPECT_EQ(b->hp, b->maxhp);
  // The count reaches the hero file at the next save and the table after a restart.
  w().save_all();
  f.restart();
  EXPECT_EQ(f.world->pk_table.at("Anna"), 1);
}

TEST_F(ArenaTest, AWhirlHitsMonstersAndNonPartyHeroesAlike) {
  Hero& mate = f.enter(3, "Cleo");
  mate.pos = a->pos + Vec2{0.0, 1.5};
  a->party = mate.party = 9;
  w().parties[9] = {1, 3};
  Monster& m = w()._spawn_mob("wolf", a->pos + Vec2{0.0, -1.5}, 0.0);
  // Pins the wolf 1.5 from Anna, whatever place the spawn settled on.
  m.pos = m.home = a->pos + Vec2{0.0, -1.5};
  b->pos = a->pos + Vec2{2.0, 0.0};
  // Keeps Bert alive through the whirl.
  b->hp = b->maxhp = 1000.0;
  f.transport.clear();
  w().on_skill(1, 1, 0);  // the warrior's whirl
  const auto casts = f.transport.events(1, "cast");
  ASSERT_EQ(casts.size(), 1u);
  ASSERT_EQ(casts[0]["hits"].size(), 1u);
  EXPECT_EQ(casts[0]["hits"][0][0], m.id);
  ASSERT_EQ(casts[0]["phits"].size(), 1u);
  EXPECT_EQ(casts[0]["phits"][0][0], 2);
  const int64_t mob_dmg = casts[0]["hits"][0][1];
  const int64_t hero_dmg = casts[0]["phits"][0][1];
  // Both amounts are whole numbers, so the factor cannot always come out exactly: 33 on the wolf
  // would give 13.2.
  EXPECT_NEAR(double(hero_dmg), 0.4 * double(mob_dmg), 1.0);
  EXPECT_EQ(mate.hp, mate.maxhp);
}

TEST_F(ArenaTest, AFallenFoeIsNoTargetAndNoCauseForTheFightRule) {
  b->dead = true;
  const double mp = a->mp;
  w().on_skill(1, 0, 2);  // the slash at the fallen Bert
  // Not even an error is sent, and the unchanged mana and cooldown show that the slash was dropped
  // before it cost anything.
  EXPECT_TRUE(f.transport.events(1).empty());
  EXPECT_EQ(a->mp, mp);
  EXPECT_EQ(a->cooldown_until("slash"), 0.0);
  // A skill without a target goes ahead with him still chosen.
  w().on_skill(1, 1, 2);
  EXPECT_EQ(f.transport.events(1, "cast").size(), 1u);
  EXPECT_TRUE(f.transport.events(1, "error").empty());
  // Outside the circle the rule still answers, fallen or not.
  a->pos = GameData::ARENA_CENTER + Vec2{40.0, 0.0};
  w().on_skill(1, 0, 2);
  EXPECT_EQ(f.transport.events(1, "error").at(0)["text"],
            "Gegen Helden kämpfst du nur im Schlachtfeld.");
}

TEST_F(ArenaTest, TheBoardRanksByVictoriesThenName) {
  w()._show_arena_board(*a);
  EXPECT_EQ(f.transport.events(1, "dialog").at(0),
            json({{"t", "dialog"},
                  {"title", "Ruhmestafel"},
                  {"text",
                   "Noch hat niemand im Schlachtfeld gesiegt. Sei der Erste!\n\nDeine "
                   "Siege: 0"}}));
  // The three with five victories are listed out of order, so the board has to sort them by name.
  w().pk_table = {{"Zora", 5}, {"Mara", 5}, {"Egon", 5}, {"Ulf", 1}, {"Kim", 9}};
  // Makes eleven entries for a board of ten: Ulf with his single victory drops off.
  for (int i = 0; i < 6; ++i) w().pk_table["Rest" + std::to_string(i)] = 2;
  // Anna has no entry in this table, so her own line must come from the hero.
  a->pk = 2;
  w()._show_arena_board(*a);
  EXPECT_EQ(f.transport.events(1, "dialog").at(1)["text"],
            "1. Kim \u2013 9 Siege\n2. Egon \u2013 5 Siege\n3. Mara \u2013 5 Siege\n4. Zora "
            "\u2013 5 Siege\n5. Rest0 \u2013 2 Siege\n6. Rest1 \u2013 2 Siege\n7. Rest2 \u2013 2 "
            "Siege\n8. Rest3 \u2013 2 Siege\n9. Rest4 \u2013 2 Siege\n10. Rest5 \u2013 2 "
            "Siege\n\nDeine Siege: 2");
  // A single victory takes the singular, "1 Sieg".
  w().pk_table = {{"Ulf", 1}};
  w()._show_arena_board(*a);
  EXPECT_EQ(f.transport.events(1, "dialog").at(2)["text"],
            "1. Ulf \u2013 1 Sieg\n\nDeine Siege: 2");
}

}  // namespace
}  // namespace wz
