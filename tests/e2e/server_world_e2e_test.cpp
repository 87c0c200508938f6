// The server program end to end, over real WebSocket connections: accounts and tokens, the hero
// list, creating, deleting and entering heroes, takeover by a second connection, the push-out
// at the lake, a gate's level limit, the first quest giver, and the save on a stop signal.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

TEST(ServerWorldE2e, AccountsTokensHeroesAndTakeover) {
  ServerProcess server;
  EventLoop loop;

  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_login("Eike", "pw12");
  ASSERT_TRUE(a.wait_events("heroes", 1));
  json heroes = a.of_type("heroes")[0];
  EXPECT_EQ(heroes["account"], "Eike");
  EXPECT_EQ(heroes["list"], json::array());
  EXPECT_EQ(heroes["max"], 4);
  const std::string first_token = heroes["token"];

  a.net.c_play("Eike", "warrior", "", {{"cape", 2}, {"helm", false}});
  ASSERT_TRUE(a.wait_welcome());
  EXPECT_EQ(a.welcome["name"], "Eike");
  EXPECT_EQ(a.welcome["token"], first_token);
  ASSERT_TRUE(a.wait_events("inv", 1));
  EXPECT_EQ(a.of_type("chat").at(0)["text"], "Eike hat Lindquell betreten.");
  ASSERT_TRUE(a.wait_snapshots(1));
  ASSERT_EQ(a.last_snapshot()["p"].size(), 1u);
  EXPECT_EQ(a.last_snapshot()["p"][0][0], a.my_id);
  EXPECT_EQ(a.last_snapshot()["p"][0][13], 2);
  EXPECT_TRUE(server.wait_for_line("[server] join Eike (warrior/) as peer"));

  // Five wrong passwords: five refusals, then the connection is closed.
  TestClient b(loop);
  ASSERT_TRUE(b.connect(server.url()));
  // One at a time: a connection has one password check under way, further logins meanwhile
  // are not taken.
  for (int i = 0; i < 5; ++i) {
    b.net.c_login("Eike", "falsch");
    ASSERT_TRUE(b.wait_events("error", size_t(i + 1)));
  }
  ASSERT_TRUE(b.wait_closed());
  ASSERT_EQ(b.of_type("error").size(), 5u);
  EXPECT_EQ(b.of_type("error")[0]["text"], "Falsches Passwort für diesen Helden.");

  // A token logs in and sees the hero; entering it takes over the first connection.
  TestClient c(loop);
  ASSERT_TRUE(c.connect(server.url()));
  c.net.c_login("eike", "tok:" + first_token);
  ASSERT_TRUE(c.wait_events("heroes", 1));
  json list = c.of_type("heroes")[0]["list"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], json({{"name", "Eike"},
                           {"cls", "warrior"},
                           {"sec", ""},
                           {"level", 1},
                           {"look", {{"cape", 2}, {"helm", false}}}}));
  c.net.c_play("Eike", "warrior", "", json::object());
  ASSERT_TRUE(c.wait_welcome());
  ASSERT_TRUE(a.wait_closed());
  EXPECT_TRUE(server.wait_for_line("[server] Eike logs in again: old session"));

  // Two more logins push the first token out: three are kept.
  for (int i = 0; i < 2; ++i) {
    TestClient more(loop);
    ASSERT_TRUE(more.connect(server.url()));
    more.net.c_login("Eike", "pw12");
    ASSERT_TRUE(more.wait_events("heroes", 1));
  }
  TestClient d(loop);
  ASSERT_TRUE(d.connect(server.url()));
  d.net.c_login("Eike", "tok:" + first_token);
  ASSERT_TRUE(d.wait_events("error", 1));
  EXPECT_EQ(d.of_type("error")[0]["text"], "Login abgelaufen, bitte Passwort eingeben.");

  // A second hero, created on another connection (taking over again), then deleted from a
  // third while it is still being played.
  TestClient e(loop);
  ASSERT_TRUE(e.connect(server.url()));
  e.net.c_login("Eike", "pw12");
  ASSERT_TRUE(e.wait_events("heroes", 1));
  e.net.c_play("Zweitheld", "mage", "ranger", json::object());
  ASSERT_TRUE(e.wait_welcome());
  ASSERT_TRUE(c.wait_closed());
  // The server's writer thread puts the file on disk right after the welcome.
  EXPECT_TRUE(loop.run_until([&] { return server.file_exists("zweitheld.json"); }, WAIT));

  TestClient g(loop);
  ASSERT_TRUE(g.connect(server.url()));
  g.net.c_login("Eike", "pw12");
  ASSERT_TRUE(g.wait_events("heroes", 1));
  EXPECT_EQ(g.of_type("heroes")[0]["list"].size(), 2u);
  g.net.c_delete_hero("zweitheld");
  ASSERT_TRUE(g.wait_events("heroes", 2));
  EXPECT_EQ(g.of_type("heroes")[1]["list"].size(), 1u);
  ASSERT_TRUE(e.wait_closed());
  EXPECT_FALSE(server.file_exists("zweitheld.json"));
  EXPECT_TRUE(server.wait_for_line("[server] account Eike deleted hero Zweitheld"));
  EXPECT_TRUE(loop.run_until(
      [&] { return server.read_file("accounts/eike.json")["heroes"] == json::array({"Eike"}); },
      WAIT));
}

