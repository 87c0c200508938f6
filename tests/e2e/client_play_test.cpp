// Playing with the real game client end to end: the program against the real server on
// loopback, headless on the software renderer, driven by an input script through its own input
// actions. A ranger enters beside a wolf camp, walks, targets and shoots; a second player on a
// plain connection walks beside it. Each sees the other move, the shot reaches the server as a
// cast, and the picture shows the hero, the target's ring and the on-screen controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

// The other hero's place as the game view held it in each "[shot] view" line.
std::vector<std::pair<double, double>> seen_positions(const std::string& output,
                                                      const std::string& name) {
  std::vector<std::pair<double, double>> out;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("[shot] view", 0) != 0) continue;
    const size_t at = line.find(":" + name + "@");
    if (at == std::string::npos) {
      out.emplace_back(NAN, NAN);
      continue;
    }
    double x = 0, z = 0;
    std::sscanf(line.c_str() + at + name.size() + 2, "%lf,%lf", &x, &z);
    out.emplace_back(x, z);
  }
  return out;
}

int64_t target_of(const std::string& output) {
  const size_t at = output.rfind("[shot] view");
  if (at == std::string::npos) return 0;
  const size_t t = output.find(" target ", at);
  return t == std::string::npos ? 0 : std::atoll(output.c_str() + t + 8);
}

TEST(ClientPlay, ARangerWalksTargetsAndShootsBesideAnotherPlayer) {
  WZ_REQUIRE_CLIENT();
  // South of the first wolf camp: its wolves are in sight and notice the heroes.
  ServerProcess server(std::map<std::string, std::string>{{"WZ_SPAWN", "28,-16"}});
  char tmpl[] = "/tmp/wz_play_XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;

  EventLoop loop;
  TestClient other(loop);
  ASSERT_TRUE(other.connect(server.url()));
  other.net.c_login("Bruni", "geheim1");
  ASSERT_TRUE(other.wait_events("heroes", 1));
  other.net.c_play("Bruni", "warrior", "", json::object());
  ASSERT_TRUE(other.wait_welcome());
  ASSERT_TRUE(other.wait_snapshots(1));

  ClientRun run;
  std::thread client([&] {
    run = run_client(
        {"--url", server.url(), "--shot", dir + "/play.png", "--name", "Robin", "--cls", "ranger",
         "--touch", "--keys", "move_up:0.8 wait:0.5 skill_0 wait:0.6 skill_0 wait:1.2"},
        dir + "/home");
  });
  // Meanwhile the other player walks a slow circle in front of the camp. One turn takes longer
  // than the test, so no two moments see it in the same place (pacing to and fro did, now and
  // then, when the two looks fell on the same spot of the way there and back).
  const double cx = 28.0, cz = -16.0, radius = 3.0, turn = 24.0;
  double x = cx, z = cz;
  int64_t seq = 0;
  std::vector<std::pair<double, double>> robin;  // the ranger's rows as the other one sees them
  int64_t robin_id = 0;
  const auto t0 = std::chrono::steady_clock::now();
  std::atomic<bool> done = false;
  std::thread watch([&] {
    client.join();
    done = true;
  });
  size_t read = 0;
  while (!done && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(110)) {
    loop.run_for(0.06);
    for (; read < other.snapshots.size(); ++read) {
      const json& s = other.snapshots[read];
      const json& me = s["me"];
      if (me["seq"].get<int64_t>() != seq) {
        seq = me["seq"].get<int64_t>();
        x = me["x"].get<double>();
        z = me["z"].get<double>();
      }
      for (const json& row : s["p"])
        if (row[1] == "Robin") {
          robin_id = row[0].get<int64_t>();
          robin.emplace_back(row[3].get<double>(), row[4].get<double>());
        }
    }
    // Toward the circle's point of the moment, no faster than a walker.
    const double a = 6.283185307179586 *
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                     turn;
    double dx = cx + radius * std::cos(a) - x, dz = cz + radius * std::sin(a) - z;
    const double d = std::hypot(dx, dz);
    if (d > 0.35) {
      dx *= 0.35 / d;
      dz *= 0.35 / d;
    }
    x += dx;
    z += dz;
    other.net.c_move({float(x), float(z)}, 0.0, seq);
  }
  watch.join();

  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("[shot] saved " + dir + "/play.png"), std::string::npos) << run.output;
  EXPECT_TRUE(server.wait_for_line("[server] join Robin (ranger/mage)"));

  // The other player saw the ranger walk about five metres toward the camp.
  ASSERT_GT(robin_id, 0) << "the ranger never came into view";
  ASSERT_GE(robin.size(), 2u);
  double walked = 0;
  for (const auto& p : robin)
    walked = std::max(walked,
                      std::hypot(p.first - robin.front().first, p.second - robin.front().second));
  EXPECT_GT(walked, 3.0);
  EXPECT_LT(walked, 8.0);
  // And the ranger's view followed the other one pacing.
  const auto bruni = seen_positions(run.output, "Bruni");
  ASSERT_EQ(bruni.size(), 2u) << run.output;
  ASSERT_FALSE(std::isnan(bruni[0].first)) << run.output;
  ASSERT_FALSE(std::isnan(bruni[1].first)) << run.output;
  EXPECT_GT(std::abs(bruni[1].first - bruni[0].first) + std::abs(bruni[1].second - bruni[0].second),
            0.3)
      << run.output;

  // The shot left the client as a skill use the server took: a cast of "shot" around it.
  // The client is done; its last cast may still be on its way to the other player.
  const auto casts = [&] {
    int n = 0;
    for (const json& e : other.of_type("cast"))
      if (e["src"] == robin_id && e["skill"] == "shot") ++n;
    return n;
  };
  loop.run_until([&] { return casts() >= 1; }, WAIT);
  EXPECT_GE(casts(), 1) << run.output;
  EXPECT_NE(target_of(run.output), 0) << run.output;

  // The picture: the ranger's green in the middle, the target's golden ring above a monster,
  // the joystick's ring at the bottom left and the round buttons at the bottom right.
  Picture p;
  ASSERT_TRUE(load_png(dir + "/play.png", p));
  EXPECT_GT(census(p).colours, 1000u);
  EXPECT_GT(near_colour(p, 50, 140, 55, 40, 540, 300, 740, 560), 150) << "the hero";
  EXPECT_GT(near_colour(p, 255, 230, 77, 30, 0, 0, 1280, 720), 20) << "the target's ring";
  EXPECT_GT(near_colour(p, 230, 189, 107, 50, 0, 420, 380, 720), 100) << "the joystick";
  EXPECT_GT(near_colour(p, 230, 189, 107, 50, 900, 380, 1280, 720), 300) << "the buttons";

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace wz::e2e
