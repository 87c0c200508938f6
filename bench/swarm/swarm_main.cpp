// The load swarm: starts a real server, connects many simulated players to it over loopback
// from this one process, and reports what the server holds: heroes online, monsters awake, tick
// time, snapshots, bytes, CPU and memory per hero, and every failed, refused or dropped
// connection. It stops by itself after --secs.
//
//   wz_swarm --bots N --secs S [--circle] [--report R] [--warmup W] [--ramp B] [--chat C]
//            [--core K] [--binary PATH]
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/args.h"
#include "net/event_loop.h"
#include "swarm/swarm_bot.h"
#include "swarm/swarm_server.h"

using namespace wz;
using namespace wz::swarm;

namespace {

// Looks beside this program's own executable, found through the /proc/self/exe link, so the swarm
// can be started from any directory; when the link cannot be read, the working directory is tried.
std::string default_binary() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./wolkenzinn";
  return (self.parent_path() / "wolkenzinn").string();
}

// Busy and total jiffies of every core, from /proc/stat.
std::vector<std::pair<uint64_t, uint64_t>> core_times() {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  std::FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return out;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long v[8] = {};
    int cpu = -1;
    if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1],
                    &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) < 5)
      continue;
    uint64_t total = 0;
    for (unsigned long long x : v) total += x;
    if (size_t(cpu) >= out.size()) out.resize(size_t(cpu) + 1);
    // Of the eight times, the fourth is idle and the fifth is waiting for input or output; the
    // rest is busy. The values 100 0 50 800 50 0 0 0 give a total of 1000 and 150 busy.
    out[size_t(cpu)] = {total - v[3] - v[4], total};
  }
  std::fclose(f);
  return out;
}

// The core that was least busy over half a second: on a shared machine the server should not
// queue behind someone's compiler.
int idlest_core() {
  const auto a = core_times();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto b = core_times();
  int best = -1;
  double best_load = 2.0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const double total = double(b[i].second - a[i].second);
    if (total <= 0) continue;
    const double load = double(b[i].first - a[i].first) / total;
    if (load < best_load) best_load = load, best = int(i);
  }
  return best;
}

// Takes a copy because nth_element reorders it. With an even count the upper of the two middle
// values is returned: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// What the steady phase (all bots in, warm-up over) adds up to.
struct Phase {
  // Stays false until poll_tick in main meets a status line after the warm-up; that line fills t0,
  // cpu0, heroes0, items0, ground0 and gaps0, and the lines after it fill the rest.
  bool started = false;
  double t0 = 0.0;
  ProcSample cpu0;
  // One entry per status line, so the final report gives the median of the periods' figures, not a
  // median over every tick.
  std::vector<double> tick_medians, snap_medians, snaps_per_s, messages_per_s, mb_per_s;
  double tick_p99_worst = 0.0, tick_max = 0.0;
  std::vector<double> cpu_medians;
  double cpu_p99_worst = 0.0, cpu_max = 0.0;
  int64_t ticks = 0, ticks_over = 0, snap_max = 0;
  int heroes_min = 1 << 30, heroes_max = 0;
  int heroes0 = 0;  // heroes and the items they held when the phase began
  int64_t items0 = 0, ground0 = 0;
  // Tick start to start and the main thread's shares, per period.
  std::vector<double> interval_medians, busy, in_ticks, reading, sending, kb_per_player;
  double interval_p99_worst = 0.0, interval_max = 0.0;
  int64_t skipped = 0, intervals_late = 0;
  std::array<uint64_t, SwarmCounters::GAP_STEPS> gaps0{};
};

// One thread with its own loop and a share of the bots: a single loop cannot read the
// snapshots of a thousand players as fast as the server writes them.
struct Worker {
  // Members are destroyed in reverse order, so the bots go before the loop their connections were
  // made with. The thread has to be joined before that, which end_bots does, since destroying a
  // std::thread that is still joinable ends the program.
  EventLoop loop;
  std::vector<std::unique_ptr<SwarmBot>> bots;
  std::thread thread;
};

}  // namespace

