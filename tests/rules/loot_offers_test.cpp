/*
 * Tests the fixed shop offers and crafting recipes: which base each class receives, the stats, the
 * preview texts and the material lists. Unlike drops, these items have fixed base stats, and only
 * the extra attributes are random. SHOP and RECIPES are addressed by position throughout, so
 * inserting or moving a row breaks many of the expectations here. The tests pass the id -1 where
 * an item is only looked at.
 */
#include <gtest/gtest.h>

#include "core/rng.h"
#include "rules/loot.h"

using namespace wz;
using namespace wz::GameData;

TEST(LootOffers, BaseChosenBySlotAndClass) {
  struct Case {
    const char* slot;
    const char* warrior;
    const char* mage;
    const char* ranger;
  };
  const Case cases[] = {
      {"weapon", "sword", "staff", "crossbow"},
      {"armor", "plate", "robe", "leather"},
      {"head", "helm", "hood", "cowl"},
      {"shoulders", "pauldrons", "shawl", "spaulders"},
      {"hands", "gauntlets", "gloves", "bracers"},
      {"legs", "greaves", "leggings", "breeches"},
      {"feet", "sabatons", "slippers", "boots"},
      {"waist", "belt", "belt", "belt"},
  };
  seed_global_rng(61);
  for (const Case& c : cases) {
    const Offer* offer = nullptr;
    // The search does not stop at a match, so if several offers share a slot the last one is used.
    // The pointer refers into SHOP itself.
    for (const Offer& o : SHOP)
      if (o.slot == c.slot) offer = &o;
    ASSERT_NE(offer, nullptr) << c.slot;
    EXPECT_EQ(Loot::shop_item(*offer, "warrior", -1)["base"], c.warrior);
    EXPECT_EQ(Loot::shop_item(*offer, "mage", -1)["base"], c.mage);
    EXPECT_EQ(Loot::shop_item(*offer, "ranger", -1)["base"], c.ranger);
  }
  // A weapon offer has no base open to every class.
  EXPECT_TRUE(Loot::shop_item(SHOP[3], "nobody", 1).empty());
  // A ring is open to every class, so even an unknown class gets one.
  EXPECT_EQ(Loot::shop_item(SHOP[5], "nobody", 1)["base"], "ring");
}

TEST(LootOffers, FixedBaseStatsAndRecordFields) {
  struct Case {
    const Offer* offer;
    bool craft;
    const char* cls;
    const char* base;
    int atk, hp, mp;
    const char* suffix;
  };
  // Base value times a level factor times a rarity factor, rounded to the nearest whole number: 6
  // x 1.35 x 1.3 = 10.53 gives 11, and 6 x 1.8 x 1.9 = 20.52 gives 21.
  const Case cases[] = {
      {&SHOP[3], false, "warrior", "sword", 11, 0, 0, " vom Händlerwagen"},  // 6 x 1.35 x 1.3
      {&SHOP[3], false, "mage", "staff", 12, 0, 0, " vom Händlerwagen"},
      {&SHOP[5], false, "ranger", "ring", 5, 11, 0, " vom Händlerwagen"},
      {&SHOP[5], false, "mage", "ring", 5, 11, 0, " vom Händlerwagen"},
      {&RECIPES[3], true, "warrior", "sword", 21, 0, 0, " aus eigener Hand"},      // 6 x 1.8 x 1.9
      {&RECIPES[9], true, "mage", "amulet", 15, 0, 37, " aus eigener Hand"},       // x 1.8 x 2.05
      {&RECIPES[20], true, "ranger", "leather", 0, 102, 38, " aus eigener Hand"},  // x 6.39
  };
  seed_global_rng(67);
  for (const Case& c : cases) {
    json item =
        c.craft ? Loot::craft_item(*c.offer, c.cls, 12) : Loot::shop_item(*c.offer, c.cls, 12);
    SCOPED_TRACE(item.dump());
    EXPECT_EQ(item["id"], 12);
    EXPECT_EQ(item["base"], c.base);
    EXPECT_EQ(item["r"], c.offer->r);
    EXPECT_EQ(item["lvl"], c.offer->lvl);
    EXPECT_EQ(item["suffix"], c.suffix);
    // New gear carries an empty rune list rather than no list.
    EXPECT_EQ(item["runes"], json::array());
    EXPECT_EQ(item["atk"], c.atk);
    EXPECT_EQ(item["hp"], c.hp);
    EXPECT_EQ(item["mp"], c.mp);
    ASSERT_TRUE(item.contains("ex"));  // extras are rolled as for drops
  }
}

