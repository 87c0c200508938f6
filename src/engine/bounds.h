/*
 * Grows a box from points or other boxes and moves it between spaces, using inverted limits as the
 * empty state so that the first point sets both corners.
 */
#pragma once
// Axis-aligned bounding box; an empty box (min > max) grows with the first point.
#include <algorithm>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <limits>

namespace wz {

struct Aabb {
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};

  Aabb() = default;
  Aabb(const glm::vec3& lo, const glm::vec3& hi) : min(lo), max(hi) {}

  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return empty() ? glm::vec3(0.0f) : max - min; }
  void expand(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void expand(const Aabb& b) {
    // An empty box has inverted corners; adding them as points would stretch this box to the float
    // limits.
    if (b.empty()) return;
    expand(b.min);
    expand(b.max);
  }
  bool contains(const glm::vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
  }
  // The box around the eight transformed corners.
  Aabb transformed(const glm::mat4& m) const {
    Aabb out;
    if (empty()) return out;
    for (int i = 0; i < 8; ++i) {
      // Each bit of i picks one axis: i = 5 is binary 101, giving max.x, min.y, max.z.
      glm::vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
      out.expand(glm::vec3(m * glm::vec4(c, 1.0f)));
    }
    return out;
  }
};

}  // namespace wz
