// The writer of hero and account files: with its thread it must leave the files exactly as
// writing in the call would, and everything handed over must be visible before it is on disk.
#include "server/save_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "core/log.h"
#include "core/pg_cluster_support.h"
#include "core/record_store.h"
#include "core/store.h"

namespace wz {
namespace {

namespace fs = std::filesystem;

class SaveWriterTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("wz_saves_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "ada.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  static json rec(int gold) { return json{{"name", "Ada"}, {"gold", gold}}; }

  fs::path dir;
  std::string path;
};

TEST_P(SaveWriterTest, TheLastVersionHandedOverEndsOnDiskAndIsSeenBeforeIt) {
  SaveWriter w(GetParam());
  EXPECT_EQ(w.threaded(), GetParam());
  EXPECT_FALSE(w.exists(path));
  for (int i = 1; i <= 200; ++i) {
    w.write(path, rec(i));
    // Whether or not the thread got to it yet, the world reads what it handed over.
    ASSERT_EQ(w.read(path)["gold"], i);
    ASSERT_TRUE(w.exists(path));
  }
  w.flush();
  EXPECT_EQ(Store::read(path)["gold"], 200);
  EXPECT_LE(w.written(), 200u);
  EXPECT_GE(w.written(), 1u);  // versions replaced while waiting are never written
}

TEST_P(SaveWriterTest, RetiringWaitsForThePendingWriteSoNoLiveFileComesBack) {
  SaveWriter w(GetParam());
  w.write(path, rec(1));
  w.write(path, rec(2));
  w.retire(path, ".deleted-7");
  w.flush();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Store::read(path + ".deleted-7")["gold"], 2);
  EXPECT_FALSE(w.exists(path));
  // The name is free again: a new record with the same text is written, not skipped.
  w.write(path, rec(2));
  w.flush();
  EXPECT_EQ(Store::read(path)["gold"], 2);
}

TEST_P(SaveWriterTest, AnUnchangedRecordIsSkippedOnceTheFileHasItsBackup) {
  SaveWriter w(GetParam());
  w.write(path, rec(5));
  w.flush();
  EXPECT_FALSE(fs::exists(path + ".bak"));
  w.write(path, rec(5));  // written: the backup is made
  w.flush();
  EXPECT_TRUE(fs::exists(path + ".bak"));
  EXPECT_EQ(w.unchanged(), 0u);
  w.write(path, rec(5));
  w.flush();
  EXPECT_EQ(w.unchanged(), 1u);
  EXPECT_EQ(w.written(), 2u);
  w.write(path, rec(6));
  w.flush();
  EXPECT_EQ(Store::read(path)["gold"], 6);
  EXPECT_EQ(Store::read(path + ".bak")["gold"], 5);
}

TEST_P(SaveWriterTest, EndingTheWriterWritesEverythingStillWaiting) {
  {
    SaveWriter w(GetParam());
    for (int i = 0; i < 50; ++i)
      w.write((dir / ("h" + std::to_string(i) + ".json")).string(), rec(i));
  }
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(Store::read((dir / ("h" + std::to_string(i) + ".json")).string())["gold"], i) << i;
}

TEST_P(SaveWriterTest, AConfirmedWriteReportsWhetherTheRecordIsOnDisk) {
  SaveWriter w(GetParam());
  std::vector<std::pair<std::string, bool>> told;
  auto note = [&](const std::string& what) {
    return [&told, what](bool ok) { told.push_back({what, ok}); };
  };
  // Written even when unchanged: the caller is told about this very record.
  w.write(path, rec(1));
  w.flush();
  w.write_confirmed(path, rec(1), note("same"));
  w.write_confirmed((dir / "no" / "such.json").string(), rec(2), note("nowhere"));
  w.write_confirmed(path, rec(3), note("newer"));
  w.flush();
  w.poll();
  ASSERT_EQ(told.size(), 3u);
  for (const auto& [what, ok] : told) EXPECT_EQ(ok, what != "nowhere") << what;
  EXPECT_EQ(Store::read(path), rec(3));
  EXPECT_EQ(w.poll(), 0u);
}

// A folder where the temporary file should go makes every write of the path fail (root ignores
// permissions, so a full disk is played this way); removing it is the space coming back.
TEST_P(SaveWriterTest, AFailedWriteIsNeverTakenForDoneAndIsRetriedUntilItLands) {
  SaveWriter w(GetParam());
  fs::create_directories(path + ".tmp/blocker");
  w.write(path, rec(3));
  w.flush();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(w.failures(), 1u);
  EXPECT_EQ(w.failing(), 1u);
  SaveWriter::News news = w.take_news();
  EXPECT_EQ(news.failed, std::vector<std::string>{path});
  // The world keeps seeing the version it handed over, not what the disk still lacks.
  EXPECT_EQ(w.read(path)["gold"], 3);
  EXPECT_TRUE(w.exists(path));

  fs::remove_all(path + ".tmp");
  const auto t0 = std::chrono::steady_clock::now();
  while (w.failing() > 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
    if (!GetParam()) w.retry_failed();  // the thread retries by itself
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  w.flush();
  EXPECT_EQ(w.failing(), 0u);
  EXPECT_EQ(Store::read(path)["gold"], 3);
  EXPECT_EQ(w.take_news().recovered, std::vector<std::string>{path});
}

TEST_P(SaveWriterTest, ANewerVersionReplacesTheFailedOneAndAnOldOneNeverComesBack) {
  SaveWriter w(GetParam());
  fs::create_directories(path + ".tmp/blocker");
  w.write(path, rec(1));
  w.flush();
  EXPECT_EQ(w.failing(), 1u);
  fs::remove_all(path + ".tmp");
  w.write(path, rec(2));
  w.flush();
  w.retry_failed();
  w.flush();
  EXPECT_EQ(w.failing(), 0u);
  EXPECT_EQ(Store::read(path)["gold"], 2);
}

INSTANTIATE_TEST_SUITE_P(InTheCallAndOnTheThread, SaveWriterTest, ::testing::Bool());

using test::eventually;

// The stores of two worlds on a new database of the cluster; `other` empty (and `error` set)
// when they cannot be had.
struct TwoWorlds {
  explicit TwoWorlds(test::PgCluster& cluster, double lease = 0) : url(cluster.new_database()) {
    mine = open_record_store({url, "nord", lease}, error);
    if (mine) other = open_record_store({url, "sued", lease}, error);
  }
  std::string url, error;
  std::shared_ptr<RecordStore> mine, other;
};

// A database that goes away under the writer: the saves fail and say so, the newest version is
// stored once it is back, and the hero's lease is given back only after that, so another world
// never loads the older progress.
TEST(SaveWriterDatabase, SavesFailTruthfullyWhileTheDatabaseIsGoneAndLandWhenItReturns) {
  test::PgCluster cluster;  // its own: this test stops it
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink([](const char*) {});
  const TwoWorlds worlds(cluster);
  ASSERT_TRUE(worlds.other) << worlds.error;
  const std::shared_ptr<RecordStore>& mine = worlds.mine;
  RecordStore* other = worlds.other.get();
  auto gold = [&] {
    json v;
    return other->read("ada.json", v) ? v.value("gold", -1) : -2;
  };
  {
    SaveWriter w(true, mine);
    ASSERT_EQ(w.take_lease("ada.json").kind, LeaseAnswer::granted);
    w.write("ada.json", json{{"gold", 1}});
    w.flush();
    ASSERT_EQ(gold(), 1);

    ASSERT_TRUE(cluster.stop());
    w.write("ada.json", json{{"gold", 2}});
    w.release_after("ada.json");  // the hero leaves while his save cannot be stored
    ASSERT_TRUE(eventually([&] { return w.failing() == 1; }));
    EXPECT_EQ(w.take_news().failed, std::vector<std::string>{"ada.json"});
    EXPECT_EQ(w.read("ada.json")["gold"], 2);  // the world goes on with the newest version

    ASSERT_TRUE(cluster.start());
    // Until the newest version is stored, the hero stays this world's.
    ASSERT_TRUE(eventually([&] { return gold() >= 1; }));
    const LeaseAnswer early = other->take_lease("ada.json");
    EXPECT_TRUE(early.kind == LeaseAnswer::held || gold() == 2);
    w.retry_failed();
    ASSERT_TRUE(eventually([&] { return w.failing() == 0; }));
    EXPECT_EQ(w.take_news().recovered, std::vector<std::string>{"ada.json"});
    EXPECT_EQ(gold(), 2);
    EXPECT_TRUE(
        eventually([&] { return other->take_lease("ada.json").kind == LeaseAnswer::granted; }));
    EXPECT_GE(w.failures(), 1u);
  }
  set_log_sink(nullptr);
}

}  // namespace
}  // namespace wz

