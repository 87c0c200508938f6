#include "net/ws_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace wz {

namespace {

// On recorded snapshot traffic level 4 is as tight as 6 to 9 and 1.5 points tighter than 1,
// at about the same cost: the time goes to deflating each message, not to searching
// (docs/PERFORMANCE.md).
constexpr int LEVEL = 4;
constexpr int MEM_LEVEL = 8;
// What a sync flush ends with; the standard has it left out of each message.
constexpr std::string_view TAIL("\x00\x00\xff\xff", 4);

// ---- the offer ----

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Splits at `sep` outside quoted strings.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  bool quoted = false;
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == sep && !quoted) {
      out.push_back(s.substr(from, i - from));
      from = i + 1;
    }
  }
  out.push_back(s.substr(from));
  return out;
}

// A window size as the offer writes it: 8 to 15, bare or quoted; 0 when invalid.
int window_bits(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.empty() || v.size() > 2) return 0;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 8 && n <= 15 && v[0] != '0' ? n : 0;
}

// One offer's terms; off when this server cannot take it.
WsDeflateTerms take_offer(std::string_view offer) {
  const auto params = split(offer, ';');
  WsDeflateTerms t;
  if (!iequal(trim(params[0]), "permessage-deflate")) return t;
  bool server_bits = false, client_bits = false, server_nc = false, client_nc = false;
  int client_bits_value = 0;
  for (size_t i = 1; i < params.size(); ++i) {
    const std::string_view p = trim(params[i]);
    const size_t eq = p.find('=');
    const std::string_view name = trim(p.substr(0, eq));
    const bool has_value = eq != std::string_view::npos;
    const std::string_view value = has_value ? trim(p.substr(eq + 1)) : std::string_view();
    if (iequal(name, "server_no_context_takeover")) {
      if (server_nc || has_value) return {};
      server_nc = true;
    } else if (iequal(name, "client_no_context_takeover")) {
      if (client_nc || has_value) return {};
      client_nc = true;
    } else if (iequal(name, "server_max_window_bits")) {
      if (server_bits || !has_value || !(t.window_bits = window_bits(value))) return {};
      server_bits = true;
    } else if (iequal(name, "client_max_window_bits")) {
      if (client_bits || (has_value && !(client_bits_value = window_bits(value)))) return {};
      client_bits = true;
    } else {
      return {};
    }
  }
  t.on = true;
  t.no_context = server_nc;
  // The client's messages are inflated one by one by a decompressor all connections share.
  t.answer = "permessage-deflate; client_no_context_takeover";
  if (server_nc) t.answer += "; server_no_context_takeover";
  if (server_bits) t.answer += "; server_max_window_bits=" + std::to_string(t.window_bits);
  // A small window keeps the client's compressor small; ours reads any.
  if (client_bits)
    t.answer += "; client_max_window_bits=" +
                std::to_string(client_bits_value && client_bits_value < 9 ? client_bits_value : 9);
  return t;
}

// ---- the shared compressor and decompressor of this thread ----

