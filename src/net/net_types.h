#pragma once
// Small value types shared by every part of the network layer. No Boost, no msgpack here: the
// server and the client include this everywhere.
#include <cstdint>
#include <memory>
#include <string>

#include "core/vec2.h"

namespace wz {

// The positive integer of one connection; the server itself is always peer 1.
using PeerId = int64_t;
inline constexpr PeerId SERVER_PEER = 1;

// A ground position as it crosses the wire: two 32-bit reals, bits kept both ways.
struct GroundPos {
  float x = 0.0f, z = 0.0f;

  constexpr GroundPos() = default;
  constexpr GroundPos(float x_, float z_) : x(x_), z(z_) {}
  explicit GroundPos(Vec2 v) : x(float(v.x)), z(float(v.z)) {}
  Vec2 vec() const { return {double(x), double(z)}; }
  constexpr bool operator==(const GroundPos&) const = default;
};

// Red, green, blue, alpha in 0..1 as four 32-bit reals.
struct Colour {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr bool operator==(const Colour&) const = default;
};

// An encoded message, shared so that one event can go to many peers without copies.
using SharedBytes = std::shared_ptr<const std::string>;
inline SharedBytes share_bytes(std::string bytes) {
  return std::make_shared<const std::string>(std::move(bytes));
}

// Outcome of setting up the network: code 0 and "OK", or the error's number and text.
struct NetResult {
  int code = 0;
  std::string text = "OK";
  bool ok() const { return code == 0; }
  static NetResult failure(int code, std::string text) {
    return {code == 0 ? -1 : code, std::move(text)};
  }
};

}  // namespace wz
