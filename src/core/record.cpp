/*
 * Turns loosely typed JSON into plain C++ values. The get_ functions look a key up with get_field
 * and pass the result to the matching to_ conversion, so an absent key arrives there as null and
 * ends in the fallback like a wrong type.
 */
#include "core/record.h"

#include <cmath>

namespace wz {

int64_t to_int(const json& v, int64_t fallback) {
  switch (v.type()) {
    case json::value_t::number_integer:
      return v.get<int64_t>();
    case json::value_t::number_unsigned: {
      uint64_t u = v.get<uint64_t>();
      // A value above INT64_MAX would turn negative in the cast.
      return u > uint64_t(INT64_MAX) ? fallback : int64_t(u);
    }
    case json::value_t::number_float: {
      double d = v.get<double>();
      // Casting a double that int64_t cannot hold is undefined. The limit sits a little inside
      // 2^63 (about 9.223e18), so the outermost values also give the fallback.
      if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return fallback;
      return int64_t(d);
    }
    default:
      return fallback;
  }
}

double to_real(const json& v, double fallback) {
  switch (v.type()) {
    case json::value_t::number_integer:
      return double(v.get<int64_t>());
    case json::value_t::number_unsigned:
      return double(v.get<uint64_t>());
    case json::value_t::number_float: {
      double d = v.get<double>();
      return std::isfinite(d) ? d : fallback;
    }
    default:
      return fallback;
  }
}

bool to_bool(const json& v, bool fallback) {
  return v.is_boolean() ? v.get<bool>() : fallback;
}

std::string to_text(const json& v, std::string_view fallback) {
  return v.is_string() ? v.get<std::string>() : std::string(fallback);
}

const json& get_field(const json& obj, std::string_view key) {
  // Static, so the reference returned for an absent field outlives the call. A found field is a
  // reference into obj and lasts only as long as that.
  static const json null_value;
  if (!obj.is_object()) return null_value;
  auto it = obj.find(key);
  return it == obj.end() ? null_value : *it;
}

int64_t get_int(const json& obj, std::string_view key, int64_t fallback) {
  return to_int(get_field(obj, key), fallback);
}
double get_real(const json& obj, std::string_view key, double fallback) {
  return to_real(get_field(obj, key), fallback);
}
bool get_bool(const json& obj, std::string_view key, bool fallback) {
  return to_bool(get_field(obj, key), fallback);
}
std::string get_text(const json& obj, std::string_view key, std::string_view fallback) {
  return to_text(get_field(obj, key), fallback);
}

}  // namespace wz
