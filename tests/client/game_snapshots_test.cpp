// Snapshots in the game view: figures of other heroes and monsters appear where their first row
// puts them, glide after later rows and go when the rows stop (a monster falls first, and only a
// killed one sounds), short rows keep working, the own numbers reach the HUD, the own ground
// loot follows its rows with the filter, marks and sounds, and used-up gather spots hide.
#include <gtest/gtest.h>

#include "client/game_fixture.h"
#include "client/loot_marker.h"
#include "client/loot_marker_gather.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

using client_test::GameFixture;

class GameSnapshotsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (IsSkipped()) return;
    start(0.0, 40.0);
    snapshot(json{{"seq", 1}});
  }
  static json item(int64_t id, int rarity, const char* base = "bow") {
    return json{{"id", id}, {"base", base}, {"r", rarity}, {"lvl", 1}, {"atk", 5 + rarity}};
  }
  static json rune(int64_t id) {
    return json{{"id", id}, {"base", "rune"}, {"rune", "fire"}, {"tier", 0}};
  }
};

TEST_F(GameSnapshotsTest, HeroesAppearGlideAndVanishWithTheirRows) {
  json full = hero_row(41, "Bruni", 5.0, 40.0);
  full.insert(full.end(), {2, true, json::array({"sword", 1}), false, false});
  snapshot(json::object(), json::array({full, hero_row(7, "Aldric", 0.0, 40.0)}));
  ASSERT_EQ(game->players.size(), 1u) << "the own row makes no figure";
  Avatar* b = game->players.at(41);
  EXPECT_EQ(b->display_name, "Bruni");
  EXPECT_EQ(b->level, 3);
  EXPECT_EQ(b->cape(), 2);
  EXPECT_NEAR(glm::distance(b->position(), Game::ground(5.0, 40.0)), 0.0f, 1e-4f) << "placed";
  // The next row sets where it glides to, and a look changed at the tailor shows at once.
  json moved = hero_row(41, "Bruni", 8.0, 40.0, 4);
  moved.insert(moved.end(), {5, false, json::array({"sword", 1}), true, false});
  snapshot(json::object(), json::array({moved}));
  EXPECT_EQ(game->players.at(41), b) << "updated in place";
  EXPECT_EQ(b->level, 4);
  EXPECT_EQ(b->cape(), 5);
  EXPECT_FALSE(b->helm());
  EXPECT_TRUE(b->mounted);
  EXPECT_EQ(b->mount_kind, "horse");
  frames(1, 1.0 / 60.0);
  const float x = b->position().x;
  EXPECT_GT(x, 5.0f);
  EXPECT_LT(x, 8.0f) << "gliding, not jumping";
  frames(60);
  EXPECT_NEAR(b->position().x, 8.0f, 0.01f);
  // A short row (older server): no trailing fields, so not riding; the look stays.
  snapshot(json::object(), json::array({hero_row(41, "Bruni", 8.0, 40.0)}));
  EXPECT_FALSE(b->mounted);
  EXPECT_EQ(b->cape(), 5);
  // Out of view: gone in the same frame.
  snapshot(json::object(), json::array());
  EXPECT_TRUE(game->players.empty());
  EXPECT_EQ(game->root().find("hero_41"), nullptr);
}

TEST_F(GameSnapshotsTest, AFlyingHeroIsDrawnOnTheDragonWithTheEdgeBump) {
  const Vec2 edge{0.0, -GameData::WORLD_HALF - 10.0};
  json row = hero_row(41, "Bruni", edge.x, edge.z);
  row.insert(row.end(), {0, true, json::array(), true, true});
  snapshot(json::object(), json::array({row}));
  Avatar* b = game->players.at(41);
  EXPECT_EQ(b->mount_kind, "dragon");
  EXPECT_NEAR(b->target_pos.y - Game::ground(edge).y, float(WorldLayout::fly_extra(edge)), 1e-3f);
}

