/*
 * Runs a server binary as a child process and turns its printed output into figures. start() forks
 * the child with its output on a pipe and waits for the line that names the port. After that
 * poll(), alive() and stop() all work on the same pid_ and pipe, and the first two return without
 * waiting. Whatever arrives goes through read_lines(), which cuts it into lines, keeps most of
 * them in lines_ and hands the status lines to parse_status_line(). sample_process() stands apart
 * and reads the load of a process from /proc.
 */
#include "swarm/swarm_server.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace wz::swarm {

namespace fs = std::filesystem;

// Fills `o` from one line by matching it against the server's exact wording, so a changed word in
// that print stops the match there and lowers the count. Some figures go straight into `o`, which
// may therefore be partly filled when the result is false; read_lines() passes a fresh one for
// each line.
bool parse_status_line(const std::string& line, ServerStatusLine& o) {
  const size_t at = line.find("[server] status: ");
  if (at == std::string::npos) return false;
  long long ticks, over, period_skipped, run_ticks, run_over, skipped, snaps, snap_med, snap_max,
      run_snaps, run_snap_max, refused, dropped, items = 0, ground = 0, late = 0;
  const int n = std::sscanf(
      line.c_str() + at,
      "[server] status: %d heroes, %d of %d monsters awake, %d connections; tick ms median %lf "
      "p99 %lf max %lf (%lld ticks, %lld over 25 ms, %lld skipped); run: tick p99 %lf max %lf "
      "(%lld "
      "ticks, "
      "%lld over 25 ms, %lld skipped); snapshots %lld, bytes median %lld max %lld; run: %lld "
      "snapshots, bytes mean %lf max %lld; refused %lld, dropped %lld, %lf snapshots/s, %lf "
      "messages/s, %lf MB/s out; tick cpu ms median %lf p99 %lf max %lf; items held %lld, on the "
      "ground %lld; tick start to start ms median %lf p99 %lf max %lf (%lld over 60 ms); main "
      "thread busy %lf %%: ticks %lf %%, reading %lf %%, sending %lf %%",
      &o.heroes, &o.awake, &o.monsters, &o.connections, &o.tick_median, &o.tick_p99, &o.tick_max,
      &ticks, &over, &period_skipped, &o.run_tick_p99, &o.run_tick_max, &run_ticks, &run_over,
      &skipped, &snaps, &snap_med, &snap_max, &run_snaps, &o.run_snap_mean, &run_snap_max, &refused,
      &dropped, &o.snaps_per_second, &o.messages_per_second, &o.megabytes_per_second, &o.cpu_median,
      &o.cpu_p99, &o.cpu_max, &items, &ground, &o.interval_median, &o.interval_p99, &o.interval_max,
      &late, &o.busy, &o.in_ticks, &o.reading, &o.sending);
  // The first 24 fields, up to snapshots/s, are required. The later groups are optional and judged
  // by how far the match came: 29 means the line ended after the tick cpu figures, 31 adds the two
  // item counts, 35 the late intervals and 39 the main thread's shares.
  if (n < 24) return false;
  // Searched for on its own, because this text is not part of the format above. The parts count
  // only when all nine numbers were read.
  const size_t parts = line.find("by part: ", at);
  o.has_parts =
      parts != std::string::npos &&
      std::sscanf(line.c_str() + parts,
                  "by part: logins and entries %lf / %lf / %lf, world %lf / %lf / %lf, snapshot "
                  "rounds %lf / %lf / %lf",
                  &o.answers[0], &o.answers[1], &o.answers[2], &o.world[0], &o.world[1],
                  &o.world[2], &o.snapshot_rounds[0], &o.snapshot_rounds[1],
                  &o.snapshot_rounds[2]) == 9;
  o.period_skipped = period_skipped;
  o.items = n >= 30 ? items : 0;
  o.ground_items = n >= 31 ? ground : 0;
  o.has_intervals = n >= 39;
  o.intervals_late = n >= 35 ? late : 0;
  o.ticks = ticks;
  o.ticks_over = over;
  o.run_ticks = run_ticks;
  o.run_ticks_over = run_over;
  o.skipped = skipped;
  o.snapshots = snaps;
  o.snap_median = snap_med;
  o.snap_max = snap_max;
  o.run_snapshots = run_snaps;
  o.run_snap_max = run_snap_max;
  o.refused = refused;
  o.dropped = dropped;
  return true;
}

