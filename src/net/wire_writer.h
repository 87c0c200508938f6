#pragma once
// Writes MessagePack straight into a byte string. The server builds a snapshot with it row by row
// in the wire encoding, without a JSON tree in between; encode_* below use it for whole calls.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "net/calls.h"
#include "net/net_types.h"

namespace wz {

class WireWriter {
 public:
  WireWriter() = default;

  // The head of a call: an array of 1 + the call's argument count, then the call's name.
  // The arguments follow, written by the caller in the table's order.
  void begin_call(CallId id);
  void begin_array(uint32_t count);
  void begin_map(uint32_t count);
  void integer(int64_t v);
  void real(double v);
  void float32(float v);
  void boolean(bool v);
  void text(std::string_view v);
  void nil();
  // Any JSON value: objects become maps with text keys, arrays arrays, numbers keep their kind.
  void value(const json& v);
  // A value encoded before (by value() of another writer), copied as it is.
  void encoded(std::string_view bytes) { buf_.append(bytes); }
  void position(GroundPos p);
  void colour(Colour c);

  const std::string& bytes() const { return buf_; }
  size_t size() const { return buf_.size(); }
  // Hands the bytes over and starts empty again (capacity goes with them).
  std::string take() { return std::move(buf_); }
  void clear() { buf_.clear(); }
  void reserve(size_t n) { buf_.reserve(n); }

 private:
  std::string buf_;
};

}  // namespace wz
