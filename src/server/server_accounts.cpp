// Accounts and hero files: the data folder's paths, login with the migration of heroes from
// before accounts, the hero list, deleting a hero, and saving.
#include <sys/stat.h>

#include "core/auth.h"
#include "core/log.h"
#include "core/store.h"
#include "rules/game_data_world.h"
#include "server/events.h"
#include "server/hero_file.h"
#include "server/names.h"
#include "server/save_writer.h"
#include "server/server_world.h"
#include "server/text_format.h"
#include "server/world_transport.h"

namespace wz {

namespace {

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool exists_with_backup(const std::string& path) {
  return file_exists(path) || file_exists(path + ".bak");
}

// A credential record that may be used: absent, or an object whose password hash (if any) is a
// text. Anything else is a damaged file, and treating it as "no password yet" would let the
// next caller choose the password.
bool usable_auth(const json& auth) {
  if (auth.is_null()) return true;
  if (!auth.is_object()) return false;
  const json& h = get_field(auth, "pw_hash");
  return h.is_null() || h.is_string();
}

// The account's hero names, keeping only texts.
json hero_names(const json& account) {
  json out = json::array();
  const json& list = get_field(account, "heroes");
  if (list.is_array())
    for (const auto& n : list)
      if (n.is_string()) out.push_back(n);
  return out;
}

const char* NAME_TAKEN = "Dieser Name ist bereits vergeben.";
const char* NOT_SAVED =
    "Das Konto konnte nicht gespeichert werden. Bitte versuche es später noch einmal.";
const char* ACCOUNT_MISSING =
    "Dieses Konto kann gerade nicht geöffnet werden. Bitte wende dich an den Betreiber.";

}  // namespace

// ---- paths and files --------------------------------------------------------------------------

std::string ServerWorld::_account_path(const std::string& name) const {
  return data_dir + "/accounts/" + lower_name(clean_name(name)) + ".json";
}

std::string ServerWorld::_hero_path(const std::string& name) const {
  return data_dir + "/" + lower_name(clean_name(name)) + ".json";
}

json ServerWorld::_load(const std::string& hero_name) const {
  if (clean_name(hero_name).empty()) return json::object();
  return saves_->read(_hero_path(hero_name));
}

bool ServerWorld::_hero_file_exists(const std::string& hero_name) const {
  return saves_->exists(_hero_path(hero_name));
}

json ServerWorld::_load_account(const std::string& name) const {
  if (clean_name(name).empty()) return json::object();
  json acc = saves_->read(_account_path(name));
  if (acc.empty()) return acc;
  if (!acc["name"].is_string() || clean_name(acc["name"].get<std::string>()).empty())
    acc["name"] = clean_name(name);
  acc["heroes"] = hero_names(acc);
  if (!acc.contains("auth")) acc["auth"] = json::object();
  return acc;
}

void ServerWorld::_save_account(const json& account) {
  saves_->write(_account_path(get_text(account, "name")), account);
}

void ServerWorld::_save(const Hero& p) {
  saves_->write(_hero_path(p.name), hero_file_record(p));
}

json ServerWorld::_hero_rows(const json& account) const {
  json rows = json::array();
  for (const auto& entry : hero_names(account)) {
    const std::string name = entry.get<std::string>();
    json file = _load(name);
    if (file.empty()) continue;
    rows.push_back(json{{"name", get_text(file, "name", name)},
                        {"cls", get_text(file, "cls", "warrior")},
                        {"sec", get_text(file, "sec", "")},
                        {"level", get_int(file, "level", 1)},
                        {"look", look_json(clean_look(get_field(file, "look")))}});
  }
  return rows;
}

void ServerWorld::_send_heroes(PeerId id) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  const json& acc = it->second.account;
  _send(id, Events::heroes(get_text(acc, "name"), it->second.token, _hero_rows(acc),
                           GameData::MAX_HEROES));
}

// ---- login ------------------------------------------------------------------------------------

void ServerWorld::on_login(PeerId id, const std::string& account, const std::string& secret) {
  login(id, account, secret);
}

