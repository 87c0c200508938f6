#pragma once
// The one typed way to encode any call: the arguments are checked against the call table (count
// and type) before anything is written, so a sender can never put a call on the wire that the
// other side's decoder would refuse.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/record.h"
#include "net/calls.h"
#include "net/net_types.h"

namespace wz {

// A borrowed argument value with its wire type; lives only for the encode_call expression.
class ArgIn {
 public:
  ArgIn(int v) : type_(ArgType::integer), i_(v) {}
  ArgIn(int64_t v) : type_(ArgType::integer), i_(v) {}
  ArgIn(double v) : type_(ArgType::real), d_(v) {}
  ArgIn(bool v) : type_(ArgType::boolean), b_(v) {}
  ArgIn(const char* v) : type_(ArgType::text), s_(v) {}
  ArgIn(std::string_view v) : type_(ArgType::text), s_(v) {}
  ArgIn(const std::string& v) : type_(ArgType::text), s_(v) {}
  ArgIn(GroundPos v) : type_(ArgType::position), p_(v) {}
  ArgIn(Colour v) : type_(ArgType::colour), c_(v) {}
  ArgIn(const json& v) : type_(ArgType::dictionary), j_(&v) {}

  ArgType type() const { return type_; }
  int64_t integer() const { return i_; }
  double real() const { return type_ == ArgType::integer ? double(i_) : d_; }
  bool boolean() const { return b_; }
  std::string_view text() const { return s_; }
  GroundPos position() const { return p_; }
  Colour colour() const { return c_; }
  const json& dictionary() const { return *j_; }

 private:
  ArgType type_;
  int64_t i_ = 0;
  double d_ = 0.0;
  bool b_ = false;
  std::string_view s_;
  GroundPos p_;
  Colour c_;
  const json* j_ = nullptr;
};

// The encoded call, or an empty string when the arguments do not fit the table (logged: it is
// a programming error on the sending side).
std::string encode_call(CallId id, std::initializer_list<ArgIn> args);

// The three server calls. A snapshot built row by row goes through WireWriter::begin_call.
inline std::string encode_welcome(int64_t my_id, const json& data) {
  return encode_call(CallId::s_welcome, {my_id, data});
}
inline std::string encode_event(const json& data) {
  return encode_call(CallId::s_event, {data});
}
inline std::string encode_snapshot(const json& data) {
  return encode_call(CallId::s_snapshot, {data});
}

}  // namespace wz
