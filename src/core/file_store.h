#pragma once
// The records as JSON files in a data folder, through Store: the embedded default, and what
// the server always did. A key is the file's name inside the folder.
#include "core/record_store.h"

namespace wz {

class FileStore : public RecordStore {
 public:
  // An empty root takes keys as paths of their own (the save writer's tests).
  explicit FileStore(std::string root) : root_(std::move(root)) {}

  std::string where() const override { return root_; }
  std::string name_of(const std::string& key) const override { return path(key); }
  bool write(const std::string& key, const json& data) override;
  bool read(const std::string& key, json& out) override;
  bool exists(const std::string& key) override;
  void retire(const std::string& key, const std::string& suffix) override;
  bool keep_aside(const std::string& key, const std::string& suffix) override;
  void each_hero(const std::function<void(const std::string&, const json&)>& fn) override;
  bool entries(std::vector<RecordEntry>& out, std::string& error) override;
  bool put(const RecordEntry& entry, std::string& error) override;

  std::string path(const std::string& key) const;

 private:
  std::string root_;
};

// Splits a file name of a data folder into the entry it holds: "anna.json.bak.deleted-5" is
// the backup of anna.json retired with ".deleted-5". False for what is no record (".lock",
// temporary files, anything not named *.json...).
bool parse_record_file(const std::string& name, RecordEntry& entry);
// The file name an entry has in a data folder; the inverse of parse_record_file.
std::string record_file_name(const RecordEntry& entry);

}  // namespace wz