bool ServerWorld::login(PeerId id, const std::string& account_name, const std::string& secret) {
  const std::string name = clean_name(account_name);
  if (players.count(id) || name_chars(name) < NAME_MIN_CHARS) return false;

  json acc = _load_account(name);
  const bool created = acc.empty();
  if (created) {
    if (exists_with_backup(_account_path(name))) {
      // The file is there but neither it nor its backup can be read: never hand it to the
      // next caller as a fresh account.
      log_warning("[server] account file of %s cannot be read, login refused", name.c_str());
      _tell(id, "Falsches Passwort für diesen Helden.");
      return false;
    }
    json old = _load(name);
    if (old.contains("account")) {
      // Only a hero from before accounts is adopted. A hero created in an account whose file
      // is gone (a failed write, a lost file) must not be handed to whoever logs in first.
      std::string owner = get_text(old, "account");
      if (!owner.empty() && lower_name(owner) != lower_name(name)) {
        _tell(id, NAME_TAKEN);
      } else {
        log_warning("[server] hero %s belongs to account %s, whose file is missing: login refused",
                    name.c_str(), owner.c_str());
        _tell(id, ACCOUNT_MISSING);
      }
      return false;
    }
    acc = json{{"name", name}, {"auth", json::object()}, {"heroes", json::array()}};
    if (!old.empty()) {
      const json& old_auth = get_field(old, "auth");
      if (!old_auth.is_null()) acc["auth"] = old_auth;
      std::string stored = clean_name(get_text(old, "name", name));
      acc["heroes"].push_back(stored.empty() ? name : stored);
    }
  }

  json& auth = acc["auth"];
  if (!usable_auth(auth)) {
    log_warning("[server] credentials of %s are damaged, login refused", name.c_str());
    _tell(id, "Falsches Passwort für diesen Helden.");
    return false;
  }
  if (auth.is_null()) auth = json::object();
  std::string refusal = Auth::verify(auth, secret);
  if (!refusal.empty()) {
    int fails = ++_fails[id];
    _tell(id, refusal);
    if (fails >= Auth::MAX_FAILS) transport_.disconnect(id);
    return false;
  }
  _fails.erase(id);
  std::string token = Auth::issue_token(auth);
  if (created) {
    // A new account is confirmed only once its file is on disk.
    if (!saves_->write_durably(_account_path(name), acc)) {
      _tell(id, NOT_SAVED);
      return false;
    }
  } else {
    _save_account(acc);
  }
  sessions[id] = Session{std::move(acc), std::move(token)};
  _send_heroes(id);
  return true;
}

// ---- deleting ---------------------------------------------------------------------------------

void ServerWorld::on_delete_hero(PeerId id, const std::string& requested) {
  if (players.count(id)) return;
  auto sit = sessions.find(id);
  if (sit == sessions.end()) return;
  Session& session = sit->second;
  const std::string account_name = get_text(session.account, "name");

  // Another connection of the account may have changed the list since this login.
  json fresh = _load_account(account_name);
  if (!fresh.empty() && same_name(get_text(fresh, "name"), account_name)) session.account = fresh;

  json& heroes = session.account["heroes"];
  if (!heroes.is_array()) return;
  const std::string wanted = lower_name(clean_name(requested));
  auto entry = heroes.end();
  for (auto it = heroes.begin(); it != heroes.end(); ++it)
    if (it->is_string() && lower_name(it->get<std::string>()) == wanted) entry = it;
  if (entry == heroes.end() || wanted.empty()) return;
  const std::string hero_name = entry->get<std::string>();

  // A hero still played on another connection of the account is saved and taken out first,
  // so that its leave does not write the file back after it has been retired.
  for (auto& [other, p] : players)
    if (same_name(p.name, hero_name)) {
      PeerId old = other;
      on_leave(old);
      if (transport_.online()) transport_.disconnect(old);
      break;
    }

  saves_->retire(_hero_path(hero_name), strf(".deleted-%lld", (long long)unix_clock_()));
  log_line("[server] account %s deleted hero %s", account_name.c_str(), hero_name.c_str());
  heroes.erase(entry);
  _save_account(session.account);
  _send_heroes(id);
}

}  // namespace wz
