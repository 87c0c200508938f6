/*
 * Reads and writes the login, sound and loot keys through one Settings object, with a default for
 * each getter. What other code wrote to the file is picked up by reload(). The store methods end
 * in the private store(), which logs a failed save and hands the result back. Tokens go through
 * token_key() both ways, so that reading and writing agree on the key.
 */
#include "client/login_settings.h"

#include "core/log.h"
#include "core/text.h"
#include "core/rng.h"
#include "net/ws_url.h"

#include <cctype>

namespace wz {

std::string trim_text(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t a = text.find_first_not_of(blanks);
  // Blank or empty text ends here, which keeps npos out of the length sum below; " Ab " gives a =
  // 1, b = 2 and a length of 2.
  if (a == std::string_view::npos) return {};
  size_t b = text.find_last_not_of(blanks);
  return std::string(text.substr(a, b - a + 1));
}

LoginSettings::LoginSettings(std::string path) : file_(std::move(path)) {
  // Drawn once per object, so name() keeps giving the same answer until a name is stored.
  fallback_name_ = "Held" + std::to_string(global_rng().range_int(1000, 9999));
  reload();
}

void LoginSettings::reload() {
  if (!file_.load()) log_warning("settings unreadable: %s", file_.path().c_str());
}

std::string LoginSettings::name() const {
  return file_.get_text(LOGIN, "name", fallback_name_);
}
std::string LoginSettings::cls() const {
  return file_.get_text(LOGIN, "cls", "warrior");
}
std::string LoginSettings::sec() const {
  return file_.get_text(LOGIN, "sec", "mage");
}
std::string LoginSettings::hero() const {
  return file_.get_text(LOGIN, "hero", "");
}
bool LoginSettings::sound_on() const {
  return file_.get_bool(AUDIO, "on", true);
}
double LoginSettings::music_volume() const {
  return file_.get_real(AUDIO, "music", 0.8);
}
double LoginSettings::sfx_volume() const {
  return file_.get_real(AUDIO, "sfx", 0.8);
}
bool LoginSettings::rare_only() const {
  return file_.get_bool(LOOT, "rare_only", false);
}

std::string LoginSettings::token_key(std::string_view server_url, std::string_view typed_name) {
  const std::string name = lower_name(trim_text(typed_name));
  // The empty key means "no account": token_for() then answers "" and store_token() refuses.
  if (name.empty()) return {};
  WsUrl url;
  std::string error;
  std::string server(trim_text(server_url));
  if (parse_ws_url(server, url, error)) {
    std::string host = url.host;
    for (char& c : host) c = char(std::tolower(static_cast<unsigned char>(c)));
    server = (url.tls ? "wss://" : "ws://") + host + ":" + url.port + url.path;
  }
  return server + " " + name;
}

std::string LoginSettings::token_for(std::string_view server_url,
                                     std::string_view typed_name) const {
  const std::string key = token_key(server_url, typed_name);
  if (key.empty()) return {};
  return file_.get_text(TOKENS, key, "");
}

bool LoginSettings::store(std::string_view section, std::string_view key, Settings::Value value) {
  if (file_.store(section, key, std::move(value))) return true;
  log_warning("settings not saved: %s", file_.path().c_str());
  return false;
}

bool LoginSettings::store_login(std::string_view name, std::string_view cls, std::string_view sec) {
  bool ok = store(LOGIN, "name", std::string(name));
  // store() stands before "&& ok" so that a failed earlier write does not skip this one.
  ok = store(LOGIN, "cls", std::string(cls)) && ok;
  return store(LOGIN, "sec", std::string(sec)) && ok;
}

bool LoginSettings::store_hero(std::string_view hero) {
  return store(LOGIN, "hero", std::string(hero));
}

bool LoginSettings::store_token(std::string_view server_url, std::string_view typed_name,
                                std::string_view token) {
  const std::string key = token_key(server_url, typed_name);
  if (key.empty()) return false;
  return store(TOKENS, key, std::string(token));
}

bool LoginSettings::store_sound(bool on) {
  return store(AUDIO, "on", on);
}

}  // namespace wz
