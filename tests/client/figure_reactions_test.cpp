// The figures' part of the events, through the game view's bus: a skill's hits lower the shown
// life of the monsters struck (never below 0, a zero hit changes nothing, a monster out of view
// is passed over), and events nobody handles are counted instead of dropped.
#include <gtest/gtest.h>

#include "client/game_fixture.h"

namespace wz {
namespace {

using client_test::GameFixture;

class FigureReactionsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (IsSkipped()) return;
    start(0.0, 40.0);
    snapshot(json{{"seq", 1}}, json::array({hero_row(9, "Brun", 2.0, 42.0)}),
             json::array({mob_row(3, "wolf", 4.0, 44.0, 40), mob_row(4, "wolf", 6.0, 44.0, 10)}));
  }
};

TEST_F(FigureReactionsTest, AStrikeLowersTheShownLifeOfWhatItHits) {
  game->on_event(json{{"t", "cast"},
                      {"src", 7},
                      {"skill", "slash"},
                      {"target", 3},
                      {"hits", json::array({{3, 15}, {4, 25}, {5, 9}, {3, 0}})},
                      {"phits", json::array({{9, 30}})}});
  EXPECT_EQ(game->mobs.at(3)->hp, 25);
  EXPECT_EQ(game->mobs.at(4)->hp, 0) << "never below 0";
  EXPECT_EQ(game->players.at(9)->hp, 70);
  // A monster's blow and a malformed hit list change no life and break nothing.
  game->on_event(json{{"t", "mhit"}, {"mob", 3}, {"pid", 7}, {"amt", 12}});
  game->on_event(json{{"t", "cast"}, {"src", 99}, {"skill", "slash"}, {"hits", "junk"}});
  EXPECT_EQ(game->mobs.at(3)->hp, 25);
}

TEST_F(FigureReactionsTest, WhatNobodyHandlesIsCounted) {
  game->on_event(json{{"t", "dialog"}, {"title", "Aushang"}, {"text", "…"}});
  game->on_event(json{{"t", "no_such_event"}});
  EXPECT_EQ(game->events().unhandled(EventType::dialog), 1u);
  EXPECT_EQ(game->events().unknown(), 1u);
  EXPECT_TRUE(game->events().handled(EventType::cast));
  EXPECT_TRUE(game->events().handled(EventType::inv));
}

}  // namespace
}  // namespace wz
