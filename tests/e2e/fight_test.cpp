// Fighting end to end over real WebSocket connections: a warrior kills a wolf at its camp (casts,
// strikes back, experience and gold), then goes through the cave's portal, beats its boss,
// walks over the dropped loot to pick it up and empties the chest.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

// The player's side of moving: its own position and sequence number, adopting the server's
// whenever a snapshot carries another sequence number or a position far from its own (a wall
// held it back).
struct Walker {
  TestClient& c;
  double x = 0.0, z = 0.0;
  int64_t seq = 0;
  std::chrono::steady_clock::time_point last{};

  void sync() {
    const json& s = c.last_snapshot();
    if (s.is_null()) return;
    const json& me = s["me"];
    const double sx = me["x"].get<double>(), sz = me["z"].get<double>();
    if (me["seq"].get<int64_t>() != seq || distance(sx, sz) > 1.0) {
      seq = me["seq"].get<int64_t>();
      x = sx;
      z = sz;
    }
  }
  double distance(double tx, double tz) const { return std::hypot(tx - x, tz - z); }
  // One step of at most 0.3 m toward the point, at most 20 a second (a little under the
  // walking speed); false when already within `stop`.
  bool step(double tx, double tz, double stop) {
    const double d = distance(tx, tz);
    // The margin keeps float positions on the wire from creeping on by nothing.
    if (d <= stop + 0.01) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(50)) return true;
    last = now;
    const double s = std::min(0.3, d - stop);
    x += (tx - x) / d * s;
    z += (tz - z) / d * s;
    c.net.c_move({float(x), float(z)}, std::atan2(tx - x, tz - z), seq);
    return true;
  }
};

// The nearest living monster of the newest snapshot: its row, or null.
json nearest_monster(const TestClient& c, double x, double z) {
  json best;
  double best_d = 1e9;
  const json& s = c.last_snapshot();
  if (s.is_null()) return best;
  for (const auto& row : s["m"]) {
    const double d = std::hypot(row[2].get<double>() - x, row[3].get<double>() - z);
    if (d < best_d) {
      best_d = d;
      best = row;
    }
  }
  return best;
}

bool enter(TestClient& c, const std::string& url, const std::string& name) {
  if (!c.connect(url)) return false;
  c.net.c_login(name, "geheim1");
  if (!c.wait_events("heroes", 1)) return false;
  c.net.c_play(name, "warrior", "", json::object());
  return c.wait_welcome() && c.wait_snapshots(1);
}

TEST(FightE2e, AWarriorKillsAWolfAtItsCamp) {
  // The middle of the first wolf camp: the wolves there notice him at once.
  ServerProcess server(std::map<std::string, std::string>{{"WZ_SPAWN", "28,-30"}});
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(enter(a, server.url(), "Wolfram"));
  Walker me{a};
  me.sync();

  const auto t0 = std::chrono::steady_clock::now();
  while (a.of_type("xp").empty() &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
    me.sync();
    json wolf = nearest_monster(a, me.x, me.z);
    if (!wolf.is_null()) {
      const double d = me.distance(wolf[2], wolf[3]);
      if (d > 3.0)
        me.step(wolf[2], wolf[3], 2.0);
      else
        a.net.c_skill(0, wolf[0].get<int64_t>());  // refused while the cooldown runs
    }
    loop.run_for(0.05);
  }
  ASSERT_FALSE(a.of_type("xp").empty()) << "no kill within 30 seconds";

  auto casts = a.of_type("cast");
  ASSERT_FALSE(casts.empty());
  EXPECT_EQ(casts[0]["src"], a.my_id);
  EXPECT_EQ(casts[0]["skill"], "slash");
  EXPECT_EQ(casts[0]["hits"].size(), 1u);
  EXPECT_FALSE(a.of_type("mhit").empty());  // the wolves struck back
  EXPECT_EQ(a.of_type("mhit")[0]["pid"], a.my_id);
  // A level-1 hero gets 1.2 x 22 for a level-2 wolf.
  EXPECT_EQ(a.of_type("xp")[0]["amt"], 26);
  ASSERT_TRUE(a.wait_events("loot", 1));
  const int64_t gold = a.of_type("loot")[0]["gold"];
  EXPECT_GE(gold, 1);
  EXPECT_LE(gold, 4);
  ASSERT_TRUE(a.wait_events("inv", 2));
  EXPECT_GE(a.of_type("inv").back()["gold"].get<int64_t>(), gold);
}

