// The item panels end to end: the real game client against the real server, driven only by its
// input script (keys through the panels, as a keyboard or pad player would), then the hero file
// compared with what the panels showed last. One hero equips and sells in the bag, buys at the
// trader, crafts potions at the smith and drinks one among wolves; another sockets a rune and
// upgrades its weapon at the smith; a third stores items in its home's stash and takes one
// back. Nothing may be duplicated or lost on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

// What the item panels held at the end of a run (its "[shot] panels" line).
struct Shown {
  bool found = false;
  int64_t gold = -1, potions = -1;
  std::vector<int64_t> bag, stash;
  std::map<std::string, int64_t> equip;
};

std::vector<int64_t> id_list(const std::string& text) {
  std::vector<int64_t> out;
  std::istringstream ids(text);
  for (std::string id; std::getline(ids, id, ',');) out.push_back(std::stoll(id));
  return out;
}

Shown shown(const std::string& output) {
  Shown s;
  const size_t at = output.rfind("[shot] panels ");
  if (at == std::string::npos) return s;
  std::istringstream line(output.substr(at + 14, output.find('\n', at) - at - 14));
  std::string word, bag, equip, stash;
  while (line >> word) {
    if (word == "gold") line >> s.gold;
    if (word == "potions") line >> s.potions;
    if (word == "bag" && line.peek() == ' ') {
      line.get();
      if (line.peek() != 'e') line >> bag;
    }
    if (word == "equip" && line.peek() == ' ') {
      line.get();
      if (line.peek() != 'p') line >> equip;
    }
    if (word == "stash" && line.peek() == ' ') line >> stash;
  }
  s.bag = id_list(bag);
  s.stash = id_list(stash);
  std::istringstream slots(equip);
  for (std::string pair; std::getline(slots, pair, ',');) {
    const size_t colon = pair.find(':');
    if (colon != std::string::npos)
      s.equip[pair.substr(0, colon)] = std::stoll(pair.substr(colon + 1));
  }
  s.found = true;
  return s;
}

// The hero file agrees with the panels: the same gold, potions, bag (in order) and worn pieces,
// and no item id twice.
void expect_file_shows(const json& hero, const Shown& s, const char* when) {
  ASSERT_TRUE(s.found) << when;
  EXPECT_EQ(hero.value("gold", int64_t(-2)), s.gold) << when;
  EXPECT_EQ(hero.value("potions", int64_t(-2)), s.potions) << when;
  std::vector<int64_t> bag;
  std::set<int64_t> ids;
  for (const json& it : hero["bag"]) {
    bag.push_back(it.value("id", int64_t(-1)));
    EXPECT_TRUE(ids.insert(bag.back()).second) << when << ": item " << bag.back() << " twice";
  }
  EXPECT_EQ(bag, s.bag) << when;
  std::map<std::string, int64_t> equip;
  for (const auto& [slot, it] : hero["equip"].items()) {
    equip[slot] = it.value("id", int64_t(-1));
    EXPECT_TRUE(ids.insert(equip[slot]).second) << when << ": item " << equip[slot] << " twice";
  }
  EXPECT_EQ(equip, s.equip) << when;
}

std::vector<int64_t> ids_of(const json& list) {
  std::vector<int64_t> out;
  for (const json& it : list) out.push_back(it.value("id", int64_t(-1)));
  return out;
}

std::string repeat(const char* key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(key) + " ";
  return out;
}

int64_t mat(const json& hero, const char* key) {
  return hero.contains("mats") ? hero["mats"].value(key, int64_t(0)) : 0;
}