TEST_F(GameSnapshotsTest, MonstersFallBeforeTheyGoAndOnlyAKilledOneSounds) {
  snapshot(json::object(), json::array(),
           json::array({mob_row(3, "wolf", 4.0, 44.0), mob_row(4, "wolf", 6.0, 44.0),
                        mob_row(5, "no_such_type", 6.0, 46.0)}));
  ASSERT_EQ(game->mobs.size(), 2u) << "an unknown type cannot be shown";
  Avatar* w = game->mobs.at(3);
  const GameData::MobType* wolf = GameData::find_mob("wolf");
  EXPECT_EQ(w->display_name, wolf->name);
  EXPECT_EQ(w->level, wolf->level);
  EXPECT_EQ(w->hp, 40);
  // Wolf 3 killed (its last row at 0), wolf 4 walked out of view.
  snapshot(json::object(), json::array(), json::array({mob_row(3, "wolf", 4.0, 44.0, 0)}));
  sounds.clear();
  snapshot(json::object(), json::array(), json::array());
  EXPECT_TRUE(game->mobs.empty()) << "out of play at once";
  EXPECT_EQ(game->dying_count(), 2u);
  EXPECT_TRUE(w->dead);
  ASSERT_EQ(sounds.size(), 1u) << "only the killed one";
  EXPECT_EQ(sounds[0], "death -3");
  frames(120, 1.0 / 60.0);  // 2.0 s: still falling
  EXPECT_EQ(game->dying_count(), 2u);
  frames(15, 1.0 / 60.0);
  EXPECT_EQ(game->dying_count(), 0u);
  EXPECT_EQ(game->root().find("mob_3"), nullptr);
}

TEST_F(GameSnapshotsTest, OwnNumbersGoToTheHudAndTheFlyButtonOnlyOnAChange) {
  snapshot(json{{"hp", 80}, {"mp", 20}, {"dragon", true}, {"flying", false}});
  EXPECT_EQ(hud.me["hp"], 80);
  ASSERT_EQ(hud.mp_costs.size(), game->skill_bar.size());
  EXPECT_EQ(hud.mp_costs[1], GameData::find_skill(game->skill_bar[1])->mp);
  snapshot(json{{"hp", 70}, {"dragon", true}, {"flying", false}});
  snapshot(json{{"dragon", true}, {"flying", true}, {"mounted", true}});
  // Hidden at entering, shown once the hero may fly, then drawn again only for landing.
  EXPECT_EQ(hud.fly_labels, (std::vector<std::string>{"Fliegen (hidden)", "Fliegen", "Landen"}));
  EXPECT_TRUE(game->me->mounted);
  EXPECT_EQ(game->me->mount_kind, "dragon");
  snapshot(json{{"dead", true}});
  EXPECT_TRUE(game->me->dead);
}

