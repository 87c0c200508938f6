/*
 * Gathers tick, snapshot and network measurements in fixed-size histograms and turns them into one
 * status line per period. For each tick, tick_begin must come before tick_took, because it stores
 * the processor time that tick_took subtracts. Tick times, intervals and snapshots are kept both
 * for the period, emptied once printed, and for the whole run. maybe_report takes the interval,
 * processor and network figures and calls report, which formats the rest and empties the tick and
 * snapshot histograms. Nothing here is locked and processor time is read per thread, so the calls
 * belong on the tick's thread.
 */
#include "server/server_status.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/log.h"
#include "net/net_server.h"
#include "net/net_stats.h"
#include "server/save_writer.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

ServerStatus::Histogram::Histogram(double step_, size_t bins_, double mark_)
    : step(step_), mark(mark_), bins(bins_, 0) {}

void ServerStatus::Histogram::add(double value) {
  // Negative, infinite and NaN values are counted as 0, so they still raise the count but cannot
  // spoil max or sum.
  const double v = std::isfinite(value) ? std::max(0.0, value) : 0.0;
  // With 16-byte steps a 100-byte snapshot lands in bin 6, which covers 96 up to 112; values past
  // the range share the last bin.
  const size_t bin = std::min(bins.size() - 1, size_t(v / step));
  ++bins[bin];
  ++count;
  if (v > mark) ++above_mark;
  max = std::max(max, v);
  sum += v;
}

uint64_t ServerStatus::Histogram::count_at_most(double edge) const {
  // Only bins that end at or below the edge are summed: with step 16 an edge of 40 takes bins 0
  // and 1.
  const size_t last = std::min(bins.size(), size_t(std::max(0.0, edge) / step));
  uint64_t n = 0;
  for (size_t i = 0; i < last; ++i) n += bins[i];
  return n;
}

double ServerStatus::Histogram::quantile(double q) const {
  if (count == 0) return 0.0;
  // The rank counts from 1, so q = 0 still asks for the smallest value. For sizes 100, 200 and 300
  // the median has rank ceil(1.5) = 2, which is reached in bin 12 and gives its upper edge, 208.
  const uint64_t rank = std::max<uint64_t>(1, uint64_t(std::ceil(q * double(count))));
  uint64_t seen = 0;
  for (size_t i = 0; i < bins.size(); ++i) {
    seen += bins[i];
    // The cap keeps a quantile from exceeding the true maximum: a single value of 100 gives 100,
    // not its bin's edge of 112.
    if (seen >= rank) return std::min(max, double(i + 1) * step);
  }
  return max;
}

void ServerStatus::Histogram::clear() {
  std::fill(bins.begin(), bins.end(), 0);
  count = above_mark = 0;
  max = sum = 0.0;
}

ServerStatus::ServerStatus(double period_seconds)
    : period_(std::isfinite(period_seconds) && period_seconds > 0 ? period_seconds : 0.0),
      next_report_(period_) {
  // Processor time the thread used before construction is left out of the first stretch, whose
  // wall time starts at 0 on the server's clock.
  mark_.cpu = thread_cpu_seconds();
}

