#pragma once
// A ground position or direction (x, z) in metres; +x east, -z north. Yaw 0 faces +z; the facing
// vector is (sin yaw, cos yaw) and the yaw from a to b is atan2(dx, dz).
#include <cmath>

namespace wz {

struct Vec2 {
  double x = 0.0, z = 0.0;

  constexpr Vec2() = default;
  constexpr Vec2(double x_, double z_) : x(x_), z(z_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, z + o.z}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, z - o.z}; }
  constexpr Vec2 operator*(double s) const { return {x * s, z * s}; }
  constexpr Vec2 operator/(double s) const { return {x / s, z / s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    z += o.z;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    z -= o.z;
    return *this;
  }
  constexpr Vec2& operator*=(double s) {
    x *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;

  constexpr double dot(Vec2 o) const { return x * o.x + z * o.z; }
  constexpr double length_squared() const { return x * x + z * z; }
  double length() const { return std::sqrt(x * x + z * z); }
  double distance_to(Vec2 o) const { return (*this - o).length(); }
  constexpr double distance_squared_to(Vec2 o) const { return (*this - o).length_squared(); }
  // Unit vector, or (0, 0) for the zero vector.
  Vec2 normalized() const {
    double l = length();
    return l > 0.0 ? Vec2{x / l, z / l} : Vec2{};
  }
};

inline Vec2 facing(double yaw) {
  return {std::sin(yaw), std::cos(yaw)};
}
inline double yaw_to(Vec2 from, Vec2 to) {
  return std::atan2(to.x - from.x, to.z - from.z);
}

}  // namespace wz
