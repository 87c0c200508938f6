/*
 * Turns the bytes of one message into typed values. decode_call refuses a wrong first byte, lets
 * parse_into drive JsonVisitor over the bytes to build a JSON array, looks up element 0 with
 * find_call, and has convert move each further element into its slot of the DecodedCall. The
 * visitor keeps the first reason for a refusal, and the steps after it stop at their first
 * failure. A failed decode can leave its output partly written, so it is meaningful only when the
 * result is DecodeError::none.
 */
#include "net/call_decoder.h"

#include "core/text.h"

#include <cmath>
#include <vector>

#include <msgpack.hpp>

namespace wz {

namespace {

// Builds JSON while msgpack's (non-recursive) parser walks the bytes. Containers grow as their
// elements arrive instead of trusting the announced length, so a header that promises four
// billion elements costs nothing.
class JsonVisitor {
 public:
  // skip_depth: maps that open at this depth are checked but not stored (0 = store everything).
  explicit JsonVisitor(json& root, int skip_depth = 0) : root_(root), skip_depth_(skip_depth) {}

  DecodeError error() const { return error_; }

  bool visit_nil() { return put(json()); }
  bool visit_boolean(bool v) { return put(json(v)); }
  // Values up to INT64_MAX are stored as signed, so an integer that is still unsigned in the tree,
  // such as 2^63, is known to be too large and convert refuses it.
  bool visit_positive_integer(uint64_t v) {
    return v <= uint64_t(INT64_MAX) ? put(json(int64_t(v))) : put(json(v));
  }
  bool visit_negative_integer(int64_t v) { return put(json(v)); }
  bool visit_float32(float v) { return put_real(double(v)); }
  bool visit_float64(double v) { return put_real(v); }
  // Serves both map keys and values. The UTF-8 check comes first, so bad text is refused even
  // inside a map that is being skipped.
  bool visit_str(const char* v, uint32_t size) {
    if (!valid_utf8(std::string_view(v, size))) return fail(DecodeError::bad_text);
    if (in_key_) {
      if (!stack_.empty() && stack_.back().store) stack_.back().key.assign(v, size);
      in_key_ = false;
      return true;
    }
    return put(storing() ? json(std::string(v, size)) : json());
  }
  bool visit_bin(const char* v, uint32_t size) {
    // In key position put refuses the value as wrong_type; while skipping it stores nothing, which
    // saves the copy of the bytes.
    if (!storing() || in_key_) return put(json());
    const auto* p = reinterpret_cast<const uint8_t*>(v);
    return put(json::binary(std::vector<uint8_t>(p, p + size)));
  }
  bool visit_ext(const char*, uint32_t) { return fail(DecodeError::wrong_type); }

  bool start_array(uint32_t) { return open(false); }
  bool start_array_item() { return true; }
  bool end_array_item() { return true; }
  bool end_array() { return close(); }
  bool start_map(uint32_t) { return open(true); }
  // Only visit_str clears this flag. A key of another kind therefore reaches put, open or
  // visit_ext with it still set and is refused.
  bool start_map_key() {
    in_key_ = true;
    return true;
  }
  bool end_map_key() { return true; }
  bool start_map_value() { return true; }
  bool end_map_value() { return true; }
  bool end_map() { return close(); }
  void parse_error(size_t, size_t) { set(DecodeError::bad_encoding); }
  void insufficient_bytes(size_t, size_t) { set(DecodeError::bad_encoding); }
  bool referenced() const { return false; }
  void set_referenced(bool) {}

 private:
  struct Frame {
    json* node;  // the container being filled, or nullptr while skipping
    bool map;
    bool store;
    std::string key;
  };

  bool storing() const { return stack_.empty() || stack_.back().store; }

  // The first reason stays, so a later general report from the parser cannot replace a more exact
  // one such as too_deep.
  void set(DecodeError e) {
    if (error_ == DecodeError::none) error_ = e;
  }
  bool fail(DecodeError e) {
    set(e);
    return false;
  }

  // Numbers inside records that JSON cannot hold become null, which every record reader takes
  // as "missing"; typed arguments are checked separately and refused.
  bool put_real(double v) { return put(std::isfinite(v) ? json(v) : json()); }

