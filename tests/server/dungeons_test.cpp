// Dungeon instances: one per hero or party and kind, their slots and monsters, the arrival and
// the way out, closing after a minute without heroes, a full strip, the cave's chest, group
// scaling and the boss test switch.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/fight_support.h"

namespace wz {
namespace {

using test::FightFixture;
using Env = std::map<std::string, std::string>;

// The pointer from find_dungeon is dereferenced without a check, so a kind passed here has to
// exist in the game data.
const GameData::Dungeon& dungeon(std::string_view kind) {
  return *GameData::find_dungeon(kind);
}

// gtest builds a new DungeonTest for each TEST_F, and with it a new FightFixture. Tests can
// therefore expect exact numbers such as instance 1 in slot 0, whatever ran before them.
class DungeonTest : public ::testing::Test {
 protected:
  FightFixture x;
  // A hero at the portal of the kind, then through it.
  Hero& enter(PeerId id, const std::string& name, std::string_view kind) {
    // A peer that already has a hero keeps him and the name is ignored; otherwise a new hero is
    // made under that name. The hero comes back even when the entry was refused, so callers must
    // look at his dungeon field or at inst_of.
    Hero* h = x.w().hero(id);
    if (!h) h = &x.hero_at(id, name, {0, 0});
    h->pos = dungeon(kind).portal + Vec2{0.0, -2.0};
    x.w().on_interact(id);
    return *h;
  }
  // A hero outside has dungeon 0, which matches no instance, so the result is null for him.
  Instance* inst_of(const Hero& h) {
    auto it = x.w().instances.find(h.dungeon);
    return it == x.w().instances.end() ? nullptr : &it->second;
  }
  // Writes both halves of a membership, the party field of each hero and the member list, with no
  // invitations involved. The heroes must exist first, since the result of hero(m) is
  // dereferenced.
  void party(int64_t pid, std::initializer_list<PeerId> members) {
    for (PeerId m : members) x.w().hero(m)->party = pid;
    x.w().parties[pid] = members;
  }
};

TEST_F(DungeonTest, SoloHeroesGetTheirOwnInstancesAndAPartySharesOne) {
  Hero& a = enter(1, "Anna", "crypt");
  Hero& b = enter(2, "Bert", "crypt");
  ASSERT_NE(inst_of(a), nullptr);
  ASSERT_NE(inst_of(b), nullptr);
  EXPECT_EQ(inst_of(a)->slot, 0);
  EXPECT_EQ(inst_of(b)->slot, 1);
  // The key tells whose instance it is: -1 for the lone peer 1, 9 for party 9 below. With the
  // sign, a lone hero's key cannot be mistaken for a party id.
  EXPECT_EQ(inst_of(a)->key, -1);
  EXPECT_TRUE(x.f.log.has("[server] dungeon instance 1 in slot 0 for key -1"));
  // The crypt's packs: 4 + 5 guards and the lord, all marked with the instance.
  const Instance& ia = *inst_of(a);
  ASSERT_EQ(ia.mobs.size(), 10u);
  int lords = 0;
  for (int64_t id : ia.mobs) {
    const Monster* m = x.w().mob(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->instance, ia.id);
    // The monster's home is a world position. Mapping it back to slot 0 shows that the pack was
    // placed in this instance's stretch of the strip.
    EXPECT_EQ(WorldLayout::dungeon_slot(m->home), 0);
    lords += m->type == "crypt_lord";
  }
  EXPECT_EQ(lords, 1);

  x.hero_at(3, "Carl", {0, 0});
  x.hero_at(4, "Dora", {0, 0});
  x.hero_at(5, "Emil", {0, 0});
  party(9, {3, 4, 5});
  // Anna's and Bert's instances are still open, so the check is on the increase: three party
  // members may add just one.
  const size_t before = x.w().instances.size();
  Hero& c = enter(3, "Carl", "crypt");
  Hero& d = enter(4, "Dora", "crypt");
  Hero& e = enter(5, "Emil", "crypt");
  EXPECT_EQ(x.w().instances.size(), before + 1);
  EXPECT_EQ(c.dungeon, d.dungeon);
  EXPECT_EQ(d.dungeon, e.dungeon);
  EXPECT_EQ(inst_of(c)->key, 9);
  // Slots 0 and 1 are held by Anna and Bert, so the party gets the next free one.
  EXPECT_EQ(inst_of(c)->slot, 2);
  // Kinds of one party are separate instances, in their own part of the strip.
  x.w()._leave_dungeon(c);
  // The same party key with another kind opens a second instance. Crypts take slots 0 to 15, so
  // the first cave slot is 16.
  Hero& again = enter(3, "Carl", "cave");
  EXPECT_EQ(inst_of(again)->slot, 16);
}

TEST_F(DungeonTest, ArrivalEventsAndTheWayOut) {
  Hero& h = x.hero_at(1, "Anna", {0, 0});
  h.mounted = true;
  // Taken before the entry, because each move between world and dungeon is expected to raise seq
  // by exactly one: +1 after going in, +2 after coming out.
  const int64_t seq = h.seq;
  enter(1, "Anna", "ember");
  const int slot = inst_of(h)->slot;
  EXPECT_EQ(slot, 32);
  EXPECT_FALSE(h.mounted);
  EXPECT_EQ(h.pos, WorldLayout::dungeon_origin(slot) + Vec2(0.0, 3.0));
  EXPECT_EQ(h.seq, seq + 1);
  auto events = x.events(1);
  std::vector<json> arrival;
  // A mounted hero is taken off his mount on entry, which may add a mount event. It is filtered
  // out so that the two arrival events can be checked by position.
  for (const auto& e : events)
    if (e["t"] != "mount") arrival.push_back(e);
  ASSERT_EQ(arrival.size(), 2u);
  EXPECT_EQ(arrival[0], json({{"t", "dungeon"}, {"slot", slot}}));
  EXPECT_EQ(arrival[1]["text"],
            "Du betrittst den Glutschlund. Hitze und Funkenflug schlagen dir entgegen.");

  x.f.transport.clear();
  // The way out is near the slot's origin; the hero arrives at z +3 and steps back to z +1 to be
  // in reach of it.
  h.pos = WorldLayout::dungeon_origin(slot) + Vec2{0.0, 1.0};
  x.w().on_interact(1);
  EXPECT_EQ(h.dungeon, 0);
  // The exit is three units in front of the portal, passed through resolve with radius 0.5, so the
  // expected value has to go through the same call.
  EXPECT_EQ(h.pos, WorldLayout::resolve(GameData::EMBER_PORTAL + Vec2{0.0, -3.0}, 0.5));
  EXPECT_EQ(h.seq, seq + 2);
  // Slot -1 in the dungeon event means that the hero is back in the world.
  EXPECT_EQ(x.events(1, "dungeon").at(0)["slot"], -1);

  Hero& c = enter(2, "Carl", "crypt");
  EXPECT_EQ(x.events(2, "chat").back()["text"],
            "Du betrittst die Moderkrypta. Kalte Luft schlägt dir entgegen.");
  (void)c;
}

TEST_F(DungeonTest, AnEmptyInstanceKeepsItsStateForAMinuteThenCloses) {
  Hero& h = enter(1, "Anna", "cave");
  const int64_t first = h.dungeon;
  Monster* kobold = x.w().mob(inst_of(h)->mobs[0]);
  // With 0.5 health a hit of 1.0 kills. The dead kobold is the mark by which the old instance is
  // told from a newly filled one, where he would be alive.
  kobold->hp = 0.5;
  x.w()._hit_mob(*kobold, 1.0, 1);
  x.w()._leave_dungeon(h);
  // One second short of the minute. The second that runs after the return brings the sum to 60, so
  // a countdown that went on despite the hero inside would show up; empty_since back at 0 confirms
  // that it was stopped.
  x.run(59.0);
  enter(1, "Anna", "cave");
  EXPECT_EQ(h.dungeon, first);
  EXPECT_TRUE(kobold->dead);
  x.run(1.0);
  EXPECT_EQ(inst_of(h)->empty_since, 0.0);

  // The ids are copied because the instance and its own list are gone once it has closed, and the
  // monsters must be looked up after that.
  const std::vector<int64_t> mobs = inst_of(h)->mobs;
  x.w()._leave_dungeon(h);
  // Two seconds more than the minute, so the result does not hang on the exact tick at which
  // closing is checked.
  x.run(62.0);
  EXPECT_EQ(x.w().instances.count(first), 0u);
  for (int64_t id : mobs) EXPECT_EQ(x.w().mob(id), nullptr);
  EXPECT_TRUE(x.f.log.has("[server] dungeon instance " + std::to_string(first) + " closed"));
  enter(1, "Anna", "cave");
  // The instance id is a new one although the slot is the old one, so a stored id cannot lead into
  // the later instance.
  EXPECT_NE(h.dungeon, first);
  EXPECT_EQ(inst_of(h)->slot, 16);  // the freed slot is taken again
}

TEST_F(DungeonTest, TheSeventeenthInstanceOfAKindIsRefused) {
  // Sixteen lone heroes fill the range of the cave: peer 1 gets slot 16, peer 16 gets slot 31.
  for (PeerId id = 1; id <= 16; ++id) {
    Hero& h = enter(id, "Held" + std::to_string(id), "cave");
    EXPECT_EQ(inst_of(h)->slot, 16 + int(id) - 1);
  }
  x.f.transport.clear();
  Hero& late = enter(17, "Spaet", "cave");
  EXPECT_EQ(late.dungeon, 0);
  // A refused hero is not moved; he still stands where enter() put him.
  EXPECT_EQ(late.pos, dungeon("cave").portal + Vec2(0.0, -2.0));
  EXPECT_EQ(x.last_error(17),
            "Die Knochenhöhle ist gerade überfüllt. Versuch es gleich noch einmal.");
  // Another kind still has room.
  enter(17, "Spaet", "crypt");
  // late still refers to the right hero, since enter() reuses the one peer 17 already has.
  EXPECT_NE(late.dungeon, 0);
}

TEST_F(DungeonTest, TheCaveChestGivesEachHeroItsRewardOnce) {
  Hero& a = x.hero_at(1, "Anna", {0, 0});
  Hero& b = x.hero_at(2, "Bert", {0, 0});
  party(4, {1, 2});
  enter(1, "Anna", "cave");
  enter(2, "Bert", "cave");
  Instance& inst = *inst_of(a);
  const Vec2 origin = WorldLayout::dungeon_origin(inst.slot);
  // chest_local is relative to the slot's origin, so the same offset serves whichever slot the
  // instance got.
  const Vec2 chest = origin + GameData::chest_local(dungeon("cave"));
  EXPECT_EQ(chest, origin + Vec2(0.0, 48.0));
  // Before the troll falls there is no chest to open.
  a.pos = chest + Vec2{0.0, -1.0};
  x.w().on_interact(1);
  EXPECT_TRUE(x.events(1, "chest").empty());
  Monster* troll = nullptr;
  for (int64_t id : inst.mobs)
    if (x.w().mob(id)->type == "troll") troll = x.w().mob(id);
  ASSERT_NE(troll, nullptr);
  // The boss's death is what sets inst.chest; until then the same interaction at the same spot
  // gave no chest event.
  troll->hp = 0.5;
  x.w()._hit_mob(*troll, 1.0, 1);
  ASSERT_TRUE(inst.chest);

  x.f.transport.clear();
  // The troll's own death may have paid out too. Materials and ground loot are emptied, and gold
  // and the item counter are noted after the kill, so that everything measured below comes from
  // the chest.
  a.mats.clear();
  const int64_t gold = a.gold, next = a.next_item;
  x.w().ground_loot.clear();
  x.w().on_interact(1);
  auto opened = x.events(1, "chest");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], json({{"t", "chest"}, {"slot", inst.slot}, {"open", true}, {"gold", 160}}));
  EXPECT_EQ(x.kinds(1).back(), "inv");
  EXPECT_EQ(a.gold - gold, 160);
  EXPECT_EQ(a.mats["herb"], 3);
  EXPECT_EQ(a.mats["ore"], 3);
  EXPECT_EQ(a.mats["wood"], 3);
  // Two ids are used up, one for the piece of equipment and one for the rune, which lie on the
  // ground in that order.
  EXPECT_EQ(a.next_item, next + 2);
  // Ground loot is kept under the hero's name, so these two items are Anna's and not shared with
  // Bert.
  const auto& ground = x.w().ground_loot["Anna"];
  ASSERT_EQ(ground.size(), 2u);
  EXPECT_GE(get_int(ground[0].item(), "r", 0), 2);
  EXPECT_TRUE(Loot::can_equip(ground[0].item(), "warrior"));
  EXPECT_TRUE(Loot::is_rune(ground[1].item()));
  EXPECT_EQ(get_int(ground[1].item(), "tier", -1), 1);
  // The items scatter around a point two units in front of the chest. The bound is a spread of 1.8
  // plus 0.5 of slack.
  for (const auto& g : ground) EXPECT_LT(g.pos.distance_to(chest + Vec2{0.0, -2.0}), 1.8 + 0.5);

