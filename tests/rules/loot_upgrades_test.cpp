/*
 * Pins what happens to an item after it drops: upgrading it, selling it, weighing it against worn
 * gear and showing it on the hero. Most tests walk a table of cases, building item or equipment
 * records and comparing the results of the Loot functions with exact numbers and German texts. An
 * upgrade attempt changes the record it is given, while comparisons look at the whole equipment,
 * so a lost rune bond or set step counts against a new item. The look tests reduce equipment to a
 * compact array and a weapon glow.
 */
#include <gtest/gtest.h>

#include "rules/loot.h"
#include "rules/loot_test_util.h"

using namespace wz;
using namespace wz::GameData;
using loot_test::gear;
using loot_test::rune;
using loot_test::with_runes;

namespace {

// A level 9 sword of rarity 2 with 20 damage. The ember field is written just when it is not zero,
// so the plain cases also cover records without it.
json upgraded(int up, int ember = 0) {
  json item = gear("sword", 2, 9, 20);
  item["up"] = up;
  if (ember) item["ember"] = ember;
  return item;
}

}  // namespace

TEST(LootUpgrade, CostAndChanceWithEmber) {
  struct Case {
    int up, ember, cost;
    double chance;
  };
  // Each ember point adds 0.1 to the base chance, capped at 1.0: level 9 with 3 ember gives 0.25 +
  // 0.3 = 0.55, while level 2 with 5 stays at 1.0. At level 10 the cost is -1, meaning no further
  // upgrade, and the chance stays at that of level 9.
  const Case cases[] = {
      {0, 0, 20, 1.0},  {2, 5, 55, 1.0},   {3, 0, 80, 0.8},   {3, 1, 80, 0.9},
      {7, 2, 330, 0.6}, {9, 0, 600, 0.25}, {9, 3, 600, 0.55}, {10, 0, -1, 0.25},
  };
  for (const Case& c : cases) {
    json item = upgraded(c.up, c.ember);
    EXPECT_EQ(Loot::upgrade_cost(item), c.cost) << c.up;
    // Sums of tenths are not exact in binary, so the chance is compared with a tiny tolerance.
    EXPECT_NEAR(Loot::upgrade_chance(item), c.chance, 1e-12) << c.up << "/" << c.ember;
  }
  EXPECT_EQ(Loot::upgrade_cost(rune("might", 0, 1)), -1);
  EXPECT_EQ(Loot::upgrade_cost(json::object()), -1);
  // The sum is the price of the whole climb when each attempt succeeds.
  int climb = 0;
  for (int c : UPGRADE_COST) climb += c;
  EXPECT_EQ(climb, 2100);
}

TEST(LootUpgrade, AttemptsSucceedFailAndDrop) {
  struct Case {
    int up, ember;
    double roll;
    const char* result;
    int up_after, ember_after;
  };
  // An attempt succeeds when the roll is below the chance. In the row with level 9 and 4 ember the
  // chance is 0.25 + 0.4 = 0.65, so 0.7 fails, costs a level and raises the ember to 5. At level
  // 10 nothing changes, even with the best roll.
  const Case cases[] = {
      {0, 0, 0.999, "ok", 1, 0},  // levels 1-3 always succeed
      {3, 2, 0.95, "ok", 4, 0},   // 0.8 + 0.2 ember: success resets the ember
      {3, 0, 0.8, "fail", 3, 1},  // the chance is a strict bound
      {6, 0, 0.6, "fail", 6, 1},  // below level 7 a failure keeps the level
      {7, 0, 0.5, "drop", 6, 1},  // from level 7 on a failure costs one
      {9, 4, 0.7, "drop", 8, 5}, {10, 1, 0.0, "max", 10, 1},
  };
  for (const Case& c : cases) {
    json item = upgraded(c.up, c.ember);
    // The item is changed in place, so the next two lines read the result from the same record.
    EXPECT_EQ(Loot::upgrade(item, c.roll), c.result) << c.up << " " << c.roll;
    EXPECT_EQ(get_int(item, "up"), c.up_after);
    EXPECT_EQ(get_int(item, "ember"), c.ember_after);
  }
  // Level 7 has a chance of 0.4, so 0.99 fails and drops it to 6; the name must show the new
  // level.
  json dropped = upgraded(7);
  Loot::upgrade(dropped, 0.99);
  EXPECT_EQ(Loot::item_name(dropped), "Schwert +6");
}

