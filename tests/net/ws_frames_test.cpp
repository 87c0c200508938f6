// The server's own WebSocket framing: frames as clients send them (masked), taken apart whole,
// in fragments and byte by byte, and the protocol faults a client can commit.
#include <gtest/gtest.h>

#include "net/ws_frames.h"

namespace wz {
namespace {

using Kind = WsFrameReader::Kind;

// A client frame with a real mask.
std::string frame(uint8_t opcode, std::string_view payload, bool fin = true, bool masked = true) {
  std::string out;
  // The first byte holds the FIN bit and the opcode, so a whole binary frame starts with 0x82 and
  // an unfinished one with 0x02. The RSV bits stay clear here; a test that wants one sets it
  // afterwards.
  out += char((fin ? 0x80 : 0) | opcode);
  const uint8_t mask_bit = masked ? 0x80 : 0;
  // Lengths up to 125 sit in the second byte itself. 126 there announces a 16-bit length and 127 a
  // 64-bit one, high byte first: 300 becomes 126, 1, 44.
  if (payload.size() < 126) {
    out += char(mask_bit | payload.size());
  } else if (payload.size() <= 0xffff) {
    out += char(mask_bit | 126);
    out += char(payload.size() >> 8);
    out += char(payload.size() & 0xff);
  } else {
    out += char(mask_bit | 127);
    // The cast keeps the shift by 56 defined where size_t has only 32 bits.
    for (int i = 7; i >= 0; --i) out += char((uint64_t(payload.size()) >> (8 * i)) & 0xff);
  }
  const char mask[4] = {'\x37', '\xfa', '\x21', '\x3d'};
  if (masked) out.append(mask, 4);
  // The mask repeats every four bytes, starting anew with each frame: "ab" goes out as 0x56 0x98.
  // Without masking the payload is copied as it is, which serves the test of the refused unmasked
  // frame.
  for (size_t i = 0; i < payload.size(); ++i)
    out += masked ? char(payload[i] ^ mask[i & 3]) : payload[i];
  return out;
}

struct Seen {
  Kind kind;
  std::string payload;
  bool binary = false;
  uint16_t code = 0;
};

// Feeds the bytes in pieces of `step` (0: all at once) and lists what came out.
std::vector<Seen> read_all(const std::string& bytes, size_t step = 0, size_t max = 1 << 16) {
  WsFrameReader r(max);
  std::vector<Seen> out;
  // Drains the reader after each feed, since one piece may complete several frames. True means
  // that more bytes are wanted, false that the reader has failed.
  auto take = [&] {
    for (;;) {
      WsFrameReader::Event e = r.next();
      if (e.kind == Kind::need_more) return true;
      // One field serves both codes: the one a close frame brought, or for other events the one
      // the reader wants answered.
      Seen s{e.kind, std::string(e.payload), e.binary, e.kind == Kind::close ? e.code : e.answer};
      out.push_back(s);
      // A failed reader reports its error on every call, so without this return the loop would not
      // end.
      if (e.kind == Kind::too_big || e.kind == Kind::error) return false;
    }
  };
  if (step == 0) {
    r.feed(bytes);
    take();
  } else {
    for (size_t i = 0; i < bytes.size(); i += step) {
      r.feed(std::string_view(bytes).substr(i, step));
      if (!take()) break;
    }
  }
  return out;
}

TEST(WsFrameReader, MessagesComeOutWholeHoweverTheBytesArrive) {
  const std::string big(70000, 'x');  // a 64-bit length
  const std::string mid(300, 'y');    // a 16-bit length
  const std::string bytes = frame(ws_op::binary, "\x91\xa1z") + frame(ws_op::text, "grüß") +
                            frame(ws_op::binary, mid) + frame(ws_op::binary, big) +
                            // a fragmented message with a ping between its pieces
                            frame(ws_op::binary, "ab", false) + frame(ws_op::ping, "p?") +
                            frame(ws_op::continuation, "cd", false) +
                            frame(ws_op::continuation, "ef") + frame(ws_op::pong, "") +
                            frame(ws_op::close, std::string("\x03\xe8tschüss", 10));
  for (size_t step : {size_t(0), size_t(1), size_t(7), size_t(1000)}) {
    SCOPED_TRACE(step);
    // The limit must be raised here: the default of 65536 would refuse the message of 70000 bytes.
    std::vector<Seen> got = read_all(bytes, step, 100000);
    // Ten frames give eight events, because the three fragments join into one message. The ping
    // between them comes out first, as control frames do not wait for the message around them.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].payload, "\x91\xa1z");
    EXPECT_TRUE(got[0].binary);
    EXPECT_EQ(got[1].payload, "grüß");
    EXPECT_FALSE(got[1].binary);
    EXPECT_EQ(got[2].payload, mid);
    EXPECT_EQ(got[3].payload, big);
    EXPECT_EQ(got[4].kind, Kind::ping);
    EXPECT_EQ(got[4].payload, "p?");
    EXPECT_EQ(got[5].kind, Kind::message);
    EXPECT_EQ(got[5].payload, "abcdef");
    EXPECT_TRUE(got[5].binary);
    EXPECT_EQ(got[6].kind, Kind::pong);
    EXPECT_EQ(got[7].kind, Kind::close);
    EXPECT_EQ(got[7].code, 1000);
    EXPECT_EQ(got[7].payload, "tschüss");
  }
  // A close frame without a body says "no status".
  std::vector<Seen> bare = read_all(frame(ws_op::close, ""));
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].code, ws_close::no_status);
}