  x.f.transport.clear();
  x.w().on_interact(1);
  EXPECT_EQ(x.last_error(1), "Diese Truhe hast du schon geleert.");
  EXPECT_TRUE(x.events(1, "chest").empty());
  // Having emptied the chest is remembered per hero: Anna's refusal does not stop Bert in the same
  // instance.
  b.pos = chest;
  x.w().on_interact(2);
  EXPECT_EQ(x.events(2, "chest").at(0)["open"], true);

  // Coming back in: the chest stands, and Anna is told she emptied it.
  x.w()._leave_dungeon(a);
  // Bert is still inside, so the instance stays open while Anna is out.
  x.f.transport.clear();
  enter(1, "Anna", "cave");
  EXPECT_EQ(x.kinds(1), (std::vector<std::string>{"dungeon", "chat", "chest"}));
  // Here open means emptied by this hero, and no gold is named because nothing is paid. A hero who
  // has yet to empty it is sent open false.
  EXPECT_EQ(x.events(1, "chest")[0], json({{"t", "chest"}, {"slot", inst.slot}, {"open", true}}));
}

TEST_F(DungeonTest, APartyMemberWhoLeftKeepsTheInstanceOnlyWhileInside) {
  x.hero_at(1, "Anna", {0, 0});
  x.hero_at(2, "Bert", {0, 0});
  party(6, {1, 2});
  Hero& a = enter(1, "Anna", "crypt");
  const int64_t shared = a.dungeon;
  // The party is dissolved by hand on both sides, in the heroes and in the party list, as party()
  // had set it up.
  a.party = 0;
  x.w().parties.erase(6);
  x.w().hero(2)->party = 0;
  // A second of ticks gives the world the chance to put Anna out; she must stay although her party
  // no longer exists.
  x.run(1.0);
  EXPECT_EQ(a.dungeon, shared);
  x.w()._leave_dungeon(a);
  enter(1, "Anna", "crypt");
  // The old instance carries the key of party 6. Anna now counts as a lone hero with key -1, so it
  // no longer matches once she has walked out.
  EXPECT_NE(a.dungeon, shared);
  EXPECT_EQ(inst_of(a)->key, -1);
}