TEST(LootOffers, PreviewsDifferOnlyInTheirExtras) {
  seed_global_rng(71);
  json a = Loot::shop_item(SHOP[4], "warrior", -1);
  bool extras_differ = false;
  // Two rolls may agree by chance, so up to 20 are tried and the loop ends at the first that
  // differs.
  for (int i = 0; i < 20 && !extras_differ; ++i) {
    json b = Loot::shop_item(SHOP[4], "warrior", -1);
    extras_differ = a["ex"] != b["ex"];
    // Once the extras are made equal, the comparison covers all the other fields, and those must
    // match exactly.
    b["ex"] = a["ex"];
    EXPECT_EQ(a, b);
  }
  EXPECT_TRUE(extras_differ);
  // The text gives the possible number of attributes for the rarity, not the ones this preview
  // happened to roll.
  EXPECT_EQ(Loot::preview_text(a), "+35 Leben, 1–2 zufällige Attribute");  // 20 x 1.35 x 1.3
  EXPECT_EQ(Loot::preview_text(Loot::craft_item(RECIPES[4], "mage", -1)),
            "+41 Leben, +55 Mana, 1–3 zufällige Attribute");  // robe x 1.8 x 1.9
  EXPECT_EQ(Loot::preview_text(Loot::craft_item(RECIPES[0], "mage", -1)), "+3% Schaden");
  json plain = Loot::shop_item(SHOP[3], "warrior", -1);
  // With rarity 0 the part about random attributes disappears, because that rarity has none.
  plain["r"] = 0;
  EXPECT_EQ(Loot::preview_text(plain), "+11% Schaden");
}

TEST(LootOffers, RunesPotionsAndWithdrawnOffers) {
  EXPECT_EQ(Loot::shop_item(SHOP[1], "mage", 8), Loot::make_rune("life", 0, 8));
  EXPECT_EQ(Loot::craft_item(RECIPES[2], "mage", 8), Loot::make_rune("mind", 0, 8));
  // This recipe makes no item record. Its result is empty, and what it yields is given by its
  // count.
  EXPECT_TRUE(Loot::craft_item(RECIPES[6], "mage", 8).empty());
  EXPECT_EQ(RECIPES[6].count, 2);
  int first_buyable = -1, visible = 0;
  for (size_t i = 0; i < SHOP.size(); ++i) {
    // Withdrawn offers keep their place in the table so that positions stay valid. The first three
    // are off, yet SHOP[1] still builds its rune above.
    if (SHOP[i].off) continue;
    ++visible;
    if (first_buyable < 0) first_buyable = int(i);
  }
  EXPECT_EQ(first_buyable, 3);
  EXPECT_EQ(visible, 9);
  for (const Offer& r : RECIPES) {
    if (r.kind != "gear") continue;
    // All crafted gear has rarity 2.
    EXPECT_EQ(r.r, 2);
  }
}

TEST(LootOffers, MaterialTexts) {
  EXPECT_EQ(Loot::mats_text(RECIPES[0].mats), "3 Eisenerz, 1 Eichenholz");
  EXPECT_EQ(Loot::mats_text(RECIPES[21].mats), "5 Mondsilber, 7 Glimmkappe, 4 Frostblüte");
  // An unknown material is left out, and an amount stored as the real 1.0 is shown as 1.
  EXPECT_EQ(Loot::mats_text(json{{"herb", 2}, {"bogus", 4}, {"ore", 1.0}}),
            "2 Silberblatt, 1 Eisenerz");
  for (const Offer& r : RECIPES) {
    EXPECT_FALSE(r.mats.empty());
    // A material name missing from the table would vanish from the text without notice, as "bogus"
    // does above, so each recipe is checked here.
    for (const MatCount& m : r.mats) EXPECT_NE(material(m.mat), nullptr) << m.mat;
  }
  EXPECT_EQ(material("duskwood")->skill, 4);
  EXPECT_EQ(material_index("glimmer"), 4);
}