namespace wz {
namespace {

// The database away longer than a lease, and another world took the hero meanwhile: this
// world learns it at its next renewal and writes nothing of him any more.
TEST(SaveWriterDatabase, AHeroAnotherWorldTookIsReportedAndNoLongerWritten) {
  test::PgCluster& cluster = test::PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink([](const char*) {});
  const TwoWorlds worlds(cluster, 6.0);
  ASSERT_TRUE(worlds.other) << worlds.error;
  const std::shared_ptr<RecordStore>& mine = worlds.mine;
  RecordStore* other = worlds.other.get();
  const std::string& url = worlds.url;
  SaveWriter w(true, mine);
  ASSERT_EQ(w.take_lease("ada.json").kind, LeaseAnswer::granted);
  ASSERT_EQ(w.take_lease("bob.json").kind, LeaseAnswer::granted);
  w.write("ada.json", json{{"gold", 1}});
  w.flush();
  // What a lapse and the other world's entry leave behind.
  PGconn* pg = PQconnectdb(url.c_str());
  PQclear(PQexec(pg, "UPDATE wz_leases SET world = 'sued:1:x' WHERE hero = 'ada'"));
  PQfinish(pg);
  std::vector<std::string> lost;
  ASSERT_TRUE(eventually([&] {
    auto news = w.take_news();
    lost.insert(lost.end(), news.lost.begin(), news.lost.end());
    return !lost.empty();
  }));
  EXPECT_EQ(lost, std::vector<std::string>{"ada.json"});
  w.write("ada.json", json{{"gold", 99}});
  bool answered = false, ok = true;
  w.write_confirmed("ada.json", json{{"gold", 98}}, [&](bool done) {
    answered = true;
    ok = done;
  });
  w.flush();
  w.poll();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(ok);
  json ada;
  ASSERT_TRUE(other->read("ada.json", ada));
  EXPECT_EQ(ada["gold"], 1);
  EXPECT_EQ(w.failing(), 0u);
  // The other hero stays this world's.
  EXPECT_EQ(other->take_lease("bob.json").kind, LeaseAnswer::held);
  set_log_sink(nullptr);
}

}  // namespace
}  // namespace wz