TEST(WsFrameReader, ProtocolFaultsEndTheConnectionWithTheirCode) {
  struct Case {
    const char* what;
    std::string bytes;
    Kind kind;
    uint16_t answer;
  };
  std::string reserved = frame(ws_op::binary, "a");
  // 0x82 becomes 0xc2, the RSV1 bit of a compressed message, which this reader never agreed to.
  reserved[0] = char(reserved[0] | 0x40);
  // All cases run with a limit of 100. One frame of 101 bytes breaks it by its announced length,
  // while two fragments of 60 each fit alone and fail at 120 together. The close code 0x03ed is
  // 1005, which may not be sent in a frame.
  const std::vector<Case> cases = {
      {"unmasked frame", frame(ws_op::binary, "a", true, false), Kind::error, 1002},
      {"reserved bit", reserved, Kind::error, 1002},
      {"unknown data opcode", frame(0x3, "a"), Kind::error, 1002},
      {"unknown control opcode", frame(0xB, ""), Kind::error, 1002},
      {"fragmented ping", frame(ws_op::ping, "a", false), Kind::error, 1002},
      {"long ping", frame(ws_op::ping, std::string(126, 'a')), Kind::error, 1002},
      {"lone continuation", frame(ws_op::continuation, "a"), Kind::error, 1002},
      {"message inside a message", frame(ws_op::binary, "a", false) + frame(ws_op::binary, "b"),
       Kind::error, 1002},
      {"close of one byte", frame(ws_op::close, "\x03"), Kind::error, 1002},
      {"close code reserved for reports", frame(ws_op::close, "\x03\xed"), Kind::error, 1002},
      {"text not UTF-8", frame(ws_op::text, "\xc3\x28"), Kind::error, 1007},
      {"fragmented text not UTF-8",
       frame(ws_op::text, "\xe2\x82", false) + frame(ws_op::continuation, "x"), Kind::error, 1007},
      // Refused on the head alone, before any payload is there.
      {"head announces too much", frame(ws_op::binary, std::string(101, 'a')).substr(0, 8),
       Kind::too_big, 1009},
      {"fragments add up to too much",
       frame(ws_op::binary, std::string(60, 'a'), false) +
           frame(ws_op::continuation, std::string(60, 'a')),
       Kind::too_big, 1009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Seen> got = read_all(c.bytes, 0, 100);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().kind, c.kind);
    EXPECT_EQ(got.back().code, c.answer);
  }
  // A failed reader stays failed, whatever comes next.
  WsFrameReader r(100);
  r.feed(frame(ws_op::binary, "a", true, false));
  EXPECT_EQ(r.next().kind, Kind::error);
  // This frame is valid and would give a message on a fresh reader.
  r.feed(frame(ws_op::binary, "a"));
  EXPECT_EQ(r.next().kind, Kind::error);
}

TEST(WsFrameReader, HoldsNothingOnceEverythingIsHandedOut) {
  WsFrameReader r(1000);
  const std::string two = frame(ws_op::binary, "abc") + frame(ws_op::binary, "de");
  // The first frame takes 9 bytes: two of head, four of mask, three of payload. The tenth byte
  // belongs to the second frame and has to be kept until the rest arrives.
  r.feed(std::string_view(two).substr(0, 10));
  EXPECT_EQ(r.next().payload, "abc");
  EXPECT_EQ(r.next().kind, Kind::need_more);
  EXPECT_GT(r.held(), 0u);
  r.feed(std::string_view(two).substr(10));
  EXPECT_EQ(r.next().payload, "de");
  EXPECT_EQ(r.next().kind, Kind::need_more);
  r.release();
  EXPECT_EQ(r.held(), 0u);
}

TEST(WsFrames, ServerFramesAndTheUpgradeAnswer) {
  // The example of the WebSocket standard.
  EXPECT_EQ(ws_accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_TRUE(ws_valid_key("dGhlIHNhbXBsZSBub25jZQ=="));
  // A valid key is 16 bytes in base64, 22 characters and "==". The bad ones are empty, too short,
  // too long, or have a wrong character or padding.
  for (const char* bad : {"", "dGhlIHNhbXBsZSBub25jZQ=", "dGhlIHNhbXBsZSBub25jZQ!=",
                          "dGhlIHNhbXBsZSBub25jZQ=x", "dGhlIHNhbXBsZSBub25jZQ==="})
    EXPECT_FALSE(ws_valid_key(bad)) << bad;
  // Ten bytes hold the longest server head, two plus a 64-bit length, as server frames carry no
  // mask.
  uint8_t head[10];
  EXPECT_EQ(ws_frame_head(ws_op::binary, 125, head), 2u);
  EXPECT_EQ(head[0], 0x82);
  EXPECT_EQ(head[1], 125);
  EXPECT_EQ(ws_frame_head(ws_op::binary, 126, head), 4u);
  EXPECT_EQ(head[1], 126);
  EXPECT_EQ((head[2] << 8) | head[3], 126);
  EXPECT_EQ(ws_frame_head(ws_op::binary, 65536, head), 10u);
  EXPECT_EQ(head[1], 127);
  // 65536 is 0x10000, so of the eight length bytes in head[2] to head[9] only the third from the
  // end is set.
  EXPECT_EQ(head[7], 1);
  EXPECT_EQ(ws_close_frame(1009), std::string("\x88\x02\x03\xf1", 4));
}

}  // namespace
}  // namespace wz
