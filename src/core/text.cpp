/*
 * Lower-cases, checks and normalizes UTF-8 text. nfc lets only text that passes valid_utf8 reach
 * the normalizer. lower_name knows umlauts only as single composed characters, so a name typed
 * with combining marks has to go through nfc before it.
 */
#include "core/text.h"

#include <uninorm.h>

#include <cstdlib>

namespace wz {

std::string lower_name(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // Ä Ö Ü (C3 84, C3 96, C3 9C) become ä ö ü (C3 A4, C3 B6, C3 BC).
      const unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d == 0x84 || d == 0x96 || d == 0x9C) out[i + 1] = char(d + 0x20);
      ++i;
    }
  }
  return out;
}

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    // C0 and C1 could only start overlong forms, so two-byte sequences need no range check further
    // down.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before the loop could read past it.
    if (n - i < size_t(len)) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 84 starts as 3 and becomes 3 * 64 + 4 = 196,
      // which is U+00C4.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Catches what the lead byte alone does not show: E0 80 80 decodes to 0 and is overlong, ED A0
    // 80 decodes to the surrogate D800.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += size_t(len);
  }
  return true;
}

std::string nfc(std::string_view text) {
  // Plain ASCII is its own normal form, and nearly every name is plain ASCII.
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii || !valid_utf8(text)) return std::string(text);
  size_t len = 0;
  uint8_t* out = u8_normalize(UNINORM_NFC, reinterpret_cast<const uint8_t*>(text.data()),
                              text.size(), nullptr, &len);
  if (!out) return std::string(text);
  std::string result(reinterpret_cast<const char*>(out), len);
  // With no result buffer passed in, u8_normalize allocates one with malloc that the caller must
  // free.
  std::free(out);
  return result;
}

}  // namespace wz
