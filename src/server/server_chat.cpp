// The chat line: world chat, party chat, and the slash commands that the chat and several panels
// send. Chat text only ever travels as the text of a `chat` event; nothing reads it as anything
// but text.
#include <algorithm>
#include <charconv>
#include <vector>

#include "core/log.h"
#include "rules/game_data_services.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/service_notes.h"

namespace wz {

namespace {

// Length of the UTF-8 sequence a lead byte starts (the decoder lets only valid text through).
size_t sequence_length(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

namespace notes {

int64_t number(std::string_view word) {
  int64_t value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && ptr == end ? value : 0;
}

std::string clean_chat(std::string_view raw) {
  size_t a = 0, b = raw.size();
  while (a < b && is_space(raw[a])) ++a;
  while (b > a && is_space(raw[b - 1])) --b;
  std::string out;
  out.reserve(b - a);
  int chars = 0;
  for (size_t i = a; i < b && chars < GameData::CHAT_MAX_CHARS; ++chars) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    const size_t n = std::min(sequence_length(c), b - i);
    if (n == 1 && (c < 0x20 || c == 0x7F)) {
      out += ' ';
    } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(raw[i + 1]) < 0xA0) {
      out += ' ';  // the C1 controls U+0080 … U+009F
    } else {
      out.append(raw.substr(i, n));
    }
    i += n;
  }
  return out;
}

}  // namespace notes

namespace {

// The words of a line, split at single blanks (two blanks make an empty word).
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    out.push_back(
        line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return out;
}

// The console's commands, given with a slash in the chat by heroes of admin accounts.
bool is_admin_word(std::string_view slash_word) {
  static constexpr std::string_view WORDS[] = {"/who",      "/kick", "/ban", "/unban", "/announce",
                                               "/shutdown", "/save", "/op",  "/deop",  "/help"};
  return std::find(std::begin(WORDS), std::end(WORDS), slash_word) != std::end(WORDS);
}

std::string word(const std::vector<std::string>& words, size_t i) {
  return i < words.size() ? words[i] : std::string();
}

}  // namespace

bool ServerWorld::_chat_allowed(Hero& p) {
  const double t = now();
  p.chat_allowance =
      std::min(GameData::CHAT_BURST,
               p.chat_allowance + (t - p.chat_refilled) * GameData::CHAT_LINES_PER_SECOND);
  p.chat_refilled = t;
  if (p.chat_allowance >= 1.0) {
    p.chat_allowance -= 1.0;
    p.chat_told = false;
    return true;
  }
  if (!p.chat_told) _tell(p.id, "Nicht so schnell – warte kurz mit der nächsten Nachricht.");
  p.chat_told = true;
  return false;
}

void ServerWorld::on_chat(PeerId id, const std::string& raw) {
  Hero& p = players.at(id);
  const std::string text = notes::clean_chat(raw);
  if (text.empty()) return;
  if (text[0] != '/') {
    if (_chat_allowed(p)) _broadcast_all(Events::chat(p.name, text));
    return;
  }

  const std::vector<std::string> w = words_of(text);
  if (auto s = sessions.find(id); s != sessions.end() && s->second.admin && is_admin_word(w[0])) {
    log_line("[server] admin %s (account %s): %s", p.name.c_str(), p.account.c_str(), text.c_str());
    return admin_command(
        text.substr(1), p.name,
        [this, id](const std::string& line) {
          // Answers that come later (a stored ban) find the admin only while he is still here.
          if (players.count(id)) _send(id, Events::chat("", line));
        },
        false);
  }
  auto starts = [&](std::string_view prefix) { return text.starts_with(prefix); };
  if (starts("/einladen ") || starts("/inv ")) return _party_invite(p, word(w, 1));
  if (text == "/verlassen") return on_party(id, "leave", "");
  if (starts("/g ")) {
    if (p.party == 0 || !parties.count(p.party)) return _tell(id, "Du bist in keiner Gruppe.");
    if (!_chat_allowed(p)) return;
    return _party_send(p.party, Events::chat(p.name, text.substr(3), true));
  }
  if (text == "/reittier kaufen") return _buy_mount(p);
  if (text == "/haus kaufen") return _buy_home(p);
  if (starts("/lager ")) {
    const std::string way = word(w, 1);
    if (way == "rein" || way == "raus") _stash_move(p, way == "rein", notes::number(word(w, 2)));
    return;
  }
  if (text == "/verkaufen gewöhnlich") return _sell_junk(p);
  if (starts("/rune wandeln ")) return _shift_rune(p, notes::number(word(w, 2)));
  if (text == "/lernen") return _learn_skill(p);
  if (starts("/lernen setzen ")) return _swap_skill(p, word(w, 2), notes::number(word(w, 3)));
  if (starts("/lernen zurück ")) return _swap_skill(p, "", notes::number(word(w, 2)));
  if (text == "/passwort" || starts("/passwort ")) return _change_password(p, w);
  if (text == "/reiten") return _toggle_mount(p);
  if (text == "/fliegen") return _toggle_fly(p);
  if (starts("/schneider ")) return _tailor(p, notes::number(word(w, 1)), word(w, 2) != "0");
  _tell(id, "Befehle: /einladen Name, /verlassen, /g Text (Gruppenchat)");
}

}  // namespace wz
