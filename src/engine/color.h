#pragma once
// Colours as four reals in 0..1 (red, green, blue, alpha), the way the game's tables give them.
#include <algorithm>
#include <cstdint>

namespace wz {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  // Moves the colour toward black by the fraction (0.15 = 15 % darker); alpha stays.
  constexpr Color darkened(float f) const { return {r * (1 - f), g * (1 - f), b * (1 - f), a}; }
  // Moves the colour toward white by the fraction; alpha stays.
  constexpr Color lightened(float f) const {
    return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a};
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color lerp(const Color& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  constexpr float luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
  constexpr bool operator==(const Color&) const = default;

  // Packed as bytes R, G, B, A in memory order (little-endian uint32).
  uint32_t packed() const {
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
  }
  // From "#rgb", "#rrggbb" or "#rrggbbaa"; the fallback for anything else.
  static Color from_hex(const char* hex, const Color& fallback);
  static Color from_hex(const char* hex);
};

namespace colors {
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color BLACK{0, 0, 0, 1};
constexpr Color TRANSPARENT{0, 0, 0, 0};
}  // namespace colors

}  // namespace wz
