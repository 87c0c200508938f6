#pragma once
// Per-message compression of WebSocket messages ("permessage-deflate", RFC 7692) as the server
// speaks it: the answer to a client's offer, the compressor of one connection and the
// decompressor of the messages clients send.
//
// The server keeps no compressor per connection. A peer's window holds the messages it
// inflated before, so a connection keeps only the last few kilobytes it sent compressed, and
// one compressor per thread writes each message with those bytes as its preset dictionary: on
// the wire that is the very stream a compressor of its own would have written, at the cost of
// the kept bytes instead of a quarter of a megabyte per connection. Clients are asked not to
// keep context (client_no_context_takeover), so their messages are inflated by one shared
// decompressor too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz {

struct WsDeflateTerms {
  bool on = false;
  // server_max_window_bits: how far back the server's messages may refer.
  int window_bits = 15;
  // server_no_context_takeover: the client asked that every message stand alone.
  bool no_context = false;
  // The Sec-WebSocket-Extensions value of the upgrade's answer ("" when off).
  std::string answer;
};

// The terms for the first permessage-deflate offer this server can take among the values of
// a request's Sec-WebSocket-Extensions header lines (joined with ","); off when none (an offer
// with unknown, repeated or invalid parameters is passed over, as the standard says).
WsDeflateTerms ws_negotiate_deflate(std::string_view offers);

// The compressing side of one connection.
class WsDeflater {
 public:
  // Messages shorter than this go as they are: every message pays for reading the history
  // into the compressor (about what compressing the history would cost), which a small event
  // does not repay.
  static constexpr size_t MIN_SIZE = 200;
  // The most of the connection's past messages kept as the next one's dictionary.
  static constexpr size_t MAX_HISTORY = 8 * 1024;

  explicit WsDeflater(const WsDeflateTerms& terms);

  // Compresses the message made of `parts` (in order, `total` bytes in all) into out (replacing
  // its content) and returns true; false when it goes better as it is (out is then undefined).
  // Every message the peer gets compressed must pass through here, in the order sent.
  bool compress(const std::string_view* parts, size_t count, size_t total, std::string& out);
  // Bytes held for the next message's dictionary.
  size_t held() const { return history_.capacity(); }

 private:
  void remember(const std::string_view* parts, size_t count, size_t total);

  int bits_;
  size_t keep_;  // 0: no context
  std::string history_;
};

enum class WsInflate { ok, too_big, bad };
// Inflates one compressed message of a client (no context kept between messages) into out,
// refusing to produce more than `max` bytes.
WsInflate ws_inflate(std::string_view compressed, size_t max, std::string& out);

}  // namespace wz
