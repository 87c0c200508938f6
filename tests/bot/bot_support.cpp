/*
 * Starts child processes and collects what they print. spawn connects both output streams of the
 * child to one non-blocking pipe, and drain empties that pipe into a string. run_program and
 * ServerChild both poll in steps of 10 ms against a steady clock: the first until the child exits,
 * the second until the server has printed its port.
 */
#include "bot/bot_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace wz::bottest {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Returns the child's pid, or -1 when no pipe or process could be made; out_fd is the read end,
// which the caller must close. execv does no PATH search, so argv[0] has to be a path.
int spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          int& out_fd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    // This runs after the fork, so the test process keeps its own environment.
    for (const auto& [k, v] : env) {
      if (v.empty())
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    // Reached when execv fails. The message goes into the pipe and so into the collected output;
    // _exit avoids running the exit handlers copied from the test process.
    std::fprintf(stderr, "cannot run %s\n", args[0]);
    ::_exit(127);
  }
  ::close(fds[1]);
  // Non-blocking, because a read that waits for a silent child would keep the callers from
  // checking their time limit.
  out_fd = fds[0];
  ::fcntl(out_fd, F_SETFL, ::fcntl(out_fd, F_GETFL) | O_NONBLOCK);
  return pid;
}

// Stops both at the end of the stream (0) and when nothing is waiting (-1), so it can be called at
// any moment.
void drain(int fd, std::string& out) {
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return;
    out.append(buf, size_t(n));
  }
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env, double timeout_seconds) {
  RunResult r;
  int fd = -1;
  const int pid = spawn(argv, env, fd);
  if (pid <= 0) return r;
  const auto until = Clock::now() + std::chrono::duration<double>(timeout_seconds);
  int status = 0;
  for (;;) {
    // Emptying the pipe in each round keeps a talkative child from blocking on a full one.
    drain(fd, r.output);
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // Picks up what the child wrote between the last drain and its exit.
      drain(fd, r.output);
      r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (Clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.output += "\n(killed: took longer than the test allows)\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
  return r;
}

TempDir::TempDir() {
  // A writable array, since mkdtemp puts the final name in place of the X characters.
  char tmpl[] = "/tmp/wz_bot_test_XXXXXX";
  if (::mkdtemp(tmpl)) path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

// Port 0 lets the system choose a free port, which is then read from the server's output. If that
// takes over 20 s, port_ stays 0 and running() is false.
ServerChild::ServerChild() {
  pid_ = spawn({program(), "--server", "--port", "0", "--bind", "127.0.0.1"},
               {{"WZ_DATA", data_.path()}}, fd_);
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (pid_ > 0 && Clock::now() < until) {
    drain(fd_, out_);
    const size_t at = out_.find("[server] listening on ");
    // Waits for the end of the line too: a partial read could hold 40 of 40123.
    if (at != std::string::npos && out_.find('\n', at) != std::string::npos) {
      std::sscanf(out_.c_str() + at, "[server] listening on %d", &port_);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Asks with SIGTERM, waits up to 10 s and then kills. The data folder is a member and goes after
// this body, when the process has ended.
ServerChild::~ServerChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
      if (Clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (fd_ >= 0) ::close(fd_);
}

std::string ServerChild::output() {
  drain(fd_, out_);
  return out_;
}

std::string program() {
  return WZ_BINARY;
}

std::string swarm_program() {
  return (fs::path(WZ_BINARY).parent_path() / "wz_swarm").string();
}

}  // namespace wz::bottest
