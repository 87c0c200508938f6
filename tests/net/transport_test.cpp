// Server and client over real loopback connections, on one event loop.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "net/call_encoder.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "net/wire_writer.h"
#include "net/ws_deflate.h"
#include "net_support.h"

namespace wz {
namespace {

using test::RawSocket;
using test::RecordingWorld;

class Transport : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // A test that needs other limits resets the server and calls this again. url changes with it,
  // because port 0 lets the system pick a new port each time.
  void start(const NetLimits& limits = NetLimits::server()) {
    server = std::make_unique<NetServer>(loop, &world, limits);
    NetResult r = server->start_server(0, "127.0.0.1");
    ASSERT_TRUE(r.ok()) << r.text;
    ASSERT_EQ(r.text, "OK");
    url = "ws://127.0.0.1:" + std::to_string(server->port());
  }

  // Server and clients share this one loop, so nothing moves between them unless it runs. Returns
  // false when the time is up before done() holds.
  bool wait(const std::function<bool()>& done, double seconds = 15.0) {
    return loop.run_until(done, seconds);
  }

  // Connects and returns the new connection's peer id on the server.
  PeerId join(NetClient& c) {
    // The new peer is the one missing from this earlier list, so only one connection may be
    // opening at a time.
    std::vector<PeerId> before = server->peers();
    auto fresh = [&] {
      for (PeerId p : server->peers()) {
        if (std::find(before.begin(), before.end(), p) == before.end()) return p;
      }
      return PeerId(0);
    };
    EXPECT_TRUE(c.connect_to(url).ok());
    // Client and server may notice the finished upgrade at different moments, so both are awaited.
    // If the connection fails, the returned id is 0.
    EXPECT_TRUE(wait([&] { return c.is_online() && fresh() != 0; })) << c.last_error();
    return fresh();
  }

