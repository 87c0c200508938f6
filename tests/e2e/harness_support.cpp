/*
 * Runs the program as a child process and plays against it from the test process. Both ways of
 * starting it rebuild the environment, fork, and drain the child's output on a thread of their
 * own. For a server, that thread cuts the output into lines under a mutex, and the constructor
 * waits on those lines to learn the port. The port goes into the URL that clients connect to. A
 * client's handlers append what arrives to plain vectors, and its waits run the shared event loop
 * until a condition on those vectors holds.
 */
#include "e2e/harness_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace wz::e2e {

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env,
                       const std::vector<std::string>& drop, double timeout_seconds,
                       const std::string& binary) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string_view var(*e);
    std::string_view name = var.substr(0, var.find('='));
    if (name.starts_with("WZ_")) continue;
    if (std::find(drop.begin(), drop.end(), name) != drop.end()) continue;
    vars.emplace_back(var);
  }
  // A name in `env` that the caller's environment also holds appears twice, unless it starts with
  // WZ_ or is listed in `drop`.
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers reach into the strings of `vars`, so nothing may be added to it from here until
  // execve.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s = {binary};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  ProgramRun run;
  int out[2];
  // The pipe's own descriptors close at execve, while the copies made by dup2 stay open as the
  // child's output.
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execve(binary.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // process.
    _exit(127);
  }
  // While the parent holds a write end, the reader would never see the end of the output.
  close(out[1]);
  // Drained alongside the wait: a child that fills the pipe would otherwise block in write and run
  // into the timeout.
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.output.append(buf, size_t(n));
  });
  const auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (seconds_since(t0) > timeout_seconds) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The reader appends to run.output without a lock, so it must have ended before the result is
  // returned.
  reader.join();
  close(out[0]);
  // An exit with code 3 arrives as the wait status 768, and WEXITSTATUS turns it back into 3.
  run.status = status == -1 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return run;
}

ServerProcess::ServerProcess(ServerArgs args, std::map<std::string, std::string> env) {
  if (auto given = env.find("WZ_DATA"); given != env.end()) {
    dir_ = given->second;
    own_dir_ = false;
  } else {
    char tmpl[] = "/tmp/wz_e2e_XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why the template is a local array and
    // not a literal.
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    dir_ = tmpl;
    env["WZ_DATA"] = dir_;
  }

  // The child's environment, built before the fork: the caller's own, without any developer
  // switch of its own (WZ_*), plus the ones this test gives.
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "WZ_", 3) != 0) vars.emplace_back(*e);
  for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_s = {args.binary, "--server"};
  argv_s.insert(argv_s.end(), args.list.begin(), args.list.end());
  // Port 0 lets the system pick a free port, so servers running side by side don't collide; the
  // real number is read from the output below.
  for (const char* a : {"--port", "0", "--bind", "127.0.0.1"}) argv_s.emplace_back(a);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Standard input is a pipe of its own: the console's commands (never the test runner's
  // terminal).
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The reader thread of another server may hold the heap's lock at the moment of the fork, so the
  // child makes plain system calls here and allocates nothing.
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    dup2(in[0], STDIN_FILENO);
    close(out[0]);
    close(out[1]);
    close(in[0]);
    close(in[1]);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  console_ = in[1];
  // The descriptor is handed over by value: read_output owns it and closes it.
  reader_ = std::thread([this, fd = out[0]] { read_output(fd); });

  const std::string mark = "[server] listening on ";
  if (!wait_for_line(mark, 20.0)) {
    // A constructor that throws gets no destructor call, so the child must be ended and the reader
    // joined here; destroying a joinable thread would terminate the test program.
    stop();
    throw std::runtime_error("the server did not start listening");
  }
  // The server's lines may carry a time stamp and level before the text.
  for (const auto& line : lines())
    if (size_t at = line.find(mark); at != std::string::npos)
      port_ = std::atoi(line.c_str() + at + mark.size());
  // atoi gives 0 when no digits follow the mark, which counts as a failure just like a missing OK.
  if (port_ <= 0 || !has_line(": OK")) {
    stop();
    throw std::runtime_error("the server could not listen");
  }
}

// The server is stopped before its folder is removed, so it can't write there meanwhile. After an
// earlier stop() the call returns at once. The error code keeps a failed removal from throwing out
// of the destructor.
ServerProcess::~ServerProcess() {
  stop();
  if (console_ >= 0) ::close(console_);
  if (reader_.joinable()) reader_.join();
  std::error_code ec;
  if (own_dir_) std::filesystem::remove_all(dir_, ec);
}

