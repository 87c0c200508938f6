// Accounts and hero files: the data folder's paths, login with the migration of heroes from
// before accounts, the hero list, deleting a hero, and saving.
#include <cmath>

#include "core/auth.h"
#include "core/log.h"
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
// Password checks waiting for a worker at once; beyond this a login is asked to come back.
constexpr size_t MAX_PENDING_CHECKS = 1024;
constexpr int MAX_CHECKS_PER_ACCOUNT = 2;
const char* ACCOUNT_MISSING =
    "Dieses Konto kann gerade nicht geöffnet werden. Bitte wende dich an den Betreiber.";

}  // namespace

// ---- record names and loading -----------------------------------------------------------------

// The names of the records in the store: in a data folder, the files' names inside it.
std::string ServerWorld::_account_path(const std::string& name) const {
  return "accounts/" + lower_name(clean_name(name)) + ".json";
}

std::string ServerWorld::_hero_path(const std::string& name) const {
  return lower_name(clean_name(name)) + ".json";
}

json ServerWorld::_load(const std::string& hero_name, bool* down) const {
  if (down) *down = false;
  if (clean_name(hero_name).empty()) return json::object();
  return saves_->read(_hero_path(hero_name), down);
}

bool ServerWorld::_hero_file_exists(const std::string& hero_name) const {
  return saves_->exists(_hero_path(hero_name));
}

json ServerWorld::_load_account(const std::string& name, bool* down) const {
  if (down) *down = false;
  if (clean_name(name).empty()) return json::object();
  json acc = saves_->read(_account_path(name), down);
  if (acc.empty()) return acc;
  if (!acc["name"].is_string() || clean_name(acc["name"].get<std::string>()).empty())
    acc["name"] = clean_name(name);
  acc["heroes"] = hero_names(acc);
  if (!acc.contains("auth")) acc["auth"] = json::object();
  return acc;
}

void ServerWorld::_save_account(const json& account, const json& base) {
  saves_->write(_account_path(get_text(account, "name")), account, &base);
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

void ServerWorld::_send_heroes(PeerId id, const json& rows) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  const json& acc = it->second.account;
  _send(id, Events::heroes(get_text(acc, "name"), it->second.token, rows, GameData::MAX_HEROES));
}

void ServerWorld::_read_off_tick(PeerId id, std::function<StoreAnswer()> read) {
  const uint64_t hold = _hold(id);
  readers_->submit([this, id, hold, read = std::move(read)]() -> WorkerPool::Completion {
    // On the reader: the store only, through the save writer (which sees writes on their way).
    StoreAnswer answer = read();
    return [this, id, hold, answer = std::move(answer)] {
      const bool here = _release(id, hold);
      if (answer) answer(here);
    };
  });
}

// ---- login ------------------------------------------------------------------------------------

void ServerWorld::on_login(PeerId id, const std::string& account, const std::string& secret) {
  login(id, account, secret);
}

