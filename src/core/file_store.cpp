/*
 * Maps record keys to JSON files below a root folder and leaves reading and writing single records
 * to Store. each_hero walks only the files directly in the root, while entries also looks into
 * accounts/ and lists records, backups and retired versions as raw text, which put can write back.
 * What kind of version a file is stands only in its name, so parse_record_file and
 * record_file_name have to change together.
 */
#include "core/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "core/store.h"

namespace wz {

namespace fs = std::filesystem;

namespace {

bool file_exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Leaves `out` alone when the file cannot be opened, but a failed read may leave the part read so
// far in it.
bool slurp(const std::string& p, std::string& out) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

constexpr std::string_view JSON = ".json";
constexpr std::string_view BAK = ".bak";

}  // namespace

std::string FileStore::path(const std::string& key) const {
  return root_.empty() ? key : root_ + "/" + key;
}

bool FileStore::write(const std::string& key, const json& data) {
  return Store::write(path(key), data);
}

bool FileStore::read(const std::string& key, json& out) {
  out = Store::read(path(key));
  return true;
}

// A record whose main file is gone but whose backup remains still counts as existing.
bool FileStore::exists(const std::string& key) {
  const std::string p = path(key);
  return file_exists(p) || file_exists(p + ".bak");
}

void FileStore::retire(const std::string& key, const std::string& suffix) {
  Store::retire(path(key), suffix);
}

bool FileStore::keep_aside(const std::string& key, const std::string& suffix) {
  bool kept = false;
  for (const std::string& p : {path(key), path(key) + ".bak"}) {
    std::error_code ec;
    if (!fs::exists(p, ec)) continue;
    // A copy: the damaged file stays where it is and keeps refusing until it is mended.
    fs::copy_file(p, p + suffix, fs::copy_options::skip_existing, ec);
    // One kept version is enough for true. An earlier copy under the same suffix is skipped
    // without an error, so it counts as kept too.
    kept = kept || !ec;
  }
  return kept;
}

void FileStore::each_hero(const std::function<void(const std::string&, const json&)>& fn) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    // The extension is what follows the last dot, so "anna.json.bak" and retired files are passed
    // over here.
    if (it->path().extension() != JSON || !it->is_regular_file(ec)) continue;
    names.push_back(it->path().filename().string());
  }
  // The names are gathered and sorted before the first call, so `fn` sees a fixed order and may
  // change the folder without disturbing the walk.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) fn(name, Store::read(path(name)));
}

bool parse_record_file(const std::string& name, RecordEntry& entry) {
  const std::string_view n = name;
  // In "a.jsonx.json" the match at 1 is followed by 'x' and passed over; the one at 7 ends the
  // name, so the key is the whole name.
  size_t at = n.find(".json");
  // The first ".json" that ends the name or is followed by a suffix.
  while (at != std::string_view::npos && at + JSON.size() < n.size() && n[at + JSON.size()] != '.')
    at = n.find(".json", at + 1);
  if (at == std::string_view::npos || at == 0) return false;
  entry.key = std::string(n.substr(0, at + JSON.size()));
  std::string_view rest = n.substr(at + JSON.size());
  entry.backup = false;
  // ".bak" has to end the name or meet another dot: "anna.json.bakery" is no backup but has the
  // retired suffix ".bakery".
  if (rest.starts_with(BAK) && (rest.size() == BAK.size() || rest[BAK.size()] == '.')) {
    entry.backup = true;
    rest.remove_prefix(BAK.size());
  }
  // Writes under way and their leftovers are no versions of a record.
  if (rest == ".tmp" || rest.ends_with(".tmp")) return false;
  entry.retired = std::string(rest);
  return true;
}

std::string record_file_name(const RecordEntry& entry) {
  return entry.key + (entry.backup ? ".bak" : "") + entry.retired;
}

bool FileStore::entries(std::vector<RecordEntry>& out, std::string& error) {
  out.clear();
  for (const std::string folder : {"", "accounts/"}) {
    std::error_code ec;
    const std::string dir = root_ + "/" + folder;
    fs::directory_iterator it(dir, ec), end;
    if (ec) {
      // A missing accounts folder just holds no records; a missing root or any other failure ends
      // the listing.
      if (folder.empty() || ec != std::errc::no_such_file_or_directory) {
        error = "cannot read " + dir + ": " + ec.message();
        return false;
      }
      continue;
    }
    for (; it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      RecordEntry e;
      if (!parse_record_file(it->path().filename().string(), e)) continue;
      e.key = folder + e.key;
      if (!slurp(it->path().string(), e.text)) {
        error = "cannot read " + it->path().string() + ": " + std::strerror(errno);
        return false;
      }
      out.push_back(std::move(e));
    }
    // A failed increment turns the iterator into the end, so a broken walk leaves the loop like a
    // finished one and shows only here.
    if (ec) {
      error = "cannot read " + dir + ": " + ec.message();
      return false;
    }
  }
  std::sort(out.begin(), out.end(), [](const RecordEntry& a, const RecordEntry& b) {
    // An empty retired suffix sorts first and false before true, so a key's live file comes first,
    // then its backup, then the retired versions.
    return std::tie(a.key, a.retired, a.backup) < std::tie(b.key, b.retired, b.backup);
  });
  return true;
}

bool FileStore::put(const RecordEntry& entry, std::string& error) {
  const std::string p = path(record_file_name(entry));
  std::error_code ec;
  fs::create_directories(fs::path(p).parent_path(), ec);
  // Backups are entries of their own, so none is asked for when one is put.
  if (!Store::write_text(p, entry.text, /*backup=*/false)) {
    error = "cannot write " + p;
    return false;
  }
  return true;
}

}  // namespace wz
