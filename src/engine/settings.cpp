/*
 * Keeps typed values by section and key in memory and turns them into INI text and back. load()
 * reads the file and hands it to parse(), which unescapes names, types the values and files them
 * through set(); save() sends serialize()'s text to Store. The two directions must agree, so a
 * change to quote(), format_real() or escape_name() needs its match in unquote(), parse_value() or
 * unescape_name(). Sections and entries are plain vectors searched from the front, which keeps
 * their order in the file.
 */
#include "engine/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/paths.h"
#include "core/store.h"

namespace wz {

namespace {

constexpr size_t MAX_FILE_BYTES = 4 << 20;

// Bytes from 0x80 up pass, so UTF-8 names stay readable in the file. '%' must stay out of this
// set, because unescape_name() takes it as the start of an escape.
bool safe_name_byte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-' || c >= 0x80;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result is a view into the argument and lives no longer than its text. '\r' counts as a
// blank, so files with CRLF line ends parse the same.
std::string_view trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == s.npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: UTF-8 bytes would be negative there, fall below
        // 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The text between the quotes of a quoted value, escapes resolved; false when unterminated.
bool unquote(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return true;
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x':
        // \x needs two hex digits: \x1B gives 1 * 16 + 11 = 27. Otherwise the x stands for itself
        // and the characters after it are read normally.
        if (i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
          out += char(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
          i += 2;
        } else {
          out += 'x';
        }
        break;
      default:
        out += e;
    }
  }
  return false;
}

std::string format_real(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, res.ptr);
  // to_chars writes 3.0 as "3", which parse_value() would read back as a whole number; the added
  // ".0" keeps it a real.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Tries the kinds from the strictest to the loosest, and a number counts only when it uses up the
// whole text: "12" is whole, "12.5" stops at the dot and becomes a real, "12px" stays text. A
// whole number too large for int64_t also falls through to a real.
Settings::Value parse_value(std::string_view text) {
  if (!text.empty() && text.front() == '"') {
    std::string s;
    unquote(text, s);
    return s;
  }
  if (text == "true") return true;
  if (text == "false") return false;
  int64_t i = 0;
  auto ri = std::from_chars(text.data(), text.data() + text.size(), i);
  if (ri.ec == std::errc() && ri.ptr == text.data() + text.size()) return i;
  double d = 0;
  auto rd = std::from_chars(text.data(), text.data() + text.size(), d);
  if (rd.ec == std::errc() && rd.ptr == text.data() + text.size()) return d;
  return std::string(text);  // an unquoted word written by hand
}

}  // namespace

std::string Settings::default_path() {
  return user_data_dir() + "/settings.cfg";
}

Settings::Settings(std::string path) : path_(std::move(path)) {}