namespace {

// The calling thread's processor time: the tick's own, without the password and save threads.
double process_cpu_seconds() {
  timespec ts{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0.0;
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

double ServerStatus::thread_cpu_seconds() {
  return process_cpu_seconds();
}

void ServerStatus::tick_begin(double at) {
  cpu_at_begin_ = process_cpu_seconds();
  // last_start_ is negative until the first tick, which has no predecessor and so adds no
  // interval.
  if (last_start_ >= 0.0) {
    interval_period_.add(at - last_start_);
    interval_total_.add(at - last_start_);
  }
  last_start_ = at;
}

ServerStatus::Shares ServerStatus::take_shares(double now) {
  const LoopTime& loop = LoopTime::here();
  const Mark next{now, process_cpu_seconds(), tick_seconds_total_, loop.reading, loop.sending};
  const double span = now - mark_.wall;
  Shares out;
  // The readings are running totals, so a share is growth divided by wall time: 2.5 s more
  // processor time over 10 s gives 0.25. With no time elapsed the shares stay 0 instead of
  // dividing by zero.
  if (span > 0.0) {
    out.busy = (next.cpu - mark_.cpu) / span;
    out.tick = (next.tick - mark_.tick) / span;
    out.reading = (next.reading - mark_.reading) / span;
    out.sending = (next.sending - mark_.sending) / span;
  }
  // There is one mark for all callers, so a call from elsewhere also shortens the stretch the next
  // status line covers.
  mark_ = next;
  return out;
}

void ServerStatus::tick_took(double seconds) {
  tick_period_.add(seconds);
  tick_total_.add(seconds);
  tick_seconds_total_ += seconds;
  // Zero means no start reading, either because the clock failed or because tick_begin was not
  // called. Resetting it below keeps a second tick_took from counting the same start again.
  if (cpu_at_begin_ > 0.0) cpu_period_.add(process_cpu_seconds() - cpu_at_begin_);
  cpu_at_begin_ = 0.0;
}

void ServerStatus::tick_parts(double answers, double world, double snapshots) {
  parts_period_[0].add(answers);
  parts_period_[1].add(world);
  parts_period_[2].add(snapshots);
}

void ServerStatus::ticks_skipped(int64_t missed, double gap) {
  // Three missed ticks with a gap of 0.15 s add three entries of 150 ms, all above the 25 ms mark.
  // tick_seconds_total_ is left alone because no work was done in them.
  for (int64_t i = 0; i < missed; ++i) {
    tick_period_.add(gap);
    tick_total_.add(gap);
  }
  skipped_period_ += std::max<int64_t>(0, missed);
}

void ServerStatus::snapshot_sent(size_t bytes) {
  snap_sizes_.add(double(bytes));
  ++snaps_total_;
  snap_bytes_total_ += bytes;
  snap_max_total_ = std::max(snap_max_total_, bytes);
}

void ServerStatus::maybe_report(double now, const ServerWorld& world, const NetServer& net,
                                int64_t ticks_skipped) {
  if (period_ <= 0.0 || now < next_report_) return;
  // Counted from now rather than from the missed deadline, so a long stall is followed by one line
  // and not by a burst of them.
  next_report_ = now + period_;
  const double span = std::max(1e-9, now - period_start_);
  period_start_ = now;
  // Copied here because report empties snap_sizes_ before the line below is put together.
  const uint64_t snaps = snap_sizes_.count;
  const NetStats& st = net.stats();
  // The network counters run on for the whole run; subtracting the totals at the last line gives
  // this period's traffic.
  const double messages = double(st.messages_sent - messages_at_) / span;
  const double megabytes = double(st.bytes_sent - bytes_at_) / span / 1e6;
  messages_at_ = st.messages_sent;
  bytes_at_ = st.bytes_sent;
  const double cpu_median = cpu_period_.quantile(0.5) * 1e3,
               cpu_p99 = cpu_period_.quantile(0.99) * 1e3, cpu_max = cpu_period_.max * 1e3;
  cpu_period_.clear();
  // Items are the records that grow a hero's memory as it plays.
  size_t items = 0;
  for (const auto& [id, p] : world.players)
    items +=
        size_t(item_count(p.bag) + p.stash.size()) + (p.equip.is_object() ? p.equip.size() : 0);
  size_t on_ground = 0;
  for (const auto& [owner, list] : world.ground_loot) on_ground += list.size();
  const double iv_median = interval_period_.quantile(0.5) * 1e3,
               iv_p99 = interval_period_.quantile(0.99) * 1e3, iv_max = interval_period_.max * 1e3;
  const uint64_t iv_late = interval_period_.above_mark;
  interval_period_.clear();
  const Shares shares = take_shares(now);
  // Where the ticks' processor time went: a slow tick's cause is named by its part.
  std::string parts;
  // The order must match the indices that tick_parts fills.
  const char* PART_NAMES[] = {"logins and entries", "world", "snapshot rounds"};
  for (size_t i = 0; i < parts_period_.size(); ++i) {
    Histogram& h = parts_period_[i];
    parts += strf("%s%s %.3f / %.3f / %.3f", i ? ", " : "", PART_NAMES[i], h.quantile(0.5) * 1e3,
                  h.quantile(0.99) * 1e3, h.max * 1e3);
    h.clear();
  }
  log_line(
      "%s, %.1f snapshots/s, %.0f messages/s, %.2f MB/s out; tick cpu ms median %.3f p99 %.3f "
      "max %.3f; items held %zu, on the ground %zu; tick start to start ms median %.1f p99 %.1f "
      "max %.1f (%" PRIu64
      " over 60 ms); main thread busy %.1f %%: ticks %.1f %%, reading %.1f %%, sending %.1f %%; "
      "tick cpu ms median / p99 / max by part: %s",
      report(world, net, ticks_skipped).c_str(), double(snaps) / span, messages, megabytes,
      cpu_median, cpu_p99, cpu_max, items, on_ground, iv_median, iv_p99, iv_max, iv_late,
      shares.busy * 100.0, shares.tick * 100.0, shares.reading * 100.0, shares.sending * 100.0,
      parts.c_str());
}

std::string ServerStatus::report(const ServerWorld& world, const NetServer& net,
                                 int64_t ticks_skipped) {
  // Reading the line also ends the period for ticks and snapshots, so these figures are taken
  // before the clears below. The interval, processor and part histograms are emptied by
  // maybe_report instead, and a direct call leaves them running.
  const auto snap_median = uint64_t(snap_sizes_.quantile(0.5)),
             snap_max = uint64_t(snap_sizes_.max);
  const NetStats& s = net.stats();
  const uint64_t dropped = s.dropped_oversized + s.dropped_flood + s.dropped_bad_calls +
                           s.dropped_slow + s.dropped_idle + s.dropped_held;
  char line[640];
  std::snprintf(
      line, sizeof line,
      "[server] status: %d heroes, %d of %d monsters awake, %zu connections; tick ms median "
      "%.3f p99 %.3f max %.3f (%" PRIu64 " ticks, %" PRIu64 " over 25 ms, %" PRId64
      " skipped); run: tick p99 %.3f "
      "max %.3f (%" PRIu64 " ticks, %" PRIu64 " over 25 ms, %" PRId64
      " skipped); snapshots %" PRIu64 ", bytes median %" PRIu64 " max %" PRIu64 "; run: %" PRIu64
      " snapshots, bytes mean %.0f max %zu; refused %" PRIu64 ", dropped %" PRIu64,
      int(world.players.size()), world.awake_last_tick, int(world.mobs.size()),
      net.connection_count(), tick_period_.quantile(0.5) * 1e3, tick_period_.quantile(0.99) * 1e3,
      tick_period_.max * 1e3, tick_period_.count, tick_period_.above_mark, skipped_period_,
      tick_total_.quantile(0.99) * 1e3, tick_total_.max * 1e3, tick_total_.count,
      tick_total_.above_mark, ticks_skipped, snap_sizes_.count, snap_median, snap_max, snaps_total_,
      snaps_total_ ? double(snap_bytes_total_) / double(snaps_total_) : 0.0, snap_max_total_,
      s.refused_full + s.refused_address, dropped);
  tick_period_.clear();
  skipped_period_ = 0;
  snap_sizes_.clear();
  // The failure note is appended to a growing string, so the fixed size of the buffer cannot cut
  // it off.
  std::string out = line;
  // Saves that did not happen are news an operator must see where he looks.
  const SaveWriter& saves = const_cast<ServerWorld&>(world).saves();
  if (saves.failing() > 0)
    out += strf("; saves failing %zu (%llu failed writes)", saves.failing(),
                (unsigned long long)saves.failures());
  return out;
}

}  // namespace wz
