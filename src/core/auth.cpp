#include "core/auth.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace wz::Auth {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void to_hex(const unsigned char* bytes, size_t n, char* out) {
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = HEX[bytes[i] >> 4];
    out[2 * i + 1] = HEX[bytes[i] & 15];
  }
}

// One digest context for the whole thread, reset between uses: 4001 digests per password
// check would otherwise allocate and free a context each time.
struct Digest {
  // An explicitly fetched digest skips OpenSSL's per-call implementation lookup.
  EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Digest() {
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
  }

  // SHA-256 of a + b into 64 hex digits at out.
  void hex(std::string_view a, std::string_view b, char* out) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!ctx || !md || EVP_DigestInit_ex2(ctx, md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx, a.data(), a.size()) != 1 ||
        EVP_DigestUpdate(ctx, b.data(), b.size()) != 1 || EVP_DigestFinal_ex(ctx, d, &len) != 1 ||
        len != 32) {
      // Without a working digest no login may succeed; there is nothing sensible to go on with.
      std::fprintf(stderr, "fatal: SHA-256 is not available\n");
      std::abort();
    }
    to_hex(d, 32, out);
  }
};

Digest& digest() {
  thread_local Digest d;
  return d;
}

bool starts_with_token_prefix(std::string_view s) {
  return s.substr(0, TOKEN_PREFIX.size()) == TOKEN_PREFIX;
}

}  // namespace

std::string sha256(std::string_view text) {
  std::string out(64, '0');
  digest().hex(text, {}, out.data());
  return out;
}

std::string hash_password(std::string_view password) {
  unsigned char salt[16];
  if (RAND_bytes(salt, sizeof salt) != 1) {
    std::fprintf(stderr, "fatal: no secure random source\n");
    std::abort();
  }
  const size_t len =
      argon2_encodedlen(ARGON2_PASSES, ARGON2_MEMORY_KIB, ARGON2_LANES, sizeof salt, 32, Argon2_id);
  std::string out(len, '\0');
  const int rc =
      argon2id_hash_encoded(ARGON2_PASSES, ARGON2_MEMORY_KIB, ARGON2_LANES, password.data(),
                            password.size(), salt, sizeof salt, 32, out.data(), out.size());
  if (rc != ARGON2_OK) {
    // Out of memory, most likely: no password may be stored in a weaker form instead.
    std::fprintf(stderr, "fatal: Argon2id failed: %s\n", argon2_error_message(rc));
    std::abort();
  }
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string legacy_hash(std::string_view password, std::string_view salt) {
  char h[64];
  digest().hex(salt, password, h);
  for (int i = 0; i < HASH_ROUNDS; ++i) digest().hex(std::string_view(h, 64), salt, h);
  return std::string(h, 64);
}

std::string random_hex(int bytes) {
  if (bytes <= 0) return {};
  std::unique_ptr<unsigned char[]> buf(new unsigned char[size_t(bytes)]);
  if (RAND_bytes(buf.get(), bytes) != 1) {
    std::fprintf(stderr, "fatal: no secure random source\n");
    std::abort();
  }
  std::string out(size_t(bytes) * 2, '0');
  to_hex(buf.get(), size_t(bytes), out.data());
  return out;
}

size_t char_count(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool is_password(std::string_view secret) {
  return !starts_with_token_prefix(secret);
}

std::string set_password(json& auth, std::string_view password) {
  if (!auth.is_object()) auth = json::object();
  if (starts_with_token_prefix(password) || char_count(password) < size_t(MIN_PASSWORD)) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Lege ein Passwort mit mindestens %d Zeichen fest.",
                  MIN_PASSWORD);
    return msg;
  }
  auth["pw_hash"] = hash_password(password);
  auth.erase("salt");
  return {};
}

std::string verify(json& auth, std::string_view secret) {
  if (!auth.is_object()) auth = json::object();
  const std::string pw_hash = get_text(auth, "pw_hash");
  if (pw_hash.empty()) return set_password(auth, secret);
  if (starts_with_token_prefix(secret)) {
    std::string h = sha256(secret.substr(TOKEN_PREFIX.size()));
    const json& tokens = get_field(auth, "tokens");
    bool found = false;
    if (tokens.is_array())
      for (const auto& t : tokens)
        if (t.is_string()) found |= equal_constant_time(t.get_ref<const std::string&>(), h);
    return found ? std::string() : std::string("Login abgelaufen, bitte Passwort eingeben.");
  }
  const char* WRONG = "Falsches Passwort für diesen Helden.";
  if (pw_hash.starts_with(ARGON2_PREFIX)) {
    return argon2id_verify(pw_hash.c_str(), secret.data(), secret.size()) == ARGON2_OK ? "" : WRONG;
  }
  if (!equal_constant_time(legacy_hash(secret, get_text(auth, "salt")), pw_hash)) return WRONG;
  // The password is proven: from now on it is kept the modern way.
  auth["pw_hash"] = hash_password(secret);
  auth.erase("salt");
  return {};
}

std::string issue_token(json& auth) {
  if (!auth.is_object()) auth = json::object();
  std::string token = random_hex(24);
  json tokens = get_field(auth, "tokens");
  if (!tokens.is_array()) tokens = json::array();
  tokens.push_back(sha256(token));
  while (tokens.size() > size_t(MAX_TOKENS)) tokens.erase(tokens.begin());
  auth["tokens"] = std::move(tokens);
  return token;
}

}  // namespace wz::Auth
