#pragma once
// Passwords and login tokens. Passwords are kept as an iterated, salted SHA-256; tokens only as
// their SHA-256. The credential record is the `auth` object of an account file.
#include <string>
#include <string_view>

#include "core/record.h"

namespace wz::Auth {

constexpr int HASH_ROUNDS = 4000;
constexpr int MAX_TOKENS = 3;
constexpr int MIN_PASSWORD = 4;
constexpr int MAX_FAILS = 5;
constexpr std::string_view TOKEN_PREFIX = "tok:";

// SHA-256 of the text's bytes as 64 lowercase hex digits.
std::string sha256(std::string_view text);
std::string hash_password(std::string_view password, std::string_view salt);
// `bytes` bytes from the system's secure random source as lowercase hex.
std::string random_hex(int bytes);
// Empty when the secret is accepted, else the German message to show. Sets the password on the
// first accepted login of an account that has none.
std::string verify(json& auth, std::string_view secret);
// A new token (48 hex digits); its hash joins `tokens`, keeping the newest three.
std::string issue_token(json& auth);

// Number of characters (UTF-8 code points) of a text.
size_t char_count(std::string_view text);
// Compares two texts in time that depends only on their lengths.
bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace wz::Auth