  // Members are destroyed in reverse order, so the server goes before the world and the loop it
  // was given.
  EventLoop loop;
  RecordingWorld world;
  std::unique_ptr<NetServer> server;
  std::string url;
};

// Compares whole lines, so the peer id and every argument must match.
bool has_call(const RecordingWorld& w, const std::string& line) {
  return std::find(w.calls.begin(), w.calls.end(), line) != w.calls.end();
}

TEST_F(Transport, EveryClientCallReachesTheWorldWithTheSendersIdFirst) {
  NetClient c(loop);
  PeerId id = join(c);
  ASSERT_NE(id, 0);
  std::string p = std::to_string(id);
  EXPECT_TRUE(c.c_join("Kara", "mage", "ranger", "geheim"));
  EXPECT_TRUE(c.c_login("kara", "tok:abc"));
  EXPECT_TRUE(c.c_play("Kara", "mage", "", json{{"cape", 2}, {"helm", true}}));
  EXPECT_TRUE(c.c_delete_hero("Björn"));
  // 0.1f has no exact binary form and is recorded as 0.100000001, while -9.5 and 1.5 are exact.
  EXPECT_TRUE(c.c_move(GroundPos{0.1f, -9.5f}, 1.5, 42));
  // 2 to the power of 30, so a target far beyond 16 bits has to survive the trip.
  EXPECT_TRUE(c.c_skill(3, 1073741824));
  EXPECT_TRUE(c.c_interact());
  EXPECT_TRUE(c.c_respawn());
  EXPECT_TRUE(c.c_equip(11));
  EXPECT_TRUE(c.c_unequip("weapon"));
  EXPECT_TRUE(c.c_sell(12));
  EXPECT_TRUE(c.c_socket(13, 14));
  EXPECT_TRUE(c.c_fuse(15));
  EXPECT_TRUE(c.c_unsocket(16));
  EXPECT_TRUE(c.c_add_socket(17));
  EXPECT_TRUE(c.c_upgrade(18));
  EXPECT_TRUE(c.c_buy(19));
  EXPECT_TRUE(c.c_party("invite", "Öz"));
  EXPECT_TRUE(c.c_chat("Grüß euch!"));
  EXPECT_TRUE(c.x_craft(20));
  EXPECT_TRUE(c.x_potion());
  ASSERT_TRUE(wait([&] { return world.calls.size() == 21; }));
  std::vector<std::string> want = {
      "on_join " + p + " Kara mage ranger geheim",
      "on_login " + p + " kara tok:abc",
      "on_play " + p + " Kara mage  {\"cape\":2,\"helm\":true}",
      "on_delete_hero " + p + " Björn",
      "on_move " + p + " 0.100000001 -9.5 1.5 42",
      "on_skill " + p + " 3 1073741824",
      "on_interact " + p,
      "on_respawn " + p,
      "on_equip " + p + " 11",
      "on_unequip " + p + " weapon",
      "on_sell " + p + " 12",
      "on_socket " + p + " 13 14",
      "on_fuse " + p + " 15",
      "on_unsocket " + p + " 16",
      "on_add_socket " + p + " 17",
      "on_upgrade " + p + " 18",
      "on_buy " + p + " 19",
      "on_party " + p + " invite Öz",
      "on_chat " + p + " Grüß euch!",
      "on_craft " + p + " 20",
      "on_potion " + p,
  };
  // Comparing the whole list checks the order of arrival as well as the arguments.
  EXPECT_EQ(world.calls, want);
  EXPECT_EQ(server->stats().calls_delivered, 21u);
}

TEST_F(Transport, AServerCallSentByAClientAchievesNothing) {
  NetClient sender(loop), other(loop);
  join(sender);
  join(other);
  int events = 0, welcomes = 0, snapshots = 0;
  other.event_received.connect([&](const json&) { ++events; });
  other.welcomed.connect([&](int64_t, const json&) { ++welcomes; });
  other.snapshot_received.connect([&](const json&) { ++snapshots; });
  // These go through the plain send(), because the client's own call methods build only calls
  // meant for the server.
  EXPECT_TRUE(sender.send(encode_event({{"t", "chat"}, {"from", ""}, {"text", "falsch"}})));
  EXPECT_TRUE(sender.send(encode_welcome(1, {{"name", "X"}})));
  EXPECT_TRUE(sender.send(encode_snapshot({{"p", json::array()}})));
  // Messages on one connection arrive in order, so once the marker is there the three before it
  // have been dealt with.
  sender.c_chat("marker");
  ASSERT_TRUE(wait([&] { return world.calls.size() == 1; }));
  // Time for anything wrongly passed on to reach the other client before the counters are checked.
  loop.run_for(0.05);
  EXPECT_EQ(world.calls.size(), 1u);  // only the marker
  EXPECT_EQ(server->stats().wrong_direction, 3u);
  EXPECT_EQ(events + welcomes + snapshots, 0);
  EXPECT_TRUE(sender.is_online());  // three strays are not yet a reason to drop it
}

TEST_F(Transport, AClientTakesOnlyServerCallsAndRaisesEachOncePerMessage) {
  NetClient c(loop);
  PeerId id = join(c);
  std::vector<json> events, snaps;
  std::vector<std::pair<int64_t, json>> welcomes;
  size_t raw = 0;
  c.event_received.connect([&](const json& e) { events.push_back(e); });
  c.snapshot_received.connect([&](const json& s) { snaps.push_back(s); });
  c.welcomed.connect([&](int64_t me, const json& d) { welcomes.emplace_back(me, d); });
  // Adds one for each non-empty buffer, so raw counts the signals and not the bytes.
  c.snapshot_bytes.connect([&](std::string_view b) { raw += b.size() > 0; });
  // A client call from the server is ignored by the client.
  EXPECT_TRUE(server->send(id, encode_call(CallId::c_chat, {"nicht für dich"})));
  EXPECT_TRUE(server->send_welcome(id, id, {{"name", "Kara"}, {"x", 0.0}, {"z", 9.0}}));
  json snap = {{"p", json::array({json::array({id, "Kara", "mage", 1.5, 9.0})})},
               {"m", json::array()},
               {"me", {{"hp", 90}}},
               {"g", json::array()},
               {"gs", {4, 5}}};
  EXPECT_TRUE(server->send_snapshot(id, snap));
  EXPECT_TRUE(server->send_event(id, {{"t", "chat"}, {"from", ""}, {"text", "Hallo"}}));
  // The event was sent last, so when it arrives the messages before it have been handled. The
  // extra run after it would reveal a signal raised twice.
  ASSERT_TRUE(wait([&] { return !events.empty(); }));
  loop.run_for(0.05);
  ASSERT_EQ(welcomes.size(), 1u);
  EXPECT_EQ(welcomes[0].first, id);
  EXPECT_EQ(welcomes[0].second["name"], "Kara");
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0], snap);
  EXPECT_EQ(raw, 1u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["text"], "Hallo");
  // The stray c_chat raised no signal, but it is counted.
  EXPECT_EQ(c.stats().wrong_direction, 1u);
}

TEST_F(Transport, AQueuedSnapshotIsReplacedByTheNewerOne) {
  NetClient c(loop);
  PeerId id = join(c);
  std::vector<int64_t> seen;
  c.snapshot_received.connect(
      [&](const json& s) { seen.push_back(s["me"]["seq"].get<int64_t>()); });
  // Nothing leaves before this handler returns: each later one replaces the one still waiting.
  for (int i = 0; i < 50; ++i) {
    // Writes the call by hand as {"me": {"seq": i}}, so each snapshot carries its number and the
    // test can tell which one got through.
    WireWriter w;
    w.begin_call(CallId::s_snapshot);
    w.begin_map(1);
    w.text("me");
    w.begin_map(1);
    w.text("seq");
    w.integer(i);
    server->send_snapshot(id, w.take());
  }
  // Queued behind the last snapshot, so its arrival means that no further snapshot is on the way.
  server->send_event(id, {{"t", "done"}});
  bool done = false;
  c.event_received.connect([&](const json&) { done = true; });
  ASSERT_TRUE(wait([&] { return done; }));
  // Of 50 snapshots the first was queued and each of the next 49 replaced the one before it, which
  // leaves number 49 alone.
  EXPECT_EQ(seen, (std::vector<int64_t>{49}));
  EXPECT_EQ(server->stats().replaced, 49u);
}