TEST_F(DungeonTest, AHeroBackFromALostConnectionFindsHisInstanceWithItsChest) {
  Hero& a = enter(1, "Anna", "cave");
  const int64_t first = a.dungeon;
  Instance& inst = *inst_of(a);
  for (int64_t id : inst.mobs)
    if (Monster* m = x.w().mob(id); m->type == "troll") x.w()._hit_mob(*m, m->hp + 1.0, 1);
  ASSERT_TRUE(inst.chest);
  x.w().on_leave(1);  // the connection is lost inside
  // Half the time after which an empty instance closes, so it must still be there.
  x.run(30.0);
  // A new connection, a new peer id: the same instance, its chest still waiting for him.
  Hero& back = enter(7, "Anna", "cave");
  // Peer 7 would have key -7, not -1. Only the hero is the same, so the instance has to be found
  // through him and not through the connection.
  EXPECT_EQ(back.dungeon, first);
  EXPECT_EQ(x.events(7, "chest").at(0),
            json({{"t", "chest"}, {"slot", inst.slot}, {"open", false}}));
  // Walking out and losing the connection outside: his own instance all the same.
  x.w()._leave_dungeon(back);
  x.w().on_leave(7);
  EXPECT_EQ(enter(8, "Anna", "cave").dungeon, first);
  // Nobody else takes it.
  EXPECT_NE(enter(9, "Bert", "cave").dungeon, first);
}

