#include "server/names.h"

namespace wz {

namespace {

// Second bytes of the allowed two-byte letters after 0xC3: Ä Ö Ü ß ä ö ü.
bool allowed_umlaut(unsigned char second) {
  switch (second) {
    case 0x84:
    case 0x96:
    case 0x9C:
    case 0x9F:
    case 0xA4:
    case 0xB6:
    case 0xBC:
      return true;
    default:
      return false;
  }
}

bool allowed_ascii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the UTF-8 sequence that starts with this byte; 1 for a stray byte.
size_t sequence_length(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF7) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string clean_name(std::string_view typed) {
  // Composed first: a decomposed "Ä" would otherwise lose its dots and open the account "A...".
  const std::string raw = nfc(typed);
  std::string out;
  int chars = 0;
  size_t i = 0;
  while (i < raw.size() && chars < NAME_MAX_CHARS) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      if (allowed_ascii(c)) {
        out.push_back(char(c));
        ++chars;
      }
      ++i;
      continue;
    }
    size_t len = sequence_length(c);
    if (c == 0xC3 && i + 1 < raw.size() && allowed_umlaut(static_cast<unsigned char>(raw[i + 1]))) {
      out.append(raw.substr(i, 2));
      ++chars;
      i += 2;
      continue;
    }
    // Skip the whole sequence, but never swallow a following ASCII byte of a broken one.
    ++i;
    for (size_t k = 1; k < len && i < raw.size(); ++k, ++i)
      if ((static_cast<unsigned char>(raw[i]) & 0xC0) != 0x80) break;
  }
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  return lower_name(a) == lower_name(b);
}

int name_chars(std::string_view name) {
  int n = 0;
  for (unsigned char c : name)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace wz