TEST_F(Transport, ConnectionSignalsComeOncePerEventHoweverOftenWeConnect) {
  // A port that nobody listens on.
  int closed_port;
  {
    // The probe gets a free port from the system and gives it back at the end of the block, so a
    // connection to that port is refused.
    NetServer probe(loop);
    ASSERT_TRUE(probe.start_server(0, "127.0.0.1").ok());
    closed_port = probe.port();
  }
  NetClient c(loop);
  // The slots are connected once and then live through four attempts, two refused and two
  // successful. Each counter may grow by only one per event.
  int ok = 0, failed = 0, lost = 0;
  c.connected_ok.connect([&] { ++ok; });
  c.connection_failed.connect([&] { ++failed; });
  c.disconnected.connect([&] { ++lost; });
  std::string closed_url = "ws://127.0.0.1:" + std::to_string(closed_port);
  ASSERT_TRUE(c.connect_to(closed_url).ok());
  ASSERT_TRUE(wait([&] { return failed == 1; }));
  ASSERT_TRUE(c.connect_to(closed_url).ok());
  ASSERT_TRUE(wait([&] { return failed == 2; }));
  // Waiting for failed == 2 would end before a surplus third signal, so the loop runs on a little
  // before the count is checked.
  loop.run_for(0.05);
  EXPECT_EQ(failed, 2);
  EXPECT_FALSE(c.last_error().empty());
  EXPECT_FALSE(c.is_online());

  PeerId id = join(c);
  EXPECT_EQ(ok, 1);
  server->disconnect(id);
  ASSERT_TRUE(wait([&] { return lost == 1; }));
  EXPECT_FALSE(c.is_online());
  join(c);
  EXPECT_EQ(ok, 2);
  c.close();  // our own close is not a lost connection
  EXPECT_FALSE(c.is_online());
  // One leave for the connection the server ended and one for the client's own close. After that,
  // lost must still be 1.
  ASSERT_TRUE(wait([&] { return world.leave_order.size() == 2; }));
  loop.run_for(0.05);
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(lost, 1);
  // Nothing is sent while offline, and a bad address is refused at once, without a signal.
  EXPECT_FALSE(c.c_chat("offline"));
  // The address fails in parsing, so the error comes back as the result and no attempt begins that
  // could raise connection_failed.
  NetResult bad = c.connect_to("http://127.0.0.1/");
  EXPECT_FALSE(bad.ok());
  loop.run_for(0.02);
  EXPECT_EQ(failed, 2);
}

TEST_F(Transport, ASlotMayReconnectFromInsideConnectionFailed) {
  NetClient c(loop);
  int failed = 0, ok = 0;
  int closed_port;
  {
    NetServer probe(loop);
    ASSERT_TRUE(probe.start_server(0, "127.0.0.1").ok());
    closed_port = probe.port();
  }
  // connect_to() runs here while the client is still raising the signal of the failed attempt. The
  // client must have finished with the old connection by then, or the new attempt would be lost.
  c.connection_failed.connect([&] {
    ++failed;
    c.connect_to(url);  // the login screen's retry
  });
  c.connected_ok.connect([&] { ++ok; });
  c.connect_to("ws://127.0.0.1:" + std::to_string(closed_port));
  ASSERT_TRUE(wait([&] { return ok == 1; }));
  // The retry goes to the real server, so the slot runs only once.
  EXPECT_EQ(failed, 1);
}

TEST_F(Transport, DisconnectSendsWhatIsQueuedFirstAndEndsInOneLeave) {
  NetClient c(loop);
  PeerId id = join(c);
  std::vector<std::string> got;
  bool lost = false;
  c.event_received.connect([&](const json& e) { got.push_back(e["text"]); });
  c.disconnected.connect([&] { lost = true; });
  // The event and the disconnect follow each other without the loop running, so the text is still
  // queued when the server begins to close. A login error depends on getting out first.
  server->send_event(id, {{"t", "error"}, {"text", "Falsches Passwort für diesen Helden."}});
  server->disconnect(id);
  // For callers the peer is gone as soon as disconnect() returns, although the connection is still
  // sending its last bytes.
  EXPECT_FALSE(server->send_event(id, {{"t", "error"}, {"text", "zu spät"}}));
  EXPECT_FALSE(server->has_peer(id));
  ASSERT_TRUE(wait([&] { return lost && world.leaves[id] == 1; }));
  EXPECT_EQ(got, (std::vector<std::string>{"Falsches Passwort für diesen Helden."}));
  server->disconnect(id);  // again: nothing
  // Gives a second leave time to show up, whether from the repeated disconnect or from the socket
  // closing.
  loop.run_for(0.05);
  EXPECT_EQ(world.leaves[id], 1);
  EXPECT_EQ(server->connection_count(), 0u);
}

