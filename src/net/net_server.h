#pragma once
// The server side of the network: listens for WebSocket connections, numbers each with a peer
// id, hands every well-formed client call to the world with the sender's id first, and sends
// the world's messages. Runs on the process's one EventLoop; no Boost in this header.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/record.h"
#include "net/event_loop.h"
#include "net/net_limits.h"
#include "net/net_stats.h"
#include "net/net_types.h"

namespace wz {

class NetWorld;
struct NetServerCore;

// Peer ids are drawn from this range, so they can never equal a monster id (those count up
// from 1) nor the server's own id.
inline constexpr PeerId PEER_ID_MIN = PeerId(1) << 30;
inline constexpr PeerId PEER_ID_MAX = (PeerId(1) << 31) - 1;

class NetServer {
 public:
  // The loop must outlive the server. The world may be set later; until then calls are dropped.
  explicit NetServer(EventLoop& loop, NetWorld* world = nullptr,
                     const NetLimits& limits = NetLimits::server());
  // Closes everything without calling the world (it may be gone already); use stop() first
  // for an orderly end.
  ~NetServer();
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  void set_world(NetWorld* world);

  // Listens on port (0 picks a free one; port() tells which) on the given address, without
  // TLS. On failure returns the error and changes nothing.
  NetResult start_server(int port, const std::string& bind_address = "0.0.0.0");
  int port() const;
  bool listening() const;

  // Sending to a peer that is unknown, gone or being disconnected does nothing and returns
  // false. A peer whose queued outgoing bytes pass the limit is dropped.
  bool send(PeerId peer, SharedBytes bytes);
  bool send(PeerId peer, std::string bytes);
  bool send_welcome(PeerId peer, int64_t my_id, const json& data);
  bool send_event(PeerId peer, const json& event);
  // A whole s_snapshot message (WireWriter::begin_call(CallId::s_snapshot) and the map). A
  // snapshot still waiting to be written to this peer is replaced by the new one.
  bool send_snapshot(PeerId peer, std::string bytes);
  bool send_snapshot(PeerId peer, PieceMessage snapshot);
  bool send_snapshot(PeerId peer, const json& data);
  // A snapshot to this peer still waits to be written: the next one will replace it.
  bool snapshot_waiting(PeerId peer) const;

  // Sends what is already queued for the peer, then closes its connection; on_leave follows
  // once it is gone. Calls from the peer are no longer passed on.
  void disconnect(PeerId peer);
  bool has_peer(PeerId peer) const;
  // The address the peer connects from; "" for an unknown peer.
  std::string address(PeerId peer) const;
  // Connections with a peer id that have not left yet.
  size_t connection_count() const;
  std::vector<PeerId> peers() const;

  // Stops listening and ends every connection; the world's on_leave is called for each of
  // them before this returns (the world saves its heroes there).
  void stop();

  const NetStats& stats() const;
  const NetLimits& limits() const;

 private:
  std::shared_ptr<NetServerCore> core_;
};

}  // namespace wz
