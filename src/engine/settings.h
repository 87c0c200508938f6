#pragma once
// The client's settings file: INI sections of "key = value" lines with typed values (text in
// double quotes, whole numbers, reals, true/false). It will hold login tokens, so it is written
// atomically (temporary file, fsync, rename) and readable only by its user (mode 0600).
//
// Section names and keys may come from what a player typed (a token is filed under the account
// name), so every byte outside [A-Za-z0-9_.-] and plain UTF-8 letters is written as %XX: a name
// holding "=", "]", ";", "#", "%", quotes, blanks or a newline cannot break the file or forge
// another key. Text values are quoted with backslash escapes for the same reason.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wz {

class Settings {
 public:
  using Value = std::variant<std::string, int64_t, double, bool>;

  // settings.cfg in the per-user data folder.
  static std::string default_path();

  explicit Settings(std::string path = default_path());
  const std::string& path() const { return path_; }

  // Replaces what is held with the file's contents. A missing file is an empty, valid state
  // (true); an unreadable one answers false. Lines that cannot be parsed are skipped.
  bool load();
  // Writes everything; false (and the old file untouched) when it cannot.
  bool save() const;

  bool has(std::string_view section, std::string_view key) const;
  // Typed reads: a missing key or a value of another kind gives the fallback; numbers convert
  // between whole and real (reals cut toward zero), and "true"/"false" only make booleans.
  std::string get_text(std::string_view section, std::string_view key,
                       std::string_view fallback = "") const;
  int64_t get_int(std::string_view section, std::string_view key, int64_t fallback = 0) const;
  double get_real(std::string_view section, std::string_view key, double fallback = 0.0) const;
  bool get_bool(std::string_view section, std::string_view key, bool fallback = false) const;
  const Value* get(std::string_view section, std::string_view key) const;

  // Empty section names and keys are refused (false).
  bool set(std::string_view section, std::string_view key, Value value);
  bool set_text(std::string_view section, std::string_view key, std::string_view v) {
    return set(section, key, Value(std::string(v)));
  }
  bool set_int(std::string_view section, std::string_view key, int64_t v) {
    return set(section, key, Value(v));
  }
  bool set_real(std::string_view section, std::string_view key, double v) {
    return set(section, key, Value(v));
  }
  bool set_bool(std::string_view section, std::string_view key, bool v) {
    return set(section, key, Value(v));
  }
  bool erase(std::string_view section, std::string_view key);
  void clear() { sections_.clear(); }

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

  // What every change of the client does: load the file, set one key, save it again.
  bool store(std::string_view section, std::string_view key, Value value);

  // The file's text for the current contents, and the parser (exposed for tests).
  std::string serialize() const;
  void parse(std::string_view text);
  static std::string escape_name(std::string_view name);
  static std::string unescape_name(std::string_view text);

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, Value>> entries;
  };
  Section* find_section(std::string_view name);
  const Section* find_section(std::string_view name) const;

  std::string path_;
  std::vector<Section> sections_;
};

}  // namespace wz
