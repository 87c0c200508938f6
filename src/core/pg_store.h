#pragma once
// The records in a PostgreSQL database (libpq): one row per record and retirement, holding the
// JSON text of the current version and of the one before, exactly as the file store keeps them
// in P and P.bak; and the leases that keep a hero in one world at a time. Each thread that
// calls the store (the tick, the save writer) has a connection of its own, so a slow write
// never holds up a read. A lost connection is tried again at most once a second per thread.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "core/record_store.h"

struct pg_conn;
struct pg_result;

namespace wz {

class PgStore : public RecordStore {
 public:
  // Connects, creates the tables or brings them to this program's version; nullptr with the
  // reason in error (also for tables newer than this program knows).
  static std::unique_ptr<PgStore> open(const StoreSettings& settings, std::string& error);
  ~PgStore() override;

  std::string where() const override { return shown_; }
  bool write(const std::string& key, const json& data) override;
  // Accounts: compare-and-set on the row's version, merging a change another world stored
  // meanwhile; heroes are kept apart by their leases and written as by write().
  bool write_from(const std::string& key, const json& data, const json& base) override;
  bool read(const std::string& key, json& out) override;
  bool exists(const std::string& key) override;
  void retire(const std::string& key, const std::string& suffix) override;
  bool keep_aside(const std::string& key, const std::string& suffix) override;
  void each_hero(const std::function<void(const std::string&, const json&)>& fn) override;
  bool entries(std::vector<RecordEntry>& out, std::string& error) override;
  bool put(const RecordEntry& entry, std::string& error) override;

  LeaseAnswer take_lease(const std::string& hero_key) override;
  bool renew_leases(std::vector<std::string>* held = nullptr) override;
  void release_lease(const std::string& hero_key) override;
  bool has_leases() const override { return true; }

  const std::string& world() const { return world_; }
  double lease_seconds() const override { return lease_seconds_; }
  // The version of the tables this program makes and reads; a database whose tables are newer
  // is refused at the start.
  static constexpr int SCHEMA_VERSION = 2;
  // The URL with its password replaced by "***".
  static std::string shown_url(const std::string& url);

 private:
  PgStore() = default;
  // Creates the tables, or brings older ones to SCHEMA_VERSION; false for newer ones.
  bool prepare_schema(std::string& error);
  struct Conn;
  class Result;
  // This thread's connection, connected; nullptr (with error) when the database is unreachable.
  pg_conn* conn(std::string& error);
  // Runs one statement with text parameters (nullptr: SQL NULL); `unreachable` tells a lost
  // database from a refused statement.
  bool run(const char* sql, std::initializer_list<const std::string*> params, Result& out,
           std::string& error, bool* unreachable = nullptr);

  std::string url_, shown_, world_, lease_text_;
  double lease_seconds_ = HERO_LEASE_SECONDS;
  std::mutex mu_;
  std::unordered_map<std::thread::id, std::unique_ptr<Conn>> conns_;
};

}  // namespace wz
