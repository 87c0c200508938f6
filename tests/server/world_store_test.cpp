// A world on a database shared with other worlds: the hero's lease decides who may keep him.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include "core/pg_cluster_support.h"
#include "core/record_store.h"
#include "server/world_support.h"

namespace wz::test {
namespace {

TEST(WorldOnADatabase, AHeroAnotherWorldTookMeanwhileIsTakenOutUnsaved) {
  PgCluster& cluster = PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  const std::string url = cluster.new_database();
  std::string error;
  WorldFixture f;
  f.store = open_record_store({url, "nord", 6.0}, error);
  ASSERT_TRUE(f.store) << error;
  f.restart();
  Hero& ada = f.enter(7, "Ada");
  ada.gold = 500;
  // The database was away longer than the lease, and another world let Ada in meanwhile.
  PGconn* pg = PQconnectdb(url.c_str());
  PQclear(PQexec(pg, "UPDATE wz_leases SET world = 'sued:1:x' WHERE hero = 'ada'"));
  PQfinish(pg);
  f.ticks(20);  // the next renewal
  EXPECT_EQ(f.world->players.count(7), 0u);
  const auto errors = f.transport.events(7, "error");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back()["text"],
            "Dein Held ist jetzt in einer anderen Welt unterwegs. Diese Verbindung wird getrennt.");
  EXPECT_TRUE(f.log.contains("Ada was taken by another world"));
  json stored;
  ASSERT_TRUE(f.store->read("ada.json", stored));
  EXPECT_NE(stored.value("gold", 0), 500);  // the other world's progress stays
  // Entering again here is refused while the other world holds her.
  f.transport.sent.clear();
  deliver(*f.world, 8, CallId::c_join, {"Ada", "warrior", "", "geheim1"});
  const auto refused = f.transport.events(8, "error");
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back()["text"], TEXT_HERO_ELSEWHERE);
}

// Ticks until the peer has an event of one of the types, for at most about 15 s.
bool tick_until(WorldFixture& f, PeerId peer, std::initializer_list<const char*> types) {
  for (int i = 0; i < 3000; ++i) {
    for (const char* type : types)
      if (!f.transport.events(peer, type).empty()) return true;
    f.ticks(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void exec(PGconn* pg, const char* sql) {
  PGresult* r = PQexec(pg, sql);
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
  PQclear(r);
}

TEST(WorldOnADatabase, LoginAndEntryWaitForAHangingOrGoneDatabaseOffTheTick) {
  PgCluster& cluster = PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  const std::string url = cluster.new_database();
  std::string error;
  WorldFixture f;
  f.auth_threads = 2;
  f.store_threads = 2;
  f.save_thread = true;
  f.store = open_record_store({url, "nord", 60.0}, error);
  ASSERT_TRUE(f.store) << error;
  f.restart();
  deliver(*f.world, 1, CallId::c_join, {"Ada", "warrior", "", "geheim1"});
  ASSERT_TRUE(tick_until(f, 1, {"inv"}));
  f.world->on_leave(1);
  f.world->flush_saves();

  // Another connection holds the records' table, so every read waits for it. The calls come
  // back at once without an answer: the reads wait on the store's readers, not on the tick.
  deliver(*f.world, 2, CallId::c_login, {"Ada", "geheim1"});
  ASSERT_TRUE(tick_until(f, 2, {"heroes"}));
  PGconn* pg = PQconnectdb(url.c_str());
  exec(pg, "BEGIN");
  exec(pg, "LOCK TABLE wz_records IN ACCESS EXCLUSIVE MODE");
  deliver(*f.world, 2, CallId::c_play, {"Ada", "warrior", "", json::object()});
  deliver(*f.world, 3, CallId::c_join, {"Bert", "mage", "", "geheim1"});
  EXPECT_EQ(f.transport.count(2, CallId::s_welcome), 0);
  EXPECT_TRUE(f.transport.events(2, "error").empty());
  EXPECT_TRUE(f.transport.events(3).empty());
  EXPECT_EQ(f.world->logins_pending(), 2u);
  // An operator's command that needs the account is answered later, too.
  std::vector<std::string> replies;
  f.world->admin_command(
      "unban Cleo", "console", [&](const std::string& text) { replies.push_back(text); }, true);
  EXPECT_TRUE(replies.empty());
  f.ticks(10);
  exec(pg, "COMMIT");
  PQfinish(pg);
  ASSERT_TRUE(tick_until(f, 2, {"inv"}));
  ASSERT_TRUE(tick_until(f, 3, {"inv"}));
  for (int i = 0; i < 3000 && replies.empty(); ++i) {
    f.ticks(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(replies, std::vector<std::string>{"Kein Konto namens Cleo gefunden."});
  EXPECT_NE(f.world->hero(2), nullptr);
  EXPECT_NE(f.world->hero(3), nullptr);
  f.world->on_leave(2);
  f.world->on_leave(3);
  f.world->flush_saves();

  // A database that is gone: the same, and the answer (at a later tick) is the refusal.
  ASSERT_TRUE(cluster.stop());
  f.transport.clear();
  deliver(*f.world, 4, CallId::c_join, {"Ada", "warrior", "", "geheim1"});
  EXPECT_TRUE(f.transport.events(4).empty());
  ASSERT_TRUE(tick_until(f, 4, {"error"}));
  EXPECT_EQ(f.transport.events(4, "error").back()["text"], TEXT_STORE_DOWN);
  EXPECT_EQ(f.world->hero(4), nullptr);
  ASSERT_TRUE(cluster.start());
  // Back: a later try gets in (a lost connection is tried again after a second).
  bool in = false;
  for (PeerId peer = 5; peer < 40 && !in; ++peer) {
    deliver(*f.world, peer, CallId::c_join, {"Ada", "warrior", "", "geheim1"});
    ASSERT_TRUE(tick_until(f, peer, {"inv", "error"}));
    in = f.world->hero(peer) != nullptr;
    if (!in) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(in);
}

}  // namespace
}  // namespace wz::test