TEST(ServerWorldE2e, WalkingIntoTheLakeEndsOnItsShore) {
  ServerProcess server(std::map<std::string, std::string>{{"WZ_SPAWN", "40,22"}});
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_join("Ufer", "ranger", "", "pw12");
  ASSERT_TRUE(a.wait_welcome());
  json me = a.next_me();
  ASSERT_FALSE(me.is_null());
  const int64_t seq = me["seq"];
  EXPECT_DOUBLE_EQ(me["x"].get<double>(), 40.0);

  // A second's walk toward the lake's middle, reported at once after a pause.
  loop.run_for(1.2);
  const double z0 = me["z"].get<double>();
  a.net.c_move(GroundPos(40.0f, 30.0f), 0.0, seq);
  // The first snapshot that shows the step, however late a loaded machine brings it.
  ASSERT_TRUE(
      loop.run_until([&] { return a.last_snapshot()["me"]["z"].get<double>() != z0; }, WAIT));
  me = a.last_snapshot()["me"];
  const double dx = me["x"].get<double>() - 40.0, dz = me["z"].get<double>() - 42.0;
  EXPECT_GE(std::sqrt(dx * dx + dz * dz), 15.5 - 1e-6);
  EXPECT_LT(me["z"].get<double>(), 27.0);
  EXPECT_GT(me["z"].get<double>(), 22.0);
  EXPECT_EQ(me["seq"], seq);  // pushed out, not corrected

  // A report far beyond the allowance is shortened and the number goes up.
  a.net.c_move(GroundPos(40.0f, -60.0f), 0.0, seq);
  ASSERT_TRUE(loop.run_until([&] { return a.last_snapshot()["me"]["seq"] != seq; }, WAIT));
  me = a.last_snapshot()["me"];
  EXPECT_EQ(me["seq"], seq + 1);
  EXPECT_GT(me["z"].get<double>(), 10.0);

  // The stop signal saves the hero where he stands.
  const double z = me["z"].get<double>();
  EXPECT_EQ(server.stop(), 0);
  json saved = server.read_file("ufer.json");
  EXPECT_NEAR(saved["z"].get<double>(), z, 1e-6);
}

TEST(ServerWorldE2e, TheFrostGateHoldsBackALowHero) {
  ServerProcess server(std::map<std::string, std::string>{{"WZ_SPAWN", "-400,-76"}});
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_join("Wandrer", "mage", "", "pw12");
  ASSERT_TRUE(a.wait_welcome());
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("error", 1));
  EXPECT_EQ(a.of_type("error")[0]["text"], "Der Frostgrat ist erst ab Stufe 10 zu bezwingen.");
  loop.run_for(0.5);  // and half a second later still no journey
  EXPECT_TRUE(a.of_type("zone").empty());
}

TEST(ServerWorldE2e, ThePassGateLeadsToTheHighlandAndBack) {
  ServerProcess server(std::map<std::string, std::string>{{"WZ_SPAWN", "0,-100"}});
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_join("Reisende", "warrior", "", "pw12");
  ASSERT_TRUE(a.wait_welcome());
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("zone", 1));
  EXPECT_EQ(a.of_type("zone")[0]["zone"], 1);
  json me = a.next_me();
  EXPECT_NEAR(me["x"].get<double>(), -400.0, 1.0);
  EXPECT_NEAR(me["z"].get<double>(), 74.0, 1.0);
  EXPECT_TRUE(server.wait_for_line("[server] Reisende travels to zone 1"));

  // The way back stands six metres south of the arrival: one step toward it, then through.
  loop.run_for(0.3);
  a.net.c_move(GroundPos(float(me["x"].get<double>()), 76.0f), 0.0, me["seq"]);
  loop.run_for(0.1);
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("zone", 2));
  EXPECT_EQ(a.of_type("zone")[1]["zone"], 0);
  me = a.next_me();
  EXPECT_NEAR(me["x"].get<double>(), 0.0, 1.0);
  EXPECT_NEAR(me["z"].get<double>(), -98.0, 1.0);
}

TEST(ServerWorldE2e, TheCaptainOffersTheFirstQuest) {
  ServerProcess server;
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_join("Lerner", "warrior", "", "pw12");
  ASSERT_TRUE(a.wait_welcome());
  json me = a.next_me();
  ASSERT_FALSE(me.is_null());
  EXPECT_EQ(me["qgiver"], "Hauptmann Edrik");
  EXPECT_EQ(me["qready"], true);

  // Walk from the spawn point toward the captain at (-4, -3) as a client does: small steps, 15
  // reports a second, adopting the server's position whenever it corrects.
  double x = me["x"], z = me["z"];
  int64_t seq = me["seq"];
  const double tx = -3.0, tz = 1.0;
  for (int i = 0; i < 60; ++i) {
    double dx = tx - x, dz = tz - z, d = std::sqrt(dx * dx + dz * dz);
    if (d < 0.2) break;
    double step = std::min(0.4, d);
    x += dx / d * step;
    z += dz / d * step;
    a.net.c_move(GroundPos(float(x), float(z)), std::atan2(dx, dz), seq);
    loop.run_for(1.0 / 15);
    const json& s = a.last_snapshot();
    if (!s.is_null() && s["me"]["seq"] != seq) {
      seq = s["me"]["seq"];
      x = s["me"]["x"];
      z = s["me"]["z"];
    }
  }
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("dialog", 1));
  json dialog = a.of_type("dialog")[0];
  EXPECT_EQ(dialog["title"], "Füchse vor dem Tor");
  EXPECT_TRUE(dialog["text"].get<std::string>().ends_with("[Quest angenommen]"));
  me = a.next_me();
  EXPECT_EQ(me["quest"]["title"], "Füchse vor dem Tor");
  EXPECT_EQ(me["quest"]["need"], 5);
  a.net.c_interact();
  ASSERT_TRUE(a.wait_events("dialog", 2));
  EXPECT_EQ(a.of_type("dialog")[1]["text"], "Noch 5 von 5. Ich zähle auf dich.");
}

}  // namespace
}  // namespace wz::e2e
