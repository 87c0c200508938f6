#pragma once
// Records (items, events, file contents) are dynamic JSON values. JSON has one number type and a
// file or message may hand back 3 as 3.0, or junk where a number belongs, so every rule reads its
// fields through these helpers: a number of any kind converts, anything else yields the default.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wz {

using json = nlohmann::json;

// Reals are cut toward zero; NaN, infinities and values outside int64 give the default.
int64_t to_int(const json& v, int64_t fallback = 0);
double to_real(const json& v, double fallback = 0.0);
bool to_bool(const json& v, bool fallback = false);
std::string to_text(const json& v, std::string_view fallback = "");

// Field lookups on an object; a missing key, a non-object or a wrong type gives the default.
int64_t get_int(const json& obj, std::string_view key, int64_t fallback = 0);
double get_real(const json& obj, std::string_view key, double fallback = 0.0);
bool get_bool(const json& obj, std::string_view key, bool fallback = false);
std::string get_text(const json& obj, std::string_view key, std::string_view fallback = "");
// The field itself, or a shared null value when absent.
const json& get_field(const json& obj, std::string_view key);

}  // namespace wz
