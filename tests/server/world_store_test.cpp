// A world on a database shared with other worlds: the hero's lease decides who may keep him.
#include <gtest/gtest.h>
#include <libpq-fe.h>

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

}  // namespace
}  // namespace wz::test
