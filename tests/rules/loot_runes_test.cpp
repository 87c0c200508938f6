/*
 * Tests sockets and runes: how many sockets an item has, filling and emptying them, the resonance
 * of equal runes, and shifting, fusing and dropping runes. A rune exists in two forms, as a bag
 * item with an id and as a socketed entry without one; socketing drops the id and unsocketing
 * hands out new ones. Operations that are refused return false or an empty record and must leave
 * the item or bag unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/rng.h"
#include "rules/loot.h"
#include "rules/loot_test_util.h"

using namespace wz;
using namespace wz::GameData;
using loot_test::gear;
using loot_test::rune;
using loot_test::with_runes;

TEST(LootSockets, CountsPerRarityAndAddedSockets) {
  struct Case {
    int r, xs, sockets, cost;  // cost of the next added socket, -1 for none
  };
  // Sockets are those of the rarity (0, 1, 2, 3, 3) plus the added ones, with 3 as the upper
  // limit. The price depends on how many were added before: 40, 120, 300. Rarity 1 with two added
  // has reached 1 + 2 = 3, so no third can be bought.
  const Case cases[] = {
      {0, 0, 0, 40}, {0, 1, 1, 120}, {0, 2, 2, 300}, {0, 3, 3, -1}, {1, 0, 1, 40}, {1, 1, 2, 120},
      {1, 2, 3, -1}, {2, 0, 2, 40},  {2, 1, 3, -1},  {3, 0, 3, -1}, {4, 0, 3, -1}, {4, 2, 3, -1},
  };
  for (const Case& c : cases) {
    json item = gear("ring", c.r);
    // The field is left out when zero, which also tests that a missing "xs" reads as none.
    if (c.xs) item["xs"] = c.xs;
    EXPECT_EQ(Loot::sockets(item), c.sockets) << c.r << "/" << c.xs;
    EXPECT_EQ(Loot::free_sockets(item), c.sockets) << c.r << "/" << c.xs;
    EXPECT_EQ(Loot::extra_socket_cost(item), c.cost) << c.r << "/" << c.xs;
  }
  // Runes are items too, but have no sockets and cannot be given any.
  EXPECT_EQ(Loot::sockets(rune("might", 0, 1)), 0);
  EXPECT_EQ(Loot::extra_socket_cost(rune("might", 0, 1)), -1);
}

TEST(LootSockets, SocketingFillsInOrderUntilFull) {
  json ring = gear("ring", 1);
  ring.erase("runes");  // an item without the array gets one
  EXPECT_TRUE(Loot::socket(ring, rune("mind", 2, 5)));
  // The socketed entry keeps kind and tier only. The id belonged to the bag item.
  EXPECT_EQ(ring["runes"], json::array({loot_test::socketed("mind", 2)}));
  EXPECT_FALSE(ring["runes"][0].contains("id"));
  EXPECT_FALSE(Loot::socket(ring, rune("mind", 0, 6)));  // its one socket is taken
  EXPECT_EQ(ring["runes"].size(), 1u);

  json sword = gear("sword", 2);
  EXPECT_FALSE(Loot::socket(sword, gear("ring", 1)));  // not a rune
  json as_rune = rune("life", 0, 7);
  EXPECT_FALSE(Loot::socket(as_rune, rune("life", 0, 8)));  // a rune has no sockets
  EXPECT_FALSE(Loot::socket(sword, rune("storm", 0, 9)));   // no such kind
  json common = gear("sword", 0);
  EXPECT_FALSE(Loot::socket(common, rune("life", 0, 9)));  // no sockets at all
  // None of the refused attempts may have left anything in the sword.
  EXPECT_EQ(sword["runes"].size(), 0u);
}

TEST(LootSockets, ResonanceAndSocketText) {
  json r1_one = with_runes(gear("ring", 1), {{"might", 0}});
  json r2_one = with_runes(gear("sword", 2), {{"might", 0}});
  json r2_two = with_runes(gear("sword", 2), {{"might", 0}, {"might", 1}});
  json r2_mixed = with_runes(gear("sword", 2), {{"might", 0}, {"life", 0}});
  json r1_added = with_runes(gear("ring", 1), {{"life", 0}, {"life", 2}});
  // The added socket makes two in all, and both hold life runes. Resonance needs the same kind
  // everywhere, but the tiers may differ.
  r1_added["xs"] = 1;
  json r0_added = with_runes(gear("ring", 0), {{"mind", 1}});
  r0_added["xs"] = 1;
  struct Case {
    json item;
    const char* kind;
    const char* text;
  };
  // Resonance needs at least two sockets, all filled with one kind. The hint about it appears only
  // on items with two or more sockets that do not resonate, so the rarity 0 ring with its single
  // added socket shows none.
  const Case cases[] = {
      {gear("ring", 0), "", ""},
      {r1_one, "", "Sockel: [Kraftrune]"},  // a single rune never resonates
      {gear("ring", 1), "", "Sockel: [frei]"},
      {r2_one, "",
       "Sockel: [Kraftrune] [frei]\nGleiche Runen in allen Sockeln wecken den Runenklang."},
      {r2_two, "might", "Sockel: [Kraftrune] [Kraftrune II]\nRunenklang: Kraftrune +25 %"},
      {r2_mixed, "",
       "Sockel: [Kraftrune] [Lebensrune]\nGleiche Runen in allen Sockeln wecken den Runenklang."},
      {r1_added, "life", "Sockel: [Lebensrune] [Lebensrune III]\nRunenklang: Lebensrune +25 %"},
      {r0_added, "", "Sockel: [Geistrune II]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loot::resonance(c.item), c.kind) << c.item.dump();
    EXPECT_EQ(Loot::sockets_text(c.item), c.text) << c.item.dump();
  }
  // Resonance lifts the runes' share: 4 + 9 = 13 instead of 3 + 7 = 10.
  EXPECT_EQ(Loot::item_stats(r2_two).atk, 13);
}

TEST(LootSockets, UnsocketReturnsNewRunesAndCosts) {
  json item = with_runes(gear("amulet", 3), {{"might", 0}, {"life", 1}, {"mind", 2}});
  // The price is added up per rune by its tier: 8 for tier 0, 25 for tier 1 and 70 for tier 2,
  // which makes 103.
  EXPECT_EQ(Loot::unsocket_cost(item), 8 + 25 + 70);
  json made = Loot::unsocket(item, 40);
  // Fatal, because the loop below reads three entries.
  ASSERT_EQ(made.size(), 3u);
  const char* kinds[] = {"might", "life", "mind"};
  for (int i = 0; i < 3; ++i) {
    // Runes come back in socket order with consecutive ids starting at the one passed in. The
    // caller has to keep that many ids free, here 40 to 42.
    EXPECT_EQ(made[size_t(i)], rune(kinds[i], i, 40 + i));
  }
  EXPECT_EQ(item["runes"], json::array());
  EXPECT_EQ(Loot::unsocket_cost(item), 0);
  // A second call finds nothing to return, so no rune can be gained twice.
  EXPECT_TRUE(Loot::unsocket(item, 50).empty());
}

TEST(LootRunes, ShiftCycleAndCost) {
  // The three kinds form a ring, so three shifts lead back to the first kind.
  EXPECT_EQ(Loot::shift_kind("might"), "life");
  EXPECT_EQ(Loot::shift_kind("life"), "mind");
  EXPECT_EQ(Loot::shift_kind("mind"), "might");
  EXPECT_EQ(Loot::shift_cost(rune("mind", 0, 1)), 20);
  EXPECT_EQ(Loot::shift_cost(rune("mind", 1, 1)), 60);
  EXPECT_EQ(Loot::shift_cost(rune("mind", 2, 1)), 180);
  // -1 means that the item cannot be shifted at all, as opposed to a price of zero.
  EXPECT_EQ(Loot::shift_cost(gear("ring", 1)), -1);
  EXPECT_EQ(Loot::rune_stats(rune("might", 1, 1)), (StatBonus{7, 0, 0}));
}

TEST(LootRunes, FuseTakesTheEqualRunesNearestTheEnd) {
  // Four tier-0 life runes mixed with others; fusing the second one removes it and the two
  // nearest the end, so the first stays.
  json bag =
      json::array({rune("life", 0, 1), rune("life", 0, 2), gear("ring", 0), rune("life", 1, 3),
                   rune("life", 0, 4), rune("might", 0, 5), rune("life", 0, 6)});
  bag[2]["id"] = 9;
  // The count includes the rune that is asked about. The tier 1 life rune and the might rune do
  // not belong to it.
  EXPECT_EQ(Loot::fuse_count(bag, bag[0]), 4);
  // Id 2 is always used up. The other two are looked for from the end, which finds 6 and then 4
  // and leaves 1 in place.
  json made = Loot::fuse(bag, 2, 77);
  EXPECT_EQ(made, rune("life", 1, 77));
  // The other items keep their order, and the new rune is appended at the end with the id that was
  // passed in.
  json expected = json::array({rune("life", 0, 1), gear("ring", 0), rune("life", 1, 3),
                               rune("might", 0, 5), rune("life", 1, 77)});
  expected[1]["id"] = 9;
  EXPECT_EQ(bag, expected);
}

TEST(LootRunes, FuseRefusals) {
  // The third might rune has a higher tier and does not count as equal, so only two match.
  const json two = json::array({rune("might", 0, 1), rune("might", 0, 2), rune("might", 1, 3)});
  const json top = json::array({rune("mind", 2, 1), rune("mind", 2, 2), rune("mind", 2, 3)});
  const json three = json::array({rune("mind", 0, 1), rune("mind", 0, 2), rune("mind", 0, 3)});
  struct Case {
    json bag;
    int64_t id;
  };
  const Case cases[] = {
      {two, 1},    // two equal runes in all
      {top, 1},    // already the highest tier
      {three, 4},  // no bag rune with this id
  };
  for (const Case& c : cases) {
    // Works on a copy, so the bag can be compared with the original after the refusal.
    json bag = c.bag;
    EXPECT_TRUE(Loot::fuse(bag, c.id, 9).empty()) << c.bag.dump();
    EXPECT_EQ(bag, c.bag);
  }
  // The same three runes fuse once the id exists, which shows that the id alone caused the refusal
  // above. No rune is left over.
  json bag = three;
  EXPECT_EQ(Loot::fuse(bag, 3, 9), rune("mind", 1, 9));
  EXPECT_EQ(bag, json::array({rune("mind", 1, 9)}));
}

TEST(LootRunes, DropChanceKindsAndTiers) {
  seed_global_rng(41);
  const int n = 30000;
  int wolf_runes = 0;
  std::map<std::string, int> kinds;
  for (int i = 0; i < n; ++i) {
    json r = Loot::roll_rune("wolf", 3);
    if (r.empty()) continue;
    ++wolf_runes;
    EXPECT_EQ(r["tier"], 0);
    EXPECT_EQ(r["id"], 3);
    ++kinds[r["rune"].get<std::string>()];
  }
  // The allowed gap is 4.5 standard deviations, here about 0.007 around 0.08, so roughly 2400
  // runes are expected from 30000 kills.
  EXPECT_NEAR(double(wolf_runes) / n, 0.08, 4.5 * std::sqrt(0.08 * 0.92 / n));
  ASSERT_EQ(kinds.size(), 3u);
  // The kinds should be equally likely. The wider margin of 0.04 fits the much smaller number of
  // runes that are counted here.
  for (auto& [k, count] : kinds) EXPECT_NEAR(double(count) / wolf_runes, 1 / 3.0, 0.04) << k;
  for (int i = 0; i < 200; ++i) {
    // These two monsters must drop a rune on each of the 200 tries, since an empty record has no
    // tier to match.
    EXPECT_EQ(Loot::roll_rune("troll", 1)["tier"], 1);
    EXPECT_EQ(Loot::roll_rune("night_weaver", 1)["tier"], 2);
    EXPECT_TRUE(Loot::roll_rune("ice_crystal", 1).empty());
  }
  EXPECT_EQ(rune_drop_tier("rime_keeper"), 2);
  // A monster without a row also reports tier 0. The tier alone therefore does not tell whether it
  // drops runes; the empty roll above does.
  EXPECT_EQ(rune_drop_tier("ice_crystal"), 0);
}
