#pragma once
// The limits of a public server and of the client's connection. Each has a named default; tests
// and tools may narrow them per server or client through NetLimits.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wz {

// Largest call a client may send; the largest honest one (a chat line, a look) is far below.
// A frame announcing more is refused before its payload is read.
inline constexpr size_t MAX_CLIENT_MESSAGE = 64 * 1024;
// Largest message the client accepts from the server (snapshots in a crowd, a full stash).
inline constexpr size_t MAX_SERVER_MESSAGE = 8 * 1024 * 1024;
// The WebSocket upgrade (and the closing handshake) must finish within this many seconds.
inline constexpr double HANDSHAKE_TIMEOUT = 10.0;
// A connection that receives nothing for this long is dropped; a ping goes out at half of it,
// so a live but quiet peer answers and stays.
inline constexpr double IDLE_TIMEOUT = 30.0;
// Resolving, connecting, TLS and the upgrade together, on the client.
inline constexpr double CONNECT_TIMEOUT = 15.0;
// Outgoing bytes queued for one connection; a peer that stops reading is dropped beyond this.
inline constexpr size_t MAX_QUEUED_BYTES = 4 * 1024 * 1024;
// One write may take this long before the peer counts as stalled and is dropped.
inline constexpr double WRITE_TIMEOUT = 20.0;
// After disconnect(), queued messages may take this long to go out before the socket is cut.
inline constexpr double CLOSE_TIMEOUT = 3.0;
// Calls per second a client may send on average (c_move alone is 15), with a burst allowance.
inline constexpr double MAX_CALLS_PER_SECOND = 60.0;
inline constexpr double CALL_BURST = 120.0;
// Malformed, unknown or misdirected calls a connection may send before it is closed.
inline constexpr int MAX_BAD_CALLS = 16;
// Open connections the server holds at once; further ones are refused on accept.
inline constexpr size_t MAX_CONNECTIONS = 4096;
// Connections one address may hold, and how many of them may still be in the upgrade: a single
// address (a household, a school behind one router) never takes the slots of everyone else.
inline constexpr size_t MAX_CONNECTIONS_PER_ADDRESS = 64;
inline constexpr size_t MAX_HANDSHAKES_PER_ADDRESS = 16;
// Connections from this machine itself are not counted per address: behind a TLS front on the
// same host every player arrives from it (and so do the operator's tools and the load swarm).
inline constexpr bool LIMIT_LOOPBACK = false;
// Refused connections read their request and get a "503 Service Unavailable" within this long;
// beyond this many at once they are closed bare (the answer must not cost a slot itself).
inline constexpr double REFUSAL_TIMEOUT = 2.0;
inline constexpr size_t MAX_REFUSALS = 256;
// Bytes that unfinished messages (fragments, frames still arriving) may hold on all
// connections together; the connection that would pass it is dropped.
inline constexpr size_t MAX_HELD_BYTES = 32 * 1024 * 1024;
// Compressing a snapshot round's messages takes longer than building them: two threads beside
// the main one do it, on the cores the machine lends them.
inline constexpr int DEFLATE_THREADS = 2;
// Half a snapshot interval.
inline constexpr double DEFLATE_MAX_WAIT = 0.05;

// The upgrade request's header; a longer one is answered "431 Request Header Fields Too Large".
inline constexpr size_t MAX_UPGRADE_HEADER = 8 * 1024;

// An address of this machine itself, as the network layer writes addresses.
inline bool is_loopback(std::string_view a) {
  return a.starts_with("127.") || a == "::1" || a.starts_with("::ffff:127.");
}

struct NetLimits {
  size_t max_message = MAX_CLIENT_MESSAGE;
  double handshake_timeout = HANDSHAKE_TIMEOUT;
  double idle_timeout = IDLE_TIMEOUT;
  double connect_timeout = CONNECT_TIMEOUT;
  size_t max_queued_bytes = MAX_QUEUED_BYTES;
  double write_timeout = WRITE_TIMEOUT;
  double close_timeout = CLOSE_TIMEOUT;
  double max_calls_per_second = MAX_CALLS_PER_SECOND;
  double call_burst = CALL_BURST;
  int max_bad_calls = MAX_BAD_CALLS;
  size_t max_connections = MAX_CONNECTIONS;
  size_t max_connections_per_address = MAX_CONNECTIONS_PER_ADDRESS;
  size_t max_handshakes_per_address = MAX_HANDSHAKES_PER_ADDRESS;
  bool limit_loopback = LIMIT_LOOPBACK;
  double refusal_timeout = REFUSAL_TIMEOUT;
  size_t max_refusals = MAX_REFUSALS;
  size_t max_held_bytes = MAX_HELD_BYTES;
  size_t max_upgrade_header = MAX_UPGRADE_HEADER;
  // Server: takes a client's offer of per-message compression (permessage-deflate), and the
  // threads beside the main one that compress a round's messages with it.
  bool permessage_deflate = true;
  int deflate_threads = DEFLATE_THREADS;
  // Seconds a peer's batch may wait for a compression thread; one that waited longer goes
  // uncompressed.
  double deflate_max_wait = DEFLATE_MAX_WAIT;
  // Fronts (TLS proxies) whose X-Forwarded-For header names the player: their connections are
  // counted, limited and logged by the player's address instead of theirs. "loopback" stands for
  // this machine. Empty: the header is ignored, since any client can write one.
  std::vector<std::string> trusted_proxies;

  bool trusts(std::string_view address) const {
    for (const std::string& p : trusted_proxies)
      if (p == address || (p == "loopback" && is_loopback(address))) return true;
    return false;
  }

  static NetLimits server() { return {}; }
  static NetLimits client() {
    NetLimits l;
    l.max_message = MAX_SERVER_MESSAGE;
    return l;
  }
};

// The player behind a trusted front: the right-most address of an X-Forwarded-For value (several
// headers joined by commas) that is not itself a trusted front, written as the network layer
// writes addresses; "" when the value holds none or something that is no address.
std::string forwarded_client(std::string_view header, const NetLimits& limits);
// An address as the network layer writes it ("" for text that is no address).
std::string canonical_address(std::string_view text);

}  // namespace wz
