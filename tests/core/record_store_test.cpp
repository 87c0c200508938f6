// One suite, both backends: the data folder and a PostgreSQL database of a throwaway cluster
// keep the same promises (backup, read with fallback, retiring, listing, copying), and the
// database's leases keep a hero in one world at a time.
#include "core/record_store.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "core/file_store.h"
#include "core/log.h"
#include "core/read_fallback_cases.h"
#include "core/pg_cluster_support.h"
#include "core/pg_store.h"

namespace wz {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_lines;
void capture(const char* line) {
  g_lines.emplace_back(line);
}

fs::path temp_folder(const std::string& tag) {
  fs::path p =
      fs::temp_directory_path() / ("wz_records_" + tag + "_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(p);
  fs::create_directories(p / "accounts");
  return p;
}

std::string slashless(std::string s) {
  for (char& c : s)
    if (c == '/') c = '_';
  return s;
}

// A database store on the shared cluster, or the reason it cannot be had.
std::unique_ptr<RecordStore> database_store(std::string& why, const std::string& world = "",
                                            double lease = 0) {
  test::PgCluster& cluster = test::PgCluster::shared();
  if (!cluster.available()) {
    why = cluster.why();
    return nullptr;
  }
  std::string error;
  auto store = open_record_store({cluster.new_database(), world, lease}, error);
  if (!store) why = error;
  return store;
}

class RecordStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    g_lines.clear();
    set_log_sink(capture);
    if (GetParam() == "files") {
      dir = temp_folder(slashless(GetParam()));
      store = std::make_unique<FileStore>(dir.string());
      return;
    }
    std::string why;
    store = database_store(why);
    if (!test::PgCluster::shared().available()) GTEST_SKIP() << why;
    ASSERT_TRUE(store) << why;
  }
  void TearDown() override {
    set_log_sink(nullptr);
    if (!dir.empty()) fs::remove_all(dir);
  }
  // The stored versions as (file name, text).
  std::map<std::string, std::string> stored() {
    std::vector<RecordEntry> list;
    std::string error;
    EXPECT_TRUE(store->entries(list, error)) << error;
    std::map<std::string, std::string> out;
    for (const auto& e : list) out[record_file_name(e)] = e.text;
    return out;
  }
  void put(const std::string& key, const char* text, bool backup = false) {
    if (!text) return;
    std::string error;
    ASSERT_TRUE(store->put({key, "", backup, text}, error)) << error;
  }
  json read(const std::string& key) {
    json out;
    EXPECT_TRUE(store->read(key, out));
    return out;
  }

  fs::path dir;
  std::unique_ptr<RecordStore> store;
};

TEST_P(RecordStoreTest, FirstWriteKeepsNoBackupTheSecondKeepsThePrevious) {
  ASSERT_TRUE(store->write("anna.json", {{"v", 1}}));
  EXPECT_EQ(stored(), (std::map<std::string, std::string>{{"anna.json", R"({"v":1})"}}));
  ASSERT_TRUE(store->write("anna.json", {{"v", 2}, {"name", "Jörg"}}));
  ASSERT_TRUE(store->write("accounts/anna.json", {{"name", "Anna"}}));
  EXPECT_EQ(read("anna.json"), (json{{"v", 2}, {"name", "Jörg"}}));
  EXPECT_EQ(read("accounts/anna.json"), (json{{"name", "Anna"}}));
  EXPECT_EQ(stored(),
            (std::map<std::string, std::string>{{"accounts/anna.json", R"({"name":"Anna"})"},
                                                {"anna.json", R"({"name":"Jörg","v":2})"},
                                                {"anna.json.bak", R"({"v":1})"}}));
  EXPECT_TRUE(store->exists("anna.json"));
  EXPECT_FALSE(store->exists("bert.json"));
  EXPECT_TRUE(g_lines.empty()) << g_lines[0];
}

TEST_P(RecordStoreTest, ReadFallsBackToTheBackupAndNeverRepairs) {
  int n = 0;
  for (const auto& c : test::read_fallback_cases()) {
    const std::string key = "held" + std::to_string(++n) + ".json";
    put(key, c.current);
    put(key, c.backup, true);
    g_lines.clear();
    SCOPED_TRACE(c.current ? c.current : "(none)");
    EXPECT_EQ(read(key), c.expected);
    EXPECT_EQ(store->exists(key), c.current || c.backup);
    ASSERT_EQ(g_lines.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(g_lines[0], "restored " + store->name_of(key) + " from backup");
    }
    if (c.current) {
      EXPECT_EQ(stored()[key], c.current);
    }
  }
}