void ServerWorld::login(PeerId id, const std::string& account_name, const std::string& secret,
                        std::function<void()> then) {
  const std::string name = clean_name(account_name);
  if (players.count(id) || checking_.count(id) || name_chars(name) < NAME_MIN_CHARS) return;
  const std::string address = transport_.address(id);
  const std::string key = lower_name(name);
  const bool password = Auth::is_password(secret);

  if (password) {
    const double wait = guard_.wait(key, address, now());
    if (wait > 0.0) {
      _tell(id, strf("Zu viele Fehlversuche. Bitte warte %d Sekunden.", int(std::ceil(wait))));
      return;
    }
  }

  // What the store holds under the name, read off the tick.
  _read_off_tick(
      id,
      [this, id, name, key, address, password, secret,
       then = std::move(then)]() mutable -> StoreAnswer {
        bool down = false, unreadable = false;
        json acc = _load_account(name, &down), old;
        if (!down && acc.empty()) {
          unreadable = saves_->exists(_account_path(name));
          if (!unreadable) old = _load(name, &down);
        }
        return [this, id, name, key, address, password, secret, then = std::move(then), down,
                unreadable, acc = std::move(acc), old = std::move(old)](bool here) mutable {
          if (!here || players.count(id)) return;
          if (down) return _tell(id, TEXT_STORE_DOWN);
          const bool created = acc.empty();
          if (const std::string refusal = created ? "" : _access_refusal(acc); !refusal.empty()) {
            log_line("[server] login of account %s refused: %s%s", name.c_str(), refusal.c_str(),
                     address.empty() ? "" : (" (from " + address + ")").c_str());
            _tell(id, refusal);
            return;
          }
          if (created) {
            if (unreadable) {
              // The file is there but neither it nor its backup can be read: never hand it to the
              // next caller as a fresh account.
              log_warning("[server] account file of %s cannot be read, login refused",
                          name.c_str());
              _tell(id, "Falsches Passwort für diesen Helden.");
              return;
            }
            if (old.contains("account")) {
              // Only a hero from before accounts is adopted. A hero created in an account whose
              // file is gone (a failed write, a lost file) must not be handed to whoever logs in
              // first.
              std::string owner = get_text(old, "account");
              if (!owner.empty() && lower_name(owner) != key) {
                _tell(id, NAME_TAKEN);
              } else {
                log_warning(
                    "[server] hero %s belongs to account %s, whose file is missing: login refused",
                    name.c_str(), owner.c_str());
                _tell(id, ACCOUNT_MISSING);
              }
              return;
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
            return;
          }
          if (auth.is_null()) auth = json::object();
          if (get_text(auth, "pw_hash").empty() && !guard_.sign_up(address, now())) {
            _tell(
                id,
                "Von deiner Adresse wurden gerade viele Konten angelegt. Bitte versuche es später "
                "noch einmal.");
            return;
          }
          if (!password) {
            // A token costs one digest: checked at once.
            json checked = auth;
            const std::string refusal = Auth::verify(checked, secret);
            _finish_login(id, std::move(acc), created, false, refusal, checked, then);
            return;
          }
          json copy = auth;
          _check_off_tick(
              id, key, [secret](json& a) { return Auth::verify(a, secret); }, std::move(copy),
              [this, id, acc = std::move(acc), created, then](const std::string& refusal,
                                                              const json& checked) mutable {
                _finish_login(id, std::move(acc), created, true, refusal, checked, then);
              });
        };
      });
}

bool ServerWorld::_check_off_tick(PeerId id, const std::string& account_key,
                                  std::function<std::string(json&)> check, json auth,
                                  std::function<void(const std::string&, const json&)> finish) {
  if (checking_.size() >= MAX_PENDING_CHECKS) {
    _tell(id, "Der Server ist gerade sehr beschäftigt. Bitte versuche es gleich noch einmal.");
    return false;
  }
  int& under_way = checking_accounts_[account_key];
  if (under_way >= MAX_CHECKS_PER_ACCOUNT) {
    _tell(id,
          "Für dieses Konto läuft gerade eine Anmeldung. Bitte versuche es gleich noch einmal.");
    return false;
  }
  ++under_way;
  const uint64_t number = ++checks_;
  checking_[id] = number;
  workers_->submit([this, id, number, account_key, check = std::move(check), auth = std::move(auth),
                    finish = std::move(finish)]() mutable -> WorkerPool::Completion {
    // On the worker: only the copies captured here are touched.
    std::string refusal = check(auth);
    return [this, id, number, account_key, refusal = std::move(refusal), auth = std::move(auth),
            finish = std::move(finish)] {
      if (auto a = checking_accounts_.find(account_key);
          a != checking_accounts_.end() && --a->second <= 0)
        checking_accounts_.erase(a);
      auto it = checking_.find(id);
      if (it == checking_.end() || it->second != number) return;  // the connection is gone
      checking_.erase(it);
      finish(refusal, auth);
    };
  });
  return true;
}

void ServerWorld::_finish_login(PeerId id, json acc, bool created, bool waited,
                                const std::string& refusal, const json& checked,
                                const std::function<void()>& then) {
  if (players.count(id)) return;
  const std::string name = get_text(acc, "name");
  const std::string key = lower_name(name);
  const std::string address = transport_.address(id);
  if (!refusal.empty()) {
    ++logins_failed;
    // Only guesses count: a token that has expired is no guess.
    if (!get_text(acc["auth"], "pw_hash").empty() &&
        refusal == "Falsches Passwort für diesen Helden.")
      guard_.failed(key, address, now());
    int fails = ++_fails[id];
    _tell(id, refusal);
    if (fails >= Auth::MAX_FAILS) transport_.disconnect(id);
    return;
  }
  _accept_login(id, std::move(acc), created, waited, checked, then);
}

void ServerWorld::_accept_login(PeerId id, json acc, bool created, bool waited, const json& checked,
                                const std::function<void()>& then) {
  // The check took a while: the account as it is now, and the rows of the list that is sent.
  _read_off_tick(
      id,
      [this, id, acc = std::move(acc), created, waited, checked, then]() mutable -> StoreAnswer {
        bool down = false;
        json fresh = waited ? _load_account(get_text(acc, "name"), &down) : json();
        json rows = down ? json::array() : _hero_rows(waited && !created ? fresh : acc);
        return [this, id, acc = std::move(acc), created, waited, checked, then, down,
                fresh = std::move(fresh), rows = std::move(rows)](bool here) mutable {
          if (!here || players.count(id)) return;
          if (down) return _tell(id, TEXT_STORE_DOWN);
          // The password checked must still be the account's.
          const std::string checked_against = get_text(acc["auth"], "pw_hash");
          if (waited && !created) {
            if (fresh.empty() || get_text(fresh["auth"], "pw_hash") != checked_against) {
              _tell(id, "Falsches Passwort für diesen Helden.");
              return;
            }
            acc = std::move(fresh);
          } else if (waited && !fresh.empty()) {
            _tell(id, NAME_TAKEN);  // made by another connection while this one was being checked
            return;
          }
          _keep_login(id, std::move(acc), created, checked, then, rows);
        };
      });
}

void ServerWorld::_keep_login(PeerId id, json acc, bool created, const json& checked,
                              const std::function<void()>& then, const json& rows) {
  // A ban given while the password was being checked.
  if (const std::string barred = _access_refusal(acc); !barred.empty()) return _tell(id, barred);
  // What the store held when this login read it: another world may write it meanwhile.
  const json base = created ? json() : acc;
  const std::string name = get_text(acc, "name");
  json& now_auth = acc["auth"];
  now_auth["pw_hash"] = checked["pw_hash"];
  if (checked.contains("salt"))
    now_auth["salt"] = checked["salt"];
  else
    now_auth.erase("salt");
  guard_.succeeded(lower_name(name));
  _fails.erase(id);
  std::string token = Auth::issue_token(now_auth);
  if (created) {
    // A new account is confirmed only once its file is on disk.
    const uint64_t hold = _hold(id);
    saves_->write_confirmed(
        _account_path(name), acc,
        [this, id, hold, acc, token, then, rows](bool ok) mutable {
          if (!_release(id, hold) || players.count(id)) return;
          if (!ok) return _tell(id, NOT_SAVED);
          ++logins_ok;
          const bool admin = get_bool(acc, "admin");
          sessions[id] = Session{std::move(acc), std::move(token), admin, {}};
          _send_heroes(id, rows);
          if (then) then();
        },
        &base);
    return;
  }
  _save_account(acc, base);
  ++logins_ok;
  const bool admin = get_bool(acc, "admin");
  sessions[id] = Session{std::move(acc), std::move(token), admin, {}};
  _send_heroes(id, rows);
  if (then) then();
}

// ---- changing the password ------------------------------------------------------------------

void ServerWorld::_change_password(Hero& p, const std::vector<std::string>& words) {
  const PeerId id = p.id;
  if (words.size() != 3 || words[1].empty() || words[2].empty())
    return _tell(id, "So änderst du dein Passwort: /passwort ALT NEU");
  const std::string name = p.account, key = lower_name(name);
  const std::string address = transport_.address(id);
  const double wait = guard_.wait(key, address, now());
  if (wait > 0.0)
    return _tell(id, strf("Zu viele Fehlversuche. Bitte warte %d Sekunden.", int(std::ceil(wait))));
  auto check = [old_pw = words[1], new_pw = words[2]](json& auth) {
    std::string refusal = Auth::verify(auth, old_pw);
    return refusal.empty() ? Auth::set_password(auth, new_pw) : refusal;
  };
  auto playing = [this, id, name] {
    Hero* hp = hero(id);
    return hp && same_name(hp->account, name);
  };
  // The account read, the old password checked and the account read again (it may have
  // changed meanwhile), each off the tick; then the new hash stored.
  _read_off_tick(id, [this, id, name, key, address, check, playing]() -> StoreAnswer {
    json acc = _load_account(name);
    return [this, id, name, key, address, check, playing, acc](bool here) {
      if (!here || !playing()) return;
      if (acc.empty() || !usable_auth(acc["auth"]) || get_text(acc["auth"], "pw_hash").empty())
        return _tell(id, "Dein Passwort kann gerade nicht geändert werden.");
      const std::string before = get_text(acc["auth"], "pw_hash");
      _check_off_tick(
          id, key, check, acc["auth"],
          [this, id, name, key, address, before, playing](const std::string& refusal,
                                                          const json& checked) {
            if (!playing()) return;
            if (!refusal.empty()) {
              if (refusal == "Falsches Passwort für diesen Helden.")
                guard_.failed(key, address, now());
              return _tell(id, refusal);
            }
            _read_off_tick(
                id, [this, id, name, key, address, before, playing, checked]() -> StoreAnswer {
                  json fresh = _load_account(name);
                  return [this, id, name, key, address, before, playing, checked,
                          fresh](bool here) mutable {
                    if (here && playing())
                      _store_password(id, name, key, address, before, checked, fresh);
                  };
                });
          });
    };
  });
}

void ServerWorld::_store_password(PeerId id, const std::string& name, const std::string& key,
                                  const std::string& address, const std::string& before,
                                  const json& checked, json fresh) {
  if (fresh.empty() || get_text(fresh["auth"], "pw_hash") != before)
    return _tell(id, "Dein Passwort kann gerade nicht geändert werden.");
  const json base = fresh;
  json& auth = fresh["auth"];
  auth["pw_hash"] = checked["pw_hash"];
  auth.erase("salt");
  // Other devices log in with the new password; this one keeps its token.
  auth["tokens"] = json::array();
  if (auto s = sessions.find(id); s != sessions.end())
    auth["tokens"].push_back(Auth::sha256(s->second.token));
  saves_->write_confirmed(
      _account_path(name), fresh,
      [this, id, name, key, address](bool ok) {
        if (!ok)
          return _tell(
              id, "Das neue Passwort konnte nicht gespeichert werden. Es gilt weiter das alte.");
        guard_.succeeded(key);
        log_line("[server] account %s changed its password (from %s)", name.c_str(),
                 address.empty() ? "?" : address.c_str());
        _send(id, Events::chat("",
                               "Dein Passwort ist geändert. Andere Geräte melden sich mit dem "
                               "neuen wieder an."));
      },
      &base);
}

// ---- deleting ---------------------------------------------------------------------------------

void ServerWorld::on_delete_hero(PeerId id, const std::string& requested) {
  if (players.count(id) || checking_.count(id)) return;
  auto sit = sessions.find(id);
  if (sit == sessions.end()) return;
  const std::string account_name = get_text(sit->second.account, "name");
  // Another connection of the account may have changed the list since this login.
  _read_off_tick(id, [this, id, account_name, requested]() -> StoreAnswer {
    json fresh = _load_account(account_name);
    return [this, id, account_name, requested, fresh](bool here) {
      auto sit = sessions.find(id);
      if (!here || sit == sessions.end()) return;
      Session& session = sit->second;
      if (!fresh.empty() && same_name(get_text(fresh, "name"), account_name))
        session.account = fresh;
      json& heroes = session.account["heroes"];
      if (!heroes.is_array()) return;
      const std::string wanted = lower_name(clean_name(requested));
      auto entry = heroes.end();
      for (auto it = heroes.begin(); it != heroes.end(); ++it)
        if (it->is_string() && lower_name(it->get<std::string>()) == wanted) entry = it;
      if (entry == heroes.end() || wanted.empty()) return;
      const std::string hero_name = entry->get<std::string>();

      // A hero still played on another connection of the account is saved and taken out
      // first, so that its leave does not write the file back after it has been retired.
      for (auto& [other, p] : players)
        if (same_name(p.name, hero_name)) {
          PeerId old = other;
          on_leave(old);
          if (transport_.online()) transport_.disconnect(old);
          break;
        }
      const json base = session.account;
      json listed = base;
      listed["heroes"].erase(listed["heroes"].begin() + (entry - heroes.begin()));
      // Retired off the tick: the retirement waits for the hero's last write to be stored.
      deleting_.insert(wanted);
      const std::string path = _hero_path(hero_name);
      const std::string suffix = strf(".deleted-%lld", (long long)unix_clock_());
      _read_off_tick(id, [this, id, path, suffix, hero_name, base, listed]() -> StoreAnswer {
        saves_->retire(path, suffix);
        json rows = _hero_rows(listed);
        return [this, id, hero_name, base, listed, rows](bool here) {
          (void)here;  // the hero is gone either way: the account says so too
          _deleted_hero(id, hero_name, base, listed, rows);
        };
      });
    };
  });
}

void ServerWorld::_deleted_hero(PeerId id, const std::string& hero_name, const json& base,
                                const json& listed, const json& rows) {
  deleting_.erase(lower_name(hero_name));
  const std::string account_name = get_text(listed, "name");
  log_line("[server] account %s deleted hero %s", account_name.c_str(), hero_name.c_str());
  _save_account(listed, base);
  auto sit = sessions.find(id);
  if (sit == sessions.end() || players.count(id)) return;
  sit->second.account = listed;
  _send_heroes(id, rows);
}

}  // namespace wz