TEST(LootPrices, SellPricesAndJunk) {
  struct Case {
    json item;
    int price;
    bool junk;
  };
  json socketed_ring = with_runes(gear("ring", 0, 2), {{"life", 0}});
  socketed_ring["xs"] = 1;
  json set_helm = gear("helm", 0, 2);
  set_helm["set"] = "crypt";  // only a developer grant makes this: a set piece is kept
  json up_r1 = gear("ring", 1, 5);
  up_r1["up"] = 8;
  // The price follows level and rarity: the rarity 0 ring of level 2 brings 3 x 2 = 6, with or
  // without a socketed rune. Of these rows just the bare rarity 0 ring is junk; a rune or a set on
  // such an item keeps it out. An empty record is worth 0.
  const Case cases[] = {
      {gear("ring", 0, 2), 6, true},
      {up_r1, 20, false},  // upgrades do not change the price
      {gear("sword", 2, 9), 48, false},
      {gear("plate", 3, 20), 150, false},
      {gear("amulet", 4, 10), 96, false},
      {socketed_ring, 6, false},
      {set_helm, 6, false},
      {rune("might", 0, 1), 4, false},
      {rune("life", 1, 1), 15, false},
      {rune("mind", 2, 1), 50, false},
      {json::object(), 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loot::sell_price(c.item), c.price) << c.item.dump();
    EXPECT_EQ(Loot::is_junk(c.item), c.junk) << c.item.dump();
  }
  // The smallest sell prices stay whole for every level and rarity (no 0.999... artefacts).
  for (int r = 0; r < RARITY_COUNT; ++r)
    for (int lvl = 1; lvl <= 20; ++lvl)
      EXPECT_EQ(Loot::sell_price(gear("ring", r, lvl)),
                int((300 * lvl * int(RARITIES[size_t(r)].mult * 100 + 0.5)) / 10000));
}

TEST(LootCompare, ImprovementTestAndTexts) {
  json worn_ring = gear("ring", 1, 5, 3, 10);
  worn_ring["suffix"] = " der Wacht";
  json equip = {{"trinket", worn_ring}, {"weapon", gear("sword", 1, 5, 10)}};

  // A gain in one value and a loss in another is no clear improvement, so the direction is 0.
  json mixed = gear("ring", 1, 5, 5, 5);  // +2 atk, -5 hp
  json better = gear("ring", 1, 5, 4, 10);
  json worse = gear("ring", 1, 5, 3, 2);
  json same = gear("ring", 1, 5, 3, 10);
  json head = gear("helm", 1, 5, 0, 12);
  // Str 4 is worth 2 damage to a warrior. The text names this gain and also the raw attributes,
  // including dex, which adds no damage, life or mana here.
  json attrs = gear("ring", 1, 5, 3, 10);
  attrs["ex"] = {{"str", 4}, {"dex", 2}};
  json staff = gear("staff", 3, 5, 40);
  struct Case {
    json item;
    int dir;
    const char* text;
  };
  const Case cases[] = {
      {mixed, 0, "Statt Ring der Wacht: +2 % Schaden, \u22125 Leben"},
      {better, 1, "Statt Ring der Wacht: +1 % Schaden"},
      {worse, -1, "Statt Ring der Wacht: \u22128 Leben"},
      {same, 0, "keine Änderung"},
      {head, 1, "Platz frei: +12 Leben"},
      {attrs, 1, "Statt Ring der Wacht: +2 % Schaden, +4 Stärke, +2 Geschick"},
      {staff, 0, "Statt Schwert: +30 % Schaden"},  // another class: no improvement
      {rune("might", 0, 1), 0, ""},
      {json::object(), 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loot::upgrade_dir(c.item, equip, "warrior"), c.dir) << c.item.dump();
    EXPECT_EQ(Loot::compare_text(c.item, equip, "warrior"), c.text) << c.item.dump();
  }
}

TEST(LootCompare, LosingABondOrASetStepCounts) {
  // Rarity 2 with two life runes, so each of the three items resonates and together they form the
  // life bond.
  auto resonating = [](const char* base, int atk) {
    return with_runes(gear(base, 2, 5, atk), {{"life", 0}, {"life", 0}});
  };
  json equip = {{"weapon", resonating("sword", 5)},
                {"armor", resonating("plate", 0)},
                {"trinket", resonating("ring", 0)}};
  // 2 more damage but the life bond (60) and the ring's resonating runes (2 x 13) go.
  json plain_ring = gear("ring", 2, 5, 2);
  // Sword and plate keep their own resonance, but the bond needs all three slots. The loss is 60 +
  // 26 = 86 life against 2 damage gained, a trade-off and therefore 0.
  EXPECT_EQ(Loot::upgrade_dir(plain_ring, equip, "warrior"), 0);
  EXPECT_EQ(Loot::compare_text(plain_ring, equip, "warrior"),
            "Statt Ring: +2 % Schaden, \u221286 Leben");
  json helmets = json::object();
  // Head and shoulders together reach the first crypt step, worth 20 life.
  for (const char* slot : {"head", "shoulders"}) {
    helmets[slot] = gear(std::string(slot) == "head" ? "helm" : "pauldrons", 1);
    helmets[slot]["set"] = "crypt";
  }
  json loose_helm = gear("helm", 1, 5, 0, 15);  // +15 own life, -20 of the set step
  // The net change is 15 - 20 = -5 life, so the helm counts as worse despite its own higher value.
  EXPECT_EQ(Loot::upgrade_dir(loose_helm, helmets, "warrior"), -1);
}

