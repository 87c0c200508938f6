// The cheap attacks on a public server, each in miniature against the real server on loopback:
// a peer that pings and never reads, many connections holding unfinished messages, and one
// address trying to take every slot. Each must end with the attacker bounded and others served.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/net_server.h"
#include "net_support.h"

namespace wz {
namespace {

using test::RawSocket;
using test::RecordingWorld;

// n masked pings of 125 bytes each, as one run of bytes (mask 0: the payload goes as it is).
std::string pings(int n) {
  std::string one = "\x89\xfd";
  one += std::string(4, '\0');
  one += std::string(125, 'p');
  std::string out;
  out.reserve(one.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

class Attack : public ::testing::Test {
 protected:
  void start(const NetLimits& limits) {
    server = std::make_unique<NetServer>(loop, &world, limits);
    ASSERT_TRUE(server->start_server(0, "127.0.0.1").ok());
  }
  bool wait(const std::function<bool()>& done, double seconds = 10.0) {
    return loop.run_until(done, seconds);
  }
  // Upgrades a raw socket and waits until the server counts it.
  PeerId upgrade(RawSocket& s) {
    const size_t before = server->connection_count();
    s.send_upgrade();
    EXPECT_TRUE(wait([&] { return server->connection_count() == before + 1; }));
    PeerId newest = 0;
    for (PeerId p : server->peers())
      if (!world.leaves.count(p) && !known.count(p)) newest = p;
    known.insert(newest);
    return newest;
  }

  EventLoop loop;
  RecordingWorld world;
  std::unique_ptr<NetServer> server;
  std::set<PeerId> known;
};

TEST_F(Attack, APingFloodIsACallFloodAndPongsCountAgainstTheOutgoingCap) {
  // With the usual call budget the flood ends after the burst allowance.
  start(NetLimits::server());
  RawSocket flood(server->port(), 4096);
  const PeerId id = upgrade(flood);
  flood.send_raw(pings(400));
  ASSERT_TRUE(wait([&] { return world.leaves[id] == 1; }));
  EXPECT_EQ(server->stats().dropped_flood, 1u);
  EXPECT_LE(server->stats().control_frames, uint64_t(CALL_BURST) + 10);

  // With the budget out of the way, the pongs of a peer that never reads fill the outgoing cap
  // (after the kernel's buffers) and the peer is dropped instead of growing the server.
  server.reset();
  NetLimits open = NetLimits::server();
  open.call_burst = 1e9;
  open.max_calls_per_second = 1e9;
  open.max_queued_bytes = 64 * 1024;
  start(open);
  RawSocket reader_never(server->port(), 4096);
  const PeerId slow = upgrade(reader_never);
  const std::string batch = pings(200);
  int sent = 0;
  while (world.leaves[slow] == 0 && sent < 200000) {
    reader_never.send_raw(batch);
    sent += 200;
    loop.run_for(0.002);
  }
  ASSERT_TRUE(wait([&] { return world.leaves[slow] == 1; }));
  EXPECT_EQ(server->stats().dropped_slow, 1u);
  EXPECT_LT(sent, 200000);
}

TEST_F(Attack, UnfinishedMessagesOnAllConnectionsTogetherAreCapped) {
  NetLimits limits = NetLimits::server();
  limits.max_held_bytes = 256 * 1024;
  start(limits);
  const std::string fragment(60 * 1024, 'f');
  std::vector<std::unique_ptr<RawSocket>> holders;
  std::vector<PeerId> ids;
  for (int i = 0; i < 8; ++i) {
    holders.push_back(std::make_unique<RawSocket>(server->port()));
    ids.push_back(upgrade(*holders.back()));
    holders.back()->send_frame(2, fragment, false);  // the message never ends
    loop.run_for(0.05);
  }
  // Four fit under the cap; each one after them is dropped as it passes it.
  ASSERT_TRUE(wait([&] { return server->stats().dropped_held == 4; }));
  loop.run_for(0.1);
  EXPECT_EQ(server->stats().dropped_held, 4u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(world.leaves[ids[size_t(i)]], i < 4 ? 0 : 1) << i;

  // Bytes are given back when a holder goes: a newcomer may hold as much again.
  holders[0].reset();
  ASSERT_TRUE(wait([&] { return world.leaves[ids[0]] == 1; }));
  RawSocket next(server->port());
  const PeerId next_id = upgrade(next);
  next.send_frame(2, fragment, false);
  loop.run_for(0.2);
  EXPECT_EQ(world.leaves.count(next_id), 0u);
  EXPECT_EQ(server->stats().dropped_held, 4u);
}

TEST_F(Attack, OneAddressCannotTakeTheSlotsOfEveryoneElse) {
  NetLimits limits = NetLimits::server();
  limits.max_connections = 40;
  limits.max_connections_per_address = 8;
  limits.max_handshakes_per_address = 4;
  limits.limit_loopback = true;  // every address of this test is a loopback one
  limits.refusal_timeout = 0.5;
  start(limits);

  // The attacker: 30 upgraded connections and 30 that never say a word, all from 127.0.0.1.
  std::vector<std::unique_ptr<RawSocket>> attacker;
  for (int i = 0; i < 60; ++i) {
    attacker.push_back(std::make_unique<RawSocket>(server->port(), 0, "127.0.0.1"));
    if (i < 30) attacker.back()->send_upgrade();
    loop.run_for(0.005);
  }
  // Eight get in; once they have, a fixed moment more lets no ninth follow.
  EXPECT_TRUE(wait([&] { return server->connection_count() == 8; }));
  loop.run_for(0.3);
  EXPECT_EQ(server->connection_count(), 8u);
  // A refused upgrade is told why, in HTTP.
  size_t told = 0;
  for (int i = 8; i < 30; ++i) {
    RawSocket& s = *attacker[size_t(i)];
    if (wait([&] { return s.peer_closed(); }, 10.0) &&
        s.received().rfind("HTTP/1.1 503 Service Unavailable\r\n", 0) == 0)
      ++told;
  }
  EXPECT_EQ(told, 22u);
  EXPECT_TRUE(wait([&] { return server->stats().refused_address >= 52u; }));

  // Newcomers from twenty other addresses all get in.
  std::vector<std::unique_ptr<RawSocket>> others;
  for (int i = 0; i < 20; ++i) {
    const std::string from = "127.0.1." + std::to_string(i + 1);
    others.push_back(std::make_unique<RawSocket>(server->port(), 0, from.c_str()));
    ASSERT_TRUE(others.back()->ok()) << from;
    others.back()->send_upgrade();
  }
  size_t in = 0;
  for (auto& s : others) {
    if (wait([&] { return s->received().find("\r\n\r\n") != std::string::npos; }, 10.0) &&
        s->received().rfind("HTTP/1.1 101 ", 0) == 0)
      ++in;
  }
  EXPECT_EQ(in, 20u);
  EXPECT_TRUE(wait([&] { return server->connection_count() == 28; }));

  // The slots come back when the attacker's connections go.
  attacker.clear();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 20; }));
  RawSocket again(server->port(), 0, "127.0.0.1");
  again.send_upgrade();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 21; }));
}

