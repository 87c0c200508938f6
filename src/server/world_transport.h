#pragma once
// How the server world reaches its clients. The real one is the WebSocket server; tests use a
// recording one, so the world's rules run without sockets.
#include <string>

#include "net/calls.h"
#include "net/net_types.h"

namespace wz {

class WorldTransport {
 public:
  virtual ~WorldTransport() = default;
  // One encoded server call (`s_welcome` or `s_event`, named by `call`) to one peer; the same
  // bytes may go to many peers. A peer whose connection has gone loses it without notice.
  virtual void send(PeerId peer, CallId call, const SharedBytes& bytes) = 0;
  // A whole encoded `s_snapshot` call; one that is still waiting to go out to this peer may be
  // replaced by the newer one.
  virtual void send_snapshot(PeerId peer, std::string bytes) = 0;
  // The same as pieces (the rows shared with other snapshots of the round are not copied); a
  // transport that cannot send pieces gets the joined bytes.
  virtual void send_snapshot_pieces(PeerId peer, PieceMessage snapshot) {
    send_snapshot(peer, snapshot.joined());
  }
  // A snapshot to the peer still waits to be written, so the next one will replace it.
  virtual bool snapshot_waiting(PeerId peer) const {
    (void)peer;
    return false;
  }
  virtual void disconnect(PeerId peer) = 0;
  // False once the network is down (the server is stopping, or it never listened).
  virtual bool online() const = 0;
  // The address the peer connects from ("" when unknown), for limits and log lines.
  virtual std::string address(PeerId peer) const {
    (void)peer;
    return {};
  }
};

}  // namespace wz
