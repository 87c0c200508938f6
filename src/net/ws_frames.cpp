/*
 * Builds outgoing WebSocket frames, computes and checks handshake keys, and parses the frames a
 * client sends. Bytes enter the reader through feed(), and next() is then called repeatedly,
 * giving one event per control frame or complete message until it returns a default Event, which
 * means more bytes are needed. Payloads are views into the reader's own buffers, so they must be
 * used before the next call to feed(), next() or release(). The first violation sets failed_,
 * after which input is ignored and next() reports only errors.
 */
#include "net/ws_frames.h"

#include <openssl/evp.h>

#include "core/text.h"
#include "net/ws_deflate.h"

namespace wz {

// `head` needs room for 10 bytes; the return value says how many were used. The mask bit stays
// clear, as the standard requires of a server's frames.
size_t ws_frame_head(uint8_t opcode, uint64_t n, uint8_t* head) {
  head[0] = uint8_t(0x80 | opcode);  // final frame
  if (n < 126) {
    head[1] = uint8_t(n);
    return 2;
  }
  // The shortest form that fits is required: 125 fits the second byte itself, while 200 becomes
  // 126, 0, 200.
  if (n <= 0xffff) {
    head[1] = 126;
    head[2] = uint8_t(n >> 8);
    head[3] = uint8_t(n);
    return 4;
  }
  head[1] = 127;
  // The length goes high byte first: 70000 is 0x11170 and ends in 01 11 70 after five zero bytes.
  for (int i = 0; i < 8; ++i) head[2 + i] = uint8_t(n >> (56 - 8 * i));
  return 10;
}

std::string ws_control_frame(uint8_t opcode, std::string_view payload) {
  // Control frames may carry at most 125 bytes, so the rest is cut off and the head is always two
  // bytes.
  if (payload.size() > 125) payload = payload.substr(0, 125);
  uint8_t head[10];
  const size_t n = ws_frame_head(opcode, payload.size(), head);
  std::string out(reinterpret_cast<const char*>(head), n);
  out.append(payload);
  return out;
}

std::string ws_close_frame(uint16_t code) {
  // The code goes high byte first: 1000 is 0x03E8 and gives the bytes 03 E8.
  const char body[2] = {char(code >> 8), char(code & 0xff)};
  return ws_control_frame(ws_op::close, std::string_view(body, 2));
}

std::string ws_accept_key(std::string_view key) {
  // Fixed by the WebSocket standard; a client compares the result with its own, so any change here
  // breaks every handshake.
  static constexpr std::string_view GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  std::string joined(key);
  joined.append(GUID);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(joined.data(), joined.size(), digest, &len, EVP_sha1(), nullptr);
  // SHA-1 gives 20 bytes, which make 28 characters of base64 plus a terminating zero that the
  // returned length leaves out.
  unsigned char out[64];
  const int n = EVP_EncodeBlock(out, digest, int(len));
  return std::string(reinterpret_cast<const char*>(out), size_t(n > 0 ? n : 0));
}

bool ws_valid_key(std::string_view key) {
  // 16 bytes make 22 characters of base64 and two '=' of padding.
  if (key.size() != 24 || key[22] != '=' || key[23] != '=') return false;
  for (size_t i = 0; i < 22; ++i) {
    const char c = key[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    if (!ok) return false;
  }
  return true;
}

void WsFrameReader::feed(std::string_view bytes) {
  if (failed_) return;
  // What was handed out before is done with: drop it before the buffer grows.
  if (at_ > 0) {
    // next() only moves at_ forward, so many frames from one feed cost a single erase.
    in_.erase(0, at_);
    at_ = 0;
  }
  in_.append(bytes);
}

// Gives memory back between messages. Swapping with an empty string frees the capacity, which
// clear() would keep. An unfinished frame in in_ and the fragments of an unfinished message are
// kept, since parsing still needs them.
void WsFrameReader::release() {
  if (message_done_) {
    message_.clear();
    message_done_ = false;
  }
  if (at_ == in_.size()) {
    std::string().swap(in_);
    at_ = 0;
  }
  if (message_.empty() && !in_message_) std::string().swap(message_);
  std::string().swap(inflated_);
}

WsFrameReader::Event WsFrameReader::fail(uint16_t answer, const char* what) {
  failed_ = true;
  Event e;
  e.kind = answer == ws_close::too_big ? Kind::too_big : Kind::error;
  e.answer = answer;
  e.what = what;
  return e;
}

WsFrameReader::Event WsFrameReader::next() {
  if (failed_) return fail(ws_close::protocol_error, "connection already failed");
  // The previous event's payload may have pointed into message_, so it is emptied only now.
  if (message_done_) {
    message_.clear();
    message_done_ = false;
  }
  for (;;) {
    const size_t avail = in_.size() - at_;
    auto* p = reinterpret_cast<uint8_t*>(in_.data() + at_);
    // Nothing is consumed until a frame is complete: each early return leaves at_ alone, and the
    // next call parses the head again.
    if (avail < 2) return {};
    const bool fin = p[0] & 0x80;
    const uint8_t op = p[0] & 0x0F;
    // RSV1 marks a compressed message, on its first frame only; RSV2 and RSV3 mean nothing.
    const bool rsv1 = p[0] & 0x40;
    if (p[0] & 0x30 || (rsv1 && (!compressed_ok_ || (op & 0x08) || op == ws_op::continuation)))
      return fail(ws_close::protocol_error, "reserved bits set");
    // Clients must mask every frame they send, so an unmasked one ends the connection.
    if (!(p[1] & 0x80)) return fail(ws_close::protocol_error, "unmasked frame");
    uint64_t len = p[1] & 0x7F;
    size_t head = 2;
    if (len == 126) {
      if (avail < 4) return {};
      len = uint64_t(p[2]) << 8 | p[3];
      head = 4;
    } else if (len == 127) {
      if (avail < 10) return {};
      len = 0;
      for (int i = 0; i < 8; ++i) len = len << 8 | p[2 + i];
      head = 10;
      if (len >> 63) return fail(ws_close::protocol_error, "frame length out of range");
    }
    // Control frames may arrive between the fragments of a message, so this path leaves message_
    // and in_message_ as they are.
    const bool control = op & 0x08;
    if (control) {
      if (op != ws_op::close && op != ws_op::ping && op != ws_op::pong)
        return fail(ws_close::protocol_error, "unknown control opcode");
      if (!fin) return fail(ws_close::protocol_error, "fragmented control frame");
      if (len > 125) return fail(ws_close::protocol_error, "control frame too long");
    } else {
      if (op != ws_op::continuation && op != ws_op::text && op != ws_op::binary)
        return fail(ws_close::protocol_error, "unknown data opcode");
      if (op == ws_op::continuation && !in_message_)
        return fail(ws_close::protocol_error, "continuation without a message");
      if (op != ws_op::continuation && in_message_)
        return fail(ws_close::protocol_error, "new message inside a fragmented one");
      // Refused on the head alone: the payload is never waited for.
      if (len > max_message_ || message_.size() + len > max_message_)
        return fail(ws_close::too_big, "message too big");
    }
    const size_t mask_at = head;
    head += 4;
    // The first test keeps the subtraction from wrapping below zero, and subtracting instead of
    // adding head to len avoids overflow for huge lengths.
    if (avail < head || avail - head < len) return {};

    uint8_t* payload = p + head;
    const uint8_t* mask = p + mask_at;
    // Unmasks in place, with the four mask bytes repeating: byte 5 uses mask[1]. It must happen
    // once per frame, as a second pass would mask the data again, so at_ moves past the frame
    // straight after.
    for (size_t i = 0; i < len; ++i) payload[i] ^= mask[i & 3];
    at_ += head + size_t(len);
    const std::string_view bytes(reinterpret_cast<const char*>(payload), size_t(len));

    if (control) {
      Event e;
      if (op == ws_op::ping) {
        e.kind = Kind::ping;
        e.payload = bytes;
      } else if (op == ws_op::pong) {
        e.kind = Kind::pong;
      } else {
        if (len == 1) return fail(ws_close::protocol_error, "close frame of one byte");
        e.kind = Kind::close;
        // An empty body is legal and reported as no_status, a value that the check below would
        // refuse if it were sent as a code.
        e.code = len == 0 ? ws_close::no_status
                          : uint16_t(uint16_t(uint8_t(bytes[0])) << 8 | uint8_t(bytes[1]));
        // Codes a peer may send: the standard's own (not the ones reserved for reports) and
        // those of applications.
        const uint16_t c = e.code;
        if (len >= 2 &&
            !((c >= 1000 && c <= 1003) || (c >= 1007 && c <= 1014) || (c >= 3000 && c <= 4999)))
          return fail(ws_close::protocol_error, "close code not allowed");
        e.payload = len > 2 ? bytes.substr(2) : std::string_view();
        if (!valid_utf8(e.payload)) return fail(ws_close::bad_data, "close reason not UTF-8");
      }
      return e;
    }

    // Only the first frame tells the type and whether the message is compressed; continuations
    // keep what was set here.
    if (op != ws_op::continuation) {
      message_binary_ = op == ws_op::binary;
      message_compressed_ = rsv1;
    }
    std::string_view whole;
    // A message in one frame is used where it lies in in_, without a copy.
    if (fin && !in_message_) {
      whole = bytes;
    } else {
      in_message_ = true;
      // Fragments have to be copied, because the next feed() erases the consumed bytes of in_.
      message_.append(bytes);
      if (!fin) continue;
      in_message_ = false;
      message_done_ = true;
      whole = message_;
    }
    if (message_compressed_) {
      // Inflated only once complete. The limit applies again here, since the earlier check saw
      // just the compressed size.
      switch (ws_inflate(whole, max_message_, inflated_)) {
        case WsInflate::ok:
          break;
        case WsInflate::too_big:
          return fail(ws_close::too_big, "message too big");
        case WsInflate::bad:
          return fail(ws_close::bad_data, "compressed message unreadable");
      }
      whole = inflated_;
    }
    // Checked on the whole inflated text, because a character may be split across two fragments.
    if (!message_binary_ && !valid_utf8(whole))
      return fail(ws_close::bad_data, "text message not UTF-8");
    Event e;
    e.kind = Kind::message;
    e.payload = whole;
    e.binary = message_binary_;
    return e;
  }
}

}  // namespace wz