  // Where the next value goes; nullptr when it is not stored.
  json* slot() {
    // Only the innermost container grows, and a parent gets its next element after the child is
    // popped, so the node pointers on the stack stay valid. A repeated map key yields the same
    // element again, and the last value wins.
    if (stack_.empty()) return &root_;
    Frame& f = stack_.back();
    if (!f.store) return nullptr;
    if (f.map) return &(*f.node)[f.key];
    f.node->push_back(json());
    return &f.node->back();
  }

  bool put(json&& v) {
    if (in_key_) return fail(DecodeError::wrong_type);  // keys must be texts
    if (json* s = slot()) *s = std::move(v);
    return true;
  }

  bool open(bool map) {
    if (in_key_) return fail(DecodeError::wrong_type);
    // The stack holds the containers already open, so 32 nested ones pass and the 33rd is refused.
    if (int(stack_.size()) >= MAX_NESTING) return fail(DecodeError::too_deep);
    // With skip_depth 1 a map that is a direct argument opens while only the call's own array is
    // on the stack, so its contents are dropped. Whatever opens inside it inherits this through
    // storing().
    bool store = storing() && !(map && skip_depth_ > 0 && int(stack_.size()) == skip_depth_);
    json* node = nullptr;
    if (storing()) {
      // A skipped map still leaves an empty object in its parent, so the argument count and the
      // dictionary check in convert come out the same.
      node = slot();
      *node = map ? json::object() : json::array();
      if (!store) node = nullptr;
    }
    stack_.push_back(Frame{node, map, store, {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  json& root_;
  int skip_depth_;
  std::vector<Frame> stack_;
  bool in_key_ = false;
  DecodeError error_ = DecodeError::none;
};

DecodeError parse_into(std::string_view bytes, json& root, int skip_depth) {
  JsonVisitor v(root, skip_depth);
  size_t off = 0;
  bool ok = false;
  try {
    ok = msgpack::parse(bytes.data(), bytes.size(), off, v);
  } catch (const std::exception&) {
    return DecodeError::bad_encoding;
  }
  // The visitor's own reason goes before the general one, because a refusal by the visitor also
  // makes the parse fail.
  if (v.error() != DecodeError::none) return v.error();
  // The value must use up the whole input; bytes left after it make the message invalid.
  if (!ok || off != bytes.size()) return DecodeError::bad_encoding;
  return DecodeError::none;
}

bool is_number(const json& v) {
  return v.is_number();
}

bool to_float(const json& v, float& out) {
  if (!is_number(v)) return false;
  double d = v.get<double>();
  // The finiteness test follows the narrowing, so a double such as 1e300, finite but beyond the
  // range of float, is refused too.
  out = float(d);
  return std::isfinite(out);
}

// Moves texts and dictionaries out of v, so each element can be converted only once. The
// alternative stored in out is the one that DecodedCall's accessor for this type expects.
DecodeError convert(json& v, ArgType type, CallArg& out) {
  switch (type) {
    case ArgType::integer:
      // is_number_integer() also holds for unsigned values, hence the second test.
      if (v.is_number_integer() && !v.is_number_unsigned()) {
        out = v.get<int64_t>();
      } else if (v.is_number_unsigned()) {
        return DecodeError::wrong_type;  // above int64; small ones arrive as signed
      } else if (v.is_number_float()) {
        double d = v.get<double>();
        // Whole reals count as integers: 3.0 becomes 3, while 3.5 is refused. The bounds lie just
        // inside the int64 range, so the cast below cannot overflow.
        if (!(std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)) return DecodeError::wrong_type;
        out = int64_t(d);
      } else {
        return v.is_null() ? DecodeError::bad_number : DecodeError::wrong_type;
      }
      return DecodeError::none;
    case ArgType::real:
      if (v.is_null()) return DecodeError::bad_number;  // NaN or infinity on the wire
      if (!is_number(v)) return DecodeError::wrong_type;
      out = v.get<double>();
      return DecodeError::none;
    case ArgType::boolean:
      if (!v.is_boolean()) return DecodeError::wrong_type;
      out = v.get<bool>();
      return DecodeError::none;
    case ArgType::text:
      if (!v.is_string()) return DecodeError::wrong_type;
      out = std::move(v.get_ref<std::string&>());
      return DecodeError::none;
    case ArgType::position: {
      if (!v.is_array() || v.size() != 2) return DecodeError::wrong_type;
      GroundPos p;
      // Types are checked before values: [1.5, "a"] gives wrong_type, while [1.5, null] passes
      // this loop and gives bad_number below.
      for (const json& e : v) {
        if (!is_number(e) && !e.is_null()) return DecodeError::wrong_type;
      }
      if (!to_float(v[0], p.x) || !to_float(v[1], p.z)) return DecodeError::bad_number;
      out = p;
      return DecodeError::none;
    }
    case ArgType::colour: {
      if (!v.is_array() || v.size() != 4) return DecodeError::wrong_type;
      for (const json& e : v) {
        if (!is_number(e) && !e.is_null()) return DecodeError::wrong_type;
      }
      Colour c;
      if (!to_float(v[0], c.r) || !to_float(v[1], c.g) || !to_float(v[2], c.b) ||
          !to_float(v[3], c.a)) {
        return DecodeError::bad_number;
      }
      out = c;
      return DecodeError::none;
    }
    case ArgType::dictionary:
      if (!v.is_object()) return DecodeError::wrong_type;
      out = std::move(v);
      return DecodeError::none;
  }
  return DecodeError::wrong_type;
}

}  // namespace

std::string_view decode_error_name(DecodeError e) {
  switch (e) {
    case DecodeError::none:
      return "none";
    case DecodeError::bad_encoding:
      return "bad_encoding";
    case DecodeError::too_deep:
      return "too_deep";
    case DecodeError::not_a_call:
      return "not_a_call";
    case DecodeError::unknown_call:
      return "unknown_call";
    case DecodeError::wrong_count:
      return "wrong_count";
    case DecodeError::wrong_type:
      return "wrong_type";
    case DecodeError::bad_text:
      return "bad_text";
    case DecodeError::bad_number:
      return "bad_number";
  }
  return "?";
}

DecodeError decode_call(std::string_view bytes, DecodedCall& out, bool build_dictionaries) {
  // A call whose first byte is not an array header is refused before any work.
  if (bytes.empty()) return DecodeError::bad_encoding;
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  // MessagePack array headers are 0x90 to 0x9F with the length in the low four bits, 0xDC with a
  // 16-bit length and 0xDD with a 32-bit length.
  if (!((first & 0xF0) == 0x90 || first == 0xDC || first == 0xDD)) return DecodeError::not_a_call;

  json root;
  DecodeError e = parse_into(bytes, root, build_dictionaries ? 0 : 1);
  if (e != DecodeError::none) return e;
  if (!root.is_array() || root.empty() || !root[0].is_string()) return DecodeError::not_a_call;
  const CallDef* def = find_call(root[0].get_ref<const std::string&>());
  if (!def) return DecodeError::unknown_call;
  // Element 0 is the name, so c_move with its three arguments needs an array of four.
  if (root.size() - 1 != def->args.size()) return DecodeError::wrong_count;
  out.id = def->id;
  out.count = int(def->args.size());
  for (int i = 0; i < out.count; ++i) {
    e = convert(root[size_t(i) + 1], def->args[size_t(i)].type, out.args[size_t(i)]);
    if (e != DecodeError::none) return e;
  }
  return DecodeError::none;
}

// Steps over the array header and its length bytes, then reads a short text header. For 0x94 0xA6
// followed by "c_move", i is 1, the tag gives length 6, and the view covers the six bytes from
// offset 2. The result points into b and has been checked neither as UTF-8 nor against the table.
std::string_view peek_call_name(std::string_view b) {
  size_t i = 0;
  if (b.empty()) return {};
  unsigned char first = static_cast<unsigned char>(b[0]);
  if ((first & 0xF0) == 0x90)
    i = 1;
  else if (first == 0xDC)
    i = 3;
  else if (first == 0xDD)
    i = 5;
  else
    return {};
  if (b.size() <= i) return {};
  unsigned char tag = static_cast<unsigned char>(b[i]);
  size_t len = 0;
  if ((tag & 0xE0) == 0xA0) {
    len = tag & 0x1F;
    i += 1;
  } else if (tag == 0xD9 && b.size() > i + 1) {
    len = static_cast<unsigned char>(b[i + 1]);
    i += 2;
  } else {
    return {};
  }
  // The announced length may run past the end of a message that was cut short.
  if (b.size() < i + len) return {};
  return b.substr(i, len);
}

DecodeError decode_value(std::string_view bytes, json& out) {
  out = json();
  return parse_into(bytes, out, 0);
}

}  // namespace wz
