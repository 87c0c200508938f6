// Worlds sharing one PostgreSQL database (a throwaway cluster): an account is the same in
// both, a hero is in one of them at a time, a killed world's heroes come free once their lease
// has lapsed with what was saved, and the records move between a folder and a database with
// the migration command.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/pg_cluster_support.h"
#include "core/record_store.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

namespace fs = std::filesystem;

// The settings of a world on the database; heroes are saved every second. A lease that must
// not lapse while the world lives is long: a loaded machine may starve its renewals a while.
std::map<std::string, std::string> world_env(const std::string& url, const std::string& name,
                                             const std::string& lease = "60") {
  return {{"WZ_STORE", url},
          {"WZ_WORLD", name},
          {"WZ_LEASE_SECONDS", lease},
          {"WZ_SAVE_INTERVAL", "1"}};
}

// The error texts a client has been sent.
std::vector<std::string> errors(const TestClient& c) {
  std::vector<std::string> out;
  for (const auto& e : c.of_type("error")) out.push_back(e.value("text", ""));
  return out;
}

// After each refusal, asks again (a little later) to enter until the welcome comes.
bool enter_when_free(EventLoop& loop, TestClient& c, const std::string& hero,
                     const std::string& cls) {
  const size_t before = c.of_type("error").size();
  // A refusal that came already is answered at once; else the first one the caller's ask gets.
  size_t answered = before > 0 ? before - 1 : 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(WAIT);
  while (std::chrono::steady_clock::now() < end) {
    if (!c.welcome.is_null()) return true;
    if (const size_t n = c.of_type("error").size(); n > answered) {
      answered = n;
      c.net.c_play(hero, cls, "", json::object());
    }
    loop.run_for(0.3);
  }
  return !c.welcome.is_null();
}

json stored_hero(RecordStore& store, const std::string& key) {
  json out;
  store.read(key, out);
  return out;
}

class StoreWorlds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cluster().available()) GTEST_SKIP() << cluster().why();
    url = cluster().new_database();
  }
  static test::PgCluster& cluster() { return test::PgCluster::shared(); }
  std::string url;
};

TEST_F(StoreWorlds, TwoWorldsShareAnAccountAndRefuseTheSameHeroTwice) {
  ServerProcess north(world_env(url, "nord"));
  ServerProcess south(world_env(url, "sued"));
  ASSERT_TRUE(north.running() && south.running());
  EXPECT_TRUE(north.has_line("[server] records in postgresql:///"));
  EventLoop loop;
  TestClient a(loop), b(loop);
  ASSERT_TRUE(a.connect(north.url()));
  ASSERT_TRUE(b.connect(south.url()));
  a.net.c_join("Wanderer", "warrior", "", "pw1234");
  ASSERT_TRUE(a.wait_welcome());

  // The same account in the other world: its password, its hero list, but not its hero.
  b.net.c_login("Wanderer", "falsch12");
  ASSERT_TRUE(b.wait_events("error", 1));
  b.net.c_login("Wanderer", "pw1234");
  ASSERT_TRUE(b.wait_events("heroes", 1));
  EXPECT_EQ(b.of_type("heroes")[0]["list"][0]["name"], "Wanderer");
  b.net.c_play("Wanderer", "warrior", "", json::object());
  ASSERT_TRUE(b.wait_events("error", 2));
  EXPECT_EQ(errors(b).back(),
            "Dieser Held ist gerade in einer anderen Welt unterwegs. Bitte versuche es später "
            "noch einmal.");
  EXPECT_TRUE(south.wait_for_line("[server] Wanderer is in another world (nord:"));
  EXPECT_TRUE(b.welcome.is_null());
  // A second hero of the account may enter there.
  b.net.c_play("Suedheld", "mage", "", json::object());
  ASSERT_TRUE(b.wait_welcome());

  // Once the hero has left the first world, the second lets him in.
  a.net.close();
  ASSERT_TRUE(north.wait_for_line("[server] leave Wanderer"));
  TestClient c(loop);
  ASSERT_TRUE(c.connect(south.url()));
  c.net.c_join("Wanderer", "warrior", "", "pw1234");
  EXPECT_TRUE(enter_when_free(loop, c, "Wanderer", "warrior"))
      << (errors(c).empty() ? "" : errors(c).back());
  EXPECT_EQ(north.stop(), 0);
  EXPECT_EQ(south.stop(), 0);
}