namespace wz {
namespace {

// An account's write that waits for its retry, then a newer one made from it: when they land,
// they are merged over what another world stored meanwhile from what the store held before
// either, so neither this world's two changes nor the other world's is lost.
TEST(SaveWriterDatabase, VersionsWaitingForTheDatabaseAreMergedFromWhatItHeldBeforeThem) {
  test::PgCluster cluster;  // its own: this test stops it
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink([](const char*) {});
  const TwoWorlds worlds(cluster);
  ASSERT_TRUE(worlds.other) << worlds.error;
  const std::shared_ptr<RecordStore>& mine = worlds.mine;
  RecordStore* other = worlds.other.get();
  const std::string key = "accounts/anna.json";
  const json stored = {{"name", "Anna"}, {"heroes", {"Anna"}}, {"tokens", {"t0"}}};
  ASSERT_TRUE(mine->write(key, stored));
  SaveWriter w(false, mine);
  ASSERT_TRUE(cluster.stop());
  json login = stored;
  login["tokens"].push_back("t1");
  w.write(key, login, &stored);
  json hero = w.read(key);  // the version waiting for its retry
  EXPECT_EQ(hero, login);
  hero["heroes"].push_back("Bodo");
  w.write(key, hero, &login);
  EXPECT_EQ(w.failing(), 1u);
  ASSERT_TRUE(cluster.start());
  json banned = stored;
  banned["ban"] = {{"until", 0}};
  ASSERT_TRUE(eventually([&] { return other->write_from(key, banned, stored); }));
  ASSERT_TRUE(eventually([&] {
    w.retry_failed();
    return w.failing() == 0;
  }));
  json now;
  ASSERT_TRUE(other->read(key, now));
  EXPECT_EQ(now["tokens"], json({"t0", "t1"}));
  EXPECT_EQ(now["heroes"], json({"Anna", "Bodo"}));
  EXPECT_EQ(now["ban"]["until"], 0);
  set_log_sink(nullptr);
}

}  // namespace
}  // namespace wz
