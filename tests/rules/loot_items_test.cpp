/*
 * Tests the functions that read an item record and turn it into names, colours, slots, stats,
 * attribute totals and display texts. Items are JSON objects built by the loot_test helpers, then
 * given upgrades, runes, extras or a set by writing the fields directly. The last two tests feed
 * in records whose numbers became reals or whose fields have the wrong type, because the same
 * functions must read those without throwing.
 */
#include <gtest/gtest.h>

#include "core/rng.h"
#include "rules/loot.h"
#include "rules/loot_test_util.h"

using namespace wz;
using namespace wz::GameData;
using loot_test::gear;
using loot_test::with_runes;

TEST(LootItems, NamesOfGearAndRunes) {
  json sword = gear("sword", 1);
  sword["suffix"] = " des Wanderers";
  sword["up"] = 3;
  json plain = gear("plate", 0);
  json minus = gear("ring", 0);
  // A negative upgrade level is shown like none: the name stays "Ring", with no "-2" behind it.
  minus["up"] = -2;
  struct Case {
    json item;
    const char* name;
  };
  // Rune tiers count from zero, so tier 0 has no numeral, tier 1 shows II and tier 2 shows III. A
  // record without a base has an empty name.
  const Case cases[] = {
      {sword, "Schwert des Wanderers +3"},
      {plain, "Plattenharnisch"},
      {minus, "Ring"},
      {Loot::make_rune("might", 1, 4), "Kraftrune II"},
      {Loot::make_rune("mind", 2, 4), "Geistrune III"},
      {Loot::make_rune("life", 0, 4), "Lebensrune"},
      {json::object(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Loot::item_name(c.item), c.name) << c.item.dump();
}

TEST(LootItems, ColourSlotAndClass) {
  EXPECT_EQ(Loot::color(gear("sword", 3)), RARITIES[3].color);
  EXPECT_EQ(Loot::color(Loot::make_rune("life", 0, 1)), RUNES[1].color);
  EXPECT_EQ(Loot::slot(gear("cowl", 1)), "head");
  EXPECT_EQ(Loot::slot(Loot::make_rune("life", 0, 1)), "rune");
  // An unknown base has an empty slot.
  EXPECT_EQ(Loot::slot(gear("nothing", 1)), "");
  struct Case {
    const char* base;
    const char* cls;
    bool ok;
  };
  // Belt and talisman are open to every class. An empty class name is no wildcard: it cannot wear
  // the mage's orb.
  const Case cases[] = {{"sword", "warrior", true},   {"sword", "mage", false},
                        {"belt", "ranger", true},     {"talisman", "mage", true},
                        {"orb", "mage", true},        {"orb", "", false},
                        {"nothing", "warrior", false}};
  for (const Case& c : cases) EXPECT_EQ(Loot::can_equip(gear(c.base, 1), c.cls), c.ok) << c.base;
  // A rune goes into a socket and is not worn, so no class can equip it.
  EXPECT_FALSE(Loot::can_equip(Loot::make_rune("might", 0, 1), "warrior"));
}

TEST(LootItems, EffectiveStatsWithUpgradesAndRunes) {
  // The numbers after the rarity are level, atk, hp and mp; those left out count as zero here.
  json up3 = gear("sword", 2, 5, 20);
  up3["up"] = 3;
  json one_rune = with_runes(gear("sword", 2, 5, 10, 4), {{"might", 0}});
  json resonating = with_runes(gear("sword", 2, 5, 10), {{"might", 0}, {"might", 1}});
  json mixed = with_runes(gear("sword", 2, 5, 10), {{"might", 0}, {"life", 1}});
  struct Case {
    json item;
    StatBonus stats;
  };
  // Upgrades scale the item's own values, while runes add theirs on top: the mixed sword has 10 +
  // 3 atk from its might rune and 24 hp from its life rune.
  const Case cases[] = {
      {up3, {25, 0, 0}},                 // 20 x 1.24 = 24.8
      {one_rune, {13, 4, 0}},            // one socket of two filled: no resonance
      {resonating, {10 + 4 + 9, 0, 0}},  // 3 x 1.25 = 3.75 -> 4, 7 x 1.25 = 8.75 -> 9
      {mixed, {13, 24, 0}},
      {Loot::make_rune("life", 2, 1), {0, 45, 0}},
      {Loot::make_rune("mind", 1, 1), {0, 0, 18}},
  };
  for (const Case& c : cases) EXPECT_EQ(Loot::item_stats(c.item), c.stats) << c.item.dump();
}

TEST(LootItems, StatTexts) {
  json sword = gear("sword", 1, 5, 11);
  // Written with stamina first, yet the text lists strength first: the order comes from the rules
  // and not from the record.
  sword["ex"] = {{"sta", 2}, {"str", 3}};
  json helm = gear("helm", 1, 5, 0, 10);
  helm["set"] = "crypt";
  json robe = gear("robe", 2, 5, 0, 12, 16);
  // "luck" is no known attribute and must not show up in the text.
  robe["ex"] = {{"wis", 4}, {"int", 1}, {"luck", 9}};
  json weapon_set = gear("sword", 1, 5, 4);
  weapon_set["set"] = "crypt";  // weapons cannot carry a set
  struct Case {
    json item;
    const char* text;
  };
  const Case cases[] = {
      {sword, "+11% Schaden, +3 Stärke, +2 Ausdauer"},
      {helm, "+10 Leben, Set Gruftwacht"},
      {robe, "+12 Leben, +16 Mana, +1 Intelligenz, +4 Weisheit"},
      {weapon_set, "+4% Schaden"},
      {gear("ring", 0), ""},
      {Loot::make_rune("might", 2, 1), "+12% Schaden"},
  };
  for (const Case& c : cases) EXPECT_EQ(Loot::stats_text(c.item), c.text) << c.item.dump();
  // Attributes with zero or negative points are left out, so nothing remains here.
  EXPECT_EQ(Loot::extras_text({{"dex", 0}, {"str", -1}}), "");
}

TEST(LootItems, AttributeTotalsAndWhatTheyGive) {
  json equip = json::object();
  equip["weapon"] = gear("sword", 1);
  equip["weapon"]["ex"] = {{"str", 3}, {"sta", 2}};
  equip["head"] = gear("helm", 1);
  // "junk" must not reach any total. Strength adds up over both pieces, 3 + 2 = 5.
  equip["head"]["ex"] = {{"str", 2}, {"wis", 5}, {"junk", 7}};
  Attributes totals = Loot::extras(equip);
  // The order is str, dex, int, sta, wis.
  EXPECT_EQ(totals, (Attributes{5, 0, 0, 2, 5}));
  struct Case {
    const char* cls;
    StatBonus bonus;
  };
  // 5 x 0.5 = 2.5 rounds away from zero to 3.
  const Case cases[] = {{"warrior", {3, 10, 20}}, {"mage", {0, 10, 20}}, {"", {0, 10, 20}}};
  // The hp and mp parts do not depend on the class: 2 stamina give 10 hp and 5 wisdom give 20 mp.
  // Only atk looks at the class's own attribute, so the mage, with no intelligence here, gets 0.
  for (const Case& c : cases) EXPECT_EQ(Loot::attr_bonus(totals, c.cls), c.bonus) << c.cls;
  EXPECT_EQ(Loot::attr_bonus({0, 0, 3, 0, 0}, "mage").atk, 2);  // 1.5 -> 2
  EXPECT_EQ(Loot::attributes_record(totals),
            (json{{"str", 5}, {"dex", 0}, {"int", 0}, {"sta", 2}, {"wis", 5}}));
  EXPECT_EQ(Loot::stats_record({3, 10, 20}), (json{{"atk", 3}, {"hp", 10}, {"mp", 20}}));
}

// Records come back from files and the wire with reals where integers were written, or with
// fields missing or junk; every rule reads them with the defaults and none throws.
TEST(LootRecords, SurviveFileAndWireRoundTrips) {
  json sword = with_runes(gear("sword", 2, 9, 20, 0, 0), {{"might", 0}, {"might", 1}});
  sword["up"] = 3;
  sword["ex"] = {{"str", 4}};
  sword["set"] = "crypt";
  json equip = {{"weapon", sword}, {"armor", gear("plate", 1, 9, 0, 30)}};
  // Taken from the untouched record, as the reference for every converted copy below.
  const StatBonus expected = Loot::bonuses(equip, "warrior");

  json from_file = json::parse(equip.dump());
  json from_wire = json::from_msgpack(json::to_msgpack(equip));
  EXPECT_EQ(from_file, equip);
  EXPECT_EQ(from_wire, equip);
  EXPECT_EQ(Loot::bonuses(from_file, "warrior"), expected);
  EXPECT_EQ(Loot::bonuses(from_wire, "warrior"), expected);

  // The same numbers as reals (as another encoder may write them).
  json reals = equip;
  // Only the top-level numbers of each item are turned into reals here. The rune tier and the
  // extra points sit deeper and are set by hand afterwards.
  for (auto* item : {&reals["weapon"], &reals["armor"]})
    for (const char* key : {"r", "lvl", "atk", "hp", "mp", "up"})
      if (item->contains(key)) (*item)[key] = double((*item)[key].get<int>());
  reals["weapon"]["runes"][1]["tier"] = 1.0;
  reals["weapon"]["ex"]["str"] = 4.0;
  EXPECT_EQ(Loot::bonuses(reals, "warrior"), expected);
  EXPECT_EQ(Loot::item_name(reals["weapon"]), "Schwert +3");
  EXPECT_EQ(Loot::gear_look(reals), Loot::gear_look(equip));
  EXPECT_EQ(Loot::weapon_glow(reals), Loot::weapon_glow(equip));
  EXPECT_EQ(Loot::sell_price(reals["weapon"]), Loot::sell_price(equip["weapon"]));
}

TEST(LootRecords, JunkFieldsReadWithDefaults) {
  // Each field is wrong in its own way: a number as text, a real, null, a list in place of an
  // object, or a value out of range.
  json junk = {{"id", "x"},       {"base", "sword"}, {"r", 17},       {"lvl", "9"},
               {"up", -4},        {"atk", 20.9},     {"hp", nullptr}, {"runes", "none"},
               {"ex", {1, 2, 3}}, {"xs", 99.5},      {"set", 5},      {"ember", "hot"}};
  EXPECT_EQ(Loot::item_stats(junk), (StatBonus{20, 0, 0}));  // reals cut toward zero
  EXPECT_EQ(Loot::item_name(junk), "Schwert");
  EXPECT_EQ(Loot::sockets(junk), MAX_SOCKETS);  // rarity clamped to 4, sockets at most 3
  EXPECT_EQ(Loot::sell_price(junk), 0);         // a level that is no number counts as 0
  // An upgrade level of -4 is read as 0, so the price and the chance are those of the first
  // upgrade.
  EXPECT_EQ(Loot::upgrade_cost(junk), UPGRADE_COST[0]);
  EXPECT_DOUBLE_EQ(Loot::upgrade_chance(junk), 1.0);
  EXPECT_EQ(Loot::set_key(junk), "");
  // This changes junk itself: the text in "runes" is replaced by a list with one rune. The copy
  // that goes into the records below already has that list.
  EXPECT_TRUE(Loot::socket(junk, Loot::make_rune("life", 0, 2)));  // the junk runes make way
  EXPECT_EQ(junk["runes"].size(), 1u);

  // Covers values that are no objects at all, runes with an unknown kind or tier, and a base that
  // is not in the table.
  const json records[] = {json(),
                          json::array({1, 2}),
                          json("sword"),
                          json(3.5),
                          json::object(),
                          json{{"base", 7}},
                          json{{"base", "rune"}, {"rune", 4}, {"tier", "high"}},
                          json{{"base", "rune"}, {"rune", "nope"}, {"tier", 9}},
                          json{{"base", "unknown"}, {"r", -3}, {"runes", {1, "a", nullptr}}},
                          junk};
  json bag = json::array();
  for (const json& r : records) bag.push_back(r);
  for (const json& item : records) {
    SCOPED_TRACE(item.dump());
    // The same bad record is worn in four slots at once, so functions that look at the whole
    // equipment meet it as weapon and as armour.
    json equip = {{"weapon", item}, {"armor", item}, {"trinket", item}, {"head", item}};
    // Only the absence of exceptions matters, so results are dropped. The functions that change
    // their argument work on a fresh copy each, to keep one call from repairing the record for the
    // next.
    EXPECT_NO_THROW({
      Loot::item_name(item);
      Loot::color(item);
      Loot::can_equip(item, "warrior");
      Loot::stats_text(item);
      Loot::sockets_text(item);
      Loot::preview_text(item);
      Loot::sell_price(item);
      Loot::is_junk(item);
      Loot::upgrade_chance(item);
      Loot::extra_socket_cost(item);
      Loot::shift_cost(item);
      Loot::set_text(item, equip);
      Loot::compare_text(item, equip, "warrior");
      Loot::compare_base_text(item, equip);
      Loot::upgrade_dir(item, equip, "warrior");
      Loot::bonuses(equip, "warrior");
      Loot::gear_look(equip);
      Loot::weapon_glow(equip);
      Loot::sets_line(equip);
      Loot::bond_text(equip);
      Loot::fuse_count(bag, item);
      Loot::card_bonus(item);
      Loot::mats_text(item);
      json copy = item;
      Loot::upgrade(copy, 0.5);
      copy = item;
      Loot::unsocket(copy, 1);
      copy = item;
      Loot::socket(copy, Loot::make_rune("might", 0, 1));
      copy = item;
      Loot::maybe_set(copy, "crypt", 0.0);
      copy = item;
      Loot::add_extras(copy, "mage");
    });
  }
  json bag_copy = bag;
  // No record in the bag has the id 1, so the fusion is refused and the bag must stay exactly as
  // it was.
  EXPECT_TRUE(Loot::fuse(bag_copy, 1, 50).empty());
  EXPECT_EQ(bag_copy, bag);
  // An object in place of a list is refused in the same way.
  json not_a_bag = json::object();
  EXPECT_TRUE(Loot::fuse(not_a_bag, 1, 50).empty());
}