TEST(LootCompare, BaseComparisonForOffers) {
  json equip = {{"armor", gear("plate", 1, 3, 0, 26)}};
  json offer = gear("plate", 1, 3, 0, 26);
  offer["ex"] = {{"sta", 5}};  // extras play no part here
  // Damage, life and mana match, and the 5 sta is ignored, so the two count as equal.
  EXPECT_EQ(Loot::compare_base_text(offer, equip), "gleich");
  EXPECT_EQ(Loot::compare_base_text(gear("chain", 1, 3, 2, 20), equip),
            "Grundwerte statt Plattenharnisch: +2 % Schaden, \u22126 Leben");
  // Belts have a slot of their own, empty here, so the values stand alone without a worn item to
  // subtract.
  EXPECT_EQ(Loot::compare_base_text(gear("belt", 1, 3, 0, 8, 5), equip),
            "Platz frei: +8 Leben, +5 Mana");
  EXPECT_EQ(Loot::compare_base_text(rune("might", 0, 1), equip), "");
}

TEST(LootLook, GearLookOfEquipmentStates) {
  json full = json::object();
  // In the order of SLOTS, from weapon, armor and trinket to feet. One base per slot: a further
  // slot would read past the end.
  const char* bases[] = {"sword",     "plate", "ring",    "helm",    "pauldrons",
                         "gauntlets", "belt",  "greaves", "sabatons"};
  // The rarity follows the slot index, 0 to 4 and then from 0 again, so neighbouring slots differ
  // and a swapped entry in the look is noticed.
  for (int s = 0; s < SLOT_COUNT; ++s) full[SLOTS[size_t(s)].key] = gear(bases[s], s % 5);
  for (int s : SET_SLOTS) full[SLOTS[size_t(s)].key]["set"] = "veil";
  json bonded = json::object();
  // The two mind runes differ in tier; resonance and the bond depend on the kind alone.
  for (const char* slot : {"weapon", "armor", "trinket"})
    bonded[slot] = with_runes(gear(std::string(slot) == "weapon"  ? "axe"
                                   : std::string(slot) == "armor" ? "chain"
                                                                  : "amulet",
                                   2),
                              {{"mind", 0}, {"mind", 1}});
  json only_legs = {{"legs", gear("breeches", 4)}};
  struct Case {
    json equip;
    json look;
  };
  // Entries are weapon base, weapon rarity, armor rarity, bond kind, six more rarities and the
  // full set. The six are head, shoulders, hands, belt, legs and feet, so they are not the set
  // slots: the belt is in and the armor is out. -1 marks an empty slot.
  const Case cases[] = {
      {json::object(), json::array({"", -1, -1, "", {-1, -1, -1, -1, -1, -1}, ""})},
      {full, json::array({"sword", 0, 1, "", {3, 4, 0, 1, 2, 3}, "veil"})},
      {bonded, json::array({"axe", 2, 2, "mind", {-1, -1, -1, -1, -1, -1}, ""})},
      {only_legs, json::array({"", -1, -1, "", {-1, -1, -1, -1, 4, -1}, ""})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loot::gear_look(c.equip), c.look) << c.equip.dump();
    EXPECT_EQ(Loot::look_slots(c.equip), c.look[4]);
  }
}

TEST(LootLook, WeaponGlow) {
  auto weapon = [](int up, std::initializer_list<std::pair<std::string_view, int>> runes,
                   int r = 3) {
    json w = with_runes(gear("sword", r), runes);
    w["up"] = up;
    return json{{"weapon", w}};
  };
  struct Case {
    json equip;
    Loot::WeaponGlow glow;
  };
  // Forge strength is the upgrade level minus 4, starting at level 5. Rune strength adds tier + 1
  // for each rune: life 0 and mind 1 give 1 + 2 = 3, coloured by the stronger mind. The larger
  // strength wins rather than the sum, and forge wins a tie, as at level 10 with 6 against 6.
  const Case cases[] = {
      {json::object(), {0, ""}},
      {weapon(0, {}), {0, ""}},
      {weapon(4, {}), {0, ""}},
      {weapon(5, {}), {1, "forge"}},
      {weapon(6, {{"life", 0}}), {2, "forge"}},  // forge 2 against strength 1
      {weapon(0, {{"might", 2}, {"might", 2}, {"might", 2}}), {6, "might"}},  // 9 + 1, at most 6
      {weapon(9, {{"might", 2}, {"might", 2}, {"might", 2}}), {6, "might"}},  // forge 5 < 6
      {weapon(10, {{"might", 2}, {"might", 2}, {"might", 2}}), {6, "forge"}},
      {weapon(0, {{"life", 0}, {"mind", 0}}, 2), {2, "life"}},  // a tie keeps the first
      {weapon(0, {{"life", 0}, {"mind", 1}}, 2), {3, "mind"}},
      {weapon(0, {{"mind", 0}, {"mind", 0}}, 2), {3, "mind"}},  // resonance adds one
      {weapon(5, {{"mind", 0}}), {1, "forge"}},                 // forge 1 reaches strength 1
  };
  for (const Case& c : cases) EXPECT_EQ(Loot::weapon_glow(c.equip), c.glow) << c.equip.dump();
}