TEST_F(Transport, MisbehavingClientsAreDroppedWhileAGoodOneKeepsWorking) {
  NetClient good(loop);
  PeerId good_id = join(good);

  // Junk: more refused calls than allowed.
  NetClient junk(loop);
  PeerId junk_id = join(junk);
  // The <= sends one call more than MAX_BAD_CALLS. The limit itself is still tolerated, and the
  // one after it costs the connection.
  for (int i = 0; i <= MAX_BAD_CALLS; ++i) junk.send(std::string("\x92\xa6zzzzzz\x01", 9));
  ASSERT_TRUE(wait([&] { return world.leaves[junk_id] == 1; }));
  EXPECT_EQ(server->stats().dropped_bad_calls, 1u);
  EXPECT_EQ(server->stats().refused[size_t(DecodeError::unknown_call)], size_t(MAX_BAD_CALLS + 1));

  // Oversized: a frame header announcing more than the limit is refused before any payload.
  RawSocket big(server->port());
  ASSERT_TRUE(big.ok());
  big.send_upgrade();
  // Two connections: the good client and this one. The junk client has already left, and every
  // later count of 2 in this test relies on such a clean-up too.
  ASSERT_TRUE(wait([&] { return server->connection_count() == 2; }));
  big.send_frame_header(2, MAX_CLIENT_MESSAGE + 1);
  int code = -1;
  ASSERT_TRUE(wait([&] { return (code = big.close_code()) != -1; }));
  EXPECT_EQ(code, 1009);  // "message too big", answered to the header alone
  big.shutdown_write();
  ASSERT_TRUE(wait([&] { return server->stats().dropped_oversized == 1; }));
  ASSERT_TRUE(wait([&] { return big.peer_closed(); }));

  // A whole oversized message from a real client goes the same way.
  NetClient huge(loop);
  PeerId huge_id = join(huge);
  // The text alone fills the limit, so the call's name and framing push the message over it.
  huge.c_chat(std::string(MAX_CLIENT_MESSAGE, 'a'));
  ASSERT_TRUE(wait([&] { return world.leaves[huge_id] == 1; }));
  EXPECT_EQ(server->stats().dropped_oversized, 2u);

  // Text frames instead of binary ones count as refused calls.
  RawSocket text(server->port());
  text.send_upgrade();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 2; }));
  // Opcode 1 marks a text frame. The content names a real call, but the frame type alone gets it
  // refused.
  for (int i = 0; i <= MAX_BAD_CALLS; ++i) text.send_frame(1, "[\"c_interact\"]");
  ASSERT_TRUE(wait([&] { return server->stats().dropped_bad_calls == 2; }));
  EXPECT_EQ(server->stats().text_frames, size_t(MAX_BAD_CALLS + 1));

  // Flood: far more calls at once than the burst allows.
  NetClient flood(loop);
  PeerId flood_id = join(flood);
  // All 400 are queued before the loop runs, so they reach the server almost together, with hardly
  // any time for the allowance to refill.
  for (int i = 0; i < 400; ++i) flood.c_interact();
  ASSERT_TRUE(wait([&] { return world.leaves[flood_id] == 1; }));
  EXPECT_EQ(server->stats().dropped_flood, 1u);
  // The 10 leave room for calls allowed again while the burst was being read.
  EXPECT_LE(world.calls_from(flood_id), size_t(CALL_BURST) + 10);  // the burst, plus refill

  bool flood_lost = false;
  flood.disconnected.connect([&] { flood_lost = true; });
  // The slot above is connected late, and the client may have noticed the drop before that. Being
  // offline therefore counts as well.
  ASSERT_TRUE(wait([&] { return flood_lost || !flood.is_online(); }));

  EXPECT_TRUE(good.is_online());
  good.c_chat("noch da");
  ASSERT_TRUE(
      wait([&] { return has_call(world, "on_chat " + std::to_string(good_id) + " noch da"); }));
  // count() looks without adding an entry, which operator[] would do.
  EXPECT_EQ(world.leaves.count(good_id), 0u);
}

