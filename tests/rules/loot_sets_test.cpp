/*
 * Pins how worn equipment turns into bonuses: set membership and set steps, the rune bond, the
 * totals for a class, and the card collections. The tests build equipment records keyed by slot,
 * hand them to the Loot functions and compare both the numbers and the German text shown for them.
 * Set tests fill slots through a shared builder, while the bond and total tests add runes and
 * attributes on top. A fixed seed keeps the one random test repeatable; the others pass their
 * rolls in or need none.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/rng.h"
#include "rules/loot.h"
#include "rules/loot_test_util.h"

using namespace wz;
using namespace wz::GameData;
using loot_test::gear;
using loot_test::with_runes;

namespace {

// The first n set slots filled with pieces of `set` (head, shoulders, armor, hands, legs, feet).
json set_pieces(std::string_view set, int n, int r = 1) {
  // In the order of SET_SLOTS, one base per set slot. There are six entries, so n must stay within
  // 0 to 6.
  const char* bases[] = {"helm", "pauldrons", "plate", "gauntlets", "greaves", "sabatons"};
  json equip = json::object();
  for (int i = 0; i < n; ++i) {
    json item = gear(bases[i], r);
    item["set"] = set;
    // SET_SLOTS holds indices into SLOTS, and the slot's key is the field name in the equipment
    // record.
    equip[SLOTS[size_t(SET_SLOTS[size_t(i)])].key] = item;
  }
  return equip;
}

}  // namespace

TEST(LootSets, MembershipForDungeonDrops) {
  struct Case {
    const char* base;
    int r;
    const char* kind;
    double roll;
    const char* set;  // "" when the item stays without a set
  };
  // A set is given when the roll is below 0.5, so 0.49 marks the helm and 0.5 does not. The
  // refused rows with roll 0.0 would pass any chance, which leaves rarity, slot or dungeon as the
  // reason for the refusal.
  const Case cases[] = {
      {"helm", 1, "crypt", 0.49, "crypt"}, {"helm", 1, "crypt", 0.5, ""},
      {"helm", 0, "crypt", 0.0, ""},       {"helm", 1, "ember", 0.0, ""},  // ember needs 2
      {"helm", 2, "ember", 0.0, "ember"},  {"ring", 3, "crypt", 0.0, ""},
      {"sword", 3, "veil", 0.0, ""},       {"belt", 3, "veil", 0.0, ""},
      {"plate", 3, "veil", 0.1, "veil"},   {"plate", 3, "", 0.0, ""},
      {"plate", 3, "home", 0.0, ""},       {"boots", 1, "cave", 0.2, "cave"},
  };
  for (const Case& c : cases) {
    json item = gear(c.base, c.r);
    Loot::maybe_set(item, c.kind, c.roll);
    EXPECT_EQ(get_text(item, "set"), c.set) << c.base << " r" << c.r << " " << c.kind;
    // The text check alone cannot tell a missing field from a stored empty one; an item without a
    // set must not carry the field at all.
    EXPECT_EQ(item.contains("set"), *c.set != '\0');
  }
  json rune = Loot::make_rune("life", 0, 1);
  Loot::maybe_set(rune, "crypt", 0.0);
  EXPECT_FALSE(rune.contains("set"));
  EXPECT_EQ(set_for_dungeon("reif"), "reif");
  EXPECT_EQ(set_for_dungeon("home"), "");

  // Without a roll argument the chance is drawn at random, so the seed makes the count the same on
  // each run.
  seed_global_rng(51);
  int marked = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    json helm = gear("helm", 1);
    Loot::maybe_set(helm, "crypt");
    marked += helm.contains("set");
  }
  // Tolerance of 4.5 standard deviations of a fair share: sqrt(0.25 / 20000) is about 0.0035, so
  // the share may lie between about 0.484 and 0.516.
  EXPECT_NEAR(double(marked) / n, 0.5, 4.5 * std::sqrt(0.25 / n));
}

TEST(LootSets, BonusStepsAtTwoFourAndSixPieces) {
  struct Case {
    const char* set;
    int pieces;
    StatBonus bonus;
    const char* line;
  };
  // Steps add up and hold until the next one: five crypt pieces give the same as four, and the
  // sixth adds 30 life to the earlier 20, hence 50. Bonus fields are damage, life, mana.
  const Case cases[] = {
      {"crypt", 1, {0, 0, 0}, "Gruftwacht 1/6"},
      {"crypt", 2, {0, 20, 0}, "Gruftwacht 2/6: +20 Leben"},
      {"crypt", 4, {2, 20, 0}, "Gruftwacht 4/6: +2 % Schaden, +20 Leben"},
      {"crypt", 5, {2, 20, 0}, "Gruftwacht 5/6: +2 % Schaden, +20 Leben"},
      {"crypt", 6, {2, 50, 20}, "Gruftwacht 6/6: +2 % Schaden, +50 Leben, +20 Mana"},
      {"ember", 6, {7, 100, 0}, "Glutwacht 6/6: +7 % Schaden, +100 Leben"},
      {"veil", 4, {6, 80, 0}, "Schleierwacht 4/6: +6 % Schaden, +80 Leben"},
  };
  for (const Case& c : cases) {
    json equip = set_pieces(c.set, c.pieces);
    EXPECT_EQ(Loot::set_bonus(equip), c.bonus) << c.set << " " << c.pieces;
    EXPECT_EQ(Loot::sets_line(equip), c.line);
    EXPECT_EQ(Loot::full_set(equip), c.pieces == 6 ? c.set : "");
  }
  // Two sets at once, listed in table order.
  json mixed = set_pieces("cave", 2);
  // Legs are still free, since two cave pieces fill head and shoulders. The single crypt piece is
  // listed first and shows no bonus, being below the first step.
  mixed["legs"] = gear("greaves", 1);
  mixed["legs"]["set"] = "crypt";
  EXPECT_EQ(Loot::sets_line(mixed), "Gruftwacht 1/6 · Knochenwacht 2/6: +20 Mana");
  EXPECT_EQ(Loot::sets_line(json::object()), "");
}

TEST(LootSets, ItemSetText) {
  json equip = set_pieces("crypt", 2);
  // The item text lists what each step adds, not the running total, so step 6 says +30 life
  // although six pieces give 50. The tick marks steps already reached.
  EXPECT_EQ(Loot::set_text(equip["head"], equip),
            "Set Gruftwacht 2/6: ✓ 2: +20 Leben · 4: +2 % Schaden · 6: +30 Leben, +20 Mana");
  // A bag piece of a set that is not worn at all.
  json bag_piece = gear("hood", 2);
  bag_piece["set"] = "reif";
  // The count comes from the worn equipment alone; the piece being described does not count
  // itself, hence 0/6.
  EXPECT_EQ(Loot::set_text(bag_piece, equip),
            "Set Reifwacht 0/6: 2: +40 Mana · 4: +70 Leben · 6: +6 % Schaden");
  json full = set_pieces("veil", 6, 3);
  EXPECT_EQ(Loot::set_text(full["feet"], full),
            "Set Schleierwacht 6/6: ✓ 2: +80 Leben · ✓ 4: +6 % Schaden · ✓ 6: +4 % Schaden, "
            "+80 Mana");
}

// One crypt helm is worn. If the sword or the ring counted too, the set would reach two pieces and
// give 20 life, so the empty bonus proves that they are ignored.
TEST(LootSets, OnlySetSlotsCount) {
  json equip = set_pieces("crypt", 1);
  json sword = gear("sword", 2);
  sword["set"] = "crypt";
  equip["weapon"] = sword;
  json ring = gear("ring", 2);
  ring["set"] = "crypt";
  equip["trinket"] = ring;
  json unknown = gear("greaves", 2);
  unknown["set"] = "moon";
  equip["legs"] = unknown;
  EXPECT_EQ(Loot::set_key(sword), "");
  EXPECT_EQ(Loot::set_text(sword, equip), "");
  EXPECT_EQ(Loot::set_key(unknown), "");
  // Counts are in table order, with crypt first.
  EXPECT_EQ(Loot::set_counts(equip)[0], 1);
  EXPECT_EQ(Loot::set_bonus(equip), StatBonus{});
}

TEST(LootBond, AllThreeSlotsMustResonateAlike) {
  // Two runes of one kind make a rarity 2 item resonate; the bond needs this in weapon, armor and
  // trinket with the same kind.
  auto resonating = [](const char* base, const char* kind) {
    return with_runes(gear(base, 2), {{kind, 0}, {kind, 0}});
  };
  json might = {{"weapon", resonating("sword", "might")},
                {"armor", resonating("plate", "might")},
                {"trinket", resonating("ring", "might")}};
  // Each variant is a copy of the full might bond with one condition broken, so might itself stays
  // intact for the checks below.
  json no_trinket = might;
  no_trinket.erase("trinket");
  json mixed = might;
  mixed["trinket"] = resonating("ring", "life");
  json unfilled = might;
  unfilled["trinket"] = with_runes(gear("ring", 2), {{"might", 0}});
  json life = {{"weapon", resonating("sword", "life")},
               {"armor", resonating("plate", "life")},
               {"trinket", resonating("amulet", "life")}};
  struct Case {
    json equip;
    const char* kind;
    const char* text;
  };
  const Case cases[] = {
      {might, "might", "Runenbund (Kraftrune): +6 % Schaden"},
      {life, "life", "Runenbund (Lebensrune): +60 Leben"},
      {no_trinket, "", ""},
      {mixed, "", ""},
      {unfilled, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Loot::rune_bond(c.equip), c.kind) << c.equip.dump();
    EXPECT_EQ(Loot::bond_text(c.equip), c.text);
  }
  // The bond's 6 on top of six resonating tier-0 might runes (4 each): 24 + 6.
  EXPECT_EQ(Loot::bonuses(might).atk, 30);
  // Two resonating items remain: four runes of 4 each make 16, and the bond's 6 is gone.
  EXPECT_EQ(Loot::bonuses(no_trinket).atk, 16);
}

TEST(LootBonuses, EquipmentTotalsCombineEverything) {
  json equip = set_pieces("crypt", 4);  // +2 atk, +20 hp
  equip["head"]["hp"] = 10;
  equip["head"]["up"] = 5;  // 10 x 1.4 = 14
  equip["head"]["ex"] = {{"str", 3}, {"sta", 2}, {"wis", 1}};
  equip["weapon"] = with_runes(gear("sword", 2, 9, 20), {{"might", 1}});
  equip["weapon"]["ex"] = {{"str", 4}};
  // Life is 20 from the set, 14 from the upgraded helm and 10 from 2 sta at 5 each; mana is 4 from
  // 1 wis. The 3.5 from str rounds up.
  StatBonus expected{2 + 20 + 7 + 4, 20 + 14 + 10, 4};  // sets, sword, rune, str 7 x 0.5 -> 4
  EXPECT_EQ(Loot::bonuses(equip, "warrior"), expected);
  // Without a class the attributes give nothing; a mage's main attribute is another one.
  EXPECT_EQ(Loot::bonuses(equip), (StatBonus{2 + 20 + 7, 20 + 14, 0}));
  // Sta and wis pay out for the mage too; just the 4 damage from str is missing.
  EXPECT_EQ(Loot::bonuses(equip, "mage"), (StatBonus{2 + 20 + 7, 20 + 14 + 10, 4}));
  EXPECT_EQ(Loot::bonuses(json::object(), "mage"), StatBonus{});
  // Items under keys that are no slot are not worn.
  json odd = {{"pocket", gear("ring", 1, 5, 9)}};
  EXPECT_EQ(Loot::bonuses(odd, "mage"), StatBonus{});
}

TEST(LootCards, CollectionsAndTheSwitchedOffBonus) {
  json all = json::array();
  for (const Card& c : CARDS) all.push_back(c.type);
  // Owning every card still gives nothing here; the sums are reachable through
  // detail::card_totals.
  EXPECT_EQ(Loot::card_bonus(all), StatBonus{});
  EXPECT_EQ(Loot::card_bonus(json::array()), StatBonus{});
  // What they would give with card stats on: every card plus every collection.
  StatBonus cards_only, sets_only;
  for (const Card& c : CARDS) cards_only += c.bonus;
  for (const CardSet& s : CARD_SETS) sets_only += s.bonus;
  StatBonus both = cards_only;
  both += sets_only;
  EXPECT_EQ(Loot::detail::card_totals(all), both);
  // These four complete the Wildwiesen collection, so its bonus is part of the total.
  EXPECT_EQ(Loot::detail::card_totals(json::array({"wolf", "boar", "kobold", "troll"})),
            (StatBonus{3, 20 + 20, 10}));

  const CardSet* meadow = Loot::card_set("boar");
  // Stops the test here on null, because the lines below dereference the pointer.
  ASSERT_NE(meadow, nullptr);
  EXPECT_EQ(meadow->name, "Wildwiesen");
  EXPECT_EQ(Loot::card_set("veil_queen")->name, "Schleierhallen");
  EXPECT_EQ(Loot::card_set("ice_crystal"), nullptr);
  EXPECT_FALSE(Loot::set_done(*meadow, json::array({"wolf", "boar", "kobold"})));
  // Order does not matter, and an entry that is not text, like the 3, is skipped. One missing
  // card, as above, leaves the collection open.
  EXPECT_TRUE(Loot::set_done(*meadow, json::array({"troll", "kobold", 3, "boar", "wolf"})));
  EXPECT_FALSE(Loot::set_done(*meadow, json::object()));
}

TEST(LootCards, TablesCoverEveryMonsterButTheCrystal) {
  EXPECT_EQ(card("ice_crystal"), nullptr);
  for (const MobType& mob : MOBS) {
    if (mob.key == "ice_crystal") continue;
    EXPECT_NE(card(mob.key), nullptr) << mob.key;
  }
  int in_sets = 0;
  for (const CardSet& s : CARD_SETS)
    for (std::string_view type : s.cards) {
      EXPECT_NE(card(type), nullptr) << type;
      // Compares addresses, so the loop must take s by reference. A type listed in two collections
      // would fail for one of them, since the lookup returns a single entry.
      EXPECT_EQ(Loot::card_set(type), &s) << type;  // each type in one collection only
      ++in_sets;
    }
  // Fixes the total, so that a type dropped from or added to a collection shows up here.
  EXPECT_EQ(in_sets, 19);
  for (const Card& c : CARDS) EXPECT_FALSE(c.lore.empty()) << c.type;
}
