/*
 * Chooses a storage backend from the form of the configured location and copies stored versions
 * between two backends. A migration lists the target first, then the source, and starts writing
 * only when both listings succeeded and the target is empty.
 */
#include "core/record_store.h"

#include "core/file_store.h"
#include "core/pg_store.h"

namespace wz {

bool is_database_url(const std::string& where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

MigrationResult migrate_records(RecordStore& from, RecordStore& to) {
  MigrationResult result;
  std::vector<RecordEntry> there, list;
  if (!to.entries(there, result.error)) return result;
  // Merging two sets of records would pick winners behind the operator's back.
  if (!there.empty()) {
    result.error = to.where() + " already holds " + std::to_string(there.size()) +
                   " stored versions: migrate into an empty folder or database";
    return result;
  }
  if (!from.entries(list, result.error)) return result;
  // One failed put does not stop the rest and leaves result.error empty, so a caller has to look
  // at failed as well.
  for (const RecordEntry& e : list) {
    std::string error;
    if (to.put(e, error))
      ++result.copied;
    else
      result.failed.push_back(error);
  }
  return result;
}

std::unique_ptr<RecordStore> open_record_store(const StoreSettings& settings, std::string& error) {
  if (is_database_url(settings.where)) return PgStore::open(settings, error);
  // Without this check a mistyped URL scheme would be taken for a folder name.
  if (settings.where.find("://") != std::string::npos) {
    error = "unknown kind of store '" + PgStore::shown_url(settings.where) +
            "': a data folder or a postgresql:// URL";
    return nullptr;
  }
  return std::make_unique<FileStore>(settings.where);
}

}  // namespace wz
