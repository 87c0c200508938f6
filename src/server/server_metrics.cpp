/*
 * Turns the running server's counters into a Prometheus text page and a short health answer. A
 * request enters through metrics_reply, which picks by path between the full page and the health
 * check, and both read from one MetricsSource that the caller fills afresh for each request. The
 * page is built by appending to a single string, one metric family after another, so the order of
 * the calls is the order of the output. Nothing is kept between requests: totals live in the
 * world, the network, the status object and the save writer.
 */
#include "server/server_metrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>

#include "net/net_server.h"
#include "net/net_stats.h"
#include "server/save_writer.h"
#include "server/server_status.h"
#include "server/server_world.h"

namespace wz {

namespace {

// Collects the page in `out`. The text format wants one HELP and TYPE pair per metric name,
// followed by all samples of that name together, so a family with several samples calls head once
// and then line for each.
class Writer {
 public:
  void metric(const char* name, const char* type, const char* help, double value,
              const char* labels = "") {
    head(name, type, help);
    line(name, labels, value);
  }
  // Name and help text go out unescaped, so the help must hold no line break or backslash.
  void head(const char* name, const char* type, const char* help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
  }
  // The labels come ready made with their braces, or empty for a plain sample.
  void line(const char* name, const char* labels, double value) {
    char buf[64];
    // Whole numbers are printed as integers because %.9g keeps only nine digits: 12345678901 would
    // come out as 1.23456789e+10 and a growing counter would seem to stand still. Fractions such
    // as 0.0025 take the other branch.
    if (value == double(int64_t(value)) && value < 9e15 && value > -9e15)
      std::snprintf(buf, sizeof buf, "%" PRId64, int64_t(value));
    else
      std::snprintf(buf, sizeof buf, "%.9g", value);
    out += name;
    out += labels;
    out += ' ';
    out += buf;
    out += '\n';
  }
  std::string out;
};

double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  // The second field is the resident size; the first is read only to get past it. If the file
  // cannot be read the metric shows 0 and the page still goes out.
  if (!(statm >> pages >> resident)) return 0.0;
  // The kernel counts in pages: 2560 pages of 4096 bytes give 10485760.
  return double(resident) * double(::sysconf(_SC_PAGESIZE));
}

double cpu_seconds() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  // User and system time of all threads together: 1 s 500000 µs and 0 s 250000 µs give 1.75.
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// All three pointers in src are followed unchecked, so the caller must set them; their defaults
// are null.
std::string metrics_text(const MetricsSource& src) {
  Writer w;
  const ServerWorld& world = *src.world;
  const NetStats& net = src.net->stats();
  w.metric("wz_up", "gauge", "1 while the server runs.", 1);
  // run_server counts this from the moment it takes its base time, after the game port is open.
  w.metric("wz_uptime_seconds", "gauge", "Seconds since the server started.", src.uptime);
  w.metric("wz_heroes_online", "gauge", "Heroes in the world.", double(world.players.size()));
  w.metric("wz_connections", "gauge", "Open game connections.",
           double(src.net->connection_count()));
  w.metric("wz_monsters_awake", "gauge", "Monsters updated in the last tick.",
           world.awake_last_tick);
  w.metric("wz_monsters", "gauge", "Monsters in the world.", double(world.mobs.size()));

  // Tick durations over the whole run, in the buckets an alert on a 50 ms tick budget needs.
  const ServerStatus::Histogram& ticks = src.status->ticks_total();
  w.head("wz_tick_duration_seconds", "histogram", "Wall time of each world tick.");
  static constexpr double EDGES[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1};
  // Buckets are cumulative: ticks of 2 ms and 30 ms count as 0 at 0.001, 1 from 0.0025 to 0.025
  // and 2 from 0.05 on.
  for (double edge : EDGES) {
    char labels[32];
    std::snprintf(labels, sizeof labels, "{le=\"%g\"}", edge);
    w.line("wz_tick_duration_seconds_bucket", labels, double(ticks.count_at_most(edge)));
  }
  // The +Inf bucket must equal the _count sample, so both use the same field.
  w.line("wz_tick_duration_seconds_bucket", "{le=\"+Inf\"}", double(ticks.count));
  w.line("wz_tick_duration_seconds_sum", "", ticks.sum);
  w.line("wz_tick_duration_seconds_count", "", double(ticks.count));
  // Start to start: the tick and whatever the loop did before the next could begin.
  const ServerStatus::Histogram& iv = src.status->intervals_total();
  w.head("wz_tick_interval_seconds", "histogram", "Time from one tick's start to the next's.");
  // An interval includes the wait for the next deadline, so the edges crowd around 50 ms instead
  // of starting near zero.
  static constexpr double IV_EDGES[] = {0.045, 0.05, 0.055, 0.06, 0.075, 0.1, 0.15, 0.25};
  for (double edge : IV_EDGES) {
    char labels[32];
    std::snprintf(labels, sizeof labels, "{le=\"%g\"}", edge);
    w.line("wz_tick_interval_seconds_bucket", labels, double(iv.count_at_most(edge)));
  }
  w.line("wz_tick_interval_seconds_bucket", "{le=\"+Inf\"}", double(iv.count));
  w.line("wz_tick_interval_seconds_sum", "", iv.sum);
  w.line("wz_tick_interval_seconds_count", "", double(iv.count));
  // The main thread's time: its processor time, and its wall time in ticks, reading and sending.
  const LoopTime& loop = LoopTime::here();
  w.metric("wz_main_thread_cpu_seconds_total", "counter",
           "Processor time of the thread that runs the world and the connections.",
           ServerStatus::thread_cpu_seconds());
  w.head("wz_main_thread_seconds_total", "counter",
         "Wall time of the main thread in ticks, and reading and sending between them.");
  w.line("wz_main_thread_seconds_total", "{part=\"tick\"}", src.status->tick_seconds_total());
  w.line("wz_main_thread_seconds_total", "{part=\"reading\"}", loop.reading);
  w.line("wz_main_thread_seconds_total", "{part=\"sending\"}", loop.sending);
  w.metric("wz_ticks_skipped_total", "counter",
           "Ticks dropped because the world fell more than a tick behind.",
           double(src.ticks_skipped));

  w.metric("wz_snapshots_total", "counter", "Snapshots handed to the network.",
           double(src.status->snapshots_total()));
  w.metric("wz_snapshot_bytes_total", "counter", "Bytes of those snapshots.",
           double(src.status->snapshot_bytes_total()));
  w.metric("wz_messages_sent_total", "counter", "Messages sent (snapshots and events).",
           double(net.messages_sent));
  w.metric("wz_bytes_sent_total", "counter", "Bytes sent to game connections.",
           double(net.bytes_sent));
  w.metric("wz_calls_received_total", "counter", "Calls read from clients.",
           double(net.calls_received));
  w.metric("wz_calls_delivered_total", "counter", "Calls passed to the world.",
           double(net.calls_delivered));
  w.metric("wz_calls_refused_total", "counter",
           "Malformed calls and calls in the wrong direction or state, dropped.",
           double(net.refused_total() + net.wrong_direction + net.text_frames));
  w.head("wz_connections_refused_total", "counter", "Connections refused on accept.");
  w.line("wz_connections_refused_total", "{reason=\"full\"}", double(net.refused_full));
  w.line("wz_connections_refused_total", "{reason=\"address\"}", double(net.refused_address));
  w.head("wz_connections_dropped_total", "counter", "Connections this side ended, by reason.");
  const std::pair<const char*, uint64_t> drops[] = {
      {"oversized", net.dropped_oversized}, {"flood", net.dropped_flood},
      {"bad_calls", net.dropped_bad_calls}, {"slow", net.dropped_slow},
      {"idle", net.dropped_idle},           {"held", net.dropped_held}};
  // Reasons with a count of zero are written too, so each series exists before its first drop.
  for (const auto& [reason, n] : drops) {
    char labels[40];
    std::snprintf(labels, sizeof labels, "{reason=\"%s\"}", reason);
    w.line("wz_connections_dropped_total", labels, double(n));
  }

  // The cast is needed because src holds the world as const; only figures are read through it.
  SaveWriter& saves = const_cast<ServerWorld&>(world).saves();
  w.metric("wz_saves_total", "counter", "Files written.", double(saves.written()));
  w.metric("wz_save_failures_total", "counter", "Writes that failed (each retry counts).",
           double(saves.failures()));
  // Unlike the failure total above, this gauge can fall again, and health_reply looks at the same
  // figure.
  w.metric("wz_saves_failing", "gauge", "Files whose newest version is not on disk yet.",
           double(saves.failing()));
  w.metric("wz_logins_total", "counter", "Logins that succeeded.", double(world.logins_ok));
  w.metric("wz_login_failures_total", "counter", "Logins refused for a wrong secret.",
           double(world.logins_failed));

  w.metric("process_resident_memory_bytes", "gauge", "Resident memory of the process.",
           resident_bytes());
  w.metric("process_cpu_seconds_total", "counter", "Processor time of the process.", cpu_seconds());
  return w.out;
}

HttpReply health_reply(const MetricsSource& src) {
  SaveWriter& saves = const_cast<ServerWorld&>(*src.world).saves();
  // The stall is tested first, so it is the reason given when saves fail as well. An age of
  // exactly HEALTH_TICK_AGE still passes. Before the first tick run_server's age counts from its
  // base time.
  if (src.since_last_tick > HEALTH_TICK_AGE)
    return {503, "text/plain; charset=utf-8", "stalled: no tick for a while\n"};
  if (saves.failing() > 0)
    return {503, "text/plain; charset=utf-8",
            "saves failing: " + std::to_string(saves.failing()) + " files not on disk\n"};
  return {200, "text/plain; charset=utf-8", "ok\n"};
}

// Paths must match exactly: "/metrics/" gets the 404.
HttpReply metrics_reply(const MetricsSource& src, std::string_view path) {
  if (path == "/metrics")
    return {200, "text/plain; version=0.0.4; charset=utf-8", metrics_text(src)};
  if (path == "/healthz") return health_reply(src);
  return {404, "text/plain; charset=utf-8", "not found\n"};
}

}  // namespace wz