TEST_F(DungeonTest, APartyMemberBackFromALostConnectionFindsThePartysInstance) {
  x.hero_at(1, "Anna", {0, 0});
  x.hero_at(2, "Bert", {0, 0});
  x.hero_at(3, "Carl", {0, 0});
  party(6, {1, 2, 3});
  const int64_t shared = enter(1, "Anna", "crypt").dungeon;
  enter(2, "Bert", "crypt");
  x.w().on_leave(1);
  // Losing the connection took Anna off the member list, so the new peer 4 starts without a party
  // and the party's key alone cannot lead there.
  ASSERT_EQ(x.w().parties.at(6).size(), 2u);
  // Back without a party (the lost connection took him out of it), he rejoins them inside.
  EXPECT_EQ(enter(4, "Anna", "crypt").dungeon, shared);
  // Carl's entry is the party's as before.
  EXPECT_EQ(enter(3, "Carl", "crypt").dungeon, shared);
  // Once the instance has closed, coming back is a fresh start.
  x.w().on_leave(4);
  // Anna's connection is gone and the other two walk out, which leaves the instance empty; 62
  // seconds then close it.
  x.w()._leave_dungeon(*x.w().hero(2));
  x.w()._leave_dungeon(*x.w().hero(3));
  x.run(62.0);
  EXPECT_EQ(x.w().instances.count(shared), 0u);
  EXPECT_NE(enter(5, "Anna", "crypt").dungeon, shared);
}