// Starts the server, lets the bots join at the ramp rate, and polls the server's status lines on
// this thread until the time is up or the server has died. While they run, the bot threads report
// to the polling through the atomic counters. The order at the end matters: sample the loaded
// server, end the bots, stop the server, then print the totals. Apart from --help, 0 is returned
// only when every bot joined and nothing failed.
int main(int argc, char** argv) {
  const Args args = Args::from_main(argc, argv);
  if (args.has("--help") || args.has("-h")) {
    std::printf(
        "wz_swarm --bots N --secs S [--circle] [--report R] [--warmup W] [--ramp B] [--chat C]\n"
        "         [--core K] [--binary PATH]\n"
        "  --bots    simulated players (default 100)\n"
        "  --secs    run time in seconds, joining included (default 60)\n"
        "  --circle  all players within one 70 m view circle (else spread over the regions)\n"
        "  --complete  players take complete snapshots (default: the delta form)\n"
        "  --plain   players offer no per-message compression (default: permessage-deflate)\n"
        "  --bots-process  the players in a process of their own (the server's figures\n"
        "            are then the server's alone on a machine of few cores)\n"
        "  --report  seconds between reports (default 5)\n"
        "  --warmup  seconds after the last join before the steady measurement (default 10)\n"
        "  --steady  end once the steady measurement has lasted this long (--secs stays the\n"
        "            limit), so that slow joining on a busy machine never leaves it empty\n"
        "  --ramp    joins per second (default 100)\n"
        "  --chat    seconds between one player's chat lines (default 0: no chat)\n"
        "  --fight   seconds between one player's skill uses near a monster (default 1.5; 0: "
        "none)\n"
        "  --core    core the server is pinned to (default the idlest one; -1: not pinned)\n"
        "  --threads threads that drive the players (default half the cores, at most 8)\n"
        "  --binary  the server program (default: wolkenzinn beside this program)\n"
        "  --dump    players 1 to 4 write every message they get to PATH-1 .. PATH-4\n");
    return 0;
  }
  const int bots_n = std::max(0, int(args.get_int("--bots", 100)));
  const double secs = std::max(1.0, args.get_real("--secs", 60.0));
  const double report_every = std::max(1.0, args.get_real("--report", 5.0));
  const double warmup = std::max(0.0, args.get_real("--warmup", 10.0));
  const double steady = std::max(0.0, args.get_real("--steady", 0.0));
  const double ramp = std::max(1.0, args.get_real("--ramp", 100.0));
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  // The default is evaluated before get_int() looks at the arguments, so with more than one core
  // the half second of idlest_core() passes even when --core is given. A single core is left
  // unpinned by default, since the players need it too.
  const int core = int(args.get_int("--core", cores > 1 ? idlest_core() : -1));
  const std::string binary = args.get("--binary", default_binary());
  const int threads =
      std::max(1, int(args.get_int("--threads", std::clamp<long>(cores / 2, 1, 8))));

  SwarmOptions opt;
  opt.circle = args.has("--circle");
  opt.complete = args.has("--complete");
  opt.plain = args.has("--plain");
  opt.chat_every = std::max(0.0, args.get_real("--chat", 0.0));
  opt.fight_every = std::max(0.0, args.get_real("--fight", 1.5));
  opt.dump = args.get("--dump", "");

  SwarmServer server;
  // Every region open to the players (the level limits of the gates lifted), so a crowd can
  // spread over the world as players of all levels would.
  if (!server.start(binary, report_every, core, {{"WZ_TEST_FROST", "1"}})) {
    std::fprintf(stderr, "[swarm] %s\n", server.why().c_str());
    for (const auto& l : server.lines()) std::fprintf(stderr, "  %s\n", l.c_str());
    return 1;
  }
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
  if (core >= 0) {
    // The players keep off the server's core.
    cpu_set_t set;
    // The mask is set on the main thread before the bot threads or the players' process exist,
    // because both inherit it. With four cores and the server on core 2, the players run on 0, 1
    // and 3.
    CPU_ZERO(&set);
    for (long c = 0; c < cores; ++c)
      if (c != core) CPU_SET(int(c), &set);
    ::sched_setaffinity(0, sizeof set, &set);
  }
  // Taken before the first player connects; the memory per hero in the reports is what has been
  // added since, divided by the heroes.
  const ProcSample empty = sample_process(server.pid());
  std::printf("[swarm] server pid %d on %s%s, %.1f MB resident empty; %d bots for %.0f s (%s)\n",
              server.pid(), url.c_str(),
              core >= 0 ? (", pinned to core " + std::to_string(core)).c_str() : "",
              double(empty.rss_bytes) / 1e6, bots_n, secs,
              opt.circle ? "one view circle" : "spread over the regions");
  std::fflush(stdout);

  // With --bots-process the players run in a child process; the counters they add to (and
  // the flag that ends them) lie in memory both processes share.
  const bool bots_apart = args.has("--bots-process");
  struct Shared {
    SwarmCounters count;
    std::atomic<int> stop{0};
  };
  // The mapping has to be shared and made before fork(): ordinary memory would be copied, and the
  // child's counts would never reach the reports. Without --bots-process the threads use the same
  // memory, so the reports read one place in both cases.
  void* shared_mem =
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared_mem == MAP_FAILED) {
    std::fprintf(stderr, "[swarm] no shared memory for the counters\n");
    return 1;
  }
  Shared& shared = *new (shared_mem) Shared();
  SwarmCounters& count = shared.count;
  std::vector<std::unique_ptr<Worker>> workers;
  auto make_bots = [&] {
    // No more workers than bots, but at least one, so the remainder by workers.size() below has a
    // divisor even with --bots 0. Three bots with eight threads give three workers.
    for (int w = 0; w < std::min(threads, std::max(1, bots_n)); ++w)
      workers.push_back(std::make_unique<Worker>());
    for (int i = 0; i < bots_n; ++i) {
      Worker& w = *workers[size_t(i) % workers.size()];
      w.bots.push_back(std::make_unique<SwarmBot>(w.loop, i + 1, opt, count));
    }
  };

  using Clock = std::chrono::steady_clock;
  // Fixed before fork(), so parent and child measure from the same moment; the clock is common to
  // both processes. now holds its own copy of start and can be handed to the bot threads.
  const Clock::time_point start = Clock::now();
  auto now = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  pid_t bots_pid = -1;
  if (bots_apart) {
    // Text still in the buffer would be copied into the child and written out a second time when
    // the child flushes.
    std::fflush(stdout);
    // Forked before the bot threads start, because a child gets only the thread that called
    // fork(). The child makes the bots itself; in the parent the list of workers stays empty.
    bots_pid = ::fork();
    if (bots_pid < 0) {
      std::fprintf(stderr, "[swarm] cannot start the players' process\n");
      return 1;
    }
  }
  const bool run_bots = !bots_apart || bots_pid == 0;
  if (run_bots) make_bots();
  EventLoop loop;  // the swarm's own: server output and reports

  double all_joined_at = -1.0;
  Phase phase;
  ServerStatusLine last;
  bool have_status = false;
  bool server_gone = false;
  uint64_t last_snaps = 0;
  std::array<uint64_t, SwarmCounters::GAP_STEPS> last_gaps{};
  double last_report = 0.0;
  ProcSample last_cpu = empty;

  const double dt = 1.0 / 15.0;
  const size_t n_workers = run_bots ? workers.size() : 0;
  for (size_t wi = 0; wi < n_workers; ++wi) {
    Worker* w = workers[wi].get();
    // w stays valid because the workers are held by pointer, and url because the threads are
    // joined before main returns. Bots are started, stepped and closed on this thread, which is
    // why they need no locks.
    w->thread = std::thread([w, wi, n_workers, &url, ramp, dt, now] {
      // Joins spread over time, as a server's players arrive: bot k of this worker is player
      // k * workers + wi overall.
      size_t started = 0;
      std::function<void()> ramp_tick = [&] {
        // With 100 joins a second, 51 players are due after 0.5 s, numbered 0 to 50. With four
        // workers, worker 1 holds players 1, 5, 9 and so on, and by then has started 13 of them,
        // up to player 49.
        const size_t due_all = size_t(now() * ramp) + 1;
        while (started < w->bots.size() && started * n_workers + wi < due_all)
          w->bots[started++]->start(url);
        if (started < w->bots.size()) w->loop.schedule_in(0.02, ramp_tick);
      };
      std::function<void()> step_tick = [&] {
        const double t = now();
        // Bots walk by the nominal dt and not by the time that passed, so a loop that runs late
        // slows them down instead of giving them longer steps.
        for (auto& b : w->bots) b->step(t, dt);
        w->loop.schedule_in(dt, step_tick);
      };
      w->loop.post(ramp_tick);
      w->loop.schedule_in(dt, step_tick);
      w->loop.run();
      for (auto& b : w->bots) b->close();
      // run() has already returned, so the loop is run a little longer to handle what close() left
      // pending.
      w->loop.run_for(0.2);
    });
  }

  // Why players did not get in or were thrown out, each reason once with its count.
  auto end_bots = [&] {
    // All loops are told to stop before the first join, so the 0.2 s each takes to close its bots
    // passes side by side. The reasons are read after the joins, when no thread writes to the bots
    // any more.
    for (auto& w : workers) w->loop.stop();
    for (auto& w : workers) w->thread.join();
    std::map<std::string, int> reasons;
    for (const auto& w : workers)
      for (const auto& b : w->bots)
        if (!b->last_error().empty()) ++reasons[b->last_error()];
    for (const auto& [why, n] : reasons) std::printf("[swarm] %d players: %s\n", n, why.c_str());
    std::fflush(stdout);
  };
  if (bots_apart && bots_pid == 0) {
    // The players' process: runs them until the measuring one says stop, and leaves without
    // touching the server it shares with its parent.
    while (!shared.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Prints the reasons and flushes them, which _exit() would not do. _exit() skips destructors
    // and exit handlers, so the child's copy of server is never destroyed and cannot act on the
    // process the parent still measures.
    end_bots();
    ::_exit(0);
  }

  auto print_report = [&](const ServerStatusLine& s, double t) {
    const ProcSample p = sample_process(server.pid());
    const double span = std::max(1e-6, t - last_report);
    // 100 % is one core fully used: 1.5 s of processor time in a 5 s period is 30 %.
    const double cpu = (p.cpu_seconds - last_cpu.cpu_seconds) / span * 100.0;
    const double recv_rate = double(count.snapshots.load() - last_snaps) / span;
    last_snaps = count.snapshots.load();
    last_report = t;
    last_cpu = p;
    const auto gaps = gap_counts(count);
    const double gap_p99 = gap_quantile(last_gaps, gaps, 0.99);
    last_gaps = gaps;
    const double per_hero =
        s.heroes > 0 ? double(p.rss_bytes - empty.rss_bytes) / s.heroes / 1024.0 : 0.0;
    std::printf(
        "[swarm] %3.0f s: tick start to start ms median %.1f p99 %.1f max %.1f, %" PRId64
        " skipped; main thread busy %.0f %% (ticks %.0f %%, reading %.0f %%, sending %.0f %%); "
        "%.1f kB/s to each player; a player's snapshot gaps p99 %.0f ms\n",
        t, s.interval_median, s.interval_p99, s.interval_max, s.period_skipped, s.busy, s.in_ticks,
        s.reading, s.sending, s.heroes > 0 ? s.megabytes_per_second * 1e3 / s.heroes : 0.0,
        gap_p99);
    std::printf(
        "[swarm] %3.0f s: heroes %d, monsters awake %d of %d; tick ms median %.2f p99 %.2f max "
        "%.2f (processor time %.2f / %.2f / %.2f); snapshots/s %.0f sent, %.0f received; "
        "messages/s %.0f (%.1f MB/s); bytes/snapshot "
        "median %" PRId64 " max %" PRId64
        "; server CPU %.1f %%, RSS %.1f MB (%.1f KB per hero); failed %" PRIu64 ", refused %" PRIu64
        ", dropped %" PRIu64 "\n",
        t, s.heroes, s.awake, s.monsters, s.tick_median, s.tick_p99, s.tick_max, s.cpu_median,
        s.cpu_p99, s.cpu_max, s.snaps_per_second, recv_rate, s.messages_per_second,
        s.megabytes_per_second, s.snap_median, s.snap_max, cpu, double(p.rss_bytes) / 1e6, per_hero,
        count.failed.load(), count.refused.load() + uint64_t(s.refused),
        count.dropped.load() + uint64_t(s.dropped));
    if (s.has_parts)
      std::printf(
          "[swarm] %3.0f s: tick processor time by part, median / p99 / max ms: logins and "
          "entries %.2f / %.2f / %.2f, world %.2f / %.2f / %.2f, snapshot rounds %.2f / %.2f / "
          "%.2f\n",
          t, s.answers[0], s.answers[1], s.answers[2], s.world[0], s.world[1], s.world[2],
          s.snapshot_rounds[0], s.snapshot_rounds[1], s.snapshot_rounds[2]);
    std::fflush(stdout);
  };

  std::function<void()> poll_tick = [&] {
    const double t = now();
    // Failed, refused and dropped players count as settled too, otherwise one that never gets in
    // would hold off the steady phase for good.
    if (all_joined_at < 0 &&
        count.joined.load() + count.failed.load() + count.refused.load() + count.dropped.load() >=
            uint64_t(bots_n))
      all_joined_at = t;
    for (const ServerStatusLine& s : server.poll()) {
      last = s;
      have_status = true;
      if (!phase.started && all_joined_at >= 0 && t >= all_joined_at + warmup) {
        // Periods are counted from the first status line that begins after the warm-up.
        phase.started = true;
        // This line may describe a period that began during the warm-up, so its figures are left
        // out and it only gives the starting values. With all players settled at 3 s, a warm-up of
        // 10 s and lines every 5 s, the phase starts with the line at 15 s and the first figures
        // come from the one at 20 s.
        phase.t0 = t;
        phase.cpu0 = sample_process(server.pid());
        phase.heroes0 = s.heroes;
        phase.items0 = s.items;
        phase.ground0 = s.ground_items;
        phase.gaps0 = gap_counts(count);
      } else if (phase.started) {
        phase.tick_medians.push_back(s.tick_median);
        phase.snap_medians.push_back(double(s.snap_median));
        phase.snaps_per_s.push_back(s.snaps_per_second);
        phase.messages_per_s.push_back(s.messages_per_second);
        phase.mb_per_s.push_back(s.megabytes_per_second);
        phase.tick_p99_worst = std::max(phase.tick_p99_worst, s.tick_p99);
        phase.cpu_medians.push_back(s.cpu_median);
        phase.cpu_p99_worst = std::max(phase.cpu_p99_worst, s.cpu_p99);
        phase.cpu_max = std::max(phase.cpu_max, s.cpu_max);
        phase.tick_max = std::max(phase.tick_max, s.tick_max);
        // Counts add up over the periods, while the p99 and maximum values keep the worst period;
        // a p99 for the whole phase cannot be had from the p99 of its parts.
        phase.ticks += s.ticks;
        phase.ticks_over += s.ticks_over;
        phase.snap_max = std::max(phase.snap_max, s.snap_max);
        phase.heroes_min = std::min(phase.heroes_min, s.heroes);
        phase.heroes_max = std::max(phase.heroes_max, s.heroes);
        phase.interval_medians.push_back(s.interval_median);
        phase.interval_p99_worst = std::max(phase.interval_p99_worst, s.interval_p99);
        phase.interval_max = std::max(phase.interval_max, s.interval_max);
        phase.intervals_late += s.intervals_late;
        phase.skipped += s.period_skipped;
        phase.busy.push_back(s.busy);
        phase.in_ticks.push_back(s.in_ticks);
        phase.reading.push_back(s.reading);
        phase.sending.push_back(s.sending);
        if (s.heroes > 0) phase.kb_per_player.push_back(s.megabytes_per_second * 1e3 / s.heroes);
      }
      print_report(s, t);
    }
    if (!server.alive()) {
      server_gone = true;
      loop.stop();
      return;
    }
    // --steady can only shorten the run: with a phase begun at 40 s and --steady 30 it ends at
    // about 70 s, unless --secs comes first.
    if (t >= secs || (steady > 0.0 && phase.started && t >= phase.t0 + steady)) {
      loop.stop();
      return;
    }
    loop.schedule_in(0.1, poll_tick);
  };
  loop.schedule_in(0.1, poll_tick);
  loop.run();

  // The time and the process sample are taken before the players are told to leave; after end_bots
  // they would describe a server being emptied.
  const double end = now();
  const ProcSample at_end = sample_process(server.pid());
  const int heroes = have_status ? last.heroes : 0;
  if (bots_apart) {
    shared.stop.store(1);
    int st = 0;
    ::waitpid(bots_pid, &st, 0);
  } else {
    end_bots();
  }
  // Stopped after the bots have closed, so the end of the server does not count as dropped
  // players. A server that died by itself gets -1 and is not stopped again.
  const int exit_status = server_gone ? -1 : server.stop();
  for (const auto& l : server.lines())
    if (l.find("status:") == std::string::npos && l.find("[server]") != std::string::npos &&
        (l.find("error") != std::string::npos || l.find("warn") != std::string::npos))
      std::printf("[swarm] server said: %s\n", l.c_str());

  std::printf("[swarm] done after %.0f s: %" PRIu64 " of %d joined, %" PRIu64 " failed, %" PRIu64
              " refused, %" PRIu64 " dropped (%" PRIu64
              " joins tried again after \"too busy\"); bots sent %" PRIu64 " moves, %" PRIu64
              " skills, %" PRIu64 " chat lines; received %" PRIu64 " snapshots (%" PRIu64
              " unreadable), %" PRIu64 " position corrections; server exit %d\n",
              end, count.joined.load(), bots_n, count.failed.load(), count.refused.load(),
              count.dropped.load(), count.busy_retries.load(), count.moves.load(),
              count.skills.load(), count.chats.load(), count.snapshots.load(),
              count.bad_snapshots.load(), count.corrections.load(), exit_status);
  // started alone is not enough: it is set by the line that gives only starting values. Without a
  // later one the medians are empty and heroes_min still holds its starting number.
  if (phase.started && !phase.tick_medians.empty()) {
    const double span = std::max(1e-6, end - phase.t0);
    const double cpu = (at_end.cpu_seconds - phase.cpu0.cpu_seconds) / span * 100.0;
    const double per_hero =
        heroes > 0 ? double(at_end.rss_bytes - empty.rss_bytes) / heroes / 1024.0 : 0.0;
    std::printf(
        "[swarm] steady %.0f s: heroes %d-%d; tick ms median %.2f, worst period p99 %.2f, max "
        "%.2f, %" PRId64 " of %" PRId64
        " ticks over 25 ms; processor time per tick median %.2f, worst period p99 %.2f, max "
        "%.2f; run p99 %.2f (server, joining included); snapshots/s %.0f, messages/s %.0f, %.1f "
        "MB/s; bytes/snapshot median %.0f max "
        "%" PRId64
        "; server CPU %.1f %% of a core; RSS %.1f MB, %.1f KB per hero beyond the empty server\n",
        span, phase.heroes_min, phase.heroes_max, median(phase.tick_medians), phase.tick_p99_worst,
        phase.tick_max, phase.ticks_over, phase.ticks, median(phase.cpu_medians),
        phase.cpu_p99_worst, phase.cpu_max, last.run_tick_p99, median(phase.snaps_per_s),
        median(phase.messages_per_s), median(phase.mb_per_s), median(phase.snap_medians),
        phase.snap_max, cpu, double(at_end.rss_bytes) / 1e6, per_hero);
    // Subtracting gaps0 leaves the gaps counted since the steady phase began. The quantile for 1.0
    // is the upper edge of the highest bucket with a count, so 1000 ms stands for 999 ms or more.
    const auto gaps = gap_counts(count);
    std::printf(
        "[swarm] steady: tick start to start ms median %.1f, worst period p99 %.1f, max %.1f, "
        "%" PRId64 " over 60 ms; %" PRId64
        " ticks skipped; main thread busy median %.0f %% (ticks %.0f %%, reading %.0f %%, "
        "sending %.0f %%); %.1f kB/s to each player (median of periods); a player's snapshot "
        "gaps median %.0f ms, p99 %.0f ms, max %.0f ms\n",
        median(phase.interval_medians), phase.interval_p99_worst, phase.interval_max,
        phase.intervals_late, phase.skipped, median(phase.busy), median(phase.in_ticks),
        median(phase.reading), median(phase.sending), median(phase.kb_per_player),
        gap_quantile(phase.gaps0, gaps, 0.5), gap_quantile(phase.gaps0, gaps, 0.99),
        gap_quantile(phase.gaps0, gaps, 1.0));
    // Heroes gather items as they play, and every item is a record of its own: memory per hero
    // is given with the items they held.
    auto kb_per_hero = [&](const ProcSample& p, int n) {
      return n > 0 ? double(p.rss_bytes - empty.rss_bytes) / n / 1024.0 : 0.0;
    };
    auto items_per_hero = [](int64_t items, int n) { return n > 0 ? double(items) / n : 0.0; };
    // The program's own code pages come in as code runs for the first time; they are the same
    // for ten heroes or a thousand, so anonymous memory (heap, stacks) is given as well.
    auto anon_kb_per_hero = [&](const ProcSample& p, int n) {
      return n > 0 ? double(p.anon_bytes - empty.anon_bytes) / n / 1024.0 : 0.0;
    };
    std::printf(
        "[swarm] memory beyond the empty server: %.1f KB per hero when the steady phase "
        "began (anonymous %.1f KB; items each: %.1f held, %.1f on the ground), %.1f KB at "
        "the end (anonymous %.1f KB; %.1f held, %.1f on the ground)\n",
        kb_per_hero(phase.cpu0, phase.heroes0), anon_kb_per_hero(phase.cpu0, phase.heroes0),
        items_per_hero(phase.items0, phase.heroes0), items_per_hero(phase.ground0, phase.heroes0),
        per_hero, anon_kb_per_hero(at_end, heroes), items_per_hero(last.items, heroes),
        items_per_hero(last.ground_items, heroes));
  } else {
    std::printf("[swarm] no steady phase was measured (run longer than joining + --warmup)\n");
  }
  std::fflush(stdout);
  // Joins tried again after a busy answer and position corrections do not spoil the result, but
  // one unreadable snapshot does. The server's own dropped count is looked at only if a status
  // line arrived.
  const bool clean = !server_gone && exit_status == 0 && count.failed.load() == 0 &&
                     count.refused.load() == 0 && count.dropped.load() == 0 &&
                     count.bad_snapshots.load() == 0 && count.joined.load() == uint64_t(bots_n) &&
                     (!have_status || last.dropped == 0);
  return clean ? 0 : 1;
}
