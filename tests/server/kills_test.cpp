// Kills: experience for fighters and party bystanders, quest progress, the event order of a
// kill, cards, gold and drops with their caps, a dungeon boss's death, and the ground loot's
// lifetime, limit and automatic pick-up.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/fight_support.h"

namespace wz {
namespace {

using test::FightFixture;

constexpr Vec2 FIELD{70.0, -70.0};

using Env = std::map<std::string, std::string>;

// Kills the monster as if these heroes had hit it in this order.
void kill(test::TestWorld& w, Monster& m, std::initializer_list<PeerId> hitters) {
  for (PeerId id : hitters) m.threat.emplace_back(id, 1.0);
  m.hp = 0.5;
  w._hit_mob(m, 1.0, *hitters.begin());
}

int64_t xp_of(FightFixture& x, PeerId id) {
  auto xp = x.events(id, "xp");
  return xp.empty() ? -1 : xp.at(0)["amt"].get<int64_t>();
}

TEST(KillsTest, FightersNearbyAndTheirPartyMatesShareTheExperience) {
  FightFixture x;
  Monster& m = x.mob_at("ashwalker", FIELD);  // level 8, 105 experience
  struct Who {
    PeerId id;
    const char* name;
    Vec2 offset;
    int level;
    int64_t party;
    int64_t xp;  // -1: nothing
  } heroes[] = {
      {1, "Anna", {3, 0}, 10, 1, 63},    // fighter: int(105 x 0.6)
      {2, "Bert", {0, 44}, 10, 1, 50},   // A's mate standing by: int(105 x 0.6 x 0.8)
      {3, "Carl", {0, -46}, 10, 1, -1},  // A's mate beyond 45
      {4, "Dora", {51, 0}, 8, 2, -1},    // a fighter who walked off past 50
      {5, "Emil", {30, 0}, 8, 2, 84},    // D's mate near: a bystander through D
      {6, "Frida", {5, 0}, 8, 1, 105},   // A's mate who fought: in full, once
      {7, "Gero", {40, 0}, 11, 0, 41},   // at +3 the factor lies just below 0.4
  };
  for (const auto& w : heroes) {
    Hero& h = x.hero_at(w.id, w.name, FIELD + w.offset);
    h.level = w.level;
    h.party = w.party;
    if (w.party) x.w().parties[w.party].push_back(w.id);
  }
  kill(x.w(), m, {1, 4, 6, 7});
  for (const auto& w : heroes) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(xp_of(x, w.id), w.xp);
    EXPECT_LE(x.events(w.id, "xp").size(), 1u);
    // Loot only for the fighters who were near.
    const bool looted = w.id == 1 || w.id == 6 || w.id == 7;
    EXPECT_EQ(x.events(w.id, "loot").size(), looted ? 1u : 0u);
  }
  EXPECT_TRUE(m.dead);
  EXPECT_TRUE(m.threat.empty());
  EXPECT_EQ(m.target, 0);
  EXPECT_DOUBLE_EQ(m.respawn_at, x.now() + 18.0);
}

TEST(KillsTest, ADeadFighterIsRewardedUnlessTheMonsterForgotHim) {
  FightFixture x;
  Monster& m = x.mob_at("kobold", FIELD);
  Hero& a = x.hero_at(1, "Anna", FIELD + Vec2{2, 0});
  Hero& b = x.hero_at(2, "Bert", FIELD + Vec2{3, 0});
  m.threat = {{1, 10.0}, {2, 10.0}};
  m.target = 2;
  a.dead = true;                 // fell to another monster: still on this one's list
  x.w()._hit_player(b, 1e6, m);  // fell to this one: erased from its list
  m.hp = 0.5;
  x.w()._hit_mob(m, 1.0, 1);
  EXPECT_EQ(x.events(1, "xp").size(), 1u);
  EXPECT_TRUE(x.events(2, "xp").empty());
}

TEST(KillsTest, QuestProgressForFightersAndBystandersUpToTheCount) {
  FightFixture x;
  int kobold_quest = -1;
  for (size_t i = 0; i < GameData::QUESTS.size(); ++i)
    if (GameData::QUESTS[i].type == "kobold") kobold_quest = int(i);
  ASSERT_GE(kobold_quest, 0);
  const int need = GameData::QUESTS[size_t(kobold_quest)].count;
  Hero& a = x.hero_at(1, "Anna", FIELD);
  Hero& b = x.hero_at(2, "Bert", FIELD + Vec2{0, 10});
  for (Hero* h : {&a, &b}) {
    h->quest = kobold_quest;
    h->qstate = "active";
    h->party = 3;
  }
  x.w().parties[3] = {1, 2};
  for (int i = 0; i < need + 2; ++i) kill(x.w(), x.mob_at("kobold", FIELD + Vec2{1, 0}), {1});
  EXPECT_EQ(a.qcount, need);
  EXPECT_EQ(b.qcount, need);
  kill(x.w(), x.mob_at("wolf", FIELD + Vec2{1, 0}), {1});
  EXPECT_EQ(a.qcount, need);
}

TEST(KillsTest, AKillThatRaisesTwoLevelsSendsItsEventsInOrder) {
  FightFixture x(Env{{"WZ_TEST_CARDS", "1"}});
  Hero& h = x.hero_at(1, "Anna", FIELD);
  h.hp = 10.0;
  Monster& troll = x.mob_at("troll", FIELD + Vec2{2, 0});  // 450 x 1.3 = 585: levels 2 and 3
  kill(x.w(), troll, {1});
  std::vector<std::string> kinds = x.kinds(1);
  const std::vector<std::string> head(kinds.begin(), kinds.begin() + 7);
  EXPECT_EQ(head,
            (std::vector<std::string>{"xp", "levelup", "levelup", "card", "chat", "loot", "inv"}));
  EXPECT_EQ(x.events(1, "xp")[0]["amt"], 585);
  EXPECT_EQ(x.events(1, "levelup")[1], json({{"t", "levelup"}, {"pid", 1}, {"level", 3}}));
  EXPECT_EQ(h.level, 3);
  EXPECT_EQ(h.xp, 585 - 100 - GameData::xp_needed(2));
  EXPECT_DOUBLE_EQ(h.hp, h.maxhp);  // a level fills health and mana
  EXPECT_EQ(x.events(1, "chat")[0]["text"],
            "Anna hat die Bestiarium-Karte Grimmbart der Knochenfürst gefunden.");
  EXPECT_DOUBLE_EQ(troll.respawn_at, x.now() + 90.0);
  // Gold of the troll's table, and the inventory carries it.
  const int64_t gold = x.events(1, "loot")[0]["gold"];
  EXPECT_GE(gold, 40);
  EXPECT_LE(gold, 80);
  EXPECT_EQ(x.events(1, "inv")[0]["gold"], h.gold);
}

TEST(KillsTest, CardsNewDuplicateAndACompletedCollection) {
  FightFixture x(Env{{"WZ_TEST_CARDS", "1"}});
  Hero& h = x.hero_at(1, "Anna", FIELD);
  Hero& far = x.hero_at(2, "Bert", {-80, 80});
  const GameData::CardSet& set = GameData::CARD_SETS[0];
  ASSERT_GE(set.cards.size(), 2u);
  for (size_t i = 1; i < set.cards.size(); ++i) h.cards.emplace_back(set.cards[i]);
  const std::string first(set.cards[0]);
  kill(x.w(), x.mob_at(first, FIELD + Vec2{1, 0}), {1});
  auto card = x.events(1, "card");
  ASSERT_EQ(card.size(), 1u);
  EXPECT_EQ(card[0], json({{"t", "card"}, {"mob", first}, {"new", true}, {"set", set.name}}));
  EXPECT_EQ(x.events(2, "chat").at(0)["text"],
            "Anna hat die Sammlung " + std::string(set.name) + " im Bestiarium vollendet.");
  EXPECT_EQ(h.cards.back(), first);

  x.f.transport.clear();
  const int64_t gold = h.gold;
  kill(x.w(), x.mob_at(first, FIELD + Vec2{1, 0}), {1});
  EXPECT_EQ(x.events(1, "card").at(0), json({{"t", "card"}, {"mob", first}, {"new", false}}));
  EXPECT_EQ(h.gold - gold, 15 + x.events(1, "loot").at(0)["gold"].get<int64_t>());
  EXPECT_TRUE(x.events(far.id, "chat").empty());
  EXPECT_EQ(std::count(h.cards.begin(), h.cards.end(), first), 1);
}

TEST(KillsTest, DropsLieOnTheGroundForTheirOwnerAlone) {
  FightFixture x;
  Hero& h = x.hero_at(1, "Anna", FIELD);
  Hero& other = x.hero_at(2, "Bert", FIELD + Vec2{1, 0});
  Monster& troll = x.mob_at("troll", FIELD + Vec2{6, 0});  // always a piece and a rune
  const int64_t next = h.next_item;
  kill(x.w(), troll, {1});
  ASSERT_EQ(x.w().ground_loot.count("Anna"), 1u);
  const auto& mine = x.w().ground_loot["Anna"];
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(x.w().ground_loot.count("Bert"), 0u);
  EXPECT_EQ(h.next_item, next + 2);
  const json piece = mine[0].item();
  EXPECT_FALSE(Loot::is_rune(piece));
  EXPECT_EQ(get_int(piece, "r", -1), 2);  // the troll's floor and the open world's boss cap
  EXPECT_TRUE(Loot::is_rune(mine[1].item()));
  for (const auto& g : mine) {
    EXPECT_GT(g.gid, 0);
    EXPECT_LE(g.pos.distance_to(troll.pos), 1.8 + 0.5);
    EXPECT_DOUBLE_EQ(g.expire, x.now() + 180.0);
  }
  x.run(0.1);
  EXPECT_EQ(x.f.transport.last_snapshot(1)["g"].size(), 2u);
  EXPECT_EQ(x.f.transport.last_snapshot(2)["g"].size(), 0u);

  // Walking up picks both up: a pickup each, the rare piece announced, one inventory.
  x.f.transport.clear();
  h.pos = mine[0].pos;
  x.run(0.1);
  if (x.w().ground_loot.count("Anna")) {
    h.pos = x.w().ground_loot["Anna"][0].pos;
    x.run(0.1);
  }
  EXPECT_EQ(x.w().ground_loot.count("Anna"), 0u);
  EXPECT_EQ(x.events(1, "pickup").size(), 2u);
  EXPECT_EQ(x.events(2, "chat").at(0)["text"], "Anna erbeutet " + Loot::item_name(piece) + ".");
  EXPECT_EQ(x.events(2, "chat").size(), 1u);  // not for the rune
  EXPECT_EQ(item_count(h.bag), 2);
  EXPECT_EQ(other.bag, json::array());
}

TEST(KillsTest, OpenWorldMonstersDropAtMostMagicPiecesAndCrystalsNothing) {
  FightFixture x;
  Hero& h = x.hero_at(1, "Anna", FIELD);
  for (int i = 0; i < 300; ++i) {
    kill(x.w(), x.mob_at("kobold", FIELD + Vec2{3, 0}), {1});
    for (const auto& g : x.w().ground_loot["Anna"])
      if (!Loot::is_rune(g.item())) {
        EXPECT_LE(get_int(g.item(), "r", 9), 1);
      }
    x.w().ground_loot.clear();
  }
  x.f.transport.clear();
  h.level = 1;
  h.xp = 0;
  const int64_t gold = h.gold;
  kill(x.w(), x.mob_at("ice_crystal", FIELD + Vec2{3, 0}), {1});
  EXPECT_EQ(x.kinds(1), std::vector<std::string>{"xp"});
  EXPECT_EQ(h.gold, gold);
}

TEST(KillsTest, DropCapsAndKindsInsideInstances) {
  FightFixture x;
  auto place = [&](const char* type, int64_t inst) -> Monster& {
    Monster& m = x.mob_at(type, FIELD);
    m.instance = inst;
    return m;
  };
  x.w().instances[1] = test::make_instance(1, 5 * 16 + 2, -1, "veil");
  x.w().instances[2] = test::make_instance(2, 1 * 16, -2, "cave");
  EXPECT_EQ(x.w()._drop_cap(place("veil_queen", 1)), 3);
  EXPECT_EQ(x.w()._drop_cap(place("veil_wraith", 1)), 2);
  EXPECT_EQ(x.w()._drop_kind(place("veil_wraith", 1)), "veil");
  EXPECT_EQ(x.w()._drop_cap(place("troll", 2)), 2);
  EXPECT_EQ(x.w()._drop_cap(place("kobold", 2)), 2);
  // An instance that has closed counts as the crypt.
  EXPECT_EQ(x.w()._drop_kind(place("crypt_guard", 42)), "crypt");
  EXPECT_EQ(x.w()._drop_cap(place("crypt_lord", 42)), 2);
  EXPECT_EQ(x.w()._drop_cap(place("frost_lord", 0)), 2);
  EXPECT_EQ(x.w()._drop_cap(place("wolf", 0)), 1);
  EXPECT_EQ(x.w()._drop_kind(place("wolf", 0)), "");
}

TEST(KillsTest, ADungeonBossAnnouncesItsFallAndTheCaveOpensItsChest) {
  FightFixture x;
  const Vec2 cave = WorldLayout::dungeon_origin(16);
  x.w().instances[1] = test::make_instance(1, 16, -1, "cave");
  x.w().instances[2] = test::make_instance(2, 0, -2, "crypt");
  Hero& a = x.hero_at(1, "Anna", cave + Vec2{0, 40});
  a.dungeon = 1;
  Hero& b = x.hero_at(2, "Bert", cave + Vec2{0, 5});
  b.dungeon = 1;
  Hero& c = x.hero_at(3, "Carl", WorldLayout::dungeon_origin(0) + Vec2{0, 80});
  c.dungeon = 2;
  Monster& troll = x.mob_at("troll", cave + Vec2{0, 42});
  troll.instance = 1;
  kill(x.w(), troll, {1});
  EXPECT_TRUE(x.w().instances[1].chest);
  EXPECT_EQ(x.events(2, "chest").at(0), json({{"t", "chest"}, {"slot", 16}, {"open", false}}));
  EXPECT_EQ(x.events(3, "chat").at(0)["text"],
            "Grimmbart der Knochenfürst ist gefallen! Eine Gruppe hat die Knochenhöhle bezwungen.");
  EXPECT_TRUE(x.events(3, "chest").empty());
  x.run(30.0);
  EXPECT_TRUE(troll.dead);  // instance monsters never return

  Monster& lord = x.mob_at("crypt_lord", WorldLayout::dungeon_origin(0) + Vec2{0, 84});
  lord.instance = 2;
  kill(x.w(), lord, {3});
  EXPECT_FALSE(x.w().instances[2].chest);
  EXPECT_TRUE(x.events(3, "chest").empty());
}

TEST(KillsTest, GroundLootExpiresKeepsThirtyAndWaitsForRoomInTheBag) {
  FightFixture x;
  Hero& h = x.hero_at(1, "Anna", FIELD);
  auto junk = [&](int64_t id) { return json{{"id", id}, {"base", "ring"}, {"r", 0}, {"lvl", 1}}; };
  for (int i = 0; i < 31; ++i) x.w()._drop_item(h, junk(100 + i), FIELD + Vec2{10, 0}, false);
  auto& list = x.w().ground_loot["Anna"];
  ASSERT_EQ(list.size(), 30u);
  EXPECT_EQ(list.front().item()["id"], 101);  // the oldest made room

  // A full bag: the item waits, and the owner is told once.
  for (int i = 0; i < GameData::BAG_SIZE; ++i) h.bag.push_back(junk(500 + i));
  h.pos = FIELD + Vec2{10, 0};
  x.run(1.0);
  EXPECT_EQ(x.w().ground_loot["Anna"].size(), 30u);
  auto errors = x.events(1, "error");
  ASSERT_EQ(errors.size(), 30u);  // one per item, not one per tick
  EXPECT_EQ(errors[0]["text"], "Tasche voll! Verkaufe etwas.");
  // Room for one: it goes in, the rest wait; then everything expires after 180 seconds.
  h.bag.erase(h.bag.end() - 1);
  x.f.transport.clear();
  x.run(0.1);
  EXPECT_EQ(x.events(1, "pickup").size(), 1u);
  EXPECT_EQ(x.events(1, "inv").size(), 1u);
  EXPECT_TRUE(x.events(1, "error").empty());
  h.pos = FIELD;
  x.run(178.0);
  EXPECT_EQ(x.w().ground_loot.count("Anna"), 1u);
  x.run(1.0);
  EXPECT_EQ(x.w().ground_loot.count("Anna"), 0u);
}

// The ground keeps an item in its wire form: what is picked up is the record that was dropped,
// number kinds, texts and nested records alike (JSON equality alone would take 12 for 12.0).
TEST(KillsTest, AnItemComesBackFromTheGroundAsItWasDropped) {
  FightFixture x;
  Hero& h = x.hero_at(1, "Anna", FIELD);
  const json item = json::parse(R"({"id": 9, "base": "axe", "r": 3, "lvl": 12, "dmg": 12.0,
      "speed": 0.85, "name": "Äxte „Sturm“", "bonus": {"str": 2, "crit": 1.5},
      "sockets": [{"id": 10, "rune": "fire", "tier": 2}, null], "up": -1, "flag": true})");
  x.w()._drop_item(h, item, FIELD + Vec2{8, 0}, false);
  x.run(0.1);
  ASSERT_EQ(x.w().ground_loot["Anna"].size(), 1u);
  EXPECT_EQ(x.w().ground_loot["Anna"][0].item().dump(), item.dump());
  h.pos = FIELD + Vec2{8, 0};
  x.run(0.1);
  ASSERT_EQ(x.events(1, "pickup").size(), 1u);
  EXPECT_EQ(x.events(1, "pickup")[0]["item"].dump(), item.dump());
  ASSERT_EQ(item_count(h.bag), 1);
  EXPECT_EQ(h.bag[0].dump(), item.dump());
}

TEST(KillsTest, NothingIsPickedUpByTheDeadOrTheAbsent) {
  FightFixture x;
  Hero& h = x.hero_at(1, "Anna", FIELD);
  x.w()._drop_item(h, json{{"id", 7}, {"base", "ring"}, {"r", 0}}, FIELD, false);
  h.dead = true;
  x.run(0.5);
  EXPECT_EQ(x.w().ground_loot["Anna"].size(), 1u);
  x.w().on_leave(1);
  x.run(0.5);
  EXPECT_EQ(x.w().ground_loot["Anna"].size(), 1u);
  // Back in the world, still there and picked up where it lies.
  x.f.world->on_login(1, "Anna", "geheim1");
  x.f.world->on_play(1, "Anna", "warrior", "", json::object());
  x.w().hero(1)->pos = FIELD;
  x.run(0.2);
  EXPECT_EQ(x.w().ground_loot.count("Anna"), 0u);
  EXPECT_EQ(item_count(x.w().hero(1)->bag), 1);
}

}  // namespace
}  // namespace wz
