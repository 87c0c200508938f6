#pragma once
// The server's own measurements for operators and the load swarm: how long each tick took, how
// many snapshots went out and how big they were. With `--status SECONDS` the server prints one
// "[server] status: ..." line per period with the figures of that period and of the whole run.
#include <array>
#include <chrono>
#include <cmath>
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

  // Around one tick of the world, which starts at `at` (seconds on the server's clock):
  // tick_took gets its wall time; the processor time of the tick thread between the two calls
  // is kept beside it, so a measurement on a shared machine can tell the server's own work from
  // time it waited for the core. The time from one start to the next is the interval the world
  // and its players see: the tick, and whatever the loop did before the next one could begin.
  void tick_begin(double at);
  void tick_took(double seconds);
  // The tick's processor time by part (ServerWorld::TickCost: answers, world, snapshots).
  void tick_parts(double answers, double world, double snapshots);
  // The schedule skipped `missed` ticks: the world stood still for `gap` seconds. Each counts as
  // a tick of that length, so a stall shows in the tick figures instead of hiding between them.
  void ticks_skipped(int64_t missed, double gap);
  // One snapshot of this many bytes was handed to the network.
  void snapshot_sent(size_t bytes);
  // Prints the status line when the period is over (called after each tick).
  void maybe_report(double now, const ServerWorld& world, const NetServer& net,
                    int64_t ticks_skipped);
  // The line for the current period, which starts afresh.
  std::string report(const ServerWorld& world, const NetServer& net, int64_t ticks_skipped);

  // Values counted in equal steps up to bins * step (larger ones count in the last step), so a
  // period of any length costs the same memory; the largest value is kept exactly, and values
  // above `mark` are counted.
  struct Histogram {
    Histogram(double step, size_t bins, double mark = INFINITY);
    double step, mark;
    std::vector<uint32_t> bins;
    uint64_t count = 0;
    uint64_t above_mark = 0;
    double max = 0.0;
    double sum = 0.0;
    void add(double value);
    // Values at most `edge` (counted by whole steps, so up to one step more).
    uint64_t count_at_most(double edge) const;
    // The q-quantile (upper edge of its step, at most the largest value); 0 when empty.
    double quantile(double q) const;
    void clear();
  };
  // Tick times in 10-microsecond steps up to 200 ms, ticks over 25 ms counted.
  static Histogram tick_histogram() { return Histogram(1e-5, 20000, 0.025); }
  // Start-to-start intervals in 0.1 ms steps up to 2 s; intervals over 60 ms (the next tick
  // more than a fifth of a period late) counted.
  static Histogram interval_histogram() { return Histogram(1e-4, 20000, 0.06); }
  // Snapshot sizes in 16-byte steps up to 256 kB.
  static Histogram size_histogram() { return Histogram(16.0, 16384); }

  // The figures of the period so far, as the next line will print them.
  uint64_t snapshots_in_period() const { return snap_sizes_.count; }
  double snapshot_median() const { return snap_sizes_.quantile(0.5); }
  double snapshot_max() const { return snap_sizes_.max; }
  // Whole-run figures for the metrics.
  const Histogram& ticks_total() const { return tick_total_; }
  const Histogram& intervals_total() const { return interval_total_; }
  // Wall seconds inside ticks (skipped ones not counted).
  double tick_seconds_total() const { return tick_seconds_total_; }
  // Processor seconds of the calling thread so far.
  static double thread_cpu_seconds();

  // Where the main thread's time went over a stretch of wall time: its processor time, the
  // ticks' wall time, and reading and sending outside them (LoopTime), each as a share of the
  // stretch. take() returns the shares since the last take() and starts a new stretch.
  struct Shares {
    double busy = 0.0, tick = 0.0, reading = 0.0, sending = 0.0;
  };
  Shares take_shares(double now);
  uint64_t snapshots_total() const { return snaps_total_; }
  uint64_t snapshot_bytes_total() const { return snap_bytes_total_; }

 private:
  double period_;
  double next_report_ = 0.0;
  double period_start_ = 0.0;
  Histogram tick_period_ = tick_histogram(), tick_total_ = tick_histogram(),
            cpu_period_ = tick_histogram();
  std::array<Histogram, 3> parts_period_{tick_histogram(), tick_histogram(), tick_histogram()};
  double cpu_at_begin_ = 0.0;
  Histogram interval_period_ = interval_histogram(), interval_total_ = interval_histogram();
  double last_start_ = -1.0;
  double tick_seconds_total_ = 0.0;
  // At the start of the current stretch of take_shares.
  struct Mark {
    double wall = 0.0, cpu = 0.0, tick = 0.0, reading = 0.0, sending = 0.0;
  } mark_;
  int64_t skipped_period_ = 0;
  Histogram snap_sizes_ = size_histogram();  // this period
  uint64_t snaps_total_ = 0;
  uint64_t snap_bytes_total_ = 0;
  size_t snap_max_total_ = 0;
  uint64_t messages_at_ = 0, bytes_at_ = 0;  // network totals at the last line
};

}  // namespace wz
