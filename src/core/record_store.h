#pragma once
// Where the server keeps its records (accounts, heroes, their backups and retired versions):
// the data folder (FileStore) or a PostgreSQL database (PgStore). A record is named by its key,
// the file name it has in a data folder ("anna.json", "accounts/anna.json"), so both backends
// hold the same records under the same names and a migration copies them one to one.
// Every backend keeps the file store's promises: the version before the current one is kept,
// reading falls back to it, and a write that did not happen is never reported as done.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/record.h"

namespace wz {

// One stored version as it lies in the store, for copying between backends.
struct RecordEntry {
  std::string key;      // "anna.json", "accounts/anna.json"
  std::string retired;  // empty for a live record, else the suffix it was retired with
  bool backup = false;  // the version before the current one
  std::string text;     // exactly as stored
};

// A hero's claim to be in one world: granted, held by another world (named), or not to be
// decided now because the store cannot be reached.
struct LeaseAnswer {
  enum Kind { granted, held, unreachable } kind = granted;
  std::string holder;
};

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // For log lines: the folder, or the database URL without its password.
  virtual std::string where() const = 0;
  // A record's name in log lines: its file's path, or the key.
  virtual std::string name_of(const std::string& key) const { return key; }
  // True when the new version is in place; a failure logs "save failed: <name>: <reason>".
  virtual bool write(const std::string& key, const json& data) = 0;
  // Like write(), for a record made from `base` (the version read; null: read as absent). A
  // store that several writers share (a database of several worlds) must not lose another
  // writer's change silently: when the stored version is no longer `base`, the change from
  // `base` to `data` is merged into it (merge_record, logged), and a record read as absent that
  // was made meanwhile is not overwritten (false). One writer per store (the data folder and its
  // lock) has nobody to lose: a plain write.
  virtual bool write_from(const std::string& key, const json& data, const json& base) {
    (void)base;
    return write(key, data);
  }
  // The record from the current version or else the backup ("restored <name> from backup");
  // an empty object when neither holds a JSON object. False (and out empty) only when the
  // store could not be asked at all: then nothing is known about the record.
  virtual bool read(const std::string& key, json& out) = 0;
  // A current or backup version is there, readable or not. Unreachable counts as there, so a
  // name is never handed out while its record cannot be looked at.
  virtual bool exists(const std::string& key) = 0;
  // The record and its backup are renamed with suffix and no longer read.
  virtual void retire(const std::string& key, const std::string& suffix) = 0;
  // Copies of the current and backup version kept under suffix (a damaged record, for repair);
  // true when something was copied.
  virtual bool keep_aside(const std::string& key, const std::string& suffix) = 0;
  // Every live hero record (the keys without a folder), read like read(): key and content.
  virtual void each_hero(const std::function<void(const std::string&, const json&)>& fn) = 0;

  // Migration: every stored version, and storing one as it was.
  virtual bool entries(std::vector<RecordEntry>& out, std::string& error) = 0;
  virtual bool put(const RecordEntry& entry, std::string& error) = 0;

  // Heroes in one world at a time. The file store answers granted: its folder lock lets only
  // one server use a folder. A database store records the world holding each hero, for
  // lease_seconds from the last renewal.
  virtual LeaseAnswer take_lease(const std::string& hero_key) {
    (void)hero_key;
    return {};
  }
  // Renews every lease of this world; false when the store could not be reached. `held`
  // (when given) receives the keys of the heroes this world still holds.
  virtual bool renew_leases(std::vector<std::string>* held = nullptr) {
    (void)held;
    return true;
  }
  virtual void release_lease(const std::string& hero_key) { (void)hero_key; }
  virtual bool has_leases() const { return false; }
  // How long a lease lasts without renewal; 0 without leases.
  virtual double lease_seconds() const { return 0; }
};

// A store URL ("postgresql://..." or "postgres://...") or else a data folder.
bool is_database_url(const std::string& where);

struct StoreSettings {
  std::string where;         // a folder or a database URL
  std::string world;         // this world's name in leases
  double lease_seconds = 0;  // 0: HERO_LEASE_SECONDS
};
inline constexpr double HERO_LEASE_SECONDS = 20.0;

// Copies every stored version (current, backup, retired) from one store into another that holds
// no records yet, each exactly as it was stored.
struct MigrationResult {
  size_t copied = 0;
  std::vector<std::string> failed;  // "<file name>: <reason>", for the versions not copied
  std::string error;                // why nothing was copied
};
MigrationResult migrate_records(RecordStore& from, RecordStore& to);

// The backend `settings.where` names; nullptr with the reason in error.
std::unique_ptr<RecordStore> open_record_store(const StoreSettings& settings, std::string& error);

}  // namespace wz
