// Random sequences of item operations (bag, equipment, stash, sockets, smith, trader, crafting)
// with random and bogus ids: after every step each item exists exactly once, ids stay unique,
// refusals change nothing, and what leaves or enters is accounted for in gold, runes or pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// What the ledger keeps: gear pieces by id, and runes weighed by 3^tier (fusing keeps the
// weight, socketing moves it, selling and crafting change it).
struct Tally {
  // Keyed by id so that two tallies can be compared for what came and went. The full record is
  // kept because the price of a sold piece is worked out from it afterwards.
  std::map<int64_t, json> gear;
  int64_t rune_weight = 0;
  // A multiset, so that two records with the same text count twice and the loss of one of them
  // shows.
  std::multiset<std::string> records;  // every record as text, socketed runes included
  int64_t gold = 0;
  int64_t potions = 0;
};

// Tiers 0, 1 and 2 weigh 1, 3 and 9. Three equal runes therefore weigh as much as the one they
// fuse into: 3 times 1 is the 3 of a tier 1 rune. A missing tier counts as 0, and others are
// clamped to this range.
int64_t weight(const json& r) {
  return int64_t(std::pow(3, std::clamp<int64_t>(get_int(r, "tier", 0), 0, 2)));
}

// Sums up the places where the hero's items can lie: bag, stash, worn pieces and the loot on the
// ground kept under his name. Any new place for items must be added here, or moving something
// there would look like a loss.
Tally tally(const test::TestWorld& w, const Hero& p) {
  Tally t;
  auto add = [&](const json& item) {
    t.records.insert(item.dump());
    if (Loot::is_rune(item)) {
      t.rune_weight += weight(item);
      return;
    }
    t.gear[get_int(item, "id", -1)] = item;
    // Runes inside a piece count towards the same weight as loose ones, so putting a rune into a
    // socket or taking it out leaves the sum unchanged.
    for (const auto& r : get_field(item, "runes")) t.rune_weight += weight(r);
  };
  for (const auto& item : p.bag) add(item);
  for (const auto& item : p.stash.list()) add(item);
  for (auto it = p.equip.begin(); it != p.equip.end(); ++it) add(it.value());
  if (auto g = w.ground_loot.find(p.name); g != w.ground_loot.end())
    for (const auto& e : g->second) add(e.item());
  t.gold = p.gold;
  t.potions = p.potions;
  return t;
}

const char* const BASES[] = {"sword", "axe",  "staff",   "plate",    "ring", "amulet",  "helm",
                             "hood",  "belt", "greaves", "sabatons", "bow",  "talisman"};
const char* const KINDS[] = {"might", "life", "mind"};

// Makes a rune in four of ten cases and otherwise a piece of gear with random values. The id comes
// from the caller, who must keep it unique.
json random_record(SeededRng& rng, int64_t id) {
  if (rng.chance(0.4)) return test::rune(KINDS[rng.range_int(0, 2)], int(rng.range_int(0, 2)), id);
  json g =
      test::gear(id, BASES[rng.range_int(0, 12)], int(rng.range_int(0, 3)),
                 int(rng.range_int(1, 12)), int(rng.range_int(0, 9)), int(rng.range_int(0, 9)));
  // Extra sockets are set before the loop below, which asks for free sockets and can then fill
  // these too.
  if (rng.chance(0.3)) g["xs"] = rng.range_int(0, 2);
  if (rng.chance(0.3)) g["up"] = rng.range_int(0, 9);
  while (Loot::free_sockets(g) > 0 && rng.chance(0.5))
    Loot::socket(g, test::rune(KINDS[rng.range_int(0, 2)], int(rng.range_int(0, 1)), 0));
  return g;
}

class InventoryProperty : public ::testing::TestWithParam<int> {};

