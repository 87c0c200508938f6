#pragma once
// Reads one remote call from its wire bytes and checks it against the call table: the name must
// be known, the argument count must match and every argument must have its type. Anything else
// is refused with a reason, so junk never reaches the world or the client code.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/record.h"
#include "net/calls.h"
#include "net/net_types.h"

namespace wz {

// Deepest nesting of arrays and maps a message may have; the snapshot needs about six.
inline constexpr int MAX_NESTING = 32;

enum class DecodeError : uint8_t {
  none,
  bad_encoding,  // not MessagePack, cut short, or bytes after the call
  too_deep,      // nested deeper than MAX_NESTING
  not_a_call,    // not an array that starts with a name
  unknown_call,  // a name the table does not know
  wrong_count,   // the call's argument count differs
  wrong_type,    // an argument (or a map key) of the wrong type
  bad_text,      // a text that is not valid UTF-8
  bad_number,    // a typed real or position that is NaN or infinite
};
inline constexpr int DECODE_ERROR_COUNT = int(DecodeError::bad_number) + 1;
std::string_view decode_error_name(DecodeError e);

// Argument values by type: integer int64_t, real double, boolean bool, text std::string,
// position GroundPos, colour Colour, dictionary json (an object).
using CallArg = std::variant<int64_t, double, bool, std::string, GroundPos, Colour, json>;

struct DecodedCall {
  CallId id = CallId::c_join;
  int count = 0;
  std::array<CallArg, MAX_CALL_ARGS> args;

  const CallDef& def() const { return call_def(id); }
  // Typed access; the decoder has already checked each type against the table.
  int64_t integer(int i) const { return std::get<int64_t>(args[i]); }
  double real(int i) const { return std::get<double>(args[i]); }
  bool boolean(int i) const { return std::get<bool>(args[i]); }
  std::string& text(int i) { return std::get<std::string>(args[i]); }
  GroundPos position(int i) const { return std::get<GroundPos>(args[i]); }
  Colour colour(int i) const { return std::get<Colour>(args[i]); }
  json& dictionary(int i) { return std::get<json>(args[i]); }
};

// With build_dictionaries false the dictionaries are checked but left empty (a caller that
// only wants the raw bytes saves building the JSON tree).
DecodeError decode_call(std::string_view bytes, DecodedCall& out, bool build_dictionaries = true);

// The name of the call in a message, read from its first bytes without decoding the rest; empty
// when the message does not start like a call. Cheap enough to route on before decoding.
std::string_view peek_call_name(std::string_view bytes);

// One MessagePack value as JSON, with the same checks (nesting, UTF-8, text keys).
DecodeError decode_value(std::string_view bytes, json& out);

}  // namespace wz
