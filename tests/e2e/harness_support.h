#pragma once
// The end-to-end harness: boots the real program (WZ_BINARY) with --server on a free loopback
// port and a temporary data folder, and drives it with real WebSocket clients speaking the real
// protocol. Every e2e test builds on these two classes.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/record.h"
#include "net/event_loop.h"
#include "net/net_client.h"

namespace wz::e2e {

// The deadline of every wait for something that arrives on its own time (a server line, a
// file, an event, an exit): generous, so that a slow or loaded machine makes a test slower,
// never red. A check that something does not happen waits a fixed time of its own instead.
inline constexpr double WAIT = 15.0;

struct ProgramRun {
  int status = -1;     // the exit code; 128 for a signal, -1 when it was killed after the timeout
  std::string output;  // standard output and error together
};

// The program with these arguments run to its end: the caller's environment without its own
// developer switches (WZ_*) and without the names in `drop`, plus `env`; killed after the
// timeout. `binary` is another copy of the program (an installed one).
ProgramRun run_program(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env,
                       const std::vector<std::string>& drop = {}, double timeout_seconds = 60.0,
                       const std::string& binary = WZ_BINARY);

// Arguments for the server beyond the harness's own.
struct ServerArgs {
  std::vector<std::string> list;
  std::string binary = WZ_BINARY;  // another copy of the program (an installed one)
};

// The server program as a child process; stopped with SIGTERM when the object goes.
class ServerProcess {
 public:
  // Starts the server with these extra environment variables and waits until it listens. A
  // WZ_DATA among them is used as the data folder (and left in place) instead of a new
  // temporary one.
  explicit ServerProcess(std::map<std::string, std::string> env = {})
      : ServerProcess(ServerArgs{}, std::move(env)) {}
  // The same with extra arguments, given before the harness's own so that they win.
  ServerProcess(ServerArgs args, std::map<std::string, std::string> env);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws"; }
  const std::string& data_dir() const { return dir_; }

  // Writes one line to the server's standard input (its console with --console).
  bool console(const std::string& line);
  // The lines the server printed so far.
  std::vector<std::string> lines() const;
  bool has_line(const std::string& part) const;
  // Waits until a printed line contains `part`.
  bool wait_for_line(const std::string& part, double timeout_seconds = WAIT) const;
  // SIGTERM (or `signal`; 0 sends none), then waits for the exit; returns the exit status (-1
  // when it ended by a signal or had to be killed).
  int stop(double timeout_seconds = 10.0, int signal = 15);

  // A file of the data folder as JSON (null when missing or unreadable).
  json read_file(const std::string& relative) const;
  bool file_exists(const std::string& relative) const;
  // Waits until the file of the data folder exists (the writer thread puts it down).
  bool wait_for_file(const std::string& relative, double timeout_seconds = WAIT) const;

 private:
  void read_output(int fd);

  std::string dir_;
  bool own_dir_ = true;
  int pid_ = -1;
  int port_ = 0;
  int console_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// One player's connection, recording what the server sends. Clients of one test share one
// event loop, so waiting on any of them lets all of them receive.
class TestClient {
 public:
  explicit TestClient(EventLoop& loop);
  // Connects and waits for the outcome.
  bool connect(const std::string& url, double timeout_seconds = WAIT);

  NetClient net;
  std::vector<json> events;
  std::vector<json> snapshots;
  json welcome;  // the welcome's data, null until it came
  int64_t my_id = 0;
  bool connected = false;
  bool closed = false;  // the server ended the connection

  // Events of one type received so far.
  std::vector<json> of_type(const std::string& type) const;
  // Waits until `count` events of the type have arrived (in all, counting earlier ones).
  bool wait_events(const std::string& type, size_t count, double timeout_seconds = WAIT);
  bool wait_snapshots(size_t count, double timeout_seconds = WAIT);
  bool wait_welcome(double timeout_seconds = WAIT);
  bool wait_closed(double timeout_seconds = WAIT);
  // The newest snapshot (null when none came).
  const json& last_snapshot() const;
  // Waits for the next snapshot and returns its own state `me`.
  json next_me(double timeout_seconds = WAIT);

 private:
  EventLoop& loop_;
};

}  // namespace wz::e2e
