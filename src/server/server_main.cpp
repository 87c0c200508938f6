#include "server/server_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/folder_lock.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/record_store.h"
#include "net/event_loop.h"
#include "net/net_server.h"
#include "rules/game_data_world.h"
#include "net/http_endpoint.h"
#include "net/line_reader.h"
#include "server/server_metrics.h"
#include "server/server_options.h"
#include "server/server_status.h"
#include "server/server_world.h"
#include "server/tick_schedule.h"
#include "server/world_transport.h"

namespace wz {

namespace {

constexpr double SHUTDOWN_SAVE_WAIT = 20.0;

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
  bool snapshot_waiting(PeerId peer) const override { return server_.snapshot_waiting(peer); }
  void disconnect(PeerId peer) override { server_.disconnect(peer); }
  bool online() const override { return server_.listening(); }
  std::string address(PeerId peer) const override { return server_.address(peer); }

  ServerStatus* status = nullptr;

 private:
  NetServer& server_;
};

// The data folder must be ours alone and writable before any player can connect: two servers
// on one folder would each let the same hero in and overwrite the other's saves.
bool open_data_folder(const ServerOptions& opts, WorldOptions& options, FolderLock& lock) {
  std::string error;
  options.data_dir = opts.data_dir;
  if (options.data_dir.empty()) options.data_dir = user_data_dir() + "/players";
  {
    std::error_code ec;
    // The folder holds password hashes: made for the server's user alone.
    for (const std::string& dir : {options.data_dir, options.data_dir + "/accounts"}) {
      if (!std::filesystem::exists(dir, ec) && std::filesystem::create_directories(dir, ec))
        ::chmod(dir.c_str(), 0700);
    }
    struct stat st {};
    if (::stat(options.data_dir.c_str(), &st) == 0 && (st.st_mode & 077))
      log_warning("[server] warning: the data folder %s can be read by other users (chmod 700)",
                  options.data_dir.c_str());
    if (ec || !std::filesystem::is_directory(options.data_dir + "/accounts")) {
      log_error("[server] cannot create the data folder %s: %s", options.data_dir.c_str(),
                (ec ? ec : std::make_error_code(std::errc::not_a_directory)).message().c_str());
      return false;
    }
  }
  if (!folder_writable(options.data_dir, error) ||
      !folder_writable(options.data_dir + "/accounts", error)) {
    log_error("[server] cannot write to the data folder %s: %s", options.data_dir.c_str(),
              error.c_str());
    return false;
  }
  if (!lock.take(options.data_dir, error)) {
    log_error("[server] %s", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int run_server(const Args& args) {
  ServerOptions opts;
  std::string error;
  if (!read_server_options(args, opts, error, environ)) {
    log_error("[server] %s", error.c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(server_usage().c_str(), stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("wolkenzinn %s\n", WZ_VERSION);
    return 0;
  }
  set_log_style(opts.log_json ? LogStyle::json : LogStyle::stamped);
  for (const auto& sw : developer_switches(environ))
    log_warning("[server] warning: developer switch %s is set", sw.c_str());

  WorldOptions options;
  FolderLock lock;
  if (!opts.store.empty()) {
    // In a database several worlds may share the records; each hero is leased to one of them.
    StoreSettings where{opts.store, opts.world, opts.lease_seconds};
    std::shared_ptr<RecordStore> store = open_record_store(where, error);
    if (!store) {
      log_error("[server] %s", error.c_str());
      return 1;
    }
    log_line("[server] records in %s", store->where().c_str());
    options.store = std::move(store);
  } else if (!open_data_folder(opts, options, lock)) {
    return 1;
  }

  using Clock = EventLoop::Clock;
  EventLoop loop;
  NetServer server(loop, nullptr, opts.limits);
  NetTransport transport(server);
  options.save_thread = true;
  options.save_every = opts.save_every;
  options.auth_threads = 2;
  options.store_threads = 2;
  bool stopping = false;
  std::function<void()> stop;
  // The countdown ends inside a tick: the stop runs from the loop right after it.
  options.stop = [&] { loop.post([&] { stop(); }); };
  ServerWorld world(transport, options);
  server.set_world(&world);
  // `--status SECONDS` prints tick timing and snapshot figures every so often (off by default).
  ServerStatus status(opts.status);
  transport.status = &status;

  // Taken before the port opens: a stop signal that arrives as soon as the listening line is out
  // must save and stop, not end the process by the signal's default. It is handled once the
  // loop runs, when `stop` is set.
  loop.on_stop_signal([&](int) {
    if (stop) stop();
  });

  NetResult result = server.start_server(opts.port, opts.bind);
  if (!result.ok()) {
    log_error("[server] cannot listen on %s port %d: %s", opts.bind.c_str(), opts.port,
              result.text.c_str());
    return 1;
  }
  // With --port 0 the system picks the port; the line names the one in use.
  log_line("[server] listening on %d: %s", server.port(), result.text.c_str());

  // The tick runs on absolute deadlines of the steady clock, measured from here.
  const Clock::time_point base = Clock::now();
  auto seconds = [base] { return std::chrono::duration<double>(Clock::now() - base).count(); };
  TickSchedule schedule(1.0 / GameData::TICK_RATE, 0.0);
  double last_tick_end = 0.0;

  HttpEndpoint metrics(loop, [&](std::string_view path) {
    MetricsSource src{
        &world, &server, &status, schedule.skipped(), seconds(), seconds() - last_tick_end};
    return metrics_reply(src, path);
  });
  if (opts.metrics_port >= 0) {
    NetResult m = metrics.start(opts.metrics_bind, opts.metrics_port);
    if (!m.ok()) {
      log_error("[server] cannot serve metrics on %s port %d: %s", opts.metrics_bind.c_str(),
                opts.metrics_port, m.text.c_str());
      return 1;
    }
    log_line("[server] metrics on http://%s:%d/metrics and /healthz", opts.metrics_bind.c_str(),
             metrics.port());
  }
  double last_tick = 0.0;
  std::function<void()> on_timer;
  auto arm = [&] {
    loop.schedule_at(base + EventLoop::to_duration(schedule.next_deadline()), on_timer);
  };
  on_timer = [&] {
    if (stopping) return;
    const int64_t skipped_before = schedule.skipped();
    const double at = seconds();
    if (schedule.fire(at)) {
      if (schedule.skipped() > skipped_before)
        status.ticks_skipped(schedule.skipped() - skipped_before, at - last_tick);
      last_tick = at;
      status.tick_begin(at);
      const Clock::time_point t0 = Clock::now();
      world.tick(schedule.period());
      status.tick_took(std::chrono::duration<double>(Clock::now() - t0).count());
      const ServerWorld::TickCost& cost = world.last_tick_cost;
      status.tick_parts(cost.answers, cost.world, cost.snapshots);
      last_tick_end = seconds();
      status.maybe_report(seconds(), world, server, schedule.skipped());
    }
    arm();
  };
  arm();

  std::unique_ptr<LineReader> console;
  stop = [&] {
    if (stopping) return;
    stopping = true;
    log_line("[server] stopping, saving %d heroes", int(world.players.size()));
    // Ending the connections takes every hero out of the world, each saved as it leaves.
    if (console) console->stop();
    metrics.stop();
    server.stop();
    world.save_all();
    loop.stop();
  };

  // The operator's console: the administration commands, one a line, between two ticks.
  if (opts.console == ConsoleMode::on || (opts.console == ConsoleMode::automatic && ::isatty(0))) {
    console = std::make_unique<LineReader>(
        loop, 0,
        [&](std::string line) {
          world.admin_command(
              line, "console",
              [](const std::string& answer) { log_line("[console] %s", answer.c_str()); }, true);
        },
        [] { log_line("[server] the console's input ended; commands are no longer read"); });
    if (console->ok())
      log_line("[server] console ready: type help for the commands");
    else
      log_warning("[server] warning: standard input cannot be read as a console");
  }
  loop.run();
  // A database that is slow or gone must not hold the stop for ever; what is not stored by
  // then is named by the writer as it ends.
  world.flush_saves_for(SHUTDOWN_SAVE_WAIT);
  log_line("[server] stopped");
  return 0;
}

}  // namespace wz