TEST_F(Attack, AnOversizedUpgradeHeaderIsAnswered431) {
  start(NetLimits::server());
  RawSocket s(server->port());
  s.send_raw("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(MAX_UPGRADE_HEADER, 'x') +
             "\r\n\r\n");
  ASSERT_TRUE(wait([&] { return s.peer_closed(); }));
  EXPECT_EQ(s.received().rfind("HTTP/1.1 431 Request Header Fields Too Large\r\n", 0), 0u)
      << s.received().substr(0, 80);
  s.shutdown_write();
  ASSERT_TRUE(wait([&] { return server->stats().handshake_failed == 1; }));
}

// An upgrade request that carries X-Forwarded-For lines, as a TLS front sends it.
std::string forwarded_upgrade(const std::vector<std::string>& chains) {
  std::string req =
      "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
  for (const std::string& c : chains) req += "X-Forwarded-For: " + c + "\r\n";
  return req + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

TEST(Forwarded, ThePlayerIsTheRightMostAddressNoFrontWrote) {
  NetLimits limits;
  limits.trusted_proxies = {"loopback", "10.0.0.2"};
  const std::pair<const char*, const char*> cases[] = {
      {"203.0.113.9", "203.0.113.9"},
      {"1.1.1.1, 203.0.113.9", "203.0.113.9"},  // the left one is the client's own claim
      {"203.0.113.9, 10.0.0.2", "203.0.113.9"},
      {"203.0.113.9,127.0.0.1", "203.0.113.9"},
      {" [2001:db8::1] ", "2001:db8::1"},
      {"1.1.1.1, unbekannt", ""},
      {"nonsense", ""},
      {"10.0.0.2", ""},
      {"", ""},
  };
  for (const auto& [header, client] : cases)
    EXPECT_EQ(forwarded_client(header, limits), client) << header;
}

TEST_F(Attack, BehindATrustedFrontPlayersAreCountedByTheirOwnAddress) {
  NetLimits limits = NetLimits::server();
  limits.max_connections_per_address = 2;
  limits.trusted_proxies = {"loopback"};
  start(limits);
  auto connect = [&](const std::vector<std::string>& chains) {
    auto s = std::make_unique<RawSocket>(server->port());
    s->send_raw(forwarded_upgrade(chains));
    return s;
  };
  auto a = connect({"198.51.100.1, 203.0.113.9"});
  ASSERT_TRUE(wait([&] { return server->connection_count() == 1; }));
  EXPECT_EQ(server->address(server->peers().at(0)), "203.0.113.9");

  // Two from one player fill his share; the third is closed, another player still gets in.
  auto b = connect({"203.0.113.9"});
  ASSERT_TRUE(wait([&] { return server->connection_count() == 2; }));
  auto c = connect({"192.0.2.1", "203.0.113.9"});  // a second line: the front's
  EXPECT_TRUE(wait([&] { return c->peer_closed(); }));
  EXPECT_EQ(server->stats().refused_address, 1u);
  auto d = connect({"192.0.2.77"});
  ASSERT_TRUE(wait([&] { return server->connection_count() == 3; }));
  // The share comes back when one of his connections ends.
  a.reset();
  ASSERT_TRUE(wait([&] { return server->connection_count() == 2; }));
  auto e = connect({"203.0.113.9"});
  EXPECT_TRUE(wait([&] { return server->connection_count() == 3; }));
}

TEST_F(Attack, AnUntrustedPeerCannotNameItsOwnAddress) {
  NetLimits limits = NetLimits::server();
  limits.limit_loopback = true;
  limits.trusted_proxies = {"127.0.0.1"};
  start(limits);
  RawSocket s(server->port(), 0, "127.0.0.2");
  s.send_raw(forwarded_upgrade({"203.0.113.9"}));
  ASSERT_TRUE(wait([&] { return server->connection_count() == 1; }));
  EXPECT_EQ(server->address(server->peers().at(0)), "127.0.0.2");
}

}  // namespace
}  // namespace wz