TEST_F(GameSnapshotsTest, GroundLootFollowsItsRowsWithFilterMarksAndSounds) {
  game->on_event(json{{"t", "inv"}, {"equip", json::object()}, {"mount", false}});
  const json rows = json::array(
      {json::array({1, 2.0, 41.0, item(10, 1)}), json::array({2, 3.0, 41.0, item(11, 2)}),
       json::array({3, 4.0, 41.0, item(12, 4)}), json::array({4, 5.0, 41.0, rune(13)}),
       json::array({5, 6.0, 41.0, item(14, 0, "sword")})});
  game->set_loot_rare_only(true);
  sounds.clear();
  snapshot(json::object(), json::array(), json::array(), json{{"g", rows}});
  ASSERT_EQ(game->loot.size(), 5u);
  EXPECT_FALSE(game->loot.at(1)->visible()) << "rarity 1 hidden by the filter";
  EXPECT_TRUE(game->loot.at(2)->visible());
  EXPECT_TRUE(game->loot.at(4)->visible()) << "runes always show";
  EXPECT_TRUE(game->loot.at(2)->beam());
  EXPECT_FALSE(game->loot.at(1)->beam());
  EXPECT_TRUE(game->loot.at(1)->upgrade_marked()) << "anything beats an empty hand";
  EXPECT_FALSE(game->loot.at(4)->upgrade_marked());
  EXPECT_FALSE(game->loot.at(5)->upgrade_marked()) << "a ranger cannot wear a sword";
  EXPECT_EQ(sounds, (std::vector<std::string>{"portal -4", "levelup 2"}));
  EXPECT_NEAR(glm::distance(game->loot.at(1)->position(), Game::ground(2.0, 41.0)), 0.0f, 1e-4f);
  // Switching the filter shows the lying drop at once; the same rows change nothing.
  game->set_loot_rare_only(false);
  EXPECT_TRUE(game->loot.at(1)->visible());
  LootMarker* kept = game->loot.at(3);
  sounds.clear();
  snapshot(json::object(), json::array(), json::array(), json{{"g", rows}});
  EXPECT_EQ(game->loot.at(3), kept);
  EXPECT_TRUE(sounds.empty());
  // Picked up: gone at once.
  snapshot(json::object(), json::array(), json::array(),
           json{{"g", json::array({rows[0], json::array({9, 1.0, 1.0, "junk"})})}});
  EXPECT_EQ(game->loot.size(), 1u) << "a row without an item is skipped";
  EXPECT_EQ(game->root().find("loot_3"), nullptr);
}

TEST_F(GameSnapshotsTest, UsedUpGatherSpotsHideUntilTheyAreNoLongerListed) {
  ASSERT_EQ(game->spots.size(), WorldLayout::gather_spots().size());
  GatherMarker* g = game->spots.at(2);
  EXPECT_TRUE(g->available);
  snapshot(json::object(), json::array(), json::array(), json{{"gs", {2, 5}}});
  EXPECT_FALSE(g->available);
  EXPECT_FALSE(g->visible());
  EXPECT_FALSE(game->spots.at(5)->available);
  EXPECT_TRUE(game->spots.at(3)->available);
  snapshot(json::object(), json::array(), json::array(), json{{"gs", json::array()}});
  EXPECT_TRUE(g->available);
  EXPECT_TRUE(g->visible());
  EXPECT_LT(g->scale().x, GatherMarker::SIZE) << "it grows back";
  frames(60);
  EXPECT_NEAR(g->scale().x, GatherMarker::SIZE, 1e-4f);
}

TEST(LootMarkerRules, FilterBeamsAndTheLandingBounce) {
  const json sword1 = {{"base", "sword"}, {"r", 1}};
  const json sword2 = {{"base", "sword"}, {"r", 2}};
  const json rune = {{"base", "rune"}, {"rune", "fire"}};
  EXPECT_TRUE(LootMarker::shown(sword1, false));
  EXPECT_FALSE(LootMarker::shown(sword1, true));
  EXPECT_TRUE(LootMarker::shown(sword2, true));
  EXPECT_TRUE(LootMarker::shown(rune, true));
  EXPECT_FALSE(LootMarker::beams(rune));
  EXPECT_TRUE(LootMarker::beams(sword2));
  EXPECT_EQ(LootMarker::rarity_of(rune), -1);
  EXPECT_FLOAT_EQ(LootMarker::body_height(0.0f), LootMarker::DROP_FROM);
  EXPECT_NEAR(LootMarker::body_height(LootMarker::FALL_TIME), LootMarker::REST, 1e-5f);
  EXPECT_NEAR(LootMarker::body_height(LootMarker::FALL_TIME + LootMarker::BOUNCE_TIME),
              LootMarker::BOUNCE, 1e-5f);
  EXPECT_FLOAT_EQ(LootMarker::body_height(2.0f), LootMarker::REST);
}

}  // namespace
}  // namespace wz