TEST_F(Transport, TheUpgradeIsAnsweredByTheStandardAndFaultyOnesAreRefused) {
  RawSocket good(server->port());
  good.send_upgrade();
  ASSERT_TRUE(wait([&] { return good.received().find("\r\n\r\n") != std::string::npos; }));
  // rfind with position 0 looks only at the start, so this checks that the answer begins with the
  // status line.
  EXPECT_EQ(good.received().rfind("HTTP/1.1 101 ", 0), 0u) << good.received();
  // This value belongs to the sample key of the WebSocket standard, the same key the "old version"
  // case sends, so it matches only if send_upgrade() uses that key.
  EXPECT_NE(good.received().find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
            std::string::npos);

  struct Case {
    const char* what;
    std::string request;
    const char* answer;
  };
  // No blank line at the end: each case adds its own headers and then closes the request head
  // itself.
  const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // Each request fails for a different reason: no upgrade headers, version 8 instead of 13
  // (answered with 426), and a key that doesn't stand for 16 bytes.
  const std::vector<Case> cases = {
      {"plain page", head + "\r\n", "HTTP/1.1 400 "},
      {"old version",
       head + "Upgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n\r\n",
       "HTTP/1.1 426 "},
      {"bad key",
       head + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: kurz\r\n"
              "Sec-WebSocket-Version: 13\r\n\r\n",
       "HTTP/1.1 400 "},
  };
  size_t failed = server->stats().handshake_failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket s(server->port());
    s.send_raw(c.request);
    ASSERT_TRUE(wait([&] { return s.peer_closed(); }));
    EXPECT_EQ(s.received().rfind(c.answer, 0), 0u) << s.received();
    // The server reads on after its answer until the peer closes.
    s.shutdown_write();
    // Each refused request must raise the counter by exactly one, so the expected value moves
    // along with the loop.
    ++failed;
    ASSERT_TRUE(wait([&] { return server->stats().handshake_failed == failed; }));
  }
  // Not HTTP at all: closed without an answer.
  RawSocket junk(server->port());
  // The length is given because the bytes include a zero, at which a plain string literal would be
  // cut off. The blank line completes the head, so the server has something to judge.
  junk.send_raw(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n");
  ASSERT_TRUE(wait([&] { return junk.peer_closed(); }));
  EXPECT_EQ(server->stats().handshake_failed, failed + 1);
  // Only the first, properly upgraded socket is left.
  EXPECT_EQ(server->connection_count(), 1u);
}

TEST_F(Transport, PingsAreAnsweredFragmentsJoinedAndAClientsCloseReturned) {
  RawSocket raw(server->port());
  raw.send_upgrade();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 1; }));
  const PeerId id = server->peers()[0];
  // One call in three fragments, with a ping between them.
  const std::string call = encode_call(CallId::c_interact, {});
  // The first fragment carries opcode 2 (binary) and the later ones 0 (continuation); only the
  // last has the final bit. A ping may come between fragments and must not disturb the joining.
  raw.send_frame(2, call.substr(0, 1), false);
  raw.send_frame(9, "hallo?");
  raw.send_frame(0, call.substr(1, 1), false);
  raw.send_frame(0, call.substr(2));
  ASSERT_TRUE(wait([&] { return has_call(world, "on_interact " + std::to_string(id)); }));
  // 0x8A is a final pong and 0x06 its length. The payload has to be the ping's own six bytes.
  ASSERT_TRUE(wait([&] { return raw.received().find("\x8a\x06hallo?") != std::string::npos; }));

  // The two bytes are the status code in network order: 0x03E9 = 1001, which the server sends
  // back.
  raw.send_frame(8, std::string("\x03\xe9", 2));  // going away
  int code = -1;
  ASSERT_TRUE(wait([&] { return (code = raw.close_code()) != -1; }));
  EXPECT_EQ(code, 1001);
  ASSERT_TRUE(wait([&] { return world.leaves[id] == 1; }));
  ASSERT_TRUE(wait([&] { return raw.peer_closed(); }));

  // A frame against the rules is answered with 1002 and the connection ends.
  RawSocket bad(server->port());
  bad.send_upgrade();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 1; }));
  const PeerId bad_id = server->peers()[0];
  // Opcode 3 is reserved, so no valid frame may carry it.
  bad.send_frame(3, "?");
  // code still holds 1001 from the first socket, but each check assigns it anew before comparing.
  ASSERT_TRUE(wait([&] { return (code = bad.close_code()) != -1; }));
  EXPECT_EQ(code, 1002);
  ASSERT_TRUE(wait([&] { return world.leaves[bad_id] == 1; }));
}

// The server frames after the upgrade answer: each one's first byte and its payload.
std::vector<std::pair<int, std::string>> frames(const std::string& in) {
  // Meant for what has arrived so far: an incomplete answer or frame ends the walk, and the caller
  // asks again once more bytes are in.
  std::vector<std::pair<int, std::string>> out;
  size_t i = in.find("\r\n\r\n");
  if (i == std::string::npos) return out;
  i += 4;
  while (in.size() >= i + 2) {
    const int first = static_cast<unsigned char>(in[i]);
    // The low seven bits hold the length, and 126 means that the next two bytes hold it, high byte
    // first: 300 comes as 126, 0x01, 0x2C. Server frames have no mask, so the payload follows
    // directly. Payloads must stay below 64 kB, since the eight-byte length form isn't read.
    size_t n = static_cast<unsigned char>(in[i + 1]) & 0x7F, at = i + 2;
    if (n == 126) {
      if (in.size() < i + 4) break;
      n = size_t(static_cast<unsigned char>(in[i + 2])) << 8 |
          static_cast<unsigned char>(in[i + 3]);
      at = i + 4;
    }
    if (in.size() < at + n) break;
    out.emplace_back(first, in.substr(at, n));
    i = at + n;
  }
  return out;
}
std::pair<int, std::string> first_frame(const std::string& in) {
  const auto all = frames(in);
  // A first byte lies between 0 and 255, so -1 can stand for "no whole frame yet".
  return all.empty() ? std::make_pair(-1, std::string()) : all[0];
}

