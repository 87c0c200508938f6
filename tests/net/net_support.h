#pragma once
// Test helpers for the network layer: a world that records every call it gets, and a raw
// socket client that does the WebSocket upgrade by hand and then misbehaves on purpose.
#include <map>
#include <string>
#include <vector>

#include "net/net_world.h"

namespace wz::test {

// Writes each call as one line, e.g. "on_skill 1073741999 2 17", texts and JSON as they came.
class RecordingWorld : public NetWorld {
 public:
  std::vector<std::string> calls;
  std::map<PeerId, int> leaves;  // peer -> number of on_leave calls
  std::vector<PeerId> leave_order;
  // Optional hooks for tests that act from inside a call.
  std::function<void(PeerId, const std::string&)> on_chat_hook;

  size_t calls_from(PeerId peer) const;

  // Every peer may make every call: these tests look at the network layer alone.
  bool in_state(PeerId, Needs) const override { return true; }

  void on_join(PeerId p, const std::string& a, const std::string& b, const std::string& c,
               const std::string& d) override;
  void on_login(PeerId p, const std::string& a, const std::string& b) override;
  void on_play(PeerId p, const std::string& a, const std::string& b, const std::string& c,
               const json& look) override;
  void on_delete_hero(PeerId p, const std::string& a) override;
  void on_move(PeerId p, GroundPos pos, double yaw, int64_t seq) override;
  void on_skill(PeerId p, int64_t slot, int64_t target) override;
  void on_interact(PeerId p) override;
  void on_respawn(PeerId p) override;
  void on_equip(PeerId p, int64_t v) override;
  void on_unequip(PeerId p, const std::string& s) override;
  void on_sell(PeerId p, int64_t v) override;
  void on_socket(PeerId p, int64_t a, int64_t b) override;
  void on_fuse(PeerId p, int64_t v) override;
  void on_unsocket(PeerId p, int64_t v) override;
  void on_add_socket(PeerId p, int64_t v) override;
  void on_upgrade(PeerId p, int64_t v) override;
  void on_buy(PeerId p, int64_t v) override;
  void on_party(PeerId p, const std::string& a, const std::string& b) override;
  void on_chat(PeerId p, const std::string& t) override;
  void on_craft(PeerId p, int64_t v) override;
  void on_potion(PeerId p) override;
  void on_leave(PeerId p) override;

 private:
  void add(PeerId p, const std::string& line);
};

// A TCP connection to 127.0.0.1:port that sends the upgrade request itself. Blocking I/O with
// short timeouts; the test drives the server's loop in between.
class RawSocket {
 public:
  // receive_buffer: SO_RCVBUF before connecting (small values make "stops reading" quick);
  // from: a loopback address to connect from (127.0.0.2, ...), so one test has many addresses.
  explicit RawSocket(int port, int receive_buffer = 0, const char* from = nullptr);
  ~RawSocket();
  bool ok() const { return fd_ >= 0; }
  void send_upgrade();
  // Any bytes, e.g. an upgrade request of the test's own.
  void send_raw(const std::string& bytes);
  // Sends one masked client frame with the given opcode and payload (fin false: a fragment).
  void send_frame(int opcode, const std::string& payload, bool fin = true);
  // A frame header that announces `length` bytes, without the payload.
  void send_frame_header(int opcode, uint64_t length, bool fin = true);
  // Everything received so far (reads what is there, non-blocking).
  const std::string& received();
  // True once the peer has closed the connection (reads what is there, non-blocking, keeping
  // the first 64 kB of it for received()).
  bool peer_closed();
  // The status code of a close frame from the peer, if one has arrived; -1 otherwise.
  // Skips the upgrade response and other frames. Non-blocking.
  int close_code();
  // Ends our sending side, as a client does after the closing handshake.
  void shutdown_write();

 private:
  int fd_ = -1;
  std::string in_;
};

}  // namespace wz::test
