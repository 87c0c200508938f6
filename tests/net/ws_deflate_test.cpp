// Per-message compression: what the server agrees to, that what it writes inflates back to the
// very messages through a standard decompressor that keeps its window between messages, and
// that what clients send is inflated with a limit.
#include <zlib.h>

#include <gtest/gtest.h>

#include "core/rng.h"
#include "net/ws_deflate.h"
#include "net/ws_frames.h"

namespace wz {
namespace {

TEST(WsDeflateOffer, TheFirstOfferThisServerCanTakeIsAnswered) {
  struct Case {
    const char* offers;
    const char* answer;  // "" : declined
    int window;
    bool no_context;
  };
  const Case cases[] = {
      {"", "", 15, false},
      {"x-webkit-deflate-frame", "", 15, false},
      {"permessage-deflate", "permessage-deflate; client_no_context_takeover", 15, false},
      {" PerMessage-Deflate ", "permessage-deflate; client_no_context_takeover", 15, false},
      // What our client (and most browsers) offer.
      {"permessage-deflate; server_max_window_bits=15; client_max_window_bits=9; "
       "client_no_context_takeover",
       "permessage-deflate; client_no_context_takeover; server_max_window_bits=15; "
       "client_max_window_bits=9",
       15, false},
      {"permessage-deflate; client_max_window_bits",
       "permessage-deflate; client_no_context_takeover; client_max_window_bits=9", 15, false},
      {"permessage-deflate; client_max_window_bits=8",
       "permessage-deflate; client_no_context_takeover; client_max_window_bits=8", 15, false},
      {"permessage-deflate; server_no_context_takeover; server_max_window_bits=\"10\"",
       "permessage-deflate; client_no_context_takeover; server_no_context_takeover; "
       "server_max_window_bits=10",
       10, true},
      // Invalid offers are passed over for the next one.
      {"permessage-deflate; server_max_window_bits=16, permessage-deflate; "
       "server_max_window_bits=12",
       "permessage-deflate; client_no_context_takeover; server_max_window_bits=12", 12, false},
      {"permessage-deflate; server_max_window_bits", "", 15, false},
      {"permessage-deflate; server_max_window_bits=7", "", 15, false},
      {"permessage-deflate; server_max_window_bits=09", "", 15, false},
      {"permessage-deflate; client_max_window_bits=abc", "", 15, false},
      {"permessage-deflate; mystery", "", 15, false},
      {"permessage-deflate; server_no_context_takeover=1", "", 15, false},
      {"permessage-deflate; client_no_context_takeover; client_no_context_takeover", "", 15, false},
      {"permessage-deflate; server_max_window_bits=10; server_max_window_bits=11", "", 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offers);
    const WsDeflateTerms t = ws_negotiate_deflate(c.offers);
    EXPECT_EQ(t.on, *c.answer != '\0');
    EXPECT_EQ(t.answer, c.answer);
    if (!t.on) continue;
    EXPECT_EQ(t.window_bits, c.window);
    EXPECT_EQ(t.no_context, c.no_context);
  }
}

// A peer's decompressor: one raw inflate stream over every compressed message, each followed by
// the four bytes the sender left out, as RFC 7692 has it.
class PeerInflater {
 public:
  explicit PeerInflater(int bits) { EXPECT_EQ(inflateInit2(&z_, -bits), Z_OK); }
  ~PeerInflater() { inflateEnd(&z_); }
  std::string inflate_message(std::string compressed) {
    compressed.append("\x00\x00\xff\xff", 4);
    std::string out;
    z_.next_in = reinterpret_cast<Bytef*>(compressed.data());
    z_.avail_in = uInt(compressed.size());
    char chunk[4096];
    do {
      z_.next_out = reinterpret_cast<Bytef*>(chunk);
      z_.avail_out = sizeof chunk;
      const int r = inflate(&z_, Z_SYNC_FLUSH);
      EXPECT_TRUE(r == Z_OK || r == Z_BUF_ERROR) << r << " " << (z_.msg ? z_.msg : "");
      if (r != Z_OK && r != Z_BUF_ERROR) return {};
      out.append(chunk, sizeof chunk - z_.avail_out);
    } while (z_.avail_in > 0 || z_.avail_out == 0);
    return out;
  }