struct Deflate {
  z_stream z{};
  bool ready = false;
  explicit Deflate(int bits) {
    // zlib has no 256-byte window; with 512 bytes its matches still reach back at most 250.
    ready = deflateInit2(&z, LEVEL, Z_DEFLATED, -(bits < 9 ? 9 : bits), MEM_LEVEL,
                         Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflate() {
    if (ready) deflateEnd(&z);
  }
  Deflate(const Deflate&) = delete;
  Deflate& operator=(const Deflate&) = delete;
};

Deflate& deflater_for(int bits) {
  static thread_local std::array<std::unique_ptr<Deflate>, 16> by_bits;
  auto& d = by_bits[size_t(bits)];
  if (!d) d = std::make_unique<Deflate>(bits);
  return *d;
}

struct Inflate {
  z_stream z{};
  bool ready = false;
  Inflate() { ready = inflateInit2(&z, -15) == Z_OK; }
  ~Inflate() {
    if (ready) inflateEnd(&z);
  }
  Inflate(const Inflate&) = delete;
  Inflate& operator=(const Inflate&) = delete;
};

}  // namespace

WsDeflateTerms ws_negotiate_deflate(std::string_view offers) {
  for (std::string_view offer : split(offers, ',')) {
    if (trim(offer).empty()) continue;
    WsDeflateTerms t = take_offer(offer);
    if (t.on) return t;
  }
  return {};
}

WsDeflater::WsDeflater(const WsDeflateTerms& terms) : bits_(terms.window_bits) {
  // The window the peer keeps, less what zlib leaves unused at its end.
  const size_t window = (size_t(1) << bits_) - 262;
  keep_ = terms.no_context || bits_ < 9 ? 0 : std::min(MAX_HISTORY, window);
}

bool WsDeflater::compress(const std::string_view* parts, size_t count, size_t total,
                          std::string& out) {
  if (total < MIN_SIZE) return false;
  Deflate& d = deflater_for(bits_);
  if (!d.ready) return false;
  z_stream& z = d.z;
  deflateReset(&z);
  if (keep_ && !history_.empty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(history_.data()),
                         uInt(history_.size()));
  out.resize(deflateBound(&z, uLong(total)) + 16);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  for (size_t i = 0; i < count; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(parts[i].data()));
    z.avail_in = uInt(parts[i].size());
    const int flush = i + 1 == count ? Z_SYNC_FLUSH : Z_NO_FLUSH;
    if (deflate(&z, flush) != Z_OK || z.avail_in != 0) return false;
  }
  if (count == 0) return false;
  const size_t n = out.size() - z.avail_out;
  if (n < TAIL.size() || std::string_view(out).substr(n - TAIL.size(), TAIL.size()) != TAIL)
    return false;
  // Not worth it: the peer gets the message as it is, and it stays out of the peer's window.
  if (n - TAIL.size() >= total) return false;
  out.resize(n - TAIL.size());
  if (keep_) remember(parts, count, total);
  return true;
}

void WsDeflater::remember(const std::string_view* parts, size_t count, size_t total) {
  // The last keep_ bytes of history and message, in a buffer that never grows past keep_.
  if (history_.capacity() < keep_) history_.reserve(keep_);
  size_t skip = 0;  // of the message's first bytes
  if (total >= keep_) {
    history_.clear();
    skip = total - keep_;
  } else if (history_.size() + total > keep_) {
    history_.erase(0, history_.size() + total - keep_);
  }
  for (size_t i = 0; i < count; ++i) {
    std::string_view p = parts[i];
    const size_t cut = std::min(skip, p.size());
    skip -= cut;
    history_.append(p.substr(cut));
  }
}

WsInflate ws_inflate(std::string_view compressed, size_t max, std::string& out) {
  static thread_local Inflate inf;
  if (!inf.ready) return WsInflate::bad;
  z_stream& z = inf.z;
  inflateReset(&z);
  out.clear();
  char chunk[16 * 1024];
  // The message, then the tail the sender left out.
  const std::string_view inputs[2] = {compressed, TAIL};
  for (const std::string_view& in : inputs) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk);
      z.avail_out = sizeof chunk;
      const int r = inflate(&z, Z_SYNC_FLUSH);
      const size_t got = sizeof chunk - z.avail_out;
      if (out.size() + got > max) return WsInflate::too_big;
      out.append(chunk, got);
      // A sender may end a message with a final block instead (RFC 7692, 7.2.3.3); nothing of
      // the message may follow it.
      if (r == Z_STREAM_END)
        return &in == &inputs[1] || z.avail_in == 0 ? WsInflate::ok : WsInflate::bad;
      if (r != Z_OK && r != Z_BUF_ERROR) return WsInflate::bad;
      if (r == Z_BUF_ERROR && got == 0 && z.avail_in > 0) return WsInflate::bad;
    } while (z.avail_in > 0 || z.avail_out == 0);
  }
  return WsInflate::ok;
}

}  // namespace wz
