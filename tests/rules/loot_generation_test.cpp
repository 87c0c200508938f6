/*
 * Tests how loot is generated: rarity rolls, drop chances, item bases, stat bands, extra
 * attributes and chest items, and the tables behind them. Most tests seed the global generator,
 * draw many items and then compare shares with an expected probability or check that the smallest
 * and largest results are exactly the limits. The fixed seeds make these statistical checks
 * repeatable, but a change in the number or order of random draws shifts every later result within
 * a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/loot.h"
#include "rules/loot_test_util.h"

using namespace wz;
using namespace wz::GameData;

namespace {

// Within `sigmas` standard deviations of a binomial share.
void expect_share(int hits, int n, double p, const char* what, double sigmas = 4.5) {
  // Standard deviation of a share over n draws. For p = 0.22 and n = 20000 it is about 0.0029, so
  // 4.5 of them allow about 0.013 either way. For p = 0 or 1 it is zero, and only the tiny
  // constant is left to absorb rounding.
  double sd = std::sqrt(p * (1 - p) / n);
  EXPECT_NEAR(double(hits) / n, p, sigmas * sd + 1e-12) << what;
}

int ex_total(const json& item) {
  // An item without "ex" counts as zero points.
  int sum = 0;
  if (item.contains("ex"))
    for (auto& [k, v] : item["ex"].items()) sum += int(v.get<int>());
  return sum;
}

}  // namespace

TEST(LootRarity, RollFollowsTheWeights) {
  seed_global_rng(11);
  // 2000 times the weight total of 101, so the expected counts are whole numbers: rarity 0 should
  // come up about 120000 times.
  const int n = 202000;
  std::array<int, 5> hits{};
  for (int i = 0; i < n; ++i) ++hits[size_t(Loot::roll_rarity())];
  const double weights[5] = {60, 28, 10, 2, 1};
  for (int r = 0; r < 5; ++r) expect_share(hits[size_t(r)], n, weights[r] / 101.0, "rarity");
}

TEST(LootRoll, DropChanceFloorAndCaps) {
  struct Case {
    const char* type;
    int cap;
    double drop_share;  // expected share of kills that drop gear
    int min_r, max_r;   // every dropped rarity lies in here
  };
  const Case cases[] = {
      {"wolf", 99, 0.22, 0, 3},  // never legendary: MAX_DROP_RARITY caps it
      {"wolf", OPEN_WORLD_TRASH_MAX_RARITY, 0.22, 0, 1},
      {"troll", 99, 1.0, 2, 3},  // floor 2
      {"troll", 1, 1.0, 1, 1},   // a cap below the floor wins
      {"veil_queen", 2, 1.0, 2, 2},
      {"veil_queen", 3, 1.0, 3, 3},    // inside its own dungeon always epic
      {"ice_crystal", 99, 0.0, 0, 0},  // no row: nothing ever
      {"no_such_mob", 99, 0.0, 0, 0},
  };
  seed_global_rng(5);
  for (const Case& c : cases) {
    const int n = 20000;
    int drops = 0;
    // Ordered, so its first and last elements are the lowest and highest rarity that dropped.
    std::set<int> seen;
    for (int i = 0; i < n; ++i) {
      json item = Loot::roll(c.type, "warrior", 7, c.cap);
      // An empty record means that the kill dropped no gear.
      if (item.empty()) continue;
      ++drops;
      seen.insert(int(item["r"]));
      ASSERT_EQ(item["id"], 7);
    }
    expect_share(drops, n, c.drop_share, c.type);
    // Without drops the set is empty, and reading its first or last element would be undefined.
    if (drops == 0) continue;
    // Equality is stricter than a range check: both ends must really occur among the 20000 kills,
    // not merely stay uncrossed.
    EXPECT_EQ(*seen.begin(), c.min_r) << c.type << " cap " << c.cap;
    EXPECT_EQ(*seen.rbegin(), c.max_r) << c.type << " cap " << c.cap;
  }
}

TEST(LootRoll, OwnClassShareAndOffClassBases) {
  seed_global_rng(9);
  const int n = 40000;
  int wearable = 0;
  std::set<std::string> bases;
  for (int i = 0; i < n; ++i) {
    // The troll drops gear on every kill, so each record can be read without a check for empty.
    json item = Loot::roll("troll", "warrior", 1);
    wearable += Loot::can_equip(item, "warrior");
    bases.insert(item["base"].get<std::string>());
  }
  // 70 % own-class pool (14 bases, all wearable) plus 30 % of the 14 wearable among all 34.
  expect_share(wearable, n, 0.7 + 0.3 * 14.0 / 34.0, "wearable");
  // 34 is the whole table: ten bases for each of three classes and four open to all.
  EXPECT_EQ(bases.size(), 34u);  // off-class drops may hand a warrior a staff
  EXPECT_TRUE(bases.count("staff"));
}

TEST(LootMakeGear, OwnClassPoolHoldsFourteenBases) {
  for (std::string_view cls : {"warrior", "mage", "ranger"}) {
    // Seeding again for each class keeps the result independent of the order of the list.
    seed_global_rng(3);
    std::set<std::string> bases;
    for (int i = 0; i < 3000; ++i) {
      json item = Loot::make_gear("wolf", cls, 1, 1, true);
      ASSERT_TRUE(Loot::can_equip(item, cls)) << item.dump();
      bases.insert(item["base"].get<std::string>());
    }
    // Ten bases of the class itself plus the four open ones. The count is exact, so each of them
    // has to turn up within the 3000 draws.
    EXPECT_EQ(bases.size(), 14u) << cls;
  }
}

TEST(LootMakeGear, RecordFieldsAndStatBands) {
  struct Case {
    int r;
    int lo, hi;  // sword atk at level 9
  };
  const Case cases[] = {{0, 12, 15}, {2, 21, 27}};
  for (const Case& c : cases) {
    seed_global_rng(21 + c.r);
    // The start values lie outside any expected band, so the first sword replaces both.
    int lo = 1 << 30, hi = -1, swords = 0;
    for (int i = 0; i < 6000; ++i) {
      // crypt_lord is level 9.
      json item = Loot::make_gear("crypt_lord", "warrior", 42, c.r, true);
      EXPECT_EQ(item["lvl"], 9);
      EXPECT_EQ(item["r"], c.r);
      EXPECT_EQ(item["id"], 42);
      EXPECT_TRUE(item["runes"].is_array() && item["runes"].empty());
      auto suffixes = RARITIES[size_t(c.r)].suffixes;
      // The suffix has to come from the list of the item's own rarity.
      EXPECT_NE(std::find(suffixes.begin(), suffixes.end(), item["suffix"].get<std::string>()),
                suffixes.end());
      // The checks above hold for every base. The band and the zero hp and mp below are true of
      // swords only.
      if (item["base"] != "sword") continue;
      ++swords;
      int atk = item["atk"];
      lo = std::min(lo, atk);
      hi = std::max(hi, atk);
      EXPECT_EQ(item["hp"], 0);
      EXPECT_EQ(item["mp"], 0);
    }
    // Too few swords could miss the ends of the band, so the exact limits are compared only after
    // a good number has been seen.
    ASSERT_GT(swords, 100);
    EXPECT_EQ(lo, c.lo) << "rarity " << c.r;
    EXPECT_EQ(hi, c.hi) << "rarity " << c.r;
  }
}

TEST(LootMakeGear, RarityZeroHasNoExtrasAndTheBareName) {
  seed_global_rng(4);
  for (int i = 0; i < 500; ++i) {
    json item = Loot::make_gear("wolf", "mage", 1, 0, true);
    EXPECT_FALSE(item.contains("ex"));
    EXPECT_EQ(item["suffix"], "");
    // With an empty suffix and no upgrades the name is the base's name and nothing more, not even
    // a trailing space.
    EXPECT_EQ(Loot::item_name(item), item_base(item["base"].get<std::string>())->name);
  }
}

TEST(LootExtras, BudgetBandsPerRarityAndLevel) {
  struct Case {
    int r, lvl, lo, hi;
  };
  // Lowest and highest budget for each rarity and level. Rarity 0 has none at any draw, and rarity
  // 1 has the same band at levels 1 and 2.
  const Case cases[] = {{0, 20, 0, 0}, {1, 1, 2, 4},    {1, 2, 2, 4},
                        {2, 7, 8, 14}, {3, 20, 28, 47}, {4, 1, 20, 25}};
  seed_global_rng(8);
  for (const Case& c : cases) {
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 20000; ++i) {
      int b = Loot::extra_budget(c.r, c.lvl);
      lo = std::min(lo, b);
      hi = std::max(hi, b);
    }
    EXPECT_EQ(lo, c.lo) << "r" << c.r << " lvl " << c.lvl;
    EXPECT_EQ(hi, c.hi) << "r" << c.r << " lvl " << c.lvl;
  }
}

TEST(LootExtras, CountsAndTotalsPerRarity) {
  seed_global_rng(13);
  // Starts at 1 because rarity 0 gets no extras, which would fail the check for "ex" below.
  for (int r = 1; r < RARITY_COUNT; ++r) {
    std::set<int> counts;
    for (int i = 0; i < 4000; ++i) {
      json item = loot_test::gear("sword", r, 12);
      Loot::add_extras(item, "warrior");
      ASSERT_TRUE(item.contains("ex"));
      counts.insert(int(item["ex"].size()));
      for (auto& [key, points] : item["ex"].items()) {
        EXPECT_GE(extra_stat_index(key), 0) << key;
        EXPECT_GE(int(points), 1);
      }
    }
    // Both the smallest and the largest allowed number of attributes have to occur, so a range
    // that became narrower fails too.
    EXPECT_EQ(*counts.begin(), EXTRA_COUNT[size_t(r)].min) << r;
    EXPECT_EQ(*counts.rbegin(), EXTRA_COUNT[size_t(r)].max) << r;
  }
}

TEST(LootExtras, CountNeverExceedsTheBudget) {
  // Rarity 1 at level 1 has a budget of 2 to 4; when it is 2 and two attributes are drawn, each
  // gets one point. Whatever the draw, there are never more attributes than points.
  seed_global_rng(17);
  int two_of_one = 0;
  for (int i = 0; i < 20000; ++i) {
    json item = loot_test::gear("ring", 1, 1);
    Loot::add_extras(item, "ranger");
    int total = ex_total(item);
    ASSERT_GE(total, int(item["ex"].size()));
    if (item["ex"].size() == 2 && total == 2) {
      ++two_of_one;
      for (auto& [k, v] : item["ex"].items()) EXPECT_EQ(v, 1);
    }
  }
  // Makes sure the tight case really came up; otherwise the check inside the loop would have
  // proved nothing.
  EXPECT_GT(two_of_one, 0);
}

TEST(LootExtras, ClassPreferenceShare) {
  // With one attribute the preferred pair is taken 70 % of the time, plus its 2 in 5 of the rest.
  struct Case {
    const char* cls;
    std::set<std::string> pref;
  };
  const Case cases[] = {{"warrior", {"str", "sta"}},
                        {"ranger", {"dex", "sta"}},
                        {"mage", {"int", "wis"}},
                        {"nobody", {"str", "sta"}}};
  seed_global_rng(23);
  for (const Case& c : cases) {
    int n = 0, preferred = 0;
    // Counts accepted items, not draws. Items with two attributes are skipped, because the
    // expected share holds only for a single one.
    while (n < 10000) {
      json item = loot_test::gear("ring", 1, 1);
      Loot::add_extras(item, c.cls);
      if (item["ex"].size() != 1) continue;
      ++n;
      preferred += c.pref.count(item["ex"].begin().key()) > 0;
    }
    // A known class gives 0.7 + 0.3 x 0.4 = 0.82. An unknown class has no preference, so any pair
    // out of five attributes gets 2 / 5 = 0.4.
    double p = std::string(c.cls) == "nobody" ? 0.4 : 0.7 + 0.3 * 0.4;
    expect_share(preferred, n, p, c.cls);
  }
}

TEST(LootExtras, SplitHandsOutTheWholeTotal) {
  struct Case {
    int total;
    std::vector<std::string_view> keys;
  };
  const Case cases[] = {{10, {"str", "sta"}},
                        {2, {"str", "sta"}},
                        {47, {"str", "dex", "int", "sta", "wis"}},
                        {5, {"wis"}},
                        {1, {"str", "dex"}}};  // fewer points than keys: still one each
  seed_global_rng(29);
  for (const Case& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      json ex = Loot::split_points(c.total, c.keys);
      ASSERT_EQ(ex.size(), c.keys.size());
      int sum = 0;
      for (auto& [k, v] : ex.items()) {
        EXPECT_GE(int(v), 1);
        sum += int(v);
      }
      // One point per key is the minimum, so 1 point over two keys adds up to 2, while 47 points
      // over five keys stay 47.
      EXPECT_EQ(sum, std::max<int>(c.total, int(c.keys.size())));
    }
  }
  // Without keys there is nothing to hold the points, and the result is empty.
  EXPECT_TRUE(Loot::split_points(5, {}).empty());
}

TEST(LootChest, AlwaysOwnClassAndAtLeastRare) {
  seed_global_rng(31);
  // Results for the default cap and for an explicit cap of 3. The first must give rarity 2 alone,
  // the second both 2 and 3.
  std::set<int> by_default, capped3;
  for (int i = 0; i < 5000; ++i) {
    json a = Loot::chest_item("troll", "ranger", 3);
    json b = Loot::chest_item("troll", "ranger", 3, 3);
    EXPECT_TRUE(Loot::can_equip(a, "ranger"));
    EXPECT_EQ(a["lvl"], 8);
    by_default.insert(int(a["r"]));
    capped3.insert(int(b["r"]));
  }
  EXPECT_EQ(by_default, std::set<int>{2});
  EXPECT_EQ(capped3, (std::set<int>{2, 3}));
  // A cap above the global limit does not lift that limit.
  EXPECT_LE(int(Loot::chest_item("troll", "ranger", 3, 99)["r"]), MAX_DROP_RARITY);
}

TEST(LootTables, RowsNameKnownMonstersAndBases) {
  for (const DropRow& row : DROPS) {
    EXPECT_NE(find_mob(row.type), nullptr) << row.type;
    EXPECT_LE(row.gold_min, row.gold_max) << row.type;
  }
  for (const RuneDrop& row : RUNE_DROP) EXPECT_NE(find_mob(row.type), nullptr) << row.type;
  // The missing row is why this monster drops nothing in the roll test above.
  EXPECT_EQ(drop_row("ice_crystal"), nullptr);
  std::map<std::string_view, int> per_class;
  for (const ItemBase& b : ITEM_BASES) ++per_class[b.cls];
  EXPECT_EQ(per_class["warrior"], 10);
  EXPECT_EQ(per_class["mage"], 10);
  EXPECT_EQ(per_class["ranger"], 10);
  EXPECT_EQ(per_class[""], 4);
  // The lookup must return the base's own position in the table. A duplicate key would be found at
  // one position only and fail for the other.
  for (const ItemBase& b : ITEM_BASES) EXPECT_EQ(item_base_index(b.key), &b - ITEM_BASES.data());
  int weights = 0;
  for (const Rarity& r : RARITIES) weights += r.weight;
  // This total is the divisor for the expected shares in the rarity test at the top, so changed
  // weights need a change there too.
  EXPECT_EQ(weights, 101);
}
