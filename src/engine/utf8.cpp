/*
 * Decodes, encodes and measures UTF-8 on top of next(), which takes either a whole valid sequence
 * or exactly one byte as U+FFFD. That steady progress ends the loops over the text, and it makes
 * each malformed byte count as one character. next() reads text[pos] unchecked, so pos must be
 * below the size.
 */
#include "engine/utf8.h"

namespace wz::utf8 {

uint32_t next(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = byte(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra = 0;
  // min is the smallest code point that needs this length. It rejects overlong forms such as C0
  // 80, which would decode to 0.
  uint32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++pos;
    return REPLACEMENT;
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return REPLACEMENT;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char d = byte(pos + i);
    if ((d & 0xC0) != 0x80) {
      ++pos;
      return REPLACEMENT;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return REPLACEMENT;
  }
  pos += extra + 1;
  return cp;
}

void append(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

size_t length(std::string_view text) {
  size_t n = 0;
  for (size_t pos = 0; pos < text.size(); ++n) next(text, pos);
  return n;
}

size_t offset_of(std::string_view text, size_t index) {
  size_t pos = 0;
  for (size_t i = 0; i < index && pos < text.size(); ++i) next(text, pos);
  return pos;
}

std::string_view prefix(std::string_view text, size_t max_chars) {
  return text.substr(0, offset_of(text, max_chars));
}

size_t previous(std::string_view text, size_t pos) {
  if (pos == 0) return 0;
  // Walk back over continuation bytes, then check that a forward decode lands on pos.
  size_t start = pos - 1;
  int steps = 0;
  while (start > 0 && steps < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
    ++steps;
  }
  size_t probe = start;
  next(text, probe);
  // If the forward decode misses pos, the byte before pos is malformed and counts alone, just as
  // next() would step over it.
  return probe == pos ? start : pos - 1;
}

std::string sanitize(std::string_view text) {
  std::string out;
  // Only a first guess: a malformed byte grows to the three bytes of U+FFFD.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) append(out, next(text, pos));
  return out;
}

}  // namespace wz::utf8