TEST_P(RecordStoreTest, AWriteOverADamagedVersionMovesItToTheBackup) {
  put("anna.json", "{broken");
  ASSERT_TRUE(store->write("anna.json", {{"v", 3}}));
  EXPECT_EQ(read("anna.json"), (json{{"v", 3}}));
  EXPECT_EQ(stored()["anna.json.bak"], "{broken");
  // With only a backup left, a write puts the current version beside it.
  put("bert.json", "{\"v\":1}", true);
  ASSERT_TRUE(store->write("bert.json", {{"v", 2}}));
  EXPECT_EQ(stored()["bert.json.bak"], "{\"v\":1}");
}

TEST_P(RecordStoreTest, RetiringAndKeepingAsideRenameOrCopyBothVersions) {
  ASSERT_TRUE(store->write("anna.json", {{"v", 1}}));
  ASSERT_TRUE(store->write("anna.json", {{"v", 2}}));
  ASSERT_TRUE(store->write("bert.json", {{"v", 7}}));
  EXPECT_TRUE(store->keep_aside("bert.json", ".corrupt-5"));
  EXPECT_EQ(read("bert.json"), (json{{"v", 7}}));
  store->retire("anna.json", ".deleted-1700000000");
  EXPECT_EQ(read("anna.json"), json::object());
  EXPECT_FALSE(store->exists("anna.json"));
  EXPECT_EQ(stored(),
            (std::map<std::string, std::string>{{"anna.json.bak.deleted-1700000000", R"({"v":1})"},
                                                {"anna.json.deleted-1700000000", R"({"v":2})"},
                                                {"bert.json", R"({"v":7})"},
                                                {"bert.json.corrupt-5", R"({"v":7})"}}));
  // The name is free again, and a second retirement in the same second replaces the first.
  ASSERT_TRUE(store->write("anna.json", {{"v", 9}}));
  store->retire("anna.json", ".deleted-1700000000");
  EXPECT_EQ(stored()["anna.json.deleted-1700000000"], R"({"v":9})");
}

