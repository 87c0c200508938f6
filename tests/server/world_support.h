#pragma once
// A server world for tests: a temporary data folder, a clock the test moves, an environment the
// test fills, and a transport that records every message decoded back from its wire bytes.
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "core/record.h"
#include "net/call_decoder.h"
#include "net/call_encoder.h"
#include "server/server_world.h"
#include "server/test_world.h"
#include "server/world_transport.h"

namespace wz::test {

struct Sent {
  PeerId peer;
  CallId call;
  json data;          // the event, the snapshot, or the welcome's data
  int64_t my_id = 0;  // s_welcome only
  std::string bytes;  // the message as it went out
};

class RecordingTransport : public WorldTransport {
 public:
  void send(PeerId peer, CallId call, const SharedBytes& bytes) override;
  // A snapshot in either form (s_snapshot, or s_delta for a peer that asked for it).
  void send_snapshot(PeerId peer, std::string bytes) override {
    const CallId call =
        peek_call_name(bytes) == call_name(CallId::s_delta) ? CallId::s_delta : CallId::s_snapshot;
    send(peer, call, share_bytes(std::move(bytes)));
  }
  bool snapshot_waiting(PeerId peer) const override { return waiting.count(peer) > 0; }
  void disconnect(PeerId peer) override { disconnected.push_back(peer); }
  bool online() const override { return up; }
  std::string address(PeerId peer) const override {
    auto it = addresses.find(peer);
    return it == addresses.end() ? std::string() : it->second;
  }

  std::vector<Sent> sent;
  std::map<PeerId, std::string> addresses;  // none: the address is unknown
  std::vector<PeerId> disconnected;
  // Peers whose last snapshot is taken for still waiting to be written.
  std::set<PeerId> waiting;
  bool up = true;

  // Events (s_event) to one peer, optionally of one type, in order.
  std::vector<json> events(PeerId peer, const std::string& type = "") const;
  // The last snapshot of a peer; null when none.
  json last_snapshot(PeerId peer) const;
  int count(PeerId peer, CallId call) const;
  void clear() {
    sent.clear();
    disconnected.clear();
  }
};

// A client call as the network layer hands it on: encoded, decoded, then dispatched, which
// passes it to the world only in the state the call needs. True when it was passed on.
bool deliver(NetWorld& world, PeerId peer, CallId call, std::initializer_list<ArgIn> args);

// Captures the log lines while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const;
  bool has(const std::string& line) const;
  bool contains(const std::string& part) const;
  void clear();
};

class WorldFixture {
 public:
  explicit WorldFixture(bool spawn_camps = false, std::map<std::string, std::string> env = {});
  ~WorldFixture();

  // Makes a new world over the same data folder (a server restart).
  void restart();
  void advance(double seconds) { clock += seconds; }
  // Ticks n times at 20 per second, moving the clock along.
  void ticks(int n);

  // Logs in (creating the account on first use) and enters a hero; returns the hero record.
  Hero& enter(PeerId peer, const std::string& name, const std::string& cls = "warrior",
              const std::string& secret = "geheim1");
  json read_file(const std::string& relative) const;
  void write_file(const std::string& relative, const json& data) const;
  bool exists(const std::string& relative) const;

  std::string dir;
  double clock = 100.0;
  int64_t unix_time = 1700000000;
  std::map<std::string, std::string> env;
  // Taken up by restart(): password checks on worker threads instead of in the call.
  int auth_threads = 0;
  // Taken up by restart(): reads for logins and entries on reader threads.
  int store_threads = 0;
  bool save_thread = false;
  // Where the records are; empty: the data folder `dir`. Taken up by restart().
  std::shared_ptr<RecordStore> store;
  // How often the world asked the program to stop (an operator's shutdown countdown).
  int stops = 0;
  RecordingTransport transport;
  std::unique_ptr<TestWorld> world;
  LogCapture log;

 private:
  bool spawn_camps_;
  WorldOptions options();
};

}  // namespace wz::test

namespace wz::test {
inline Instance make_instance(int64_t id, int slot, int64_t key, const std::string& kind) {
  Instance inst;
  inst.id = id;
  inst.slot = slot;
  inst.key = key;
  inst.kind = kind;
  return inst;
}
}  // namespace wz::test