TEST_F(DungeonTest, EveryDungeonIsNamedWithItsOwnArticle) {
  // German articles change with the case, so a name needs two forms: "den Glutschlund" as object
  // but "Der Glutschlund" as subject. The subject form also carries the verb, because "Die
  // Schleierhallen" is a plural and takes "sind".
  struct Case {
    std::string_view kind;
    const char* object;   // after "betrittst" and "bezwungen"
    const char* subject;  // before "gerade überfüllt"
  } cases[] = {
      {"crypt", "die Moderkrypta", "Die Moderkrypta ist"},
      {"cave", "die Knochenhöhle", "Die Knochenhöhle ist"},
      {"ember", "den Glutschlund", "Der Glutschlund ist"},
      {"reif", "den Reifhort", "Der Reifhort ist"},
      {"veil", "die Schleierhallen", "Die Schleierhallen sind"},
      {"home", "die Heimstatt", "Die Heimstatt ist"},
  };
  PeerId next = 1;
  // All kinds run in one world. That works because each has its own range of slots, so filling one
  // leaves the next untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const GameData::Dungeon& def = dungeon(c.kind);
    const PeerId id = next++;
    Hero& h = x.hero_at(id, "Held" + std::to_string(id), {0, 0});
    // The home opens only for heroes who own one; setting the flag for everyone lets one loop
    // serve all kinds.
    h.home = true;
    enter(id, h.name, c.kind);
    const std::string arrival = x.events(id, "chat").back()["text"];
    EXPECT_TRUE(arrival.starts_with(std::string("Du betrittst ") + c.object + ". ")) << arrival;
    // A kind without a boss has no victory message to check.
    if (!def.boss.empty()) {
      for (int64_t mid : inst_of(h)->mobs)
        if (Monster* m = x.w().mob(mid); m->type == def.boss) x.w()._hit_mob(*m, m->hp + 1.0, id);
      const std::string fallen = x.events(id, "chat").back()["text"];
      EXPECT_TRUE(fallen.ends_with(std::string(" Eine Gruppe hat ") + c.object + " bezwungen."))
          << fallen;
    }
    // Every other slot of the kind taken: the next hero is refused.
    const int first = inst_of(h)->slot;
    // Fills the remaining fifteen slots with made-up instances instead of heroes, for the crypt
    // slots 1 to 15 as ids 1001 to 1015. The offset of 1000 keeps ids and keys apart from those
    // the world gave out.
    for (int s = first + 1; s < first + GameData::DUNGEON_SLOTS; ++s)
      x.w().instances[1000 + s] = test::make_instance(1000 + s, s, 1000 + s, std::string(c.kind));
    const PeerId late = next++;
    x.hero_at(late, "Held" + std::to_string(late), {0, 0}).home = true;
    enter(late, "Held" + std::to_string(late), c.kind);
    EXPECT_EQ(x.last_error(late),
              std::string(c.subject) + " gerade überfüllt. Versuch es gleich noch einmal.");
  }
}

