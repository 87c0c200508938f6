#pragma once
// An axis-aligned rectangle in screen units: position of the top left corner and size, y down.
#include <algorithm>

#include <glm/vec2.hpp>

namespace wz {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  Rect(glm::vec2 pos, glm::vec2 size) : x(pos.x), y(pos.y), w(size.x), h(size.y) {}

  glm::vec2 pos() const { return {x, y}; }
  glm::vec2 size() const { return {w, h}; }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  constexpr bool empty() const { return w <= 0 || h <= 0; }
  bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  // Shrunk by the given amounts on each side (negative amounts grow it).
  constexpr Rect inset(float l, float t, float r, float b) const {
    return {x + l, y + t, std::max(0.0f, w - l - r), std::max(0.0f, h - t - b)};
  }
  constexpr Rect inset(float d) const { return inset(d, d, d, d); }
  constexpr Rect grown(float d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
  Rect intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace wz
