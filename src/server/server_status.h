#pragma once
// The server's own measurements for operators and the load swarm: how long each tick took, how
// many snapshots went out and how big they were. With `--status SECONDS` the server prints one
// "[server] status: ..." line per period with the figures of that period and of the whole run.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace wz {

class ServerWorld;
class NetServer;

class ServerStatus {
 public:
  // period 0 (the default) prints nothing; measuring costs two clock reads per tick either way.
  explicit ServerStatus(double period_seconds = 0.0);

  // Around one tick of the world: tick_took gets its wall time; the processor time of the
  // (single-threaded) server between the two calls is kept beside it, so a measurement on a shared
  // machine can tell the server's own work from time it waited for the core.
  void tick_begin();
  void tick_took(double seconds);
  // One snapshot of this many bytes was handed to the network.
  void snapshot_sent(size_t bytes);
  // Prints the status line when the period is over (called after each tick).
  void maybe_report(double now, const ServerWorld& world, const NetServer& net,
                    int64_t ticks_skipped);
  // The line for the current period, which starts afresh.
  std::string report(const ServerWorld& world, const NetServer& net, int64_t ticks_skipped);

  // Tick times in 10-microsecond steps up to 200 ms (longer ones count in the last step).
  static constexpr double TICK_STEP = 1e-5;
  static constexpr size_t TICK_BINS = 20000;
  struct TickHistogram {
    std::vector<uint32_t> bins = std::vector<uint32_t>(TICK_BINS, 0);
    uint64_t count = 0;
    uint64_t over_25ms = 0;
    double max = 0.0;
    void add(double seconds);
    // The q-quantile in seconds (upper edge of its step); 0 when empty.
    double quantile(double q) const;
    void clear();
  };

 private:
  double period_;
  double next_report_ = 0.0;
  double period_start_ = 0.0;
  TickHistogram tick_period_, tick_total_, cpu_period_;
  double cpu_at_begin_ = 0.0;
  std::vector<uint32_t> snap_sizes_;  // this period
  uint64_t snaps_total_ = 0;
  uint64_t snap_bytes_total_ = 0;
  size_t snap_max_total_ = 0;
  uint64_t messages_at_ = 0, bytes_at_ = 0;  // network totals at the last line
};

}  // namespace wz