// A chat event long enough to be worth compressing.
json long_chat() {
  // 300 equal letters shrink to almost nothing, so a missing compression shows clearly in the
  // size.
  return {{"t", "chat"}, {"from", "Kara"}, {"text", std::string(300, 'o') + " wie schön!"}};
}

TEST_F(Transport, OnlyAPeerThatOffersCompressionGetsIt) {
  const std::string event = encode_event(long_chat());
  // No offer: no answer to one, and the message's bytes as they always were.
  RawSocket plain(server->port());
  plain.send_upgrade();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 1; }));
  const PeerId plain_id = server->peers()[0];
  ASSERT_TRUE(server->send(plain_id, event));
  ASSERT_TRUE(wait([&] { return first_frame(plain.received()).first != -1; }));
  EXPECT_EQ(plain.received().find("Sec-WebSocket-Extensions"), std::string::npos);
  // 0x82 is a final binary frame without the compression bit, and its payload is the encoded event
  // byte for byte.
  EXPECT_EQ(first_frame(plain.received()), std::make_pair(0x82, event));

  RawSocket offers(server->port());
  // An unknown extension comes first in the offer. The server has to pass over it and still take
  // the second.
  offers.send_raw(
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Extensions: x-unknown, permessage-deflate; client_max_window_bits\r\n\r\n");
  ASSERT_TRUE(wait([&] { return server->connection_count() == 2; }));
  // Takes whichever id isn't the plain peer's, so nothing depends on the order of peers().
  const PeerId id = server->peers()[0] == plain_id ? server->peers()[1] : server->peers()[0];
  ASSERT_TRUE(server->send(id, event));
  ASSERT_TRUE(wait([&] { return first_frame(offers.received()).first != -1; }));
  // The answer tells the client to start each message without history and to use a window of 2^9 =
  // 512 bytes.
  EXPECT_NE(offers.received().find("\r\nSec-WebSocket-Extensions: permessage-deflate; "
                                   "client_no_context_takeover; client_max_window_bits=9\r\n"),
            std::string::npos)
      << offers.received();
  const auto [first, payload] = first_frame(offers.received());
  EXPECT_EQ(first, 0xC2);  // final, RSV1, binary
  EXPECT_LT(payload.size() * 4, event.size());
  std::string back;
  // The second argument caps the unpacked size at 65536 bytes, far above what this event needs.
  ASSERT_EQ(ws_inflate(payload, 1 << 16, back), WsInflate::ok);
  EXPECT_EQ(back, event);
  // A login token never goes compressed, however long the message.
  const json welcome = {{"token", "7f3a9c1e5b2d4f6a8c0e"}, {"look", std::string(400, 'x')}};
  // The 400 equal letters would compress well, so the 0x82 below shows that the token decided it
  // and not the size.
  ASSERT_TRUE(server->send_welcome(id, id, welcome));
  ASSERT_TRUE(wait([&] { return frames(offers.received()).size() == 2; }));
  EXPECT_EQ(frames(offers.received())[1], std::make_pair(0x82, encode_welcome(id, welcome)));
  // What the peer sends compressed arrives as the call it is.
  std::string packed;
  // Plays the client's side with the project's own deflater. The offer asks for no history between
  // messages, which is what the server's answer demanded of this client.
  WsDeflater mine(ws_negotiate_deflate("permessage-deflate; server_no_context_takeover"));
  const std::string chat = encode_call(CallId::c_chat, {std::string(200, 'a')});
  const std::string_view part = chat;
  ASSERT_TRUE(mine.compress(&part, 1, part.size(), packed));
  // 0x40 is the RSV1 bit, which marks the message as compressed. Without it the server would read
  // the packed bytes as a call.
  offers.send_frame(0x40 | 2, packed);
  ASSERT_TRUE(wait([&] {
    return has_call(world, "on_chat " + std::to_string(id) + " " + std::string(200, 'a'));
  }));
}

