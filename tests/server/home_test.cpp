// The home with its stash, the horse, the dragon and the tailor: where each answers, the
// refusals, what is paid, sent and saved.
#include <gtest/gtest.h>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::gear;
using test::order_of;
using test::WorldFixture;

// Gives the tests a fresh world with one entered warrior, Greta, as peer 1. A test writes the
// hero's fields directly (gold, level, position), calls a handler or sends a chat command, then
// compares the fields, the events recorded for the peer and the saved greta.json.
class HomeTest : public ::testing::Test {
 protected:
  WorldFixture f;
  // Points at the hero that f.enter returned by reference, so the fixture does not own it and must
  // not delete it. It stays null until SetUp has run.
  Hero* h = nullptr;
  void SetUp() override {
    h = &f.enter(1, "Greta", "warrior");
    // Drops what entering the world sent, so that events(...).at(0) is the first event the test
    // itself caused.
    f.transport.clear();
  }
  test::TestWorld& w() { return *f.world; }
  std::vector<json> events(const std::string& type) { return f.transport.events(1, type); }
  // Takes the newest error, because earlier ones stay recorded until transport.clear(). Empty text
  // stands for no error.
  std::string error() {
    auto e = events("error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
};

// ---- the home ---------------------------------------------------------------------------------

TEST_F(HomeTest, TheDoorOffersTheHomeWithItsLevelLimit) {
  // 250 gold is below the price of 600, yet the offer is still sent. It reports price, gold and
  // level so that the refusal can wait until the purchase.
  h->gold = 250;
  w()._offer_home(*h);
  EXPECT_EQ(
      events("house").at(0),
      json({{"t", "house"}, {"owned", false}, {"price", 600}, {"gold", 250}, {"level_ok", false}}));
  h->level = 4;
  w()._offer_home(*h);
  EXPECT_EQ(events("house").at(1)["level_ok"], true);
  // With WZ_TEST_HOME set, a hero who has just entered passes the level limit. The setting lifts
  // the limit without handing out the home, as the last check shows.
  WorldFixture g(false, {{"WZ_TEST_HOME", "x"}});
  Hero& low = g.enter(1, "Ulla");
  g.world->_offer_home(low);
  EXPECT_EQ(g.transport.events(1, "house").at(0)["level_ok"], true);
  EXPECT_FALSE(low.home);
}

TEST_F(HomeTest, BuyingTheHomeAtTheDoorCarriesTheHeroInside) {
  // With 700 gold the price of 600 is covered, so the first refusal below can come from the level
  // alone.
  h->gold = 700;
  h->pos = GameData::HOME_DOOR + Vec2{7.0, 0.0};
  w().on_chat(1, "/haus kaufen");
  EXPECT_TRUE(f.transport.events(1).empty());  // 7 from the door: ignored
  // 5.9 from the door is answered where 7 was ignored. Widening the service range beyond 7 would
  // break the silent case above.
  h->pos = GameData::HOME_DOOR + Vec2{0.0, 5.9};
  w().on_chat(1, "/haus kaufen");
  EXPECT_EQ(error(), "Ein eigenes Haus gibt es ab Stufe 4.");
  h->level = 4;
  // One gold short of the price, with the level now high enough, so the gold check is what
  // answers.
  h->gold = 599;
  w().on_chat(1, "/haus kaufen");
  EXPECT_EQ(error(), "Dafür reicht dein Gold nicht.");
  EXPECT_FALSE(h->home);
  h->gold = 700;
  f.transport.clear();
  w().on_chat(1, "/haus kaufen");
  EXPECT_TRUE(h->home);
  EXPECT_EQ(h->gold, 100);
  EXPECT_EQ(events("rune").at(0)["text"], "Die Heimstatt gehört jetzt dir!");
  // The notice comes first, then the inventory with the reduced gold, then the move into the home.
  // order_of looks at the named types, so other events in between do not matter.
  EXPECT_EQ(order_of(f.transport, 1, {"rune", "inv", "dungeon"}),
            (std::vector<std::string>{"rune", "inv", "dungeon"}));
  EXPECT_EQ(f.read_file("greta.json")["home"], true);
  // An assertion that stops the test, because the next line uses this number as the key into
  // instances, and at() throws when the key is absent.
  ASSERT_NE(h->dungeon, 0);
  EXPECT_EQ(w().instances.at(h->dungeon).kind, "home");
}

TEST_F(HomeTest, BuyingIsIgnoredInsideAnyInstanceAndRefusedInTheAir) {
  // Level and gold both suffice, which leaves the place and then the flight as the reasons for not
  // buying.
  h->level = 4;
  h->gold = 700;
  test::stand_at_stash(w(), *h);
  w()._buy_home(*h);
  EXPECT_FALSE(h->home);
  // Zero puts the hero back in the open world. Without it the purchase at the door would still be
  // ignored as coming from inside an instance.
  h->dungeon = 0;
  h->pos = GameData::HOME_DOOR;
  // Both flags are set together because a hero on the dragon counts as mounted too.
  h->flying = h->mounted = true;
  w()._buy_home(*h);
  EXPECT_EQ(error(), "Lande zuerst.");
  EXPECT_FALSE(h->home);
  EXPECT_EQ(h->gold, 700);
}

TEST_F(HomeTest, TheStashMovesItemsBothWaysWithinItsThirtyPlaces) {
  h->bag = json::array({gear(1, "ring"), test::rune("mind", 1, 2), gear(3, "belt")});
  h->equip["weapon"] = gear(4, "sword");
  // Kept above the ids placed by hand, since the pieces made further down take their ids from this
  // counter and must not collide with them.
  h->next_item = 5;
  w()._stash_move(*h, true, 1);
  EXPECT_EQ(h->stash.size(), 0);  // not at the stash
  test::stand_at_stash(w(), *h);
  w()._stash_move(*h, true, 2);
  w()._stash_move(*h, true, 1);
  w()._stash_move(*h, true, 4);  // worn pieces stay worn
  w()._stash_move(*h, false, 99);
  // Moved items go to the end of the stash: rune 2 was moved first, ring 1 second. The unknown id
  // 99 leaves no trace.
  EXPECT_EQ(h->stash.list(), json::array({test::rune("mind", 1, 2), gear(1, "ring")}));
  EXPECT_EQ(h->bag, json::array({gear(3, "belt")}));
  // Four requests at the stash but two pairs of events, because the worn piece and the unknown id
  // are passed over silently.
  EXPECT_EQ(order_of(f.transport, 1, {"inv", "stash"}),
            (std::vector<std::string>{"inv", "stash", "inv", "stash"}));
  EXPECT_EQ(events("stash").back(),
            json({{"t", "stash"}, {"items", h->stash.list()}, {"size", 30}}));
  EXPECT_EQ(f.read_file("greta.json")["stash"].size(), 2u);
  w()._stash_move(*h, false, 2);
  EXPECT_EQ(h->bag.back(), test::rune("mind", 1, 2));

  // After rune 2 has gone back the stash holds ring 1 alone, so 29 amulets with fresh ids bring it
  // to exactly 30.
  json stash = h->stash.list();
  while (item_count(stash) < 30) stash.push_back(gear(h->next_item++, "amulet"));
  h->stash.assign(stash);
  f.transport.clear();
  w()._stash_move(*h, true, 3);
  EXPECT_EQ(error(), "Das Lager ist voll.");
  EXPECT_EQ(h->bag.size(), 2u);
  while (item_count(h->bag) < 30) h->bag.push_back(gear(h->next_item++, "ring"));
  w()._stash_move(*h, false, 1);
  EXPECT_EQ(error(), "Deine Tasche ist voll.");
  // An empty result means the ledger found nothing wrong, so both refused moves left every item in
  // one place.
  EXPECT_EQ(test::ledger_fault(w(), *h), "");

  // The stash opens by interacting beside it inside the home.
  f.transport.clear();
  w().on_interact(1);
  EXPECT_EQ(events("stash").size(), 1u);
}

TEST_F(HomeTest, TheStashMovesTheLastEntryWithTheId) {
  // A damaged file may hold an id twice; the move takes the last one and leaves the other.
  h->bag = json::array({gear(7, "ring", 0), gear(7, "ring", 3)});
  h->next_item = 8;
  test::stand_at_stash(w(), *h);
  w()._stash_move(*h, true, 7);
  EXPECT_EQ(h->stash.list().at(0)["r"], 3);
  EXPECT_EQ(h->bag.at(0)["r"], 0);
}

// ---- the horse --------------------------------------------------------------------------------

TEST_F(HomeTest, TheStableMasterSellsTheHorse) {
  h->gold = 6000;
  // 6.5 from the stable master is out of reach and gets silence, while 5.5 further down gets an
  // answer, if only a refusal.
  h->pos = GameData::NPC_STABLE + Vec2{6.5, 0.0};
  w()._buy_mount(*h);
  EXPECT_TRUE(f.transport.events(1).empty());
  h->pos = GameData::NPC_STABLE + Vec2{5.5, 0.0};
  w()._buy_mount(*h);
  EXPECT_EQ(error(), "Ein Reittier gibt es ab Stufe 5.");
  h->level = 5;
  // One short of the price of 5000. The later purchase with 6000 leaves 1000.
  h->gold = 4999;
  w()._buy_mount(*h);
  EXPECT_EQ(error(), "Dafür reicht dein Gold nicht.");
  h->gold = 6000;
  w()._buy_mount(*h);
  EXPECT_TRUE(h->mount);
  EXPECT_EQ(h->gold, 1000);
  EXPECT_EQ(events("rune").at(0)["text"],
            "Du besitzt jetzt ein Reitpferd! Knopf \"Reiten\" oder Taste M.");
  EXPECT_EQ(f.read_file("greta.json")["mount"], true);
  f.transport.clear();
  w()._buy_mount(*h);  // owned already
  EXPECT_TRUE(f.transport.events(1).empty());
}

TEST_F(HomeTest, RidingNeedsTheHorseOpenGroundAndFiveQuietSeconds) {
  Hero& near = f.enter(2, "Ivo");
  // The second hero shares the spot, so that he is near enough to be told when Greta mounts and
  // dismounts.
  h->pos = near.pos = {30.0, -40.0};
  f.transport.clear();
  w()._toggle_mount(*h);
  EXPECT_TRUE(f.transport.events(1).empty());  // no horse
  h->mount = true;
  h->pos = GameData::ARENA_CENTER;
  w()._toggle_mount(*h);
  EXPECT_EQ(error(), "Hier kannst du nicht reiten.");
  test::stand_at_stash(w(), *h);
  w()._toggle_mount(*h);
  EXPECT_EQ(error(), "Hier kannst du nicht reiten.");
  h->dungeon = 0;
  h->pos = near.pos;
  // Four seconds after the last fight is too early. Exactly five is enough, so the limit itself
  // counts as quiet.
  h->fight_at = w().now() - 4.0;
  w()._toggle_mount(*h);
  EXPECT_EQ(error(), "Nicht mitten im Kampf.");
  EXPECT_FALSE(h->mounted);
  h->fight_at = w().now() - 5.0;
  w()._toggle_mount(*h);
  EXPECT_TRUE(h->mounted);
  EXPECT_EQ(f.transport.events(2, "mount").at(0), json({{"t", "mount"}, {"pid", 1}, {"on", true}}));
  w()._toggle_mount(*h);
  EXPECT_FALSE(h->mounted);
  EXPECT_EQ(f.transport.events(2, "mount").at(1)["on"], false);
  // Greta is on foot here with a horse and no recent fight, so death is what keeps the toggle from
  // mounting her.
  h->dead = true;
  w()._toggle_mount(*h);
  EXPECT_FALSE(h->mounted);
}

// ---- the dragon -------------------------------------------------------------------------------

TEST_F(HomeTest, OnlyPermittedHeroesTakeOffAndNeverInTheArenaOrAnInstance) {
  h->level = 20;
  h->pos = {30.0, -40.0};
  w()._toggle_fly(*h);
  EXPECT_EQ(error(), "Den Runendrachen erhältst du ab Stufe 50.");
  EXPECT_FALSE(h->flying);

  // With this setting a hero fresh in the world may fly, so the refusals that follow come from
  // place and fight rather than from the level.
  WorldFixture g(false, {{"WZ_TEST_DRAGON", "1"}});
  Hero& p = g.enter(1, "Ulla");
  Hero& other = g.enter(2, "Olaf");
  auto tell = [&] { return g.transport.events(1, "error").back()["text"].get<std::string>(); };
  p.pos = GameData::ARENA_CENTER + Vec2{3.0, 0.0};
  g.world->on_chat(1, "/fliegen");
  EXPECT_EQ(tell(), "Hier kannst du nicht fliegen.");
  test::stand_at_stash(*g.world, p);
  g.world->on_chat(1, "/fliegen");
  EXPECT_EQ(tell(), "Hier kannst du nicht fliegen.");
  p.dungeon = 0;
  p.pos = other.pos = {30.0, -40.0};
  p.fight_at = g.world->now() - 2.0;
  g.world->on_chat(1, "/fliegen");
  EXPECT_EQ(tell(), "Nicht mitten im Kampf.");

  // Taking off (no horse needed) turns the chasing monsters to their next hero.
  p.fight_at = -100.0;
  Monster& m = g.world->_spawn_mob("wolf", p.pos, 0.0);
  // Hero 1 leads the threat by 30 to 5. When he takes off the wolf must still switch to hero 2,
  // the next one on its list, despite the lower value.
  m.threat = {{1, 30.0}, {2, 5.0}};
  m.target = 1;
  g.transport.clear();
  g.world->on_chat(1, "/fliegen");
  EXPECT_TRUE(p.flying);
  // Flying sets the mounted flag as well, although this hero was never given a horse.
  EXPECT_TRUE(p.mounted);
  EXPECT_EQ(m.target, 2);
  EXPECT_EQ(g.transport.events(2, "mount").at(0),
            json({{"t", "mount"}, {"pid", 1}, {"on", true}, {"kind", "dragon"}}));
  // A flying hero is never pulled off by a dismount.
  g.world->_dismount(p);
  EXPECT_TRUE(p.flying);
}

TEST_F(HomeTest, LandingNeedsGroundOfARegionAndRidingLandsFirst) {
  // Permits the dragon through the world's switch, so no level has to be set.
  w().switches.dragon = true;
  h->pos = {30.0, -40.0};
  w()._toggle_fly(*h);
  ASSERT_TRUE(h->flying);
  h->pos = {200.0, 0.0};  // the wild land between the regions
  w().on_chat(1, "/reiten");
  EXPECT_EQ(error(), "Hier kannst du nicht landen. Flieg zu einem Gebiet.");
  EXPECT_TRUE(h->flying);
  // Remembered because the landing must raise the sequence number by exactly one, while the
  // refused landing above is already behind it.
  const int64_t seq = h->seq;
  h->pos = WorldLayout::LAKE_CENTER;  // water: the landing ends on the shore
  w().on_chat(1, "/reiten");
  EXPECT_FALSE(h->flying);
  EXPECT_FALSE(h->mounted);
  EXPECT_EQ(h->seq, seq + 1);
  // The landing spot must be the point that the layout's own collision rule gives for the lake
  // centre, with the player's radius kept clear. The next check confirms that it lies outside the
  // water.
  EXPECT_EQ(h->pos, WorldLayout::resolve(WorldLayout::LAKE_CENTER, GameData::PLAYER_RADIUS));
  EXPECT_GT(h->pos.distance_to(WorldLayout::LAKE_CENTER), WorldLayout::LAKE_RADIUS);
  EXPECT_EQ(events("mount").back(),
            json({{"t", "mount"}, {"pid", 1}, {"on", false}, {"kind", "dragon"}}));
}

// ---- the tailor -------------------------------------------------------------------------------

TEST_F(HomeTest, TheTailorChargesOnlyForANewColour) {
  h->pos = GameData::NPC_TAILOR + Vec2{1.0, 0.0};
  h->gold = 50;
  w().on_chat(1, "/schneider 0 0");  // the same colour, helm hidden: free
  EXPECT_EQ(h->look, (Look{0, false}));
  EXPECT_EQ(h->gold, 50);
  EXPECT_EQ(events("look").at(0), json({{"t", "look"}, {"cape", 0}, {"helm", false}}));
  EXPECT_EQ(events("rune").at(0)["text"], "Schneiderin Wenna: Umhang Klassenfarbe");
  EXPECT_EQ(order_of(f.transport, 1, {"look", "rune", "inv"}),
            (std::vector<std::string>{"look", "rune", "inv"}));
  // Colour 12 is beyond the last one and is brought down to 7. As this differs from colour 0 it
  // costs 40, leaving 10 of the 50 gold.
  w().on_chat(1, "/schneider 12 1");
  EXPECT_EQ(h->look, (Look{7, true}));
  EXPECT_EQ(h->gold, 10);
  EXPECT_EQ(events("rune").at(1)["text"], "Schneiderin Wenna: Umhang Schneeweiß  (-40 Gold)");
  EXPECT_EQ(f.read_file("greta.json")["look"], json({{"cape", 7}, {"helm", true}}));
  // The 10 gold left do not cover 40, and the refusal must keep the whole look, cape and helm
  // alike.
  w().on_chat(1, "/schneider 2 1");
  EXPECT_EQ(error(), "Dafür reicht dein Gold nicht.");
  EXPECT_EQ(h->look, (Look{7, true}));
  w().on_chat(1, "/schneider -3 1");
  EXPECT_EQ(error(), "Dafür reicht dein Gold nicht.");  // -3 is colour 0, which costs
  h->pos = GameData::NPC_TAILOR + Vec2{6.5, 0.0};
  f.transport.clear();
  // Colour 7 is already worn, so this change would be free. The distance of 6.5 is what keeps the
  // tailor silent.
  w().on_chat(1, "/schneider 7 0");
  EXPECT_TRUE(f.transport.events(1).empty());
}

}  // namespace
}  // namespace wz
