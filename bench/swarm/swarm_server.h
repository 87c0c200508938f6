#pragma once
// The server the swarm measures: the real program started with --server on a free loopback
// port, a fresh temporary data folder and a status line every few seconds, optionally pinned to
// one processor core. Its output is read without blocking from the swarm's own loop.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wz::swarm {

// The figures of one "[server] status:" line.
struct ServerStatusLine {
  int heroes = 0, awake = 0, monsters = 0, connections = 0;
  double tick_median = 0, tick_p99 = 0, tick_max = 0;  // this period, ms
  int64_t ticks = 0, ticks_over = 0, period_skipped = 0;
  double run_tick_p99 = 0, run_tick_max = 0;
  int64_t run_ticks = 0, run_ticks_over = 0, skipped = 0;
  int64_t snapshots = 0, snap_median = 0, snap_max = 0;
  int64_t run_snapshots = 0;
  double run_snap_mean = 0;
  int64_t run_snap_max = 0, refused = 0, dropped = 0;
  double snaps_per_second = 0;
  double messages_per_second = 0, megabytes_per_second = 0;  // everything the server sent
  double cpu_median = 0, cpu_p99 = 0, cpu_max = 0;           // processor time of the ticks, ms
  int64_t items = 0;         // items in the bags, equipment and stashes of the heroes online
  int64_t ground_items = 0;  // their loot lying on the ground
  // Tick start to start, this period, ms; intervals over 60 ms.
  double interval_median = 0, interval_p99 = 0, interval_max = 0;
  int64_t intervals_late = 0;
  // Shares of the period's wall time on the server's main thread, percent: processor time, in
  // ticks, reading connections and sending outside them.
  double busy = 0, in_ticks = 0, reading = 0, sending = 0;
  bool has_intervals = false;  // a server that prints the figures above
  // The ticks' processor time by part, median / p99 / max in ms: the answers of the password
  // and save threads (logins, entering), the world's own steps, the snapshot rounds.
  std::array<double, 3> answers{}, world{}, snapshot_rounds{};
  bool has_parts = false;
};
bool parse_status_line(const std::string& line, ServerStatusLine& out);

class SwarmServer {
 public:
  SwarmServer() = default;
  ~SwarmServer();
  SwarmServer(const SwarmServer&) = delete;
  SwarmServer& operator=(const SwarmServer&) = delete;

  // Starts `binary --server --port 0 --bind 127.0.0.1 --status status_every` and waits until it
  // listens; core >= 0 pins it to that core. False (with why()) when it does not come up.
  bool start(const std::string& binary, double status_every, int core,
             const std::map<std::string, std::string>& env);
  // Reads what the server printed since the last call; returns the new status lines.
  std::vector<ServerStatusLine> poll();
  bool alive();
  // SIGTERM, then waits; the exit status, or -1 when it had to be killed.
  int stop(double timeout_seconds = 15.0);

  int pid() const { return pid_; }
  int port() const { return port_; }
  const std::string& why() const { return why_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void read_lines(std::vector<ServerStatusLine>* status);

  int pid_ = -1;
  int fd_ = -1;
  int port_ = 0;
  std::string dir_, partial_, why_;
  std::vector<std::string> lines_;
};

// CPU seconds (user + system) and resident bytes of a process, from /proc.
struct ProcSample {
  double cpu_seconds = 0.0;
  int64_t rss_bytes = 0;
  int64_t anon_bytes = 0;  // of it: heap and stacks, without the pages of the program's files
  bool ok = false;
};
ProcSample sample_process(int pid);

}  // namespace wz::swarm