TEST_F(Transport, ACompressingClientGetsEveryMessageAsSentInFewerBytes) {
  NetClient c(loop);
  // Set before connecting, because compression can only be agreed on during the upgrade.
  c.set_compression(true);
  PeerId id = join(c);
  std::vector<json> events, snaps;
  c.event_received.connect([&](const json& e) { events.push_back(e); });
  c.snapshot_received.connect([&](const json& s) { snaps.push_back(s); });
  // A snapshot far larger than the history kept, events short and long.
  json rows = json::array();
  for (int i = 0; i < 900; ++i)
    rows.push_back(json::array({1000 + i, "Held" + std::to_string(i), "mage", i * 0.5, -9.0}));
  const json snap = {{"p", rows}, {"m", json::array()}, {"me", {{"hp", 90}}}};
  // Taken after the join, so the upgrade answer isn't part of the comparison.
  const uint64_t sent_before = server->stats().bytes_sent;
  size_t raw = 0;
  std::vector<json> want;
  for (int i = 0; i < 30; ++i) {
    // Every third event, starting with 0, is a short one and the others are long, so small and
    // large messages mix on one compressed stream.
    json e = i % 3 ? long_chat() : json{{"t", "xp"}, {"amt", i}};
    raw += encode_event(e).size();
    ASSERT_TRUE(server->send_event(id, e));
    want.push_back(e);
    // The snapshot goes out in the middle of the events, so the ones after it must still unpack
    // correctly once it has pushed older data out of the history.
    if (i == 10) {
      raw += encode_snapshot(snap).size();
      ASSERT_TRUE(server->send_snapshot(id, snap));
    }
    // Lets the loop send in between, so the messages leave in many batches and not in one.
    loop.run_for(0.002);
  }
  ASSERT_TRUE(wait([&] { return events.size() == want.size(); }));
  EXPECT_EQ(events, want);
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0], snap);
  // raw is the size of the encoded messages without compression. What was sent must be under a
  // third of it, frame headers included.
  EXPECT_LT((server->stats().bytes_sent - sent_before) * 3, raw);
  // The client's calls go compressed and arrive as sent.
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(c.c_chat("Hallo zusammen, Hallo zusammen " + std::to_string(i)));
  ASSERT_TRUE(wait([&] { return world.calls_from(id) >= 5; }));
  EXPECT_TRUE(
      has_call(world, "on_chat " + std::to_string(id) + " Hallo zusammen, Hallo zusammen 4"));
}

TEST_F(Transport, ABatchThatWaitedTooLongForCompressionGoesAsItIs) {
  NetLimits limits = NetLimits::server();
  limits.deflate_max_wait = -1.0;  // every batch has waited too long
  // Ends the server from SetUp() before start() puts one with the changed limits in its place.
  server.reset();
  start(limits);
  NetClient c(loop);
  c.set_compression(true);
  PeerId id = join(c);
  std::vector<json> events;
  c.event_received.connect([&](const json& e) { events.push_back(e); });
  const uint64_t before = server->stats().bytes_sent;
  size_t raw = 0;
  for (int i = 0; i < 10; ++i) {
    raw += encode_event(long_chat()).size();
    ASSERT_TRUE(server->send_event(id, long_chat()));
    loop.run_for(0.002);
  }
  ASSERT_TRUE(wait([&] { return events.size() == 10; }));
  // Compression was agreed on, but each message says for itself whether it is packed, so the
  // client has to take plain ones as well.
  for (const json& e : events) EXPECT_EQ(e, long_chat());
  // Nothing was saved: the full size of every message went out, plus the frame headers.
  EXPECT_GE(server->stats().bytes_sent - before, raw);
}

TEST_F(Transport, AClientThatStopsReadingIsDropped) {
  // The small receive buffer fills after a few kB, so the data soon backs up on the server's side.
  RawSocket slow(server->port(), 4096);
  ASSERT_TRUE(slow.ok());
  slow.send_upgrade();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 1; }));
  PeerId id = server->peers()[0];
  json big = {{"t", "stash"}, {"items", std::string(64 * 1024, 'x')}};
  // Encoded once and shared by all the sends, so the loop doesn't build 64 kB again each time.
  SharedBytes bytes = share_bytes(encode_event(big));
  int sent = 0;
  // Enough to fill the socket buffers and then the queue; the peer reads none of it.
  while (world.leaves[id] == 0 && sent < 2000) {
    server->send(id, bytes);
    // The cap of 2000 sends, about 125 MB, ends the loop even if the server never drops the peer.
    // The final check on sent tells the two endings apart.
    ++sent;
    loop.poll();
  }
  ASSERT_TRUE(wait([&] { return world.leaves[id] == 1; }));
  EXPECT_EQ(server->stats().dropped_slow, 1u);
  EXPECT_LT(sent, 2000);
}

TEST_F(Transport, TwoHundredClientsComeAndGoEachEndingInOneLeave) {
  const int N = 200;
  std::vector<std::unique_ptr<NetClient>> clients;
  int online = 0;
  for (int i = 0; i < N; ++i) {
    clients.push_back(std::make_unique<NetClient>(loop));
    clients.back()->connected_ok.connect([&] { ++online; });
    ASSERT_TRUE(clients.back()->connect_to(url).ok());
  }
  // All 200 attempts are open at once; the wait ends when both sides agree on the number.
  ASSERT_TRUE(wait([&] { return online == N && server->connection_count() == size_t(N); }, 20));
  std::vector<PeerId> ids = server->peers();
  std::set<PeerId> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), size_t(N));
  for (PeerId p : ids) {
    EXPECT_GE(p, PEER_ID_MIN);
    EXPECT_LE(p, PEER_ID_MAX);
  }
  // Half close themselves, a quarter are dropped by the server, a quarter just vanish.
  for (int i = 0; i < N / 2; ++i) clients[size_t(i)]->close();
  // ids are in the server's order, not the clients', so some of these peers may belong to clients
  // that are closing at the same moment. Even then each may leave only once.
  for (int i = 0; i < N / 4; ++i) server->disconnect(ids[size_t(i)]);
  // The other hundred are destroyed without a call to close().
  for (int i = N / 2; i < N; ++i) clients[size_t(i)].reset();
  // Waits with >= and then runs on a little, so a surplus leave would be caught by the exact
  // comparison below.
  ASSERT_TRUE(wait([&] { return world.leave_order.size() >= size_t(N); }, 20));
  loop.run_for(0.1);
  EXPECT_EQ(world.leave_order.size(), size_t(N));
  for (PeerId p : ids) EXPECT_EQ(world.leaves[p], 1) << p;
  EXPECT_EQ(server->connection_count(), 0u);
  EXPECT_EQ(server->stats().left, size_t(N));
}