// The order matters: the child must be gone before its data folder is removed, and the pipe stays
// open until then because stop() keeps emptying it. The error_code form keeps a failed removal
// from throwing out of the destructor.
SwarmServer::~SwarmServer() {
  if (pid_ > 0) stop(5.0);
  if (fd_ >= 0) ::close(fd_);
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool SwarmServer::start(const std::string& binary, double status_every, int core,
                        const std::map<std::string, std::string>& env) {
  char tmpl[] = "/tmp/wz_swarm_XXXXXX";
  if (!::mkdtemp(tmpl)) {
    why_ = "cannot make a temporary data folder";
    return false;
  }
  // Noted at once, so the destructor removes the folder even if a later step fails.
  dir_ = tmpl;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    why_ = "cannot make a pipe";
    return false;
  }
  const std::string status = std::to_string(status_every);
  const pid_t pid = ::fork();
  if (pid < 0) {
    why_ = "cannot fork";
    return false;
  }
  // In the child both output streams go into the pipe, so an exec failure printed below also
  // reaches the parent as an ordinary line.
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::setenv("WZ_DATA", dir_.c_str(), 1);
    // Set after WZ_DATA, so an entry of the same name in `env` replaces the temporary folder.
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    if (core >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      ::sched_setaffinity(0, sizeof set, &set);
    }
    ::execl(binary.c_str(), binary.c_str(), "--server", "--port", "0", "--bind", "127.0.0.1",
            "--status", status.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl() failed, since on success it does not return. _exit() then ends the
    // child without running the exit handlers and buffer flushes it inherited from the parent.
    std::fprintf(stderr, "cannot run %s: %s\n", binary.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  // From here the child belongs to this object: if a later step returns false, stop() or the
  // destructor still ends it. The parent closes its copy of the write end, since otherwise the
  // pipe could never report end of file.
  pid_ = pid;
  ::close(pipe_fds[1]);
  fd_ = pipe_fds[0];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    read_lines(nullptr);
    // The child was asked for port 0, so the real number is known only from its own line, for
    // instance 40123 out of "[server] listening on 40123". The same line must also hold ": OK".
    for (const std::string& l : lines_) {
      int port = 0;
      const size_t at = l.find("[server] listening on ");
      if (at != std::string::npos &&
          std::sscanf(l.c_str() + at, "[server] listening on %d", &port) == 1) {
        if (l.find(": OK") == std::string::npos) {
          why_ = "the server could not listen: " + l;
          return false;
        }
        port_ = port;
        return true;
      }
    }
    if (!alive()) {
      why_ = "the server ended before it listened";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  why_ = "the server did not listen within 30 s";
  return false;
}

// Empties the pipe without waiting, then handles the complete lines. With a null `status` the
// status lines are not parsed, but their text still lands in lines_.
void SwarmServer::read_lines(std::vector<ServerStatusLine>* status) {
  if (fd_ < 0) return;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    // Ends on an empty pipe (-1 on a non-blocking descriptor) as well as on end of file (0).
    if (n <= 0) break;
    partial_.append(buf, size_t(n));
  }
  size_t start = 0;
  // A read may stop in the middle of a line. From "ab\ncd" the line "ab" is taken and "cd" stays
  // in partial_ until its newline arrives.
  for (size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = partial_.substr(start, nl - start);
    ServerStatusLine s;
    if (status && parse_status_line(line, s)) status->push_back(s);
    // Join and leave lines of a thousand heroes are not worth keeping.
    if (line.find("[server] join ") == std::string::npos &&
        line.find("[server] leave ") == std::string::npos)
      lines_.push_back(std::move(line));
  }
  partial_.erase(0, start);
}

std::vector<ServerStatusLine> SwarmServer::poll() {
  std::vector<ServerStatusLine> out;
  read_lines(&out);
  return out;
}

// Also collects the child once it has ended. pid_ then becomes -1, so a later stop() sends no
// signal to a number the system may have given to another process.
bool SwarmServer::alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

int SwarmServer::stop(double timeout_seconds) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    // Keeps the pipe moving while waiting: a child blocked on a full pipe could not finish its
    // shutdown.
    read_lines(nullptr);
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // Picks up what the child printed between the last read and its exit.
      read_lines(nullptr);
      // A child ended by a signal has no exit status and gives -1, the same as one that was not
      // running.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}

ProcSample sample_process(int pid) {
  ProcSample s;
  if (pid <= 0) return s;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it start behind the last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return s;
  // Skips the ')' and the space after it, so the first field read is number 3 of the stat line.
  // Fields 14 and 15 are user and system time in clock ticks.
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  const double hz = double(::sysconf(_SC_CLK_TCK));
  // With 100 ticks a second, 250 user and 50 system ticks make 3.0 seconds.
  s.cpu_seconds = double(utime + stime) / hz;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // /proc gives this in kB, so 2048 becomes 2097152 bytes. `ok` depends on this line alone:
    // without it the sample is not valid, even if the CPU time was read.
    if (line.rfind("VmRSS:", 0) == 0) {
      s.rss_bytes = std::strtoll(line.c_str() + 6, nullptr, 10) * 1024;
      s.ok = true;
    } else if (line.rfind("RssAnon:", 0) == 0) {
      s.anon_bytes = std::strtoll(line.c_str() + 8, nullptr, 10) * 1024;
    }
  }
  return s;
}

}  // namespace wz::swarm
