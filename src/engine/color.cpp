/*
 * Reads colours written as hex text. Digits are checked before the length, and input that does not
 * parse gives the caller's fallback, or opaque white from the one-argument form.
 */
#include "engine/color.h"

#include <cstring>

namespace wz {

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color Color::from_hex(const char* hex) {
  return from_hex(hex, Color());
}

Color Color::from_hex(const char* hex, const Color& fallback) {
  if (!hex) return fallback;
  if (*hex == '#') ++hex;
  size_t n = std::strlen(hex);
  int d[8];
  for (size_t i = 0; i < n && i < 8; ++i)
    if ((d[i] = hex_digit(hex[i])) < 0) return fallback;
  // One digit per channel is divided by 15, so "f80" gives 1, 0.533 and 0.
  if (n == 3) return {d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, 1.0f};
  if (n != 6 && n != 8) return fallback;
  auto pair = [&](int i) { return (d[i] * 16 + d[i + 1]) / 255.0f; };
  return {pair(0), pair(2), pair(4), n == 8 ? pair(6) : 1.0f};
}

}  // namespace wz
