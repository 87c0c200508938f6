/*
 * Copies the records of one store into another as a one-shot command. It checks the argument
 * positions, opens the source and then the target, hands both to migrate_records and turns the
 * result into log lines and an exit code. A side that is a folder is locked before its store is
 * opened, and both locks stay in run_migrate_store until the copy has ended.
 */
#include "server/store_migration.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/folder_lock.h"
#include "core/log.h"
#include "core/record_store.h"

namespace wz {

namespace {

constexpr const char* USAGE =
    "usage: wolkenzinn --migrate-store FROM TO\n"
    "  FROM, TO: a data folder or a postgresql:// URL; TO must hold no records yet\n";

// A folder is used by one process at a time: a server running on it would write on while the
// copy is made, and a copy into it would race with its saves.
bool open_folder(const std::string& folder, bool create, FolderLock& lock, std::string& error) {
  std::error_code ec;
  if (create) {
    // The parent is made in a round of its own because the chmod reaches just the path named in
    // that round; making folder/accounts in one go would leave a new parent with the default mode.
    // A folder that exists keeps its mode.
    for (const std::string& dir : {folder, folder + "/accounts"})
      if (!std::filesystem::exists(dir, ec) && std::filesystem::create_directories(dir, ec))
        ::chmod(dir.c_str(), 0700);
  }
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "no data folder at " + folder;
    return false;
  }
  return lock.take(folder, error);
}

std::unique_ptr<RecordStore> open_side(const std::string& where, bool create, FolderLock& lock,
                                       std::string& error) {
  // A database URL takes no lock and skips the folder check.
  if (!is_database_url(where) && !open_folder(where, create, lock, error)) return nullptr;
  return open_record_store({where, "migration", 0}, error);
}

}  // namespace

int run_migrate_store(const Args& args) {
  const auto& list = args.list();
  size_t at = 0;
  while (at < list.size() && list[at] != "--migrate-store") ++at;
  // The flag must be followed by exactly two values: at index 1 it needs a list of 4. Without the
  // flag, at equals the size and the first test catches it.
  if (at + 2 >= list.size() || list.size() != at + 3) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const std::string from = list[at + 1], to = list[at + 2];
  if (from == to) {
    log_error("[store] FROM and TO are the same store");
    return 2;
  }
  std::string error;
  // Declared before the stores, so they are destroyed after them and a folder stays locked while
  // its store closes.
  FolderLock from_lock, to_lock;
  auto source = open_side(from, false, from_lock, error);
  if (!source) {
    log_error("[store] %s", error.c_str());
    return 1;
  }
  auto target = open_side(to, true, to_lock, error);
  if (!target) {
    log_error("[store] %s", error.c_str());
    return 1;
  }
  MigrationResult result = migrate_records(*source, *target);
  if (!result.error.empty()) {
    log_error("[store] nothing copied: %s", result.error.c_str());
    return 1;
  }
  for (const auto& failed : result.failed) log_error("[store] not copied: %s", failed.c_str());
  log_line("[store] copied %zu stored versions from %s to %s%s", result.copied,
           source->where().c_str(), target->where().c_str(),
           result.failed.empty()
               ? ""
               : (", " + std::to_string(result.failed.size()) + " not copied").c_str());
  return result.failed.empty() ? 0 : 1;
}

}  // namespace wz
