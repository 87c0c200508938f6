#pragma once
// The client's keys in settings.cfg and their defaults: the last login (name, classes, hero),
// the login tokens filed under the server and the account name, sound, volumes, graphics level and
// the ground-loot filter. Every change loads the file, sets one key and saves the whole file again
// (written atomically and readable only by its user, see engine/settings.h).
#include <string>
#include <string_view>

#include "engine/settings.h"

namespace wz {

class LoginSettings {
 public:
  static constexpr const char* LOGIN = "login";
  static constexpr const char* TOKENS = "tokens";
  static constexpr const char* AUDIO = "audio";
  static constexpr const char* LOOT = "loot";

  explicit LoginSettings(std::string path = Settings::default_path());

  // Reads the file again (other parts of the client may have written it).
  void reload();
  Settings& file() { return file_; }
  const Settings& file() const { return file_; }

  // "Held" and a random number 1000-9999 when no name is stored.
  std::string name() const;
  std::string cls() const;
  std::string sec() const;
  std::string hero() const;
  bool sound_on() const;
  double music_volume() const;
  double sfx_volume() const;
  bool rare_only() const;

  // The key a token is filed under: the server's address (scheme, host in lower case, port,
  // path) and the name as typed, trimmed, in lower case. A token goes back only to the server
  // that issued it: another server (or a recorder posing as one) never sees it.
  static std::string token_key(std::string_view server_url, std::string_view typed_name);
  // The stored token for a server and a typed name ("" when none or the name is empty).
  std::string token_for(std::string_view server_url, std::string_view typed_name) const;

  bool store_login(std::string_view name, std::string_view cls, std::string_view sec);
  bool store_hero(std::string_view hero);
  bool store_token(std::string_view server_url, std::string_view typed_name,
                   std::string_view token);
  bool store_sound(bool on);

 private:
  bool store(std::string_view section, std::string_view key, Settings::Value value);
  Settings file_;
  std::string fallback_name_;
};

// Trims blanks (spaces, tabs, line breaks) at both ends.
std::string trim_text(std::string_view text);

}  // namespace wz
