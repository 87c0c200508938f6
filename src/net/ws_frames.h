#pragma once
// The WebSocket frame format as the server speaks it: heads of the frames it sends (never
// masked), the answer to an upgrade's key, and a reader that takes the frames clients send
// (always masked) apart into messages, pings, pongs and the close frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz {

namespace ws_op {
inline constexpr uint8_t continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9,
                         pong = 0xA;
}  // namespace ws_op

// Close codes the server sends.
namespace ws_close {
inline constexpr uint16_t normal = 1000, protocol_error = 1002, no_status = 1005, bad_data = 1007,
                          too_big = 1009;
}  // namespace ws_close

// Writes the head of a final, unmasked frame of `n` payload bytes into head (room for 10 bytes)
// and returns its length: 2, 4 or 10.
size_t ws_frame_head(uint8_t opcode, uint64_t n, uint8_t* head);
// A whole control frame (close, ping, pong) with its payload of at most 125 bytes.
std::string ws_control_frame(uint8_t opcode, std::string_view payload);
// A close frame with its status code.
std::string ws_close_frame(uint16_t code);
// The Sec-WebSocket-Accept answer to a Sec-WebSocket-Key.
std::string ws_accept_key(std::string_view key);
// True for a Sec-WebSocket-Key as the protocol has it: 16 bytes in base64 (24 characters).
bool ws_valid_key(std::string_view key);

class WsFrameReader {
 public:
  enum class Kind { need_more, message, ping, pong, close, too_big, error };
  struct Event {
    Kind kind = Kind::need_more;
    // A message's, a ping's or a close frame's reason bytes; valid until the next feed().
    std::string_view payload;
    bool binary = false;
    uint16_t code = 0;      // close: the peer's status code (1005 when it gave none)
    uint16_t answer = 0;    // too_big, error: the code to close with
    const char* what = "";  // error: what was wrong
  };

  explicit WsFrameReader(size_t max_message) : max_message_(max_message) {}

  // permessage-deflate was agreed: a message whose first frame has RSV1 set is inflated (to at
  // most the message limit) before it is handed out.
  void take_compressed() { compressed_ok_ = true; }

  // Bytes as they came from the socket.
  void feed(std::string_view bytes);
  // The next complete message or control frame, need_more when the bytes end inside a frame.
  // After too_big or error the reader stays failed.
  Event next();
  // Bytes held for a frame or a message not yet complete.
  size_t held() const { return in_.size() - at_ + message_.size(); }
  // Gives back the buffers' memory when nothing is held (an idle connection keeps none).
  void release();

 private:
  Event fail(uint16_t answer, const char* what);

  size_t max_message_;
  std::string in_;
  size_t at_ = 0;
  std::string message_;   // the fragments of a message sent in several frames
  std::string inflated_;  // a compressed message as it was meant
  bool in_message_ = false;
  bool message_binary_ = false;
  bool message_compressed_ = false;
  bool compressed_ok_ = false;
  bool message_done_ = false;  // message_ was handed out and is cleared on the next call
  bool failed_ = false;
};

}  // namespace wz