// Builds a random hero, then makes 160 random requests. Each step takes a tally, sends one
// request, checks the ledger and compares the new tally by the rules for that kind of operation.
TEST_P(InventoryProperty, EveryItemStaysExactlyOnce) {
  WorldFixture f;
  Hero& p = f.enter(1, "Greta", "warrior");
  test::TestWorld& w = *f.world;
  // This generator drives the test's own choices, while the global one is seeded for the rolls in
  // the game code. Both depend on the parameter alone, so a failing seed can be repeated: seed 2
  // gives 2 * 7919 + 1 = 15839 here.
  SeededRng rng(uint64_t(GetParam()) * 7919 + 1);
  seed_global_rng(uint64_t(GetParam()));

  p.next_item = 1;
  for (int i = 0, n = int(rng.range_int(5, 30)); i < n; ++i)
    p.bag.push_back(random_record(rng, p.next_item++));
  json stash = json::array();
  for (int i = 0, n = int(rng.range_int(0, 30)); i < n; ++i)
    stash.push_back(random_record(rng, p.next_item++));
  p.stash.assign(stash);
  // Up to four pieces are worn. Runes and pieces the class cannot wear are dropped, and a later
  // piece replaces an earlier one in the same slot. This is harmless because the first tally is
  // taken afterwards.
  for (int i = 0; i < 4; ++i) {
    json g = random_record(rng, p.next_item++);
    if (!Loot::is_rune(g) && Loot::can_equip(g, p.cls)) p.equip[std::string(Loot::slot(g))] = g;
  }
  p.gold = rng.range_int(0, 3000);
  for (const auto& m : GameData::MATERIALS) p.mats[std::string(m.key)] = rng.range_int(0, 12);
  p.potions = rng.range_int(0, 20);
  w._apply_stats(p, true);
  // The random start must be sound itself, otherwise the first step would be blamed for a fault it
  // did not cause.
  ASSERT_EQ(test::ledger_fault(w, p), "");

  auto pick_id = [&]() -> int64_t {
    std::vector<int64_t> ids = test::item_ids(w, p);
    // Now and then draws from -1 up to just past the counter, so handlers also meet ids that do
    // not exist.
    if (ids.empty() || rng.chance(0.15)) return rng.range_int(-1, p.next_item + 2);
    return ids[size_t(rng.range_int(0, int64_t(ids.size()) - 1))];
  };
  // A bag rune most of the time, so that sockets and fusing get their chance.
  auto pick_rune = [&]() -> int64_t {
    std::vector<int64_t> runes;
    for (const auto& item : p.bag)
      if (Loot::is_rune(item)) runes.push_back(get_int(item, "id", -1));
    // One time in five falls back to pick_id, which may give gear, a rune outside the bag or a
    // bogus id.
    if (runes.empty() || rng.chance(0.2)) return pick_id();
    return runes[size_t(rng.range_int(0, int64_t(runes.size()) - 1))];
  };
  const char* const places[] = {"smith", "trader", "stash", "field"};
  // Where each operation is served (3: anywhere).
  const int served_at[16] = {3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 1, 0, 2, 2, 2, 3};

  for (int step = 0; step < 160; ++step) {
    const int op = int(rng.range_int(0, 15));
    // Three times in four the right place, otherwise any of the four, which may be the right one
    // again. Buying thus happens at the trader in 0.75 + 0.25 / 4, about 81 percent of its steps.
    const int place = rng.chance(0.75) ? served_at[op] : int(rng.range_int(0, 3));
    // Leaves the home of an earlier step first. stand_at_stash has to come after this, as it puts
    // the hero inside again.
    p.dungeon = 0;
    if (place == 0) p.pos = GameData::NPC_SMITH + Vec2{1.0, 0.0};
    if (place == 1) p.pos = GameData::NPC_TRADER + Vec2{0.0, 1.0};
    if (place == 2) test::stand_at_stash(w, p);
    if (place == 3) p.pos = {40.0, -60.0};
    // Both snapshots and the id counter are taken after the hero has been placed, so that just the
    // request can make a difference.
    const Tally before = tally(w, p);
    const json held = test::holdings(w, p);
    const int64_t next = p.next_item;
    f.transport.clear();

    const bool rune_first = op == 5 || op == 7;
    const int64_t a = rune_first ? pick_rune() : pick_id();
    // Socketing alone uses the second id, as the rune that goes into piece a.
    const int64_t b = op == 4 ? pick_rune() : pick_id();
    std::string what;
    switch (op) {
      case 0:
        what = "equip";
        w.on_equip(1, a);
        break;
      case 1:
        what = "unequip";
        w.on_unequip(1, std::string(GameData::SLOTS[size_t(rng.range_int(0, 8))].key));
        break;
      case 2:
        what = "sell";
        w.on_sell(1, a);
        break;
      case 3:
        what = "junk";
        w._sell_junk(p);
        break;
      case 4:
        what = "socket";
        w.on_socket(1, a, b);
        break;
      case 5:
        what = "fuse";
        w.on_fuse(1, a);
        break;
      case 6:
        what = "unsocket";
        w.on_unsocket(1, a);
        break;
      case 7:
        what = "shift";
        w._shift_rune(p, a);
        break;
      case 8:
        what = "add_socket";
        w.on_add_socket(1, a);
        break;
      case 9:
        what = "upgrade";
        w.on_upgrade(1, a);
        break;
      case 10:
        what = "buy";
        // The range runs past both ends of the trader's list, so invalid entries are tried as
        // well.
        w.on_buy(1, rng.range_int(-1, 12));
        break;
      case 11:
        what = "craft";
        w.on_craft(1, rng.range_int(-1, 24));
        break;
      case 12:
        what = "stash_in";
        w._stash_move(p, true, a);
        break;
      case 13:
        what = "stash_out";
        w._stash_move(p, false, a);
        break;
      case 14:
        what = "chat";
        w.on_chat(1, "/lager rein " + std::to_string(a));
        break;
      default:
        what = "potion";
        w.on_potion(1);
        break;
    }
    const std::string where = what + " at " + places[place] + ", step " + std::to_string(step);
    ASSERT_EQ(test::ledger_fault(w, p), "") << where;

    const Tally after = tally(w, p);
    const auto sent = test::event_types(f.transport, 1);
    // A request counts as carried out when it sent anything besides errors. Silence counts as a
    // refusal, and the holdings must then be the same as before.
    const bool acted =
        std::any_of(sent.begin(), sent.end(), [](const std::string& t) { return t != "error"; });
    if (!acted) {
      ASSERT_EQ(test::holdings(w, p), held) << where << ": a refusal changed something";
      continue;
    }
    // New ids come only from the counter.
    for (const auto& [id, item] : after.gear) {
      if (!before.gear.count(id)) {
        ASSERT_GE(id, next) << where;
      }
    }

    if (what == "equip" || what == "unequip" || what.starts_with("stash") || what == "chat" ||
        what == "socket" || what == "unsocket" || what == "fuse" || what == "potion" ||
        what == "shift" || what == "add_socket" || what == "upgrade") {
      // Fusing passes this check because of the weights, and shifting because it changes the kind
      // of a rune but not its tier.
      ASSERT_EQ(after.rune_weight, before.rune_weight) << where;
      std::set<int64_t> ids_before, ids_after;
      for (const auto& [id, item] : before.gear) ids_before.insert(id);
      for (const auto& [id, item] : after.gear) ids_after.insert(id);
      ASSERT_EQ(ids_after, ids_before) << where;
    }
    if (what == "equip" || what == "unequip" || what.starts_with("stash") || what == "chat") {
      // Stricter than the weight: a mere move must leave the text of each record alone. Socketing
      // is not in this group, because a rune in a socket is stored without its id.
      ASSERT_EQ(after.records, before.records) << where << ": a record changed on the move";
    }
    if (what == "sell" || what == "junk") {
      // The gold that came in is the price of exactly what went out.
      int64_t paid = 0;
      for (const auto& [id, item] : before.gear)
        if (!after.gear.count(id)) paid += Loot::sell_price(item);
      // No gear left, so a rune was sold, and its tier is the base-3 logarithm of the lost weight.
      // A loss of 9 gives 2, and the added 0.5 keeps a result just under a whole number from being
      // cut down to the tier below.
      if (what == "sell" && paid == 0)
        paid = GameData::RUNE_SELL[size_t(
            std::log(double(before.rune_weight - after.rune_weight)) / std::log(3.0) + 0.5)];
      ASSERT_EQ(after.gold - before.gold, paid) << where;
    }
    if (what == "buy" || what == "craft") {
      // Exactly one thing may be made: a piece, a rune of weight 1 or potions. Potions enter as a
      // yes or no, so a recipe that yields two still counts as one.
      const size_t made = after.gear.size() - before.gear.size() +
                          size_t(after.rune_weight - before.rune_weight) +
                          size_t(after.potions > before.potions);
      ASSERT_EQ(made, 1u) << where;
      ASSERT_LT(after.gold, before.gold) << where;
    }
  }
}

// The end of the range is exclusive, so the seeds are 1 to 30.
INSTANTIATE_TEST_SUITE_P(Seeds, InventoryProperty, ::testing::Range(1, 31));

}  // namespace
}  // namespace wz