 private:
  z_stream z_{};
};

// Snapshot-like messages: rows of ids, float32 positions that move a little each time and
// headings that stay, so a message repeats much of the one before it.
std::vector<std::string> walking_rows(int rounds, int rows) {
  SeededRng rng(7);
  std::vector<float> x(static_cast<size_t>(rows)), z(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) x[size_t(i)] = float(rng.range(-300.0, 300.0));
  std::vector<std::string> out;
  for (int r = 0; r < rounds; ++r) {
    std::string m = "\x94\xa7s_delta";
    for (int i = 0; i < rows; ++i) {
      if (rng.randf() < 0.2) continue;
      x[size_t(i)] += float(rng.range(-0.6, 0.6));
      z[size_t(i)] += 0.5f;
      m += char(0x94);
      m += char(0xce);
      m.append(reinterpret_cast<const char*>(&i), 4);
      m += char(0xca);
      m.append(reinterpret_cast<const char*>(&x[size_t(i)]), 4);
      m += char(0xca);
      m.append(reinterpret_cast<const char*>(&z[size_t(i)]), 4);
      // The heading stays while a figure walks straight.
      const float yaw = float(i) * 0.1f;
      m += char(0xca);
      m.append(reinterpret_cast<const char*>(&yaw), 4);
    }
    out.push_back(m);
  }
  return out;
}

TEST(WsDeflater, EveryMessageInflatesBackThroughTheWindowThePeerKeeps) {
  const auto messages = walking_rows(60, 120);
  size_t raw = 0;
  for (const auto& m : messages) raw += m.size();
  struct Case {
    const char* offer;
    int peer_bits;
  };
  const Case cases[] = {{"permessage-deflate", 15},
                        {"permessage-deflate; server_max_window_bits=9", 9},
                        {"permessage-deflate; server_max_window_bits=8", 8},
                        {"permessage-deflate; server_no_context_takeover", 15}};
  std::vector<size_t> sizes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offer);
    WsDeflater d(ws_negotiate_deflate(c.offer));
    // zlib reads no 256-byte window either; 512 holds everything a 256-byte one would.
    PeerInflater peer(c.peer_bits < 9 ? 9 : c.peer_bits);
    size_t packed = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
      std::string out;
      // In two parts, as a snapshot's pieces come.
      const std::string_view m = messages[i];
      const std::string_view parts[2] = {m.substr(0, m.size() / 3), m.substr(m.size() / 3)};
      ASSERT_TRUE(d.compress(parts, 2, m.size(), out)) << i;
      packed += out.size();
      ASSERT_EQ(peer.inflate_message(out), messages[i]) << "message " << i;
    }
    sizes.push_back(packed);
    EXPECT_LT(packed, raw);
    EXPECT_LE(d.held(), WsDeflater::MAX_HISTORY + 64);
  }
  // Reaching back into the messages before saves more than each message alone.
  EXPECT_LT(sizes[0] * 10, sizes[3] * 9);
}

TEST(WsDeflater, WhatDoesNotShrinkGoesAsItIsAndStaysOutOfThePeersWindow) {
  WsDeflater d(ws_negotiate_deflate("permessage-deflate"));
  PeerInflater peer(15);
  SeededRng rng(3);
  std::string noise(600, '\0');
  for (char& c : noise) c = char(rng.range_int(0, 255));
  const auto rows = walking_rows(3, 40);
  std::string out;
  const std::string_view tiny = "\x92\xa1x\x01";
  EXPECT_FALSE(d.compress(&tiny, 1, tiny.size(), out));
  const std::string_view first = rows[0], second = rows[1], random = noise, third = rows[2];
  ASSERT_TRUE(d.compress(&first, 1, first.size(), out));
  EXPECT_EQ(peer.inflate_message(out), rows[0]);
  // Random bytes do not shrink: sent as they are, never inflated by the peer.
  EXPECT_FALSE(d.compress(&random, 1, random.size(), out));
  ASSERT_TRUE(d.compress(&second, 1, second.size(), out));
  EXPECT_EQ(peer.inflate_message(out), rows[1]);
  ASSERT_TRUE(d.compress(&third, 1, third.size(), out));
  EXPECT_EQ(peer.inflate_message(out), rows[2]);
}

std::string raw_deflate(std::string_view in, int flush) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, uLong(in.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, flush);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (flush == Z_SYNC_FLUSH) out.resize(out.size() - 4);
  return out;
}