TEST_P(RecordStoreTest, EveryLiveHeroIsListedButNoAccountOrRetiredOne) {
  ASSERT_TRUE(store->write("anna.json", {{"pk", 3}}));
  ASSERT_TRUE(store->write("bert.json", {{"pk", 1}}));
  ASSERT_TRUE(store->write("carl.json", {{"pk", 2}}));
  ASSERT_TRUE(store->write("accounts/anna.json", {{"name", "Anna"}}));
  store->retire("carl.json", ".deleted-1");
  put("dora.json", "{kaputt");
  put("dora.json", "{\"pk\":4}", true);
  std::map<std::string, json> seen;
  store->each_hero([&](const std::string& key, const json& v) { seen[key] = v; });
  EXPECT_EQ(seen, (std::map<std::string, json>{{"anna.json", {{"pk", 3}}},
                                               {"bert.json", {{"pk", 1}}},
                                               {"dora.json", {{"pk", 4}}}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordStoreTest, ::testing::Values("files", "postgresql"),
                         [](const auto& info) { return info.param; });

// ---- between the backends --------------------------------------------------------------------

TEST(RecordMigration, AFolderCopiedIntoADatabaseAndBackIsTheSameByteForByte) {
  std::string why;
  auto db = database_store(why);
  if (!test::PgCluster::shared().available()) GTEST_SKIP() << why;
  ASSERT_TRUE(db) << why;
  set_log_sink(capture);
  const fs::path a = temp_folder("from"), b = temp_folder("back");
  FileStore files(a.string());
  // Written by hand, with blanks and key orders the server would not choose.
  auto put_file = [&](const std::string& name, const std::string& text) {
    std::ofstream(a / name, std::ios::binary) << text;
  };
  put_file("anna.json", "{ \"name\": \"Änna\",\n  \"level\": 3, \"x\": 1.5e0 }");
  put_file("anna.json.bak", "{\"name\":\"Änna\",\"level\":2}");
  put_file("bert.json", "{kaputt");
  put_file("bert.json.bak", "{\"name\":\"Bert\"}");
  put_file("carl.json.deleted-1700000000", "{\"name\":\"Carl\"}");
  put_file("carl.json.bak.deleted-1700000000", "{\"name\":\"Carl\",\"level\":1}");
  put_file("accounts/anna.json", "{\"name\":\"Anna\",\"heroes\":[\"Änna\"]}");
  put_file("accounts/anna.json.bak", "{\"name\":\"Anna\",\"heroes\":[]}");
  // Not records: left where they are.
  put_file(".lock", "123\n");
  put_file("dora.json.tmp", "{\"half");
  put_file("notes.txt", "hallo");

  MigrationResult in = migrate_records(files, *db);
  EXPECT_EQ(in.error, "");
  EXPECT_EQ(in.failed, std::vector<std::string>{});
  EXPECT_EQ(in.copied, 8u);
  // The database serves the records as the folder did.
  json anna;
  ASSERT_TRUE(db->read("anna.json", anna));
  EXPECT_EQ(anna["level"], 3);
  json bert;
  g_lines.clear();
  ASSERT_TRUE(db->read("bert.json", bert));
  EXPECT_EQ(bert["name"], "Bert");
  EXPECT_EQ(g_lines, std::vector<std::string>{"restored bert.json from backup"});

  // A second copy into a store that holds records is refused whole.
  MigrationResult again = migrate_records(files, *db);
  EXPECT_NE(again.error.find("already holds 8 stored versions"), std::string::npos) << again.error;
  EXPECT_EQ(again.copied, 0u);

  FileStore back(b.string());
  MigrationResult out = migrate_records(*db, back);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.copied, 8u);
  std::map<std::string, std::string> original = test::folder_files(a.string());
  for (const char* left : {".lock", "dora.json.tmp", "notes.txt"}) original.erase(left);
  EXPECT_EQ(test::folder_files(b.string()), original);
  set_log_sink(nullptr);
  fs::remove_all(a);
  fs::remove_all(b);
}

// ---- the tables' version ---------------------------------------------------------------------

// Runs SQL on a database of the shared cluster; the first value of its answer.
std::string sql(const std::string& url, const std::string& statement) {
  PGconn* pg = PQconnectdb(url.c_str());
  PGresult* r = PQexec(pg, statement.c_str());
  std::string out = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
    out = "error: " + std::string(PQresultErrorMessage(r));
  PQclear(r);
  PQfinish(pg);
  return out;
}

TEST(DatabaseSchema, OlderTablesAreBroughtUpAndNewerOnesRefused) {
  test::PgCluster& cluster = test::PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink(capture);
  g_lines.clear();
  // The tables as the first version made them, with a record, and no version table.
  const std::string url = cluster.new_database();
  ASSERT_EQ(
      sql(url,
          "CREATE TABLE wz_records (kind text NOT NULL, name text NOT NULL,"
          " retired text NOT NULL DEFAULT '', body text, backup text,"
          " saved_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (kind, name, retired));"
          "CREATE TABLE wz_leases (hero text PRIMARY KEY, world text NOT NULL,"
          " expires_at timestamptz NOT NULL);"
          "INSERT INTO wz_records (kind, name, body) VALUES ('hero', 'anna', '{\"gold\":3}')"),
      "");
  std::string error;
  auto store = open_record_store({url, "", 0}, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(sql(url, "SELECT version FROM wz_schema"), std::to_string(PgStore::SCHEMA_VERSION));
  EXPECT_EQ(sql(url, "SELECT version FROM wz_records WHERE name = 'anna'"), "1");
  json anna;
  ASSERT_TRUE(store->read("anna.json", anna));
  EXPECT_EQ(anna["gold"], 3);
  const auto brought = [] {
    return std::count_if(g_lines.begin(), g_lines.end(), [](const std::string& l) {
      return l.find("brought from version 1 to") != std::string::npos;
    });
  };
  EXPECT_EQ(brought(), 1);
  // Opened again (a second world, a restart): nothing to do.
  ASSERT_TRUE(open_record_store({url, "", 0}, error)) << error;
  EXPECT_EQ(brought(), 1);
  EXPECT_EQ(sql(url, "SELECT count(*) FROM wz_schema"), "1");
  // A fresh database gets the tables of this version at once.
  const std::string fresh = cluster.new_database();
  ASSERT_TRUE(open_record_store({fresh, "", 0}, error)) << error;
  EXPECT_EQ(sql(fresh, "SELECT version FROM wz_schema"), std::to_string(PgStore::SCHEMA_VERSION));

  // Tables a newer program made are never used: what it changed is unknown here.
  ASSERT_EQ(sql(url, "UPDATE wz_schema SET version = 99"), "");
  EXPECT_EQ(open_record_store({url, "", 0}, error), nullptr);
  EXPECT_NE(error.find("its tables have version 99, newer than this program's " +
                       std::to_string(PgStore::SCHEMA_VERSION)),
            std::string::npos)
      << error;
  EXPECT_EQ(sql(url, "SELECT version FROM wz_schema"), "99");
  set_log_sink(nullptr);
}

// ---- one account, several worlds ------------------------------------------------------------

TEST(AccountWrites, TwoWorldsWritingOneAccountAtOnceLoseNeitherChange) {
  test::PgCluster& cluster = test::PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink(capture);
  g_lines.clear();
  const std::string url = cluster.new_database();
  std::string error;
  auto north = open_record_store({url, "nord", 0}, error);
  ASSERT_TRUE(north) << error;
  auto south = open_record_store({url, "sued", 0}, error);
  ASSERT_TRUE(south) << error;
  const std::string key = "accounts/anna.json";
  const json base = {{"name", "Anna"}, {"heroes", {"Anna"}}, {"auth", {{"tokens", {"t0"}}}}};
  ASSERT_TRUE(north->write(key, base));
  // Both read the same version; the north logs in (a token), the south makes a hero.
  json login = base, hero = base;
  login["auth"]["tokens"].push_back("t1");
  hero["heroes"].push_back("Bodo");
  ASSERT_TRUE(north->write_from(key, login, base));
  ASSERT_TRUE(south->write_from(key, hero, base));
  json stored;
  ASSERT_TRUE(north->read(key, stored));
  EXPECT_EQ(stored["auth"]["tokens"], json({"t0", "t1"}));
  EXPECT_EQ(stored["heroes"], json({"Anna", "Bodo"}));
  EXPECT_TRUE(std::any_of(g_lines.begin(), g_lines.end(), [](const std::string& l) {
    return l.find("accounts/anna.json was changed elsewhere meanwhile: both changes kept") !=
           std::string::npos;
  }));

  // An account made in two worlds at once: the second is refused, never put over the first.
  const json cleo_here = {{"name", "Cleo"}, {"auth", {{"pw_hash", "h-nord"}}}};
  const json cleo_there = {{"name", "Cleo"}, {"auth", {{"pw_hash", "h-sued"}}}};
  EXPECT_TRUE(north->write_from("accounts/cleo.json", cleo_here, json()));
  EXPECT_FALSE(south->write_from("accounts/cleo.json", cleo_there, json()));
  ASSERT_TRUE(south->read("accounts/cleo.json", stored));
  EXPECT_EQ(stored, cleo_here);

  // Many logins at the same moment in both worlds: every token is there at the end. (The log
  // lines of two threads at once are not kept.)
  set_log_sink([](const char*) {});
  ASSERT_TRUE(north->write("accounts/dora.json", {{"name", "Dora"}, {"tokens", json::array()}}));
  auto logins = [](RecordStore& store, const std::string& world) {
    for (int i = 0; i < 40; ++i) {
      json read;
      if (!store.read("accounts/dora.json", read)) return false;
      json mine = read;
      mine["tokens"].push_back(world + std::to_string(i));
      if (!store.write_from("accounts/dora.json", mine, read)) return false;
    }
    return true;
  };
  bool north_ok = false, south_ok = false;
  std::thread a([&] { north_ok = logins(*north, "n"); });
  std::thread b([&] { south_ok = logins(*south, "s"); });
  a.join();
  b.join();
  EXPECT_TRUE(north_ok);
  EXPECT_TRUE(south_ok);
  ASSERT_TRUE(north->read("accounts/dora.json", stored));
  EXPECT_EQ(stored["tokens"].size(), 80u);
  set_log_sink(nullptr);
}

// ---- leases ----------------------------------------------------------------------------------

using test::eventually;

TEST(HeroLease, OneWorldAtATimeUntilReleasedOrLapsed) {
  test::PgCluster& cluster = test::PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink(capture);
  const std::string url = cluster.new_database();
  std::string error;
  auto north = open_record_store({url, "nord", 2.0}, error);
  ASSERT_TRUE(north) << error;
  auto south = open_record_store({url, "sued", 2.0}, error);
  ASSERT_TRUE(south) << error;

  EXPECT_EQ(north->take_lease("anna.json").kind, LeaseAnswer::granted);
  EXPECT_EQ(north->take_lease("anna.json").kind, LeaseAnswer::granted);  // a takeover in the world
  LeaseAnswer refused = south->take_lease("anna.json");
  EXPECT_EQ(refused.kind, LeaseAnswer::held);
  EXPECT_EQ(refused.holder.rfind("nord:", 0), 0u) << refused.holder;
  // The hero is the holder's to write; the account is anyone's.
  EXPECT_TRUE(north->write("anna.json", {{"gold", 7}}));
  EXPECT_FALSE(south->write("anna.json", {{"gold", 0}}));
  EXPECT_TRUE(south->write("accounts/anna.json", {{"name", "Anna"}}));
  json anna;
  ASSERT_TRUE(south->read("anna.json", anna));
  EXPECT_EQ(anna["gold"], 7);

  north->release_lease("anna.json");
  EXPECT_EQ(south->take_lease("anna.json").kind, LeaseAnswer::granted);

  // A holder that stops renewing (killed) loses the hero once its lease has lapsed; one that
  // renews keeps it.
  EXPECT_EQ(north->take_lease("bert.json").kind, LeaseAnswer::granted);
  EXPECT_EQ(south->take_lease("bert.json").kind, LeaseAnswer::held);
  EXPECT_TRUE(eventually(
      [&] { return south->take_lease("bert.json").kind == LeaseAnswer::granted; }, 15.0));
  EXPECT_FALSE(north->write("bert.json", {{"gold", 1}}));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(south->renew_leases());
    EXPECT_EQ(north->take_lease("bert.json").kind, LeaseAnswer::held);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  set_log_sink(nullptr);
}

TEST(HeroLease, AnUnreachableDatabaseIsNeverTakenForAnAnswer) {
  test::PgCluster& cluster = test::PgCluster::shared();
  if (!cluster.available()) GTEST_SKIP() << cluster.why();
  set_log_sink(capture);
  std::string error;
  const std::string url = cluster.new_database();
  auto store = open_record_store({url, "", 0}, error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->write("anna.json", {{"gold", 3}}));
  // A database that is gone: nothing is known, so nothing is absent and nothing is granted.
  ASSERT_TRUE(cluster.stop());
  json out = {{"stale", true}};
  EXPECT_FALSE(store->read("anna.json", out));
  EXPECT_EQ(out, json::object());
  EXPECT_TRUE(store->exists("bert.json"));
  EXPECT_FALSE(store->write("anna.json", {{"gold", 4}}));
  EXPECT_EQ(store->take_lease("anna.json").kind, LeaseAnswer::unreachable);
  EXPECT_FALSE(store->renew_leases());
  ASSERT_TRUE(cluster.start());
  // Back: the next call after the reconnect pause reaches it again.
  EXPECT_TRUE(eventually([&] { return store->read("anna.json", out); }, 15.0));
  EXPECT_EQ(out["gold"], 3);
  EXPECT_TRUE(store->write("anna.json", {{"gold", 4}}));
  set_log_sink(nullptr);
  // The URL shown in logs never carries the password.
  EXPECT_EQ(PgStore::shown_url("postgresql://wz:geheim@db.example:5432/welt"),
            "postgresql://wz:***@db.example:5432/welt");
  EXPECT_EQ(PgStore::shown_url("postgresql://wz@db/welt"), "postgresql://wz@db/welt");
  std::string bad;
  EXPECT_EQ(open_record_store({"mysql://x", "", 0}, bad), nullptr);
  EXPECT_NE(bad.find("unknown kind of store"), std::string::npos);
}

}  // namespace
}  // namespace wz