TEST_F(DungeonTest, TheHomeIsOfferedToThoseWithoutOne) {
  Hero& h = x.hero_at(1, "Anna", {0, 0});
  h.party = 3;
  x.w().parties[3] = {1};
  enter(1, "Anna", "home");
  // Without a home the portal sends a house event and the hero stays outside.
  EXPECT_EQ(h.dungeon, 0);
  EXPECT_EQ(x.events(1, "house").size(), 1u);
  h.home = true;
  enter(1, "Anna", "home");
  ASSERT_NE(inst_of(h), nullptr);
  EXPECT_EQ(inst_of(h)->key, -1);  // a home is never the party's
  EXPECT_EQ(inst_of(h)->slot, 64);
  EXPECT_TRUE(inst_of(h)->mobs.empty());
}

TEST(DungeonScalingTest, GroupScalingAtCreationForThePartyInTheWorld) {
  // The switches come from the environment given to the fixture, so this test builds its own
  // instead of using DungeonTest.
  FightFixture x(Env{{"WZ_TEST_GROUP_SCALING", "1"}});
  for (PeerId id : {1, 2, 3}) x.hero_at(id, "Held" + std::to_string(id), {0, 0});
  for (PeerId id : {1, 2, 3}) x.w().hero(id)->party = 5;
  x.w().parties[5] = {1, 2, 3};
  Hero& a = *x.w().hero(1);
  a.pos = GameData::CAVE_PORTAL;
  x.w().on_interact(1);
  const Instance& inst = x.w().instances.at(a.dungeon);
  for (int64_t id : inst.mobs) {
    const Monster& m = *x.w().mob(id);
    const double base = GameData::find_mob(m.type)->hp;
    // Only peer 1 has gone in, yet the factors are those for three: the party's heroes in the
    // world are counted when the instance is made, not those inside.
    EXPECT_DOUBLE_EQ(m.maxhp, base * 2.4);
    EXPECT_DOUBLE_EQ(m.hp, m.maxhp);
    EXPECT_DOUBLE_EQ(m.dmg_mult, 1.2);
  }
  EXPECT_TRUE(x.f.log.has(
      "[server] dungeon instance in slot 16 scaled for 3 heroes (hp x2.40, dmg x1.20)"));
  // Heroes joining later change nothing; a solo hero's instance is not scaled.
  Hero& solo = x.hero_at(4, "Solo", GameData::CAVE_PORTAL);
  x.w().on_interact(4);
  const Monster& m = *x.w().mob(x.w().instances.at(solo.dungeon).mobs[0]);
  EXPECT_DOUBLE_EQ(m.maxhp, GameData::find_mob(m.type)->hp);
  EXPECT_DOUBLE_EQ(m.dmg_mult, 1.0);
}

