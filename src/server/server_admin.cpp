// Administration: the commands of the operator's console and of heroes whose account file carries
// `"admin": true` (as chat commands with a slash). Answers are German for both, since an admin in
// the game reads them in the chat; what the commands did is logged in English with who gave them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "core/log.h"
#include "core/text.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/names.h"
#include "server/save_writer.h"
#include "server/service_notes.h"
#include "server/server_world.h"
#include "server/text_format.h"
#include "server/world_transport.h"

namespace wz {

namespace {

// Splits on blanks only. Runs of blanks collapse and no empty word is stored, so a line of nothing
// but blanks gives an empty vector, which admin_command takes as nothing to do.
std::vector<std::string> words_in(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

// The words from `from` on, joined by single blanks.
std::string rest_of(const std::vector<std::string>& words, size_t from) {
  // When `from` lies past the last word the loop never runs and the result is empty. The commands
  // rely on that for an omitted reason or text.
  std::string out;
  for (size_t i = from; i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

// Puts the number in front of the matching form. The forms may be whole phrases, as in "1 Held
// wird" and "3 Helden werden" for the save command.
std::string plural(int64_t n, const char* one, const char* many) {
  return strf("%lld %s", (long long)n, n == 1 ? one : many);
}

// "5 Minuten", "1 Stunde", "30 Sekunden": whole units only, the largest that fits.
std::string span_text(int64_t seconds) {
  // A unit is used only if it divides the span without remainder, tested from large to small:
  // 172800 gives "2 Tage", 5400 is no whole hour and gives "90 Minuten", 90 gives "90 Sekunden".
  if (seconds >= 86400 && seconds % 86400 == 0) return plural(seconds / 86400, "Tag", "Tage");
  if (seconds >= 3600 && seconds % 3600 == 0) return plural(seconds / 3600, "Stunde", "Stunden");
  if (seconds >= 60 && seconds % 60 == 0) return plural(seconds / 60, "Minute", "Minuten");
  return plural(seconds, "Sekunde", "Sekunden");
}

std::string utc_text(int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%d.%m.%Y, %H:%M Uhr (UTC)", &tm);
  return buf;
}

// The moments of a countdown at which every player is told, in seconds before the stop.
constexpr int64_t COUNTDOWN_STEPS[] = {3600, 1800, 900, 600, 300, 120, 60, 30, 10, 5};

// One reply is sent per entry. The shutdown entry is two adjacent literals without a comma between
// them, so they join into one line.
const char* const HELP_LINES[] = {
    "who – wer online ist (Stufe, Gebiet, Adresse)",
    "kick NAME [Grund] – trennt den Helden; er kann eine Minute lang nicht zurück",
    "ban NAME [Dauer] [Grund] – sperrt das Konto (Dauer wie 30m, 12h, 7d; ohne: dauerhaft)",
    "unban NAME – hebt die Sperre auf",
    "announce TEXT – Nachricht des Servers an alle",
    "shutdown [Sekunden] [Text] – fährt nach einem Countdown herunter (Standard 60 s); "
    "shutdown cancel bricht ab",
    "save – speichert alle Helden jetzt",
    "op NAME / deop NAME – Admin-Recht geben oder nehmen (nur an der Konsole)",
};

}  // namespace

// Turns a number with an optional unit letter s, m, h, d or w into seconds: "90" gives 5400, "2w"
// gives 1209600. Anything else, zero and negative numbers included, gives nullopt, which lets the
// ban command tell a duration from the first word of a reason.
std::optional<int64_t> admin_duration(std::string_view word) {
  if (word.empty()) return std::nullopt;
  int64_t unit = 60;  // a bare number counts minutes
  std::string_view digits = word;
  switch (word.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    case 'w':
      unit = 7 * 86400;
      break;
    default:
      if (word.back() < '0' || word.back() > '9') return std::nullopt;
      unit = 60;
  }
  // Only a unit letter is cut off. A word that is just "h" leaves no digits, and from_chars then
  // reports an error.
  if (word.back() < '0' || word.back() > '9') digits.remove_suffix(1);
  int64_t n = 0;
  // from_chars stops at the first character that is no digit, so the end pointer has to be checked
  // as well, or "3x0m" would pass as 3. The upper limit is divided by the unit instead of
  // multiplying n first, so a huge n cannot overflow: for weeks the largest n is 522.
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Up to ten years: beyond that it is a permanent ban in all but name.
  if (ec != std::errc() || ptr != digits.data() + digits.size() || n <= 0 ||
      n > 10 * 366 * 86400 / unit)
    return std::nullopt;
  return n * unit;
}

// Expects `key` already passed through lower_name. The ids are returned as a list of their own, so
// callers can disconnect peers or change sessions while walking it.
std::vector<PeerId> ServerWorld::_peers_of_account(const std::string& key) const {
  std::vector<PeerId> out;
  for (const auto& [id, p] : players)
    if (lower_name(p.account) == key) out.push_back(id);
  // Sessions without a hero in the world count too. Ids already found among the players are
  // skipped, so no peer is listed twice.
  for (const auto& [id, s] : sessions)
    if (!players.count(id) && lower_name(get_text(s.account, "name")) == key) out.push_back(id);
  return out;
}

// Resolves a hero or account name to the account's name and hands it to `then`, with the account
// file's content if `read` is set. `then` is called even if nothing was found, with an empty
// account, so it must check for that.
void ServerWorld::_with_account(const std::string& name, bool read,
                                std::function<void(const std::string& account, json acc)> then) {
  // The online heroes are searched here, before the job is submitted, because the job itself may
  // touch only the store. It therefore gets copies of the key, name and account.
  const std::string key = lower_name(clean_name(name));
  std::string account;
  for (const auto& [id, p] : players)
    if (!key.empty() && (lower_name(p.name) == key || lower_name(p.account) == key))
      account = p.account;
  readers_->submit(
      [this, key, name, account, read, then = std::move(then)]() mutable -> WorkerPool::Completion {
        // On a store reader: the store only.
        if (account.empty() && !key.empty()) {
          // For a name not found online, an account file of that name wins; otherwise the name is
          // tried as a hero's, whose file names its account.
          const json acc = _load_account(name);
          account = !acc.empty() ? get_text(acc, "name") : get_text(_load(name), "account");
        }
        json acc = read && !account.empty() ? _load_account(account) : json();
        // The callback is not run on the reader but returned as a completion, since it works on
        // players, sessions and other state of the world.
        return [then = std::move(then), account, acc = std::move(acc)]() mutable {
          then(account, std::move(acc));
        };
      });
}

// Returns the text to show a refused player, or an empty string if the account may play. A ban is
// checked before a kick, so a banned player sees the ban's reason.
std::string ServerWorld::_access_refusal(const json& account) {
  const std::string key = lower_name(get_text(account, "name"));
  const json& ban = get_field(account, "ban");
  if (ban.is_object()) {
    const int64_t until = get_int(ban, "until");
    // An `until` of 0 means for good. A ban whose time has passed is simply ignored here; its
    // entry stays in the account.
    if (until == 0 || until > unix_time()) {
      std::string text = until == 0 ? std::string("Dieses Konto ist gesperrt.")
                                    : "Dieses Konto ist bis " + utc_text(until) + " gesperrt.";
      const std::string reason = get_text(ban, "reason");
      if (!reason.empty()) text += " Grund: " + reason;
      return text;
    }
  }
  if (auto k = _kicked.find(key); k != _kicked.end()) {
    // Kicks are held in memory and timed with now(), while bans carry unix time because they are
    // stored in the account file.
    const double left = k->second.until - now();
    if (left > 0.0) {
      std::string text =
          strf("Du wurdest vom Server getrennt. Du kannst in %d Sekunden wieder spielen.",
               int(std::ceil(left)));
      // The seconds above are rounded up, so a player with 0.2 s left reads 1 and not 0.
      if (!k->second.reason.empty()) text += " Grund: " + k->second.reason;
      return text;
    }
    // Reached only when the time is over: old kicks are dropped when the account is next checked.
    _kicked.erase(k);
  }
  return "";
}

void ServerWorld::_disconnect_account(const std::string& key, const std::string& text) {
  for (PeerId id : _peers_of_account(key)) {
    _tell(id, text);
    // What is queued (the text) still goes out; the leave saves the hero.
    transport_.disconnect(id);
  }
}

void ServerWorld::_announce(const std::string& text) {
  log_line("[server] announce: %s", text.c_str());
  _broadcast_all(Events::chat("", text));
}

void ServerWorld::_admin_tick() {
  // A negative `at` means that no countdown is running.
  if (_shutdown.at < 0.0) return;
  const double left = _shutdown.at - now();
  const std::string tail = _shutdown.text.empty() ? "" : " " + _shutdown.text;
  if (left <= 0.0) {
    // Cleared before the stop callback is called, so a further tick cannot announce and stop a
    // second time.
    _shutdown.at = -1.0;
    _announce("Der Server wird jetzt heruntergefahren." + tail);
    log_line("[server] shutdown countdown ended");
    if (stop_) stop_();
    return;
  }
  // The steps whose moment has come; when several passed at once only the last is told.
  int64_t due = 0;
  // Needs the steps in descending order. `step` only moves forward, so a step is told at most once
  // per countdown. If a stall leaves 8 s with 60, 30 and 10 still untold, all three are passed and
  // only 10 is announced.
  while (_shutdown.step < std::size(COUNTDOWN_STEPS) &&
         double(COUNTDOWN_STEPS[_shutdown.step]) >= left)
    due = COUNTDOWN_STEPS[_shutdown.step++];
  if (due > 0) _announce("Der Server wird in " + span_text(due) + " heruntergefahren." + tail);
}

// `by` goes into the log and into a stored ban. `reply` may be called several times, and for the
// account commands only after this function has returned, so whatever it captures must live that
// long.
void ServerWorld::admin_command(const std::string& line, const std::string& by,
                                const std::function<void(const std::string&)>& reply,
                                bool console) {
  const std::vector<std::string> w = words_in(line);
  if (w.empty()) return;
  const std::string cmd = lower_name(w[0]);
  // Just the second word; for shutdown it holds the seconds or the word that cancels.
  const std::string name = w.size() > 1 ? w[1] : "";
  auto need_name = [&] {
    if (!name.empty()) return true;
    reply("Bitte einen Namen angeben: " + cmd + " NAME");
    return false;
  };

  if (cmd == "help" || cmd == "hilfe") {
    for (const char* h : HELP_LINES) reply(h);
  } else if (cmd == "who") {
    reply(players.empty() ? std::string("Niemand ist online.")
                          : plural(int64_t(players.size()), "Held", "Helden") + " online:");
    for (const auto& [id, p] : players) {
      // The region comes from the position, but a hero inside a known dungeon instance is listed
      // under the dungeon's name instead.
      std::string where(WorldLayout::region_name(WorldLayout::zone_of(p.pos)));
      if (auto inst = instances.find(p.dungeon); p.dungeon != 0 && inst != instances.end())
        where = std::string(GameData::dungeon_def(inst->second.slot).name);
      const auto s = sessions.find(id);
      std::string address = transport_.address(id);
      if (address.empty()) address = "Adresse unbekannt";
      reply(strf("%s (Konto %s), Stufe %d, %s, %s", p.name.c_str(), p.account.c_str(), p.level,
                 where.c_str(), address.c_str()) +
            (s != sessions.end() && s->second.admin ? ", Admin" : ""));
    }
  } else if (cmd == "kick" || cmd == "ban" || cmd == "unban" || cmd == "op" || cmd == "deop") {
    // Checked before the lookup starts, so an admin in the game cannot make others admin. Kick,
    // ban and unban are open to both.
    if ((cmd == "op" || cmd == "deop") && !console)
      return reply("Admin-Rechte werden nur an der Konsole des Servers vergeben.");
    if (!need_name()) return;
    // The account is looked up (and read) off the tick: the answer comes at a later one.
    _with_account(name, cmd != "kick",
                  [this, w, cmd, name, by, reply](const std::string& account, json acc) {
                    // Runs after admin_command has returned, hence the captures by value. Kick
                    // asks for no account content, so `acc` is empty there.
                    _account_command(w, cmd, name, by, reply, account, std::move(acc));
                  });
  } else if (cmd == "announce") {
    // Tested after cleaning, since a text may have nothing left by then.
    const std::string text = notes::clean_chat(rest_of(w, 1));
    if (text.empty()) return reply("Bitte einen Text angeben: announce TEXT");
    _announce(text);
    reply("Nachricht gesendet.");
  } else if (cmd == "shutdown") {
    if (name == "cancel" || name == "abbrechen") {
      if (_shutdown.at < 0.0) return reply("Es läuft kein Countdown.");
      _shutdown.at = -1.0;
      log_line("[server] %s cancelled the shutdown", by.c_str());
      _announce("Das Herunterfahren des Servers wurde abgebrochen.");
      return reply("Countdown abgebrochen.");
    }
    // The appended "s" makes a bare number count seconds, not minutes: "90" becomes "90s". A unit
    // typed by the admin is refused, as "5m" becomes "5ms" and fails to parse.
    const std::optional<int64_t> given =
        name.empty() ? std::optional<int64_t>(SHUTDOWN_DEFAULT_DELAY) : admin_duration(name + "s");
    // admin_duration rejects zero, so "0" is let through by hand and becomes 0 seconds below: stop
    // at once.
    if (!given && !name.empty() && name != "0")
      return reply("Bitte die Sekunden als Zahl angeben: shutdown [Sekunden] [Text]");
    const int64_t seconds = given.value_or(0);
    // Replaces a countdown already running, together with its text and step.
    _shutdown = Shutdown{now() + double(seconds), notes::clean_chat(rest_of(w, 2)), 0};
    // Steps longer than the whole countdown are never told; the first message names the time.
    while (_shutdown.step < std::size(COUNTDOWN_STEPS) && COUNTDOWN_STEPS[_shutdown.step] > seconds)
      ++_shutdown.step;
    log_line("[server] %s started a shutdown in %lld s", by.c_str(), (long long)seconds);
    if (seconds > 0) {
      const std::string tail = _shutdown.text.empty() ? "" : " " + _shutdown.text;
      _announce("Der Server wird in " + span_text(seconds) + " heruntergefahren." + tail);
      // The message above has already told this step. With 60 s the next one is then 30; with 45 s
      // nothing is skipped here and 30 follows as well.
      if (_shutdown.step < std::size(COUNTDOWN_STEPS) && COUNTDOWN_STEPS[_shutdown.step] == seconds)
        ++_shutdown.step;
    }
    reply(seconds > 0 ? "Der Server fährt in " + span_text(seconds) + " herunter."
                      : std::string("Der Server fährt jetzt herunter."));
    // With 0 seconds this ends the countdown right away, which is why the reply is sent before it.
    _admin_tick();
  } else if (cmd == "save") {
    save_all();
    log_line("[server] %s saved every hero", by.c_str());
    reply(plural(int64_t(players.size()), "Held wird", "Helden werden") +
          " gespeichert; Fehler stehen im Log des Servers.");
  } else {
    reply("Unbekannter Befehl „" + w[0] + "“. help zeigt alle.");
  }
}

// Second half of the account commands, called by _with_account once the lookup is done. An unknown
// name arrives as an empty `account`.
void ServerWorld::_account_command(const std::vector<std::string>& w, const std::string& cmd,
                                   const std::string& name, const std::string& by,
                                   const std::function<void(const std::string&)>& reply,
                                   const std::string& account, json acc) {
  const std::string key = lower_name(account);
  if (cmd == "kick") {
    const std::vector<PeerId> peers = key.empty() ? std::vector<PeerId>{} : _peers_of_account(key);
    if (peers.empty()) return reply(name + " ist nicht online.");
    const std::string reason = rest_of(w, 2);
    // Entered before the disconnect, so a client that reconnects at once already meets the
    // refusal. A new kick replaces the delay and reason of an earlier one.
    _kicked[key] = Kicked{now() + KICK_REJOIN_DELAY, reason};
    log_line("[server] %s kicked account %s%s", by.c_str(), account.c_str(),
             reason.empty() ? "" : (" (" + reason + ")").c_str());
    _disconnect_account(key, "Du wurdest vom Server getrennt." +
                                 (reason.empty() ? std::string() : " Grund: " + reason));
    reply(strf("%s wurde getrennt (%d Verbindung%s).", account.c_str(), int(peers.size()),
               peers.size() == 1 ? "" : "en"));
  } else if (cmd == "ban" || cmd == "unban") {
    if (acc.empty()) return reply("Kein Konto namens " + name + " gefunden.");
    const json base = acc;  // another world may change the account meanwhile
    std::string told;
    if (cmd == "unban") {
      // Looks only at whether an entry exists, so a ban that has run out can still be removed from
      // the file.
      if (!acc.contains("ban")) return reply(account + " ist nicht gesperrt.");
      acc.erase("ban");
      // Lifts a running kick as well, or the player would still be refused until its delay ends.
      _kicked.erase(key);
      told = account + " ist nicht mehr gesperrt.";
      log_line("[server] %s unbanned account %s", by.c_str(), account.c_str());
    } else {
      // 0 seconds: for good.
      const int64_t span = w.size() > 2 ? admin_duration(w[2]).value_or(0) : 0;
      const std::string reason = rest_of(w, span > 0 ? 3 : 2);
      const int64_t until = span > 0 ? unix_time() + span : 0;
      acc["ban"] = json{{"until", until}, {"reason", reason}, {"by", by}, {"at", unix_time()}};
      told = account +
             (span > 0 ? " ist für " + span_text(span) + " gesperrt (bis " + utc_text(until) + ")."
                       : std::string(" ist dauerhaft gesperrt."));
      const std::string how = span > 0 ? "for " + std::to_string(span) + " s" : "permanently";
      log_line("[server] %s banned account %s %s%s", by.c_str(), account.c_str(), how.c_str(),
               reason.empty() ? "" : (" (" + reason + ")").c_str());
      // The text is built from the entry just written to `acc`, so the player reads the same
      // refusal that _access_refusal gives for this ban later.
      _disconnect_account(key, _access_refusal(acc));
    }
    // The answer waits until the account file is on disk: a ban that was not stored would not
    // survive a restart, and the operator must know.
    saves_->write_confirmed(
        _account_path(account), acc,
        [reply, told, account](bool ok) {
          if (ok) return reply(told);
          log_error("[server] the ban change of account %s could not be saved", account.c_str());
          reply("Die Änderung für " + account +
                " konnte nicht gespeichert werden und gilt nur bis zum Neustart.");
        },
        &base);
  } else {
    if (acc.empty()) return reply("Kein Konto namens " + name + " gefunden.");
    // Copied before the change, so that the write gets both the state that was read and the new
    // one.
    const json base = acc;
    const bool on = cmd == "op";
    if (on) {
      acc["admin"] = true;
    } else {
      // The field is removed instead of being set to false, so the account carries no admin entry
      // at all.
      acc.erase("admin");
    }
    // Sessions already open take the change at once, without a new login and before the file is
    // written.
    for (PeerId id : _peers_of_account(lower_name(account)))
      if (auto s = sessions.find(id); s != sessions.end()) s->second.admin = on;
    log_line("[server] %s %s admin rights for account %s", by.c_str(), on ? "gave" : "took",
             account.c_str());
    const std::string told = account + (on ? " ist jetzt Admin." : " ist kein Admin mehr.");
    saves_->write_confirmed(
        _account_path(account), acc,
        [reply, told, account](bool ok) {
          reply(ok ? told : "Die Änderung für " + account + " konnte nicht gespeichert werden.");
        },
        &base);
  }
}

}  // namespace wz
