// Boss mechanics: the timing and reach of the stomp, ember circles, the sleep song and the veil
// mark (stepping out of a telegraph avoids the damage), the enrage with its minions, and the ice
// shield held by crystals.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "server/fight_support.h"

namespace wz {
namespace {

using test::FightFixture;
using test::slot_of;

constexpr Vec2 FIELD{70.0, -70.0};

class BossTest : public ::testing::Test {
 protected:
  FightFixture x;
  // The boss at FIELD fighting hero 1, who stands in its reach and can take a lot.
  Monster& boss(const std::string& type) {
    Monster& m = x.mob_at(type, FIELD);
    Hero& a = x.hero_at(1, "Anna", FIELD + Vec2{2.0, 0.0});
    tough(a);
    m.target = 1;
    m.threat = {{1, 1.0}};
    // Half a tick off the tick grid, so that "before" and "after" are plain to see.
    m.special_at = x.now() + 5.025;
    return m;
  }
  static void tough(Hero& h) { h.maxhp = h.hp = 1e6; }
  Hero& other(PeerId id, const std::string& name, Vec2 offset) {
    Hero& h = x.hero_at(id, name, FIELD + offset);
    tough(h);
    return h;
  }
  // Damage each hero took from hits of exactly this amount.
  int hits_of(PeerId to, int64_t amt) {
    int n = 0;
    for (const auto& e : x.events(to, "mhit"))
      if (e["pid"] == to && e["amt"] == amt) ++n;
    return n;
  }
  void until(double t) {
    while (x.now() < t) x.run(0.05);
  }
};

TEST_F(BossTest, TheStompIsTelegraphedAndSparesThoseAtSixOrBeyond) {
  Monster& troll = boss("troll");
  Hero& edge = other(2, "Bert", {-6.0, 0.0});
  Hero& inside = other(3, "Carl", {0.0, 5.9});
  Hero& runner = other(4, "Dora", {0.0, -3.0});
  until(troll.special_at - 0.05);
  EXPECT_TRUE(x.events(1, "warn").empty());
  until(troll.special_at);
  auto warn = x.events(1, "warn");
  ASSERT_EQ(warn.size(), 1u);
  EXPECT_EQ(warn[0], json({{"t", "warn"},
                           {"mob", troll.id},
                           {"x", FIELD.x},
                           {"z", FIELD.z},
                           {"r", 6.0},
                           {"dur", 1.4}}));
  const double lands = troll.stomp_at;
  EXPECT_NEAR(lands - x.now(), 1.4, 1e-9);
  EXPECT_NEAR(troll.special_at - x.now(), 9.0, 1e-9);
  runner.pos = FIELD + Vec2{0.0, -7.0};  // steps out of the circle
  const int strikes = int(x.events(1, "mhit").size());
  until(lands - 0.075);
  EXPECT_TRUE(x.events(1, "stomp").empty());
  EXPECT_EQ(int(x.events(1, "mhit").size()), strikes);  // no strikes while the stomp pends
  x.run(0.1);
  EXPECT_EQ(x.events(1, "stomp").size(), 1u);
  const int64_t stomp = std::llround(24 * 1.6);
  EXPECT_EQ(hits_of(1, stomp), 1);
  EXPECT_EQ(hits_of(3, stomp), 1);
  EXPECT_NEAR(inside.maxhp - inside.hp, 24 * 1.6, 1e-6);
  EXPECT_EQ(edge.hp, edge.maxhp);
  EXPECT_EQ(runner.hp, runner.maxhp);
}

TEST_F(BossTest, AStunnedBossLandsItsStompAfterTheStun) {
  Monster& troll = boss("troll");
  troll.stomp_at = x.now() + 0.2;
  troll.stun_until = x.now() + 1.0;
  x.run(0.95);
  EXPECT_TRUE(x.events(1, "stomp").empty());
  x.run(0.1);
  EXPECT_EQ(x.events(1, "stomp").size(), 1u);
}

TEST_F(BossTest, EnrageAtHalfHealthWithYellPhaseAndMinions) {
  struct Case {
    const char* type;
    bool enrages;
    const char* minion;
  } cases[] = {{"troll", false, nullptr},           {"frost_lord", false, nullptr},
               {"ember_mother", true, nullptr},     {"rime_keeper", true, nullptr},
               {"crypt_lord", true, "crypt_guard"}, {"night_weaver", true, "duskstalker"},
               {"veil_queen", true, "veil_wraith"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FightFixture y;
    Monster& m = y.mob_at(c.type, FIELD);
    Hero& a = y.hero_at(1, "Anna", FIELD + Vec2{2.0, 0.0});
    a.maxhp = a.hp = 1e6;
    m.target = 1;
    m.hp = 0.5 * m.maxhp + 1.0;
    y.run(0.05);
    EXPECT_FALSE(m.enraged);
    m.hp = 0.5 * m.maxhp;
    m.special_at = y.now() + 30.0;
    const size_t before = y.w().mobs.size();
    y.run(0.05);
    EXPECT_EQ(m.enraged, c.enrages);
    if (!c.enrages) {
      EXPECT_TRUE(y.events(1, "phase").empty());
      continue;
    }
    EXPECT_NEAR(m.special_at, y.now() + 2.0, 0.06);
    const GameData::MobType* def = GameData::find_mob(c.type);
    EXPECT_EQ(y.events(1, "phase").at(0)["mob"], m.id);
    int yells = 0;
    for (const auto& chat : y.events(1, "chat"))
      if (chat["from"] == def->name) {
        EXPECT_EQ(chat["text"], def->yell);
        ++yells;
      }
    EXPECT_EQ(yells, 1);
    int minions = 0;
    for (const auto& [id, other] : y.w().mobs) {
      if (!c.minion || other.type != c.minion) continue;
      ++minions;
      EXPECT_EQ(other.target, 1);
      EXPECT_LT(other.home.distance_to(m.pos), 4.0);
    }
    EXPECT_EQ(minions, c.minion ? 2 : 0);
    if (!c.minion && std::string(c.type) != "rime_keeper") {
      EXPECT_EQ(y.w().mobs.size(), before);
    }
    // Once per fight.
    y.run(0.5);
    EXPECT_EQ(y.events(1, "phase").size(), 1u);
  }
}

TEST_F(BossTest, EmberCirclesFollowEveryHeroInReachAndBurnOncePerHalfSecond) {
  Monster& mother = boss("ember_mother");
  Hero& near = other(2, "Bert", {0.0, 20.0});
  other(3, "Carl", {0.0, -24.5});
  until(mother.special_at);
  auto warns = x.events(1, "warn");
  ASSERT_EQ(warns.size(), 2u);  // Anna and Bert, each at his own place
  EXPECT_EQ(warns[0]["x"], FIELD.x + 2.0);
  EXPECT_EQ(warns[1]["z"], FIELD.z + 20.0);
  EXPECT_EQ(warns[1]["r"], 3.2);
  EXPECT_EQ(warns[1]["dur"], 1.4);
  EXPECT_NEAR(mother.special_at - x.now(), 8.0, 1e-9);
  near.pos += Vec2{4.0, 0.0};  // Bert steps out; Anna stays in hers
  x.run(1.45);
  auto burns = x.events(1, "burn");
  ASSERT_EQ(burns.size(), 2u);
  EXPECT_NEAR(burns[0]["dur"].get<double>(), 6.0, 0.06);
  x.run(2.0);
  const int64_t burn = std::llround(30 * 0.35);
  EXPECT_GE(hits_of(1, burn), 4);
  EXPECT_LE(hits_of(1, burn), 5);
  EXPECT_EQ(near.hp, near.maxhp);
  // Burnt-out circles leave the list.
  x.run(5.0);
  for (const EmberCircle& c : mother.embers) EXPECT_GE(c.until, x.now() - 0.05);
  EXPECT_LE(mother.embers.size(), 2u);
}

TEST_F(BossTest, OverlappingCirclesBurnOnce) {
  Monster& mother = x.mob_at("ember_mother", FIELD);
  Hero& a = x.hero_at(1, "Anna", FIELD + Vec2{10.0, 0.0});
  tough(a);
  mother.stun_until = 1e9;  // keeps it to the circles
  for (int i = 0; i < 2; ++i) mother.embers.push_back({a.pos, x.now(), x.now() + 60.0, true});
  x.run(2.0);
  EXPECT_EQ(hits_of(1, std::llround(30 * 0.35)), 4);
}

TEST_F(BossTest, TheSleepSongPutsEveryoneCloserThanTenToSleep) {
  Monster& weaver = boss("night_weaver");
  Hero& b = other(2, "Bert", {0.0, 9.9});
  Hero& c = other(3, "Carl", {0.0, -10.0});
  until(weaver.special_at);
  ASSERT_EQ(x.events(1, "song").size(), 1u);
  EXPECT_EQ(x.events(1, "song")[0],
            json({{"t", "song"}, {"mob", weaver.id}, {"state", "start"}, {"dur", 2.8}}));
  EXPECT_EQ(x.events(1, "warn").at(0)["r"], 10.0);
  EXPECT_NEAR(weaver.special_at - x.now(), 15.0, 1e-9);
  const size_t strikes = x.events(1, "mhit").size();
  x.run(2.75);
  EXPECT_EQ(x.events(1, "mhit").size(), strikes);  // singing, not striking
  x.run(0.1);
  auto song = x.events(1, "song");
  ASSERT_EQ(song.size(), 2u);
  EXPECT_EQ(song[1]["state"], "sleep");
  EXPECT_EQ(song[1]["dur"], 3.0);
  EXPECT_EQ(song[1]["pids"], json::array({1, 2}));
  EXPECT_NEAR(b.stun_until, x.now() + 3.0, 0.1);
  EXPECT_NEAR(b.maxhp - b.hp, 58 * 1.2, 1e-6);
  EXPECT_EQ(c.hp, c.maxhp);
  EXPECT_EQ(c.stun_until, 0.0);
  // A sleeper can neither move nor fight.
  x.f.transport.clear();
  x.w().on_skill(1, 0, weaver.id);
  EXPECT_TRUE(x.events(1, "cast").empty());
}

TEST_F(BossTest, DamageOrAStunBreaksTheSong) {
  for (double dealt : {259.0, 260.0}) {
    SCOPED_TRACE(dealt);
    FightFixture y;
    Monster& weaver = y.mob_at("night_weaver", FIELD);
    Hero& a = y.hero_at(1, "Anna", FIELD + Vec2{2.0, 0.0});
    a.maxhp = a.hp = 1e6;
    weaver.target = 1;
    weaver.special_at = y.now();
    y.run(0.05);
    ASSERT_GT(weaver.song_at, 0.0);
    y.w()._hit_mob(weaver, dealt - 100.0, 1);
    y.run(0.5);
    y.w()._hit_mob(weaver, 100.0, 1);
    y.run(2.5);
    auto song = y.events(1, "song");
    ASSERT_EQ(song.size(), 2u);
    EXPECT_EQ(song[1]["state"], dealt >= 260.0 ? "broken" : "sleep");
    EXPECT_EQ(song[1].contains("dur"), dealt < 260.0);
  }
  // The warrior's charge stuns the singer: broken, nobody sleeps.
  Monster& weaver = boss("night_weaver");
  Hero& w = other(2, "Bert", {-10.0, 0.0});
  weaver.special_at = x.now();
  x.run(0.05);
  x.w().on_skill(2, slot_of(w, "charge"), weaver.id);
  x.run(0.05);
  auto song = x.events(1, "song");
  ASSERT_EQ(song.size(), 2u);
  EXPECT_EQ(song[1], json({{"t", "song"}, {"mob", weaver.id}, {"state", "broken"}}));
  x.run(3.0);
  EXPECT_EQ(x.events(1, "song").size(), 2u);
  EXPECT_EQ(w.stun_until, 0.0);
}

TEST_F(BossTest, TheVeilMarkBurstsAroundTheMarkedHero) {
  Monster& queen = boss("veil_queen");
  Hero& b = other(2, "Bert", {2.0, 4.0});
  Hero& c = other(3, "Carl", {0.0, -20.0});
  until(queen.special_at);
  auto mark = x.events(1, "veilmark");
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_EQ(mark[0]["r"], 6.0);
  EXPECT_EQ(mark[0]["dur"], 3.0);
  EXPECT_EQ(mark[0]["pid"], queen.mark_pid);
  EXPECT_NEAR(queen.special_at - x.now(), 12.0, 1e-9);
  queen.mark_pid = 1;  // the draw was random; the burst follows whoever is marked
  x.run(2.95);
  EXPECT_TRUE(x.events(1, "veilburst").empty());
  x.run(0.1);
  auto burst = x.events(1, "veilburst");
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_EQ(burst[0]["r"], 6.0);
  EXPECT_EQ(hits_of(1, 31), 1);  // 62 x 0.5 for the marked hero
  EXPECT_EQ(hits_of(2, 93), 1);  // 62 x 1.5 for those beside him
  EXPECT_NEAR(b.maxhp - b.hp, 93.0, 1e-6);
  EXPECT_EQ(c.hp, c.maxhp);
}

TEST_F(BossTest, AMarkWhoseHeroDiedDoesNothing) {
  Monster& queen = boss("veil_queen");
  Hero& b = other(2, "Bert", {2.0, 4.0});
  queen.mark_pid = 2;
  queen.mark_at = x.now() + 0.5;
  queen.special_at = x.now() + 60.0;
  b.dead = true;
  x.run(1.0);
  EXPECT_TRUE(x.events(1, "veilburst").empty());
  EXPECT_EQ(queen.mark_at, 0.0);
}

TEST_F(BossTest, TheIceShieldRisesAtSeventyAndThirtyFivePercentUntilItsCrystalsBreak) {
  Monster& keeper = boss("rime_keeper");
  keeper.special_at = x.now() + 600.0;
  x.w()._hit_mob(keeper, 0.7 * keeper.maxhp, 1);  // 100 % to 30 % in one blow
  x.run(0.05);
  EXPECT_TRUE(keeper.shielded);
  EXPECT_EQ(keeper.crystal_phase, 1);
  ASSERT_EQ(keeper.crystals.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const Monster* c = x.w().mob(keeper.crystals[size_t(k)]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, "ice_crystal");
    const double a = 2.0 * M_PI * k / 3.0 + 0.5;
    EXPECT_LT(c->home.distance_to(keeper.home + Vec2{7.0 * std::cos(a), 7.0 * std::sin(a)}), 0.1);
  }
  EXPECT_EQ(x.events(1, "chat").at(0)["text"],
            "Isgrim der Reifhüter hüllt sich in Eis! Zerschlagt die Reifkristalle!");
  EXPECT_EQ(x.events(1, "shield").at(0), json({{"t", "shield"}, {"mob", keeper.id}, {"on", true}}));
  // Shielded: no damage, no threat; it fights on.
  const double hp = keeper.hp;
  EXPECT_EQ(x.w()._hit_mob(keeper, 500.0, 1).second, 0);
  EXPECT_EQ(keeper.hp, hp);
  x.run(1.0);
  EXPECT_EQ(keeper.crystal_phase, 1);  // the second threshold waits for the first shield
  // Crystals never move or strike; breaking all three drops the shield.
  const std::vector<int64_t> crystals = keeper.crystals;
  for (int64_t id : crystals) {
    Monster* c = x.w().mob(id);
    EXPECT_EQ(c->pos, c->home);
    x.w()._hit_mob(*c, 1000.0, 1);
    EXPECT_TRUE(c->dead);
  }
  x.f.transport.clear();
  x.run(0.05);
  EXPECT_EQ(x.events(1, "shield").at(0)["on"], false);
  EXPECT_EQ(x.events(1, "chat").at(0)["text"], "Der Eispanzer zerbricht!");
  // Still at 30 %: the second shield follows on a later tick.
  x.run(0.1);
  EXPECT_TRUE(keeper.shielded);
  EXPECT_EQ(keeper.crystal_phase, 2);
  // A leash ends it all: crystals gone without rewards, the next fight starts over.
  keeper.pos = keeper.home + Vec2{31.0, 0.0};
  const int64_t gold = x.w().hero(1)->gold;
  x.run(0.05);
  EXPECT_TRUE(keeper.returning);
  EXPECT_FALSE(keeper.shielded);
  EXPECT_EQ(keeper.crystal_phase, 0);
  EXPECT_TRUE(keeper.crystals.empty());
  EXPECT_FALSE(keeper.enraged);
  int living = 0;
  for (const auto& [id, m] : x.w().mobs) living += m.type == "ice_crystal" && !m.dead;
  EXPECT_EQ(living, 0);
  EXPECT_EQ(x.w().hero(1)->gold, gold);
}

TEST_F(BossTest, AnOpenWorldBossComesBackForAFreshFight) {
  Monster& weaver = boss("night_weaver");
  weaver.hp = 0.5 * weaver.maxhp;
  weaver.special_at = x.now() + 60.0;
  x.run(0.05);
  ASSERT_TRUE(weaver.enraged);
  weaver.song_at = x.now() + 1.0;
  weaver.mark_at = x.now() + 1.0;  // as if a mark were pending
  weaver.mark_pid = 1;
  x.w()._hit_mob(weaver, weaver.hp + 1.0, 1);
  ASSERT_TRUE(weaver.dead);
  tough(*x.w().hero(1));  // the levels of the kill gave the hero back his own health
  EXPECT_FALSE(weaver.enraged);
  EXPECT_EQ(weaver.song_at, 0.0);
  EXPECT_EQ(weaver.mark_at, 0.0);
  x.run(90.1);
  ASSERT_FALSE(weaver.dead);
  EXPECT_TRUE(x.events(1, "veilburst").empty());
  // The next fight enrages it again, with its yell; its two minions of the first fight (one
  // of them killed meanwhile) come back to its side instead of two more joining the world.
  auto adds = [&] {
    std::vector<Monster*> out;
    for (auto& [id, m] : x.w().mobs)
      if (m.type == "duskstalker" && m.id > weaver.id) out.push_back(&m);
    return out;
  };
  const size_t before = x.w().mobs.size();
  ASSERT_EQ(adds().size(), 2u);
  x.w()._hit_mob(*adds()[0], 1e9, 1);
  x.f.transport.clear();
  x.w().hero(1)->pos = weaver.pos + Vec2{2.0, 0.0};
  weaver.target = 1;
  weaver.hp = 0.5 * weaver.maxhp;
  x.run(0.05);
  EXPECT_TRUE(weaver.enraged);
  EXPECT_EQ(x.events(1, "phase").size(), 1u);
  EXPECT_EQ(x.w().mobs.size(), before);
  for (Monster* a : adds()) {
    EXPECT_FALSE(a->dead);
    EXPECT_EQ(a->target, 1);
    EXPECT_LT(a->pos.distance_to(weaver.pos), 8.0);
  }
}

}  // namespace
}  // namespace wz