TEST(ClientPanels, BagTraderSmithAndPotionLeaveTheHeroFileAsThePanelsShowedIt) {
  WZ_REQUIRE_CLIENT();
  PanelSession s;
  ASSERT_FALSE(s.dir.empty());

  // 1. Beside the trader with a common ring, a rune and 300 gold: the bag equips the ring (the
  // first place; its action is the first button below), sells the rune, then the trader sells
  // the offer the wagon selects on opening.
  json hero;
  const std::string bag_and_trader =
      "inventory wait:0.6 " + repeat("ui_down", 6) + "ui_accept wait:2 " + repeat("ui_up", 6) +
      "ui_left ui_accept wait:0.4 " + repeat("ui_down", 6) +
      "ui_accept wait:2 ui_cancel wait:0.4 interact wait:2.5 ui_accept wait:0.3 ui_accept "
      "wait:2.5 ui_cancel wait:0.5";
  ClientRun run = s.play({{"WZ_SPAWN", "4,7.5"},
                          {"WZ_TEST_JUNK", "1"},
                          {"WZ_TEST_RUNES", "1"},
                          {"WZ_TEST_GOLD", "300"},
                          {"WZ_TEST_MATS", "10"}},
                         "Kauffrau", bag_and_trader, &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(hero.is_object()) << run.output;
  const Shown after_trader = shown(run.output);
  expect_file_shows(hero, after_trader, "after the bag and the trader");
  ASSERT_TRUE(hero["equip"].contains("trinket")) << run.output;
  EXPECT_EQ(hero["equip"]["trinket"]["base"], "ring") << "the common ring is worn";
  ASSERT_EQ(hero["bag"].size(), 1u) << "the rune sold, one offer bought: " << hero["bag"].dump();
  EXPECT_NE(hero["bag"][0]["base"], "rune");
  EXPECT_LT(hero["gold"].get<int64_t>(), 300 + 4) << "the rune's 4 gold in, the offer paid";
  EXPECT_NE(run.output.find("[hud] Gekauft: "), std::string::npos) << run.output;

  // 2. At the smith: its panel, "Handwerk" below its services, the potion recipe two rows down,
  // pressed, which hands the focus to "Herstellen".
  const json before_smith = hero;
  run = s.play({{"WZ_SPAWN", "8,2"}}, "Kauffrau",
               "interact wait:2.5 ui_down ui_down ui_accept wait:0.6 ui_down ui_down ui_accept "
               "ui_accept wait:2.5 ui_cancel wait:0.5",
               &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  expect_file_shows(hero, shown(run.output), "after crafting");
  EXPECT_EQ(hero["potions"].get<int64_t>(), before_smith.value("potions", int64_t(0)) + 2);
  EXPECT_EQ(hero["gold"].get<int64_t>(), before_smith["gold"].get<int64_t>() - 5);
  EXPECT_EQ(mat(hero, "herb"), mat(before_smith, "herb") - 3);
  EXPECT_EQ(hero["bag"], before_smith["bag"]) << "a potion takes no bag place";

  // 3. In the middle of a wolf camp: the potion key pressed again and again. The server refuses
  // while the hero is unhurt, takes the first press after a bite, and the cooldown keeps the
  // later presses from drinking a second one.
  const json before_wolves = hero;
  run = s.play({{"WZ_SPAWN", "28,-28"}}, "Kauffrau", "wait:0.5 " + repeat("potion wait:0.3", 25),
               &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  expect_file_shows(hero, shown(run.output), "after drinking");
  EXPECT_EQ(hero["potions"].get<int64_t>(), before_wolves["potions"].get<int64_t>() - 1)
      << run.output;
}

TEST(ClientPanels, ARuneGoesIntoTheWornWeaponAndTheSmithUpgradesIt) {
  WZ_REQUIRE_CLIENT();
  PanelSession s;
  ASSERT_FALSE(s.dir.empty());
  // A green weapon and chest with one socket each, one might rune in the bag, at the smith.
  // The bag's rune goes into the weapon (the might rune's first target); then the smith's first
  // item, the worn weapon, is upgraded once (certain below level 3).
  json hero;
  ClientRun run = s.play(
      {{"WZ_SPAWN", "8,2"}, {"WZ_TEST_GEAR", "1"}, {"WZ_TEST_RUNES", "1"}, {"WZ_TEST_GOLD", "100"}},
      "Schmiedla",
      "inventory wait:0.6 " + repeat("ui_down", 6) +
          "ui_accept wait:2 ui_cancel wait:0.4 interact wait:2.5 ui_down "
          "ui_accept wait:2.5 ui_cancel wait:0.5",
      &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(hero.is_object()) << run.output;
  expect_file_shows(hero, shown(run.output), "after the smith");
  EXPECT_TRUE(hero["bag"].empty()) << "the rune left the bag: " << hero["bag"].dump();
  const json& weapon = hero["equip"]["weapon"];
  ASSERT_EQ(weapon["runes"].size(), 1u) << weapon.dump();
  EXPECT_EQ(weapon["runes"][0]["rune"], "might");
  EXPECT_EQ(weapon.value("up", 0), 1) << weapon.dump();
  EXPECT_EQ(hero["gold"].get<int64_t>(), 100 - 20) << "the first upgrade costs 20 gold";
  EXPECT_NE(run.output.find("[hud] Veredelt: "), std::string::npos) << run.output;
}

TEST(ClientPanels, TheStashTakesAndGivesBackByKeys) {
  WZ_REQUIRE_CLIENT();
  PanelSession s;
  ASSERT_FALSE(s.dir.empty());
  // At the door of the own home with three items: in, a few steps to the chest (the camera
  // looks south, so right is west), open it, put the first bag item in twice, then take the
  // stash's first one out again.
  json hero;
  ClientRun run =
      s.play({{"WZ_SPAWN", "2,-9"}, {"WZ_TEST_HOME", "own"}, {"WZ_TEST_RUNES", "3"}}, "Lagerist",
             "interact wait:2 move_right:0.5 move_up:0.25 wait:0.5 interact wait:2.5 ui_accept "
             "wait:2 ui_accept wait:2 ui_right ui_accept wait:2.5",
             &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(hero.is_object()) << run.output;
  const Shown shown_last = shown(run.output);
  expect_file_shows(hero, shown_last, "after the stash");
  ASSERT_TRUE(hero.contains("stash")) << hero.dump();
  EXPECT_EQ(ids_of(hero["stash"]), shown_last.stash);
  ASSERT_EQ(hero["stash"].size(), 1u) << run.output;
  ASSERT_EQ(hero["bag"].size(), 2u) << run.output;
  // The runes came as ids a < b < c: a went in and out again (now last in the bag), b stays in.
  const std::vector<int64_t> bag = ids_of(hero["bag"]);
  const int64_t stored = hero["stash"][0]["id"].get<int64_t>();
  EXPECT_LT(bag[1], stored);
  EXPECT_GT(bag[0], stored);
}

}  // namespace
}  // namespace wz::e2e