TEST(DungeonScalingTest, TheBossTestOpensBossRoomsWithFixedHealth) {
  FightFixture x(Env{{"WZ_TEST_BOSS", "1"}, {"WZ_TEST_GROUP_SCALING", "1"}});
  Hero& a = x.hero_at(1, "Anna", GameData::CAVE_PORTAL);
  x.hero_at(2, "Bert", {0, 0});
  a.party = x.w().hero(2)->party = 8;
  x.w().parties[8] = {1, 2};
  ASSERT_TRUE(x.w().switches.boss_test);
  x.w().on_interact(1);
  const Instance& cave = x.w().instances.at(a.dungeon);
  // With the boss test on, the cave holds its boss alone, so mobs[0] must be the troll.
  ASSERT_EQ(cave.mobs.size(), 1u);
  Monster& troll = *x.w().mob(cave.mobs[0]);
  EXPECT_EQ(troll.type, "troll");
  EXPECT_EQ(troll.maxhp, 200.0);  // group scaling leaves the health alone
  // Damage is still scaled: x1.1 for two heroes, where three gave x1.2.
  EXPECT_DOUBLE_EQ(troll.dmg_mult, 1.1);
  // An instance monster deals 0.15 x min(1, 13 / level)^2 of its damage.
  const double before = a.hp;
  // Takes the group factor out of the sum. 20 x 0.15 = 3.0 then remains, as 13 / level is capped
  // at 1 for monsters up to level 13.
  troll.dmg_mult = 1.0;
  x.w()._hit_player(a, 20.0, troll);
  EXPECT_NEAR(before - a.hp, 3.0, 1e-9);

  Hero& b = x.hero_at(3, "Carl", GameData::EMBER_PORTAL);
  x.w().on_interact(3);
  const Monster& mother = *x.w().mob(x.w().instances.at(b.dungeon).mobs.at(0));
  EXPECT_EQ(mother.type, "ember_mother");
  EXPECT_EQ(mother.maxhp, 400.0);

  // Minions summoned inside get 60 health and join the instance.
  Hero& c = x.hero_at(4, "Dora", GameData::DUNGEON_PORTAL);
  x.w().on_interact(4);
  Instance& crypt = x.w().instances.at(c.dungeon);
  Monster& lord = *x.w().mob(crypt.mobs.at(0));
  // The hero needs enough health to outlive the lord's attacks while the ticks run.
  c.maxhp = c.hp = 1e6;
  c.pos = lord.pos + Vec2{0.0, -2.0};
  lord.target = c.id;
  // Low enough for the lord to become enraged in the next ticks, which is what calls his guards.
  lord.hp = 100.0;
  x.run(0.1);
  EXPECT_TRUE(lord.enraged);
  ASSERT_EQ(crypt.mobs.size(), 3u);
  // Index 0 is the lord; the two summoned guards were appended after him.
  for (size_t i = 1; i < 3; ++i) {
    const Monster& guard = *x.w().mob(crypt.mobs[i]);
    EXPECT_EQ(guard.type, "crypt_guard");
    EXPECT_EQ(guard.maxhp, 60.0);
    EXPECT_EQ(guard.instance, crypt.id);
  }
}

}  // namespace
}  // namespace wz
