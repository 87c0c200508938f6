#pragma once
// Small value types shared by every part of the network layer. No Boost, no msgpack here: the
// server and the client include this everywhere.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Bytes and the pieces of many messages, kept together so that a round of messages that share
// most of their bytes (a snapshot round: the hero and monster rows) costs a few large buffers
// instead of a buffer per receiver. Only appended to while none of its messages is written.
struct PieceStore {
  struct Piece {
    uint32_t off = 0, len = 0;
  };
  std::string bytes;
  std::vector<Piece> pieces;

  // Appends bytes and returns where they start.
  uint32_t add(std::string_view b) {
    const uint32_t off = uint32_t(bytes.size());
    bytes.append(b);
    return off;
  }
  void clear() {
    bytes.clear();
    pieces.clear();
  }
};

// One message: the pieces [first, first + count) of a store, in order. A gather write sends them
// where they lie.
struct PieceMessage {
  std::shared_ptr<const PieceStore> store;
  uint32_t first = 0, count = 0;
  size_t size = 0;

  std::string joined() const {
    std::string out;
    out.reserve(size);
    for (uint32_t i = first; i < first + count; ++i)
      out.append(store->bytes, store->pieces[i].off, store->pieces[i].len);
    return out;
  }
};

// Builds a message at the end of a store's piece list; a piece that continues the previous one
// only lengthens it.
class PieceBuilder {
 public:
  explicit PieceBuilder(std::shared_ptr<PieceStore> store)
      : store_(std::move(store)), first_(uint32_t(store_->pieces.size())) {}
  void add(uint32_t off, uint32_t len) {
    if (!len) return;
    size_ += len;
    auto& pieces = store_->pieces;
    if (pieces.size() > first_ && pieces.back().off + pieces.back().len == off) {
      pieces.back().len += len;
      return;
    }
    pieces.push_back({off, len});
  }
  void add_bytes(std::string_view b) { add(store_->add(b), uint32_t(b.size())); }
  PieceMessage finish() const {
    return {store_, first_, uint32_t(store_->pieces.size()) - first_, size_};
  }

 private:
  std::shared_ptr<PieceStore> store_;
  uint32_t first_;
  size_t size_ = 0;
};
// One outgoing message: whole bytes, or pieces (when pieces.store is set).
struct OutMessage {
  // Per-message compression: not looked at yet, compressed (the bytes are the deflated
  // message), or to go as it is.
  enum class Packing : uint8_t { open, deflated, plain };
  SharedBytes bytes;
  PieceMessage pieces;
  Packing packing = Packing::open;
  OutMessage() = default;
  OutMessage(SharedBytes b) : bytes(std::move(b)) {}
  OutMessage(PieceMessage p) : pieces(std::move(p)) {}
  size_t size() const { return bytes ? bytes->size() : pieces.store ? pieces.size : 0; }
  explicit operator bool() const { return bytes || pieces.store; }
  // The message as one string (shares it when it is one already).
  SharedBytes whole() const {
    return bytes || !pieces.store ? bytes : share_bytes(pieces.joined());
  }
};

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