// A read can end in the middle of a line, so the rest waits in `pending`: "ab\ncd" records "ab"
// and keeps "cd" until its newline comes. Text without a final newline is not recorded.
void ServerProcess::read_output(int fd) {
  std::string pending;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, size_t(n));
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
  }
  ::close(fd);
}

bool ServerProcess::console(const std::string& line) {
  ::signal(SIGPIPE, SIG_IGN);  // a server that has gone answers with an error, not a signal
  const std::string text = line + "\n";
  size_t done = 0;
  // A pipe may take just part of the text, so the loop goes on from `done`. Without an open
  // console nothing is written and the result is false, since the text holds at least the newline.
  while (console_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(console_, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return done == text.size();
}

// Returns a copy, so that the caller can go through it while the reader adds lines.
std::vector<std::string> ServerProcess::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool ServerProcess::has_line(const std::string& part) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& l : lines_)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Lines printed before the call count too, so a repeated message needs a more specific `part`.
bool ServerProcess::wait_for_line(const std::string& part, double timeout_seconds) const {
  auto t0 = std::chrono::steady_clock::now();
  while (seconds_since(t0) < timeout_seconds) {
    if (has_line(part)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look for a line that came during the final sleep.
  return has_line(part);
}

int ServerProcess::stop(double timeout_seconds, int signal) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal);
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  int result = -1;
  for (;;) {
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    // After the forced kill the blocking waitpid collects the child, and `result` keeps its -1.
    if (seconds_since(t0) > timeout_seconds) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Forgetting the process id makes a second stop() harmless: the number could belong to another
  // process by then.
  pid_ = -1;
  // Once the reader has ended, lines() holds the server's last words as well.
  if (reader_.joinable()) reader_.join();
  return result;
}

json ServerProcess::read_file(const std::string& relative) const {
  std::ifstream in(dir_ + "/" + relative);
  if (!in) return json();
  // Parsing is told not to throw: broken text gives a discarded value, which is_discarded() tells
  // apart from the null of a missing file.
  return json::parse(in, nullptr, false);
}

bool ServerProcess::file_exists(const std::string& relative) const {
  return std::filesystem::exists(dir_ + "/" + relative);
}

bool ServerProcess::wait_for_file(const std::string& relative, double timeout_seconds) const {
  auto t0 = std::chrono::steady_clock::now();
  while (seconds_since(t0) < timeout_seconds) {
    if (file_exists(relative)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return file_exists(relative);
}

// ---- client ---------------------------------------------------------------------------------

TestClient::TestClient(EventLoop& loop) : net(loop), loop_(loop) {
  net.connected_ok.connect([this] { connected = true; });
  net.disconnected.connect([this] { closed = true; });
  net.welcomed.connect([this](int64_t id, const json& data) {
    my_id = id;
    welcome = data;
  });
  net.snapshot_received.connect([this](const json& s) { snapshots.push_back(s); });
  net.event_received.connect([this](const json& e) { events.push_back(e); });
}

bool TestClient::connect(const std::string& url, double timeout_seconds) {
  bool failed = false;
  net.connection_failed.connect([&failed] { failed = true; });
  if (!net.connect_to(url).ok()) return false;
  // A refused connection ends the wait too, instead of using up the whole timeout.
  loop_.run_until([&] { return connected || failed; }, timeout_seconds);
  return connected;
}

std::vector<json> TestClient::of_type(const std::string& type) const {
  std::vector<json> out;
  for (const auto& e : events)
    if (e.value("t", "") == type) out.push_back(e);
  return out;
}

bool TestClient::wait_events(const std::string& type, size_t count, double timeout_seconds) {
  return loop_.run_until([&] { return of_type(type).size() >= count; }, timeout_seconds);
}

// The count includes earlier snapshots: to wait for two fresh ones, pass snapshots.size() + 2.
bool TestClient::wait_snapshots(size_t count, double timeout_seconds) {
  return loop_.run_until([&] { return snapshots.size() >= count; }, timeout_seconds);
}

bool TestClient::wait_welcome(double timeout_seconds) {
  return loop_.run_until([&] { return !welcome.is_null(); }, timeout_seconds);
}

bool TestClient::wait_closed(double timeout_seconds) {
  return loop_.run_until([&] { return closed; }, timeout_seconds);
}

// The reference points into `snapshots` and may dangle once the loop runs again and another one is
// added; copy what must outlast that.
const json& TestClient::last_snapshot() const {
  static const json none;
  return snapshots.empty() ? none : snapshots.back();
}

// With 7 snapshots recorded it waits for the 8th, but returns the newest, which is a later one if
// several arrived together.
json TestClient::next_me(double timeout_seconds) {
  size_t have = snapshots.size();
  if (!wait_snapshots(have + 1, timeout_seconds)) return json();
  return snapshots.back()["me"];
}

}  // namespace wz::e2e
