#pragma once
// Passwords and login tokens. Passwords are kept as Argon2id hashes (with their parameters and
// salt, in the usual "$argon2id$..." text); records of the older iterated, salted SHA-256 still
// log in and are rewritten as Argon2id on the first login that proves the password. Tokens are
// random and long, so their SHA-256 is enough. The credential record is the `auth` object of
// an account file.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"

namespace wz::Auth {

// Argon2id with at least the memory and passes recommended for interactive logins: 19 MiB and
// two passes, one lane. A check costs tens of milliseconds, so it runs off the tick thread.
constexpr uint32_t ARGON2_MEMORY_KIB = 19 * 1024;
constexpr uint32_t ARGON2_PASSES = 2;
constexpr uint32_t ARGON2_LANES = 1;
constexpr std::string_view ARGON2_PREFIX = "$argon2id$";
// The older scheme: extra SHA-256 passes over salt and password.
constexpr int HASH_ROUNDS = 4000;
constexpr int MAX_TOKENS = 3;
constexpr int MIN_PASSWORD = 4;
constexpr int MAX_FAILS = 5;
constexpr std::string_view TOKEN_PREFIX = "tok:";

// SHA-256 of the text's bytes as 64 lowercase hex digits.
std::string sha256(std::string_view text);
// A new Argon2id hash of the password with a fresh salt.
std::string hash_password(std::string_view password);
// The same with a given salt (the tests compare it with the library's own text).
std::string hash_password_with_salt(std::string_view password, const std::string& salt);
// The older scheme's hash, kept to check (and then replace) records written with it.
std::string legacy_hash(std::string_view password, std::string_view salt);
// `bytes` bytes from the system's secure random source as lowercase hex.
std::string random_hex(int bytes);
// Empty when the secret is accepted, else the German message to show. Sets the password on the
// first accepted login of an account that has none, and rewrites a hash of the older scheme as
// Argon2id when the password matches it. Safe on any thread (it touches only `auth`).
std::string verify(json& auth, std::string_view secret);
// True when checking this secret is the slow kind (a password, not a token).
bool is_password(std::string_view secret);
// Sets a new password (at least MIN_PASSWORD characters): empty on success, else the message.
std::string set_password(json& auth, std::string_view password);
// A new token (48 hex digits); its hash joins `tokens`, keeping the newest three.
std::string issue_token(json& auth);

// Number of characters (UTF-8 code points) of a text.
size_t char_count(std::string_view text);
// Compares two texts in time that depends only on their lengths.
bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace wz::Auth
