#include "server/server_main.h"

#include <chrono>
#include <string>

#include "core/log.h"
#include "net/event_loop.h"
#include "net/net_server.h"
#include "rules/game_data_world.h"
#include "server/server_status.h"
#include "server/server_world.h"
#include "server/tick_schedule.h"
#include "server/world_transport.h"

namespace wz {

namespace {

class NetTransport : public WorldTransport {
 public:
  explicit NetTransport(NetServer& server) : server_(server) {}
  void send(PeerId peer, CallId, const SharedBytes& bytes) override { server_.send(peer, bytes); }
  void send_snapshot(PeerId peer, std::string bytes) override {
    if (status) status->snapshot_sent(bytes.size());
    server_.send_snapshot(peer, std::move(bytes));
  }
  void send_snapshot_pieces(PeerId peer, PieceMessage snapshot) override {
    if (status) status->snapshot_sent(snapshot.size);
    server_.send_snapshot(peer, std::move(snapshot));
  }
  void disconnect(PeerId peer) override { server_.disconnect(peer); }
  bool online() const override { return server_.listening(); }

  ServerStatus* status = nullptr;

 private:
  NetServer& server_;
};

}  // namespace

int run_server(const Args& args) {
  using Clock = EventLoop::Clock;
  EventLoop loop;
  NetServer server(loop);
  NetTransport transport(server);
  WorldOptions options;
  options.save_thread = true;
  ServerWorld world(transport, options);
  server.set_world(&world);
  // `--status SECONDS` prints tick timing and snapshot figures every so often (off by default).
  ServerStatus status(args.get_real("--status", 0.0));
  transport.status = &status;

  const int port = int(args.get_int("--port", GameData::PORT));
  const std::string bind = args.get("--bind", "0.0.0.0");
  NetResult result = server.start_server(port, bind);
  // With --port 0 the system picks the port; the line names the one in use.
  log_line("[server] listening on %d: %s", result.ok() ? server.port() : port, result.text.c_str());

  // The tick runs on absolute deadlines of the steady clock, measured from here.
  const Clock::time_point base = Clock::now();
  auto seconds = [base] { return std::chrono::duration<double>(Clock::now() - base).count(); };
  TickSchedule schedule(1.0 / GameData::TICK_RATE, 0.0);
  bool stopping = false;
  std::function<void()> on_timer;
  auto arm = [&] {
    loop.schedule_at(base + EventLoop::to_duration(schedule.next_deadline()), on_timer);
  };
  on_timer = [&] {
    if (stopping) return;
    if (schedule.fire(seconds())) {
      status.tick_begin();
      const Clock::time_point t0 = Clock::now();
      world.tick(schedule.period());
      status.tick_took(std::chrono::duration<double>(Clock::now() - t0).count());
      status.maybe_report(seconds(), world, server, schedule.skipped());
    }
    arm();
  };
  arm();

  loop.on_stop_signal([&](int) {
    if (stopping) return;
    stopping = true;
    log_line("[server] stopping, saving %d heroes", int(world.players.size()));
    // Ending the connections takes every hero out of the world, each saved as it leaves.
    server.stop();
    world.save_all();
    loop.stop();
  });
  loop.run();
  world.flush_saves();
  log_line("[server] stopped");
  return 0;
}

}  // namespace wz
