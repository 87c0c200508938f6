#include "core/auth.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/mman.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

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

// Argon2's block (19 MiB) comes straight from the system and goes back to it after each hash.
// Taken from malloc, every password thread's arena kept its last block for as long as the
// server ran: about 40 MB for the two threads, from the first logins on. The block lies on
// huge pages where the system offers them: fresh small pages cost a hash half as long again
// in page faults.
constexpr size_t HUGE_PAGE = size_t(2) << 20;

int map_block(uint8_t** memory, size_t bytes) {
  const size_t span = bytes + HUGE_PAGE;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
  // Only the aligned part stays mapped, so the block is given back by its own address and size.
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~uintptr_t(HUGE_PAGE - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  if (const size_t tail = start + span - (aligned + bytes); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  *memory = reinterpret_cast<uint8_t*>(aligned);
  return ARGON2_OK;
}

void unmap_block(uint8_t* memory, size_t bytes) {
  ::munmap(memory, bytes);
}

// The library's hook for its block lies only on its context, so the "$argon2id$..." text that
// its encoded functions read and write is read and written here, in the same form: base64
// without padding, parameters in decimal.
constexpr char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t HASH_BYTES = 32;
constexpr size_t SALT_BYTES = 16;

void append_base64(std::string& out, const unsigned char* bytes, size_t n) {
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < n; ++i) {
    acc = (acc << 8) | bytes[i];
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += B64[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += B64[(acc << (6 - bits)) & 63];
}

// Nothing for a character outside the alphabet, a length no byte string has, or stray bits.
std::optional<std::string> read_base64(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const char* at = std::strchr(B64, c);
    if (c == '\0' || !at) return std::nullopt;
    acc = (acc << 6) | uint32_t(at - B64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xff);
    }
  }
  if (bits > 4 || (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

// Reads "<key><decimal>" at the front of text and moves past it.
bool read_number(std::string_view& text, std::string_view key, uint32_t& value) {
  if (!text.starts_with(key)) return false;
  text.remove_prefix(key.size());
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(size_t(end - text.data()));
  return true;
}

struct Argon2Text {
  uint32_t version = ARGON2_VERSION_10, memory = 0, passes = 0, lanes = 0;
  std::string salt, hash;
};

// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>" (a text without "$v=" is of version 16).
std::optional<Argon2Text> read_argon2_text(std::string_view text) {
  Argon2Text a;
  if (!text.starts_with(ARGON2_PREFIX)) return std::nullopt;
  text.remove_prefix(ARGON2_PREFIX.size() - 1);
  if (text.starts_with("$v=") && !read_number(text, "$v=", a.version)) return std::nullopt;
  if (!read_number(text, "$m=", a.memory) || !read_number(text, ",t=", a.passes) ||
      !read_number(text, ",p=", a.lanes) || !text.starts_with('$'))
    return std::nullopt;
  text.remove_prefix(1);
  const size_t cut = text.find('$');
  if (cut == std::string_view::npos) return std::nullopt;
  auto salt = read_base64(text.substr(0, cut));
  auto hash = read_base64(text.substr(cut + 1));
  if (!salt || !hash || hash->empty()) return std::nullopt;
  a.salt = std::move(*salt);
  a.hash = std::move(*hash);
  return a;
}

argon2_context argon2_job(std::string_view password, const std::string& salt, unsigned char* out,
                          size_t out_len, uint32_t passes, uint32_t memory, uint32_t lanes,
                          uint32_t version) {
  argon2_context ctx{};
  ctx.out = out;
  ctx.outlen = uint32_t(out_len);
  ctx.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(password.data()));
  ctx.pwdlen = uint32_t(password.size());
  ctx.salt = reinterpret_cast<uint8_t*>(const_cast<char*>(salt.data()));
  ctx.saltlen = uint32_t(salt.size());
  ctx.t_cost = passes;
  ctx.m_cost = memory;
  ctx.lanes = lanes;
  ctx.threads = lanes;
  ctx.version = version;
  ctx.allocate_cbk = map_block;
  ctx.free_cbk = unmap_block;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  return ctx;
}

bool argon2_matches(std::string_view stored, std::string_view password) {
  const std::optional<Argon2Text> a = read_argon2_text(stored);
  if (!a) return false;
  std::unique_ptr<unsigned char[]> out(new unsigned char[a->hash.size()]);
  argon2_context ctx = argon2_job(password, a->salt, out.get(), a->hash.size(), a->passes,
                                  a->memory, a->lanes, a->version);
  return argon2id_verify_ctx(&ctx, a->hash.data()) == ARGON2_OK;
}

}  // namespace

std::string sha256(std::string_view text) {
  std::string out(64, '0');
  digest().hex(text, {}, out.data());
  return out;
}

std::string hash_password(std::string_view password) {
  unsigned char salt_bytes[SALT_BYTES];
  if (RAND_bytes(salt_bytes, sizeof salt_bytes) != 1) {
    std::fprintf(stderr, "fatal: no secure random source\n");
    std::abort();
  }
  return hash_password_with_salt(password,
                                 std::string(reinterpret_cast<char*>(salt_bytes), SALT_BYTES));
}

std::string hash_password_with_salt(std::string_view password, const std::string& salt) {
  unsigned char hash[HASH_BYTES];
  argon2_context ctx = argon2_job(password, salt, hash, sizeof hash, ARGON2_PASSES,
                                  ARGON2_MEMORY_KIB, ARGON2_LANES, ARGON2_VERSION_13);
  const int rc = argon2id_ctx(&ctx);
  if (rc != ARGON2_OK) {
    // Out of memory, most likely: no password may be stored in a weaker form instead.
    std::fprintf(stderr, "fatal: Argon2id failed: %s\n", argon2_error_message(rc));
    std::abort();
  }
  char head[64];
  std::snprintf(head, sizeof head, "%sv=%d$m=%u,t=%u,p=%u$", ARGON2_PREFIX.data(),
                ARGON2_VERSION_13, ARGON2_MEMORY_KIB, ARGON2_PASSES, ARGON2_LANES);
  std::string out = head;
  append_base64(out, reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
  out += '$';
  append_base64(out, hash, sizeof hash);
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
  if (pw_hash.starts_with(ARGON2_PREFIX)) return argon2_matches(pw_hash, secret) ? "" : WRONG;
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
