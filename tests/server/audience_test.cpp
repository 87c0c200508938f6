// Who hears an event sent around a point: the hero grid that follows every move must find
// exactly the heroes that testing the distance of every hero in the world finds, whatever moved
// them (steps, dashes, gates, dungeons, respawns, the arena, direct placing), at the view
// radius's very edge, across cell borders, and for heroes entering and leaving.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/fight_support.h"

namespace wz {
namespace {

using test::FightFixture;
using test::slot_of;

class AudienceTest : public ::testing::Test {
 protected:
  FightFixture x;

  // The audience as walking every hero finds it (the same test the world made before the grid).
  std::multiset<PeerId> walk(Vec2 at) {
    std::multiset<PeerId> out;
    const double r2 = GameData::VIEW_RADIUS * GameData::VIEW_RADIUS;
    for (const auto& [id, h] : x.w().players)
      if (!(h.pos.distance_squared_to(at) > r2)) out.insert(id);
    return out;
  }
  std::multiset<PeerId> heard(Vec2 at) {
    x.f.transport.clear();
    x.w()._broadcast(at, Events::chat("", "Probe"));
    std::multiset<PeerId> out;
    for (const auto& s : x.f.transport.sent)
      if (s.call == CallId::s_event) out.insert(s.peer);
    return out;
  }
  // Points on and just past the view radius of every hero (along both axes and the diagonal),
  // the heroes' own places and the corners of cells.
  void expect_same(const std::string& what) {
    std::vector<Vec2> probes = {{0.0, 0.0}, {70.0, 70.0}, {-70.0, 0.0}, {140.0, -70.0}};
    const double r = GameData::VIEW_RADIUS, d = r / std::sqrt(2.0);
    for (const auto& [id, h] : x.w().players) {
      const Vec2 p = h.pos;
      probes.push_back(p);
      for (Vec2 off : {Vec2{r, 0.0}, Vec2{-r, 0.0}, Vec2{0.0, r}, Vec2{0.0, -r}, Vec2{d, d},
                       Vec2{-d, d}, Vec2{r + 1e-9, 0.0}, Vec2{0.0, -r - 1e-9}})
        probes.push_back(p + off);
    }
    for (Vec2 at : probes) {
      EXPECT_EQ(heard(at), walk(at)) << what << " at (" << at.x << ", " << at.z << ")";
      if (HasFailure()) return;
    }
  }
};

TEST_F(AudienceTest, TheGridHearsWhatTheWalkOverEveryHeroHears) {
  // Heroes on both sides of cell borders and at exactly a view radius from each other.
  const Vec2 spots[] = {{69.9, 9.0},   {70.0, 9.0},  {0.0, 9.0},    {-0.001, 9.0}, {140.0, 9.0},
                        {35.0, -61.0}, {35.0, 79.0}, {-69.99, 9.0}, {110.0, -40.0}};
  PeerId next = 1;
  for (Vec2 at : spots) {
    x.hero_at(next, "Held" + std::to_string(next), at);
    ++next;
  }
  expect_same("placed");

  // Steps across a cell border, each as the client reports it.
  Hero& walker = *x.w().hero(1);
  for (int i = 0; i < 6; ++i) {
    walker.last_move = x.now();
    x.f.advance(0.1);
    const Vec2 to = walker.pos + Vec2{0.09, 0.0};
    x.w().on_move(1, GroundPos(to), 0.3, walker.seq);
  }
  ASSERT_GE(walker.pos.x, 70.0);
  expect_same("steps");

  // A dash onto a monster in the next cell.
  Hero& dasher = *x.w().hero(3);
  Monster& boar = x.mob_at("boar", {-10.0, 9.0});
  x.w().on_skill(3, slot_of(dasher, "charge"), boar.id);
  ASSERT_LT(dasher.pos.x, 0.0);
  expect_same("dash");

  // Through a gate.
  Hero& traveller = *x.w().hero(5);
  traveller.level = GameData::MAX_LEVEL;
  traveller.pos = GameData::DUSK_GATE + Vec2{0.0, 5.0};
  expect_same("before the gate");
  x.w().on_interact(5);
  ASSERT_GT(traveller.pos.distance_to(GameData::DUSK_GATE), 100.0);
  expect_same("gate");

  // Into a dungeon and out again.
  Hero& delver = *x.w().hero(6);
  const GameData::Dungeon& cave = *GameData::find_dungeon("cave");
  delver.pos = cave.portal + Vec2{0.0, -2.0};
  x.w().on_interact(6);
  ASSERT_NE(delver.dungeon, 0);
  expect_same("dungeon");
  x.w()._leave_dungeon(delver);
  expect_same("out of the dungeon");

  // A death far out and the respawn at the zone's entry; an arena death and its respawn.
  Hero& fallen = *x.w().hero(9);
  fallen.dead = true;
  x.w().on_respawn(9);
  expect_same("respawn");
  Hero& duellist = *x.w().hero(7);
  duellist.pos = GameData::ARENA_CENTER;
  duellist.dead = duellist.arena_death = true;
  x.w().on_respawn(7);
  ASSERT_EQ(duellist.pos, GameData::ARENA_RESPAWN);
  expect_same("arena");

  // Leaving and entering again; a hero put into the world by hand.
  x.w().on_leave(2);
  expect_same("left");
  x.hero_at(2, "Held2", {70.0, 9.0});
  expect_same("back");
  Hero extra;
  extra.id = 40;
  extra.name = "Extra";
  extra.pos = {69.0, 10.0};
  x.w().players[extra.id] = std::move(extra);
  expect_same("put in by hand");

  // Positions no cell holds: far out and not a number (the walk's test lets a NaN through).
  x.w().hero(4)->pos = {1e13, 0.0};
  x.w().hero(8)->pos = {std::numeric_limits<double>::quiet_NaN(), 0.0};
  expect_same("far and NaN");
  EXPECT_EQ(heard({std::numeric_limits<double>::infinity(), 0.0}),
            walk({std::numeric_limits<double>::infinity(), 0.0}));

  // Many placings at random, each followed by probes.
  SeededRng rng(7);
  for (int round = 0; round < 60; ++round) {
    for (auto& [id, h] : x.w().players)
      if (rng.randf() < 0.5) h.pos = {rng.range(-250.0, 250.0), rng.range(-250.0, 250.0)};
    expect_same("random round " + std::to_string(round));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace wz