TEST_F(Transport, StoppingTheServerEndsEveryConnectionWithOneLeave) {
  NetClient a(loop), b(loop);
  PeerId ia = join(a), ib = join(b);
  int lost = 0;
  a.disconnected.connect([&] { ++lost; });
  b.disconnected.connect([&] { ++lost; });
  // The world hears of the leaves inside this call, while the clients notice only when the loop
  // runs again.
  server->stop();
  EXPECT_EQ(world.leaves[ia], 1);  // before stop() returns
  EXPECT_EQ(world.leaves[ib], 1);
  EXPECT_FALSE(server->listening());
  ASSERT_TRUE(wait([&] { return lost == 2; }));
  loop.run_for(0.05);
  // The sockets have closed by now, and that must not report the same peers a second time.
  EXPECT_EQ(world.leave_order.size(), 2u);
}

TEST_F(Transport, StartingOnABusyPortFailsAndChangesNothing) {
  NetServer second(loop, &world);
  NetResult r = second.start_server(server->port(), "127.0.0.1");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.text, "OK");
  EXPECT_FALSE(second.listening());
  // A failed start leaves no port behind, and the same object can still be started afterwards, as
  // the third attempt shows.
  EXPECT_EQ(second.port(), 0);
  EXPECT_FALSE(second.start_server(0, "not-an-address").ok());
  EXPECT_TRUE(second.start_server(0, "127.0.0.1").ok());
  EXPECT_FALSE(second.start_server(0, "127.0.0.1").ok());  // already listening
  // The first server is untouched.
  NetClient c(loop);
  // A new client can still join, so the failed attempt on its port did the first server no harm.
  EXPECT_NE(join(c), 0);
}

TEST_F(Transport, AWorldOperationThatThrowsIsLoggedAndTheServerGoesOn) {
  world.on_chat_hook = [](PeerId, const std::string& t) {
    // Thrown from inside the server's call into the world, where it must not reach the event loop
    // or end the connection.
    if (t == "boom") throw std::runtime_error("kaputt");
  };
  NetClient c(loop);
  PeerId id = join(c);
  c.c_chat("boom");
  c.c_chat("weiter");
  // Both chats came over the same connection, so the second one arriving shows that the server
  // kept reading after the exception.
  ASSERT_TRUE(wait([&] { return has_call(world, "on_chat " + std::to_string(id) + " weiter"); }));
  EXPECT_EQ(server->stats().handler_errors, 1u);
  EXPECT_TRUE(c.is_online());
}

// Stands outside the fixture because it needs its own server with a very short idle timeout.
TEST(TransportIdle, AQuietLiveClientStaysAndADeadOneIsDropped) {
  EventLoop loop;
  RecordingWorld world;
  NetLimits limits;
  limits.idle_timeout = 0.4;
  NetServer server(loop, &world, limits);
  ASSERT_TRUE(server.start_server(0, "127.0.0.1").ok());
  NetLimits client_limits = NetLimits::client();
  NetClient quiet(loop, client_limits);
  quiet.connect_to("ws://127.0.0.1:" + std::to_string(server.port()));
  RawSocket dead(server.port());
  dead.send_upgrade();
  ASSERT_TRUE(
      loop.run_until([&] { return quiet.is_online() && server.connection_count() == 2; }, 5));
  // The raw socket never answers a ping and goes after an idle period or two; the quiet client
  // answers them and lives through several more.
  ASSERT_TRUE(loop.run_until([&] { return server.stats().dropped_idle == 1; }, 15));
  // 1.5 s is more than three further idle periods of 0.4 s, long enough for the quiet client to be
  // dropped if its answers didn't count.
  loop.run_for(1.5);
  EXPECT_TRUE(quiet.is_online());
  EXPECT_EQ(server.connection_count(), 1u);
  EXPECT_EQ(server.stats().dropped_idle, 1u);
  // The one leave belongs to the raw socket, since the quiet client is still connected.
  EXPECT_EQ(world.leave_order.size(), 1u);
}

}  // namespace
}  // namespace wz