TEST_F(StoreWorlds, AKilledWorldsHeroEntersTheOtherOnceItsLeaseLapsedWithWhatWasSaved) {
  std::string error;
  auto store = open_record_store({url, "test", 0}, error);
  ASSERT_TRUE(store) << error;
  ServerProcess north(world_env(url, "nord", "4"));
  ServerProcess south(world_env(url, "sued", "4"));
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(north.url()));
  a.net.c_join("Laeufer", "ranger", "", "pw1234");
  ASSERT_TRUE(a.wait_welcome());
  json me = a.next_me();
  ASSERT_FALSE(me.is_null());
  // A step the save of the next second takes along.
  loop.run_for(1.2);
  const double z = me["z"].get<double>() + 3.0;
  a.net.c_move(GroundPos(float(me["x"].get<double>()), float(z)), 0.0, me["seq"]);
  ASSERT_TRUE(loop.run_until(
      [&] { return std::abs(stored_hero(*store, "laeufer.json").value("z", 0.0) - z) < 0.01; },
      WAIT));

  north.stop(5.0, SIGKILL);  // no say in its end: -1 as for a kill
  TestClient b(loop);
  ASSERT_TRUE(b.connect(south.url()));
  b.net.c_join("Laeufer", "ranger", "", "pw1234");
  // Refused, and asked again, until the lease of the dead world has lapsed (4 s).
  ASSERT_TRUE(enter_when_free(loop, b, "Laeufer", "ranger"))
      << (errors(b).empty() ? "" : errors(b).back()) << " (" << errors(b).size() << " refusals)";
  for (const std::string& refusal : errors(b))
    EXPECT_EQ(refusal.rfind("Dieser Held ist gerade in einer anderen Welt", 0), 0u) << refusal;
  json there = b.next_me();
  ASSERT_FALSE(there.is_null());
  EXPECT_NEAR(there["z"].get<double>(), z, 0.01);
  EXPECT_EQ(south.stop(), 0);
}

TEST_F(StoreWorlds, MigratingAFolderIntoTheDatabaseAndBackKeepsEveryRecordAsItWas) {
  // A folder a server has written: an account, two heroes, one of them deleted.
  const fs::path back = fs::temp_directory_path() / ("wz_migrated_" + std::to_string(getpid()));
  fs::remove_all(back);
  std::string folder;
  {
    ServerProcess server;
    folder = server.data_dir();
    EventLoop loop;
    TestClient a(loop);
    ASSERT_TRUE(a.connect(server.url()));
    a.net.c_join("Wandrer", "mage", "", "pw1234");
    ASSERT_TRUE(a.wait_welcome());
    ASSERT_TRUE(server.wait_for_file("wandrer.json"));
    EXPECT_EQ(server.stop(), 0);
    // The harness keeps no folder of its own once the server is gone: a copy to work on.
    fs::copy(folder, back.string() + "-from", fs::copy_options::recursive);
  }
  const std::string from = back.string() + "-from";
  ProgramRun in = run_program({"--migrate-store", from, url}, {});
  EXPECT_EQ(in.status, 0) << in.output;
  EXPECT_NE(in.output.find("[store] copied "), std::string::npos) << in.output;
  // Into a database that holds records already: refused, nothing copied.
  ProgramRun twice = run_program({"--migrate-store", from, url}, {});
  EXPECT_EQ(twice.status, 1) << twice.output;
  EXPECT_NE(twice.output.find("nothing copied"), std::string::npos) << twice.output;

  // The world on the database knows the hero and its password.
  {
    ServerProcess world(world_env(url, "nord"));
    EventLoop loop;
    TestClient a(loop);
    ASSERT_TRUE(a.connect(world.url()));
    a.net.c_login("Wandrer", "pw1234");
    ASSERT_TRUE(a.wait_events("heroes", 1));
    EXPECT_EQ(a.of_type("heroes")[0]["list"][0]["name"], "Wandrer");
    EXPECT_EQ(world.stop(), 0);
  }
  ProgramRun out = run_program({"--migrate-store", url, back.string()}, {});
  EXPECT_EQ(out.status, 0) << out.output;
  // The login above saved the account again (a new token): every other record is as it was.
  std::map<std::string, std::string> before = test::folder_files(from),
                                     after = test::folder_files(back.string());
  EXPECT_EQ(after.count("accounts/wandrer.json"), 1u);
  for (auto* m : {&before, &after}) {
    m->erase("accounts/wandrer.json");
    m->erase("accounts/wandrer.json.bak");
  }
  EXPECT_EQ(after, before);
  EXPECT_FALSE(before.empty());
  ProgramRun usage = run_program({"--migrate-store", from}, {});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.output.find("usage: wolkenzinn --migrate-store FROM TO"), std::string::npos);
  fs::remove_all(back);
  fs::remove_all(from);
}

}  // namespace
}  // namespace wz::e2e