TEST(FightE2e, TheCaveBossFallsItsLootIsPickedUpAndItsChestEmptied) {
  // The boss test: the cave holds only its troll, with 200 health and a tenth of its bite.
  ServerProcess server({{"WZ_SPAWN", "-78,80"}, {"WZ_TEST_BOSS", "1"}});
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(enter(a, server.url(), "Hilde"));
  ASSERT_TRUE(a.wait_events("inv", 1));
  const size_t bag_at_start = a.of_type("inv")[0]["bag"].size();
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("dungeon", 1));
  const int slot = a.of_type("dungeon")[0]["slot"];
  EXPECT_EQ(slot, 16);
  ASSERT_TRUE(a.wait_events("chat", 2));
  EXPECT_EQ(a.of_type("chat").back()["text"],
            "Du betrittst die Knochenhöhle. Kalte Luft schlägt dir entgegen.");
  ASSERT_TRUE(server.wait_for_line("[server] dungeon instance 1 in slot 16 for key"));
  const double ox = 600.0 + 200.0 * slot;

  Walker me{a};
  ASSERT_TRUE(a.wait_snapshots(a.snapshots.size() + 2));
  me.sync();
  EXPECT_NEAR(me.x, ox, 1e-6);
  EXPECT_NEAR(me.z, 3.0, 1e-6);

  int64_t troll = 0;
  const auto t0 = std::chrono::steady_clock::now();
  while (a.of_type("chest").empty() &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60)) {
    me.sync();
    json boss = nearest_monster(a, me.x, me.z);
    if (!boss.is_null()) {
      EXPECT_EQ(boss[1], "troll");
      troll = boss[0];
      if (!me.step(boss[2], boss[3], 2.8)) {
        a.net.c_skill(0, troll);
        a.net.c_skill(1, 0);  // the whirl, whenever its cooldown allows
      }
    }
    loop.run_for(0.05);
  }
  ASSERT_FALSE(a.of_type("chest").empty()) << "the troll did not fall within 60 seconds";
  EXPECT_EQ(a.of_type("chest")[0], json({{"t", "chest"}, {"slot", slot}, {"open", false}}));
  // 450 x 1.3 for a troll seven levels above: enough for levels 2 and 3.
  EXPECT_EQ(a.of_type("xp").at(0)["amt"], 585);
  EXPECT_EQ(a.of_type("levelup").size(), 2u);

  // The troll always leaves a piece of gear and a rune for its slayer (one may already lie
  // within reach): walk over them.
  ASSERT_TRUE(a.wait_snapshots(a.snapshots.size() + 2));
  json ground = a.last_snapshot()["g"];
  EXPECT_EQ(ground.size() + a.of_type("pickup").size(), 2u);
  // Always toward the first item the newest snapshot still shows.
  const auto t1 = std::chrono::steady_clock::now();
  while (a.of_type("pickup").size() < 2 &&
         std::chrono::steady_clock::now() - t1 < std::chrono::seconds(20)) {
    me.sync();
    const json& left = a.last_snapshot()["g"];
    if (!left.empty()) me.step(left[0][1], left[0][2], 0.5);
    loop.run_for(0.05);
  }
  auto pickups = a.of_type("pickup");
  ASSERT_EQ(pickups.size(), 2u);
  // The inventory comes after the pickups it reports, perhaps a moment after the second one.
  const auto inv_after_pickups = [&]() -> const json* {
    size_t seen = 0;
    const json* last = nullptr;
    for (const json& e : a.events) {
      if (e["t"] == "pickup") ++seen;
      if (seen == 2 && e["t"] == "inv") last = &e;
    }
    return last;
  };
  ASSERT_TRUE(loop.run_until([&] { return inv_after_pickups() != nullptr; }, WAIT));
  EXPECT_EQ((*inv_after_pickups())["bag"].size(), bag_at_start + 2);
  ASSERT_TRUE(a.wait_snapshots(a.snapshots.size() + 1));
  EXPECT_EQ(a.last_snapshot()["g"].size(), 0u);

  // The chest at the far end of the boss room: gold, materials and two more drops.
  const auto t2 = std::chrono::steady_clock::now();
  while (me.step(ox, 47.0, 0.4) &&
         std::chrono::steady_clock::now() - t2 < std::chrono::seconds(20)) {
    loop.run_for(0.05);
    me.sync();
  }
  loop.run_for(0.2);
  const size_t invs = a.of_type("inv").size();
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("chest", 2));
  EXPECT_EQ(a.of_type("chest")[1],
            json({{"t", "chest"}, {"slot", slot}, {"open", true}, {"gold", 160}}));
  ASSERT_TRUE(a.wait_events("inv", invs + 1));
  EXPECT_EQ(a.of_type("inv")[invs]["mats"]["herb"], 3);
  const size_t errors = a.of_type("error").size();
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("error", errors + 1));
  EXPECT_EQ(a.of_type("error").back()["text"], "Diese Truhe hast du schon geleert.");
}

}  // namespace
}  // namespace wz::e2e