std::string Settings::escape_name(std::string_view name) {
  std::string out;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (safe_name_byte(c)) {
      out += ch;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string Settings::unescape_name(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept literally, so a hand-written "50%" survives.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

Settings::Section* Settings::find_section(std::string_view name) {
  for (Section& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

const Settings::Section* Settings::find_section(std::string_view name) const {
  for (const Section& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

// The pointer leads into the section's own entries, so it must not be kept across set(), erase(),
// load() or clear().
const Settings::Value* Settings::get(std::string_view section, std::string_view key) const {
  const Section* s = find_section(section);
  if (!s) return nullptr;
  for (const auto& [k, v] : s->entries)
    if (k == key) return &v;
  return nullptr;
}

bool Settings::has(std::string_view section, std::string_view key) const {
  return get(section, key) != nullptr;
}

std::string Settings::get_text(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  const Value* v = get(section, key);
  if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
  return std::string(fallback);
}

int64_t Settings::get_int(std::string_view section, std::string_view key, int64_t fallback) const {
  const Value* v = get(section, key);
  if (!v) return fallback;
  if (auto* i = std::get_if<int64_t>(v)) return *i;
  if (auto* d = std::get_if<double>(v)) {
    // Beyond this range, just inside int64_t's limits, the cast could be undefined; such values,
    // infinities and NaN give the fallback.
    if (std::isfinite(*d) && *d > -9.2e18 && *d < 9.2e18) return int64_t(*d);
  }
  return fallback;
}

double Settings::get_real(std::string_view section, std::string_view key, double fallback) const {
  const Value* v = get(section, key);
  if (!v) return fallback;
  if (auto* d = std::get_if<double>(v)) return *d;
  if (auto* i = std::get_if<int64_t>(v)) return double(*i);
  return fallback;
}

bool Settings::get_bool(std::string_view section, std::string_view key, bool fallback) const {
  const Value* v = get(section, key);
  if (v && std::holds_alternative<bool>(*v)) return std::get<bool>(*v);
  return fallback;
}

// Overwrites in place when the key exists, even if the kind of value differs, so an entry keeps
// its position and a key is never held twice in a section.
bool Settings::set(std::string_view section, std::string_view key, Value value) {
  if (section.empty() || key.empty()) return false;
  Section* s = find_section(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  for (auto& [k, v] : s->entries)
    if (k == key) {
      v = std::move(value);
      return true;
    }
  s->entries.emplace_back(std::string(key), std::move(value));
  return true;
}

bool Settings::erase(std::string_view section, std::string_view key) {
  Section* s = find_section(section);
  if (!s) return false;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
    if (it->first == key) {
      s->entries.erase(it);
      return true;
    }
  return false;
}

std::vector<std::string> Settings::sections() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> Settings::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = find_section(section))
    for (const auto& [k, v] : s->entries) out.push_back(k);
  return out;
}

std::string Settings::serialize() const {
  std::string out;
  for (const Section& s : sections_) {
    // A section emptied by erase() stays in memory but is not written, so it is gone after the
    // next save and load.
    if (s.entries.empty()) continue;
    if (!out.empty()) out += "\n";
    out += "[" + escape_name(s.name) + "]\n";
    for (const auto& [k, v] : s.entries) {
      out += escape_name(k) + " = ";
      if (auto* t = std::get_if<std::string>(&v))
        out += quote(*t);
      else if (auto* i = std::get_if<int64_t>(&v))
        out += std::to_string(*i);
      else if (auto* d = std::get_if<double>(&v))
        out += format_real(*d);
      else
        out += std::get<bool>(v) ? "true" : "false";
      out += "\n";
    }
  }
  return out;
}

void Settings::parse(std::string_view text) {
  sections_.clear();
  std::string current;
  bool in_section = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = trim(text.substr(pos, nl == text.npos ? text.npos : nl - pos));
    // Without a final newline, pos goes one past the size, which ends the loop.
    pos = nl == text.npos ? text.size() + 1 : nl + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      // A broken header such as "[video" switches the section off, so the keys under it are
      // skipped instead of landing in the section before.
      in_section = line.back() == ']' && line.size() > 2;
      if (in_section) current = unescape_name(line.substr(1, line.size() - 2));
      continue;
    }
    // The first '=' splits the line; one inside a name was written as %3D, and later ones belong
    // to the value.
    size_t eq = line.find('=');
    if (!in_section || eq == line.npos) continue;
    std::string key = unescape_name(trim(line.substr(0, eq)));
    if (key.empty()) continue;
    set(current, key, parse_value(trim(line.substr(eq + 1))));
  }
}

bool Settings::load() {
  sections_.clear();
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  // Only a regular file of at most 4 MiB is read, since its size decides how much memory is taken.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > MAX_FILE_BYTES) {
    ::close(fd);
    return false;
  }
  // The file holds login tokens: tighten a copy that others could read.
  if (st.st_mode & 077) fchmod(fd, 0600);
  std::string text(size_t(st.st_size), '\0');
  size_t got = 0;
  bool failed = false;
  while (got < text.size()) {
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    // A read interrupted by a signal is tried again; 0 means the file ended before the size fstat
    // gave.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  // Half a file must not become the whole file at the next save.
  if (failed) return false;
  text.resize(got);
  parse(text);
  return true;
}

bool Settings::save() const {
  std::string dir =
      path_.substr(0, path_.find_last_of('/') == std::string::npos ? 0 : path_.find_last_of('/'));
  if (!dir.empty()) make_dirs(dir);
  // The file holds login tokens: written owner-only, and no second copy of them is kept.
  return Store::write_text(path_, serialize(), /*backup=*/false);
}

// Values set but not yet saved are lost here, since load() starts by dropping all that is held.
bool Settings::store(std::string_view section, std::string_view key, Value value) {
  // An unreadable file is left alone rather than replaced by one holding a single key.
  if (!load()) return false;
  if (!set(section, key, std::move(value))) return false;
  return save();
}

}  // namespace wz