TEST(WsInflate, AClientsMessageIsInflatedWithinTheLimit) {
  const std::string text(5000, 'a');
  std::string out;
  EXPECT_EQ(ws_inflate(raw_deflate(text, Z_SYNC_FLUSH), 64 * 1024, out), WsInflate::ok);
  EXPECT_EQ(out, text);
  // A sender may end with a final block instead.
  EXPECT_EQ(ws_inflate(raw_deflate(text, Z_FINISH), 64 * 1024, out), WsInflate::ok);
  EXPECT_EQ(out, text);
  // A small message that would inflate past the limit is refused, however it shrank.
  const std::string bomb(1 << 20, 'a');
  const std::string packed = raw_deflate(bomb, Z_SYNC_FLUSH);
  EXPECT_LT(packed.size(), 2000u);
  EXPECT_EQ(ws_inflate(packed, 64 * 1024, out), WsInflate::too_big);
  EXPECT_EQ(ws_inflate("\xff\xff\xff\xff\xff", 64 * 1024, out), WsInflate::bad);
  std::string trailing = raw_deflate(text, Z_FINISH) + "xyz";
  EXPECT_EQ(ws_inflate(trailing, 64 * 1024, out), WsInflate::bad);
}

// A masked client frame (mask 0) with the given first byte.
std::string client_frame(uint8_t first, std::string_view payload) {
  std::string f;
  f += char(first);
  f += char(0x80 | payload.size());
  f.append(4, '\0');
  f.append(payload);
  return f;
}

TEST(WsFrameReader, CompressedMessagesOnlyWhereAgreedAndOnlyOnTheFirstFrame) {
  const std::string packed = raw_deflate("Hallo Hallo Hallo Hallo", Z_SYNC_FLUSH);
  using Kind = WsFrameReader::Kind;
  {
    WsFrameReader r(1024);
    r.feed(client_frame(0x80 | 0x40 | ws_op::binary, packed));
    EXPECT_EQ(r.next().kind, Kind::error);
  }
  {
    WsFrameReader r(1024);
    r.take_compressed();
    r.feed(client_frame(0x80 | 0x40 | ws_op::binary, packed));
    const auto e = r.next();
    ASSERT_EQ(e.kind, Kind::message);
    EXPECT_EQ(e.payload, "Hallo Hallo Hallo Hallo");
    // In two frames: RSV1 on the first only.
    r.feed(client_frame(0x40 | ws_op::text, packed.substr(0, 5)));
    r.feed(client_frame(0x80 | ws_op::continuation, packed.substr(5)));
    const auto joined = r.next();
    ASSERT_EQ(joined.kind, Kind::message);
    EXPECT_EQ(joined.payload, "Hallo Hallo Hallo Hallo");
    EXPECT_FALSE(joined.binary);
    // Uncompressed messages still pass.
    r.feed(client_frame(0x80 | ws_op::binary, "roh"));
    EXPECT_EQ(r.next().payload, "roh");
  }
  struct Bad {
    const char* what;
    std::string bytes;
    Kind kind;
    uint16_t code;
  };
  const Bad bad[] = {
      {"RSV1 on a ping", client_frame(0x80 | 0x40 | ws_op::ping, ""), Kind::error,
       ws_close::protocol_error},
      {"RSV1 on a continuation",
       client_frame(ws_op::binary, "a") + client_frame(0x80 | 0x40 | ws_op::continuation, "b"),
       Kind::error, ws_close::protocol_error},
      {"RSV2", client_frame(0x80 | 0x20 | ws_op::binary, "a"), Kind::error,
       ws_close::protocol_error},
      {"not deflate", client_frame(0x80 | 0x40 | ws_op::binary, "\xff\xff\xff"), Kind::error,
       ws_close::bad_data},
      {"inflates past the limit",
       client_frame(0x80 | 0x40 | ws_op::binary, raw_deflate(std::string(4000, 'x'), Z_SYNC_FLUSH)),
       Kind::too_big, ws_close::too_big},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    WsFrameReader r(1024);
    r.take_compressed();
    r.feed(b.bytes);
    auto e = r.next();
    EXPECT_EQ(e.kind, b.kind);
    EXPECT_EQ(e.answer, b.code);
  }
}

}  // namespace
}  // namespace wz
