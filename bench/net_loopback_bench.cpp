// Calls per second over a loopback WebSocket, server and client on one event loop and thread
// (as in the load swarm): client calls into the world, and server events to the client.
#include <benchmark/benchmark.h>

#include "net/call_encoder.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "net/net_world.h"

namespace {

using namespace wz;

// Measures message throughput between a real server and client joined in one rig. Each benchmark
// builds its own rig, sends a batch in one direction, then runs the shared loop until a counter on
// the receiving side has risen by the batch size. Client calls are counted by the world, server
// events by a listener on the client. The world does nothing else with a call, so game rules add
// no cost.
struct CountingWorld : NetWorld {
  int64_t calls = 0;
  // True for every peer, since the rig sends skill calls without ever logging in or entering a
  // hero.
  bool in_state(PeerId, Needs) const override { return true; }
  void on_join(PeerId, const std::string&, const std::string&, const std::string&,
               const std::string&) override {}
  void on_login(PeerId, const std::string&, const std::string&) override {}
  void on_play(PeerId, const std::string&, const std::string&, const std::string&,
               const json&) override {}
  void on_delete_hero(PeerId, const std::string&) override {}
  void on_move(PeerId, GroundPos, double, int64_t) override { ++calls; }
  void on_skill(PeerId, int64_t, int64_t) override { ++calls; }
  void on_interact(PeerId) override {}
  void on_respawn(PeerId) override {}
  void on_equip(PeerId, int64_t) override {}
  void on_unequip(PeerId, const std::string&) override {}
  void on_sell(PeerId, int64_t) override {}
  void on_socket(PeerId, int64_t, int64_t) override {}
  void on_fuse(PeerId, int64_t) override {}
  void on_unsocket(PeerId, int64_t) override {}
  void on_add_socket(PeerId, int64_t) override {}
  void on_upgrade(PeerId, int64_t) override {}
  void on_buy(PeerId, int64_t) override {}
  void on_party(PeerId, const std::string&, const std::string&) override {}
  void on_chat(PeerId, const std::string&) override { ++calls; }
  void on_craft(PeerId, int64_t) override {}
  void on_potion(PeerId) override {}
  void on_leave(PeerId) override {}
};

struct Rig {
  // Declared first because the server and client are built on it; members are destroyed in reverse
  // order, so it also outlives them.
  EventLoop loop;
  CountingWorld world;
  NetServer server;
  NetClient client;
  PeerId peer = 0;

  static NetLimits unlimited() {
    NetLimits l;
    l.max_calls_per_second = 1e12;  // measuring throughput, not the flood guard
    l.call_burst = 1e12;
    l.max_queued_bytes = size_t(1) << 30;
    return l;
  }

  Rig() : server(loop, &world, unlimited()), client(loop, unlimited()) {
    // Port 0 lets the system pick a free port, so port() is read only after the server has
    // started.
    server.start_server(0, "127.0.0.1");
    client.connect_to("ws://127.0.0.1:" + std::to_string(server.port()));
    loop.run_until([&] { return client.is_online() && server.connection_count() == 1; }, 5);
    // Stays 0 when no peer arrived, which both benchmarks report as no connection.
    peer = server.peers().empty() ? 0 : server.peers()[0];
  }
};

constexpr int BATCH = 1000;

void BM_ClientCallsPerSecond(benchmark::State& state) {
  Rig rig;
  if (!rig.peer) return state.SkipWithError("no connection");
  for (auto _ : state) {
    // The counter runs on across batches, so the goal is relative: after a first batch of 1000 the
    // next one waits for 2000.
    int64_t want = rig.world.calls + BATCH;
    for (int i = 0; i < BATCH; ++i) rig.client.c_skill(i & 3, 1073741824);
    rig.loop.run_until([&] { return rig.world.calls >= want; }, 10);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BATCH);
}
BENCHMARK(BM_ClientCallsPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ServerEventsPerSecond(benchmark::State& state) {
  Rig rig;
  if (!rig.peer) return state.SkipWithError("no connection");
  int64_t got = 0;
  rig.client.event_received.connect([&](const json&) { ++got; });
  json ev = {{"t", "mhit"}, {"mob", 17}, {"pid", rig.peer}, {"amt", 12}};
  for (auto _ : state) {
    int64_t want = got + BATCH;
    // Encoded once per batch and shared by all 1000 sends, so the result shows mostly sending and
    // receiving.
    SharedBytes bytes = share_bytes(encode_event(ev));
    for (int i = 0; i < BATCH; ++i) rig.server.send(rig.peer, bytes);
    rig.loop.run_until([&] { return got >= want; }, 10);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BATCH);
}
BENCHMARK(BM_ServerEventsPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
