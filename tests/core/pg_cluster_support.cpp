#include "core/pg_cluster_support.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace wz::test {

namespace fs = std::filesystem;

namespace {

// initdb and postgres: on the PATH, else in Debian's versioned folder (the newest one).
std::string find_binaries() {
  if (const char* path = std::getenv("PATH")) {
    std::string p = path;
    for (size_t start = 0; start <= p.size();) {
      size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      const std::string dir = p.substr(start, end - start);
      // The real folder: a link on the PATH points into Debian's versioned one.
      std::error_code ec;
      const fs::path real = fs::canonical(dir + "/initdb", ec);
      if (!dir.empty() && !ec && ::access(real.c_str(), X_OK) == 0)
        return real.parent_path().string();
      start = end + 1;
    }
  }
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string bin = it->path().string() + "/bin";
    if (::access((bin + "/initdb").c_str(), X_OK) == 0) found.push_back(bin);
  }
  // Versions as numbers: 9.6 before 15.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return std::atof(fs::path(a).parent_path().filename().c_str()) <
           std::atof(fs::path(b).parent_path().filename().c_str());
  });
  return found.empty() ? std::string() : found.back();
}

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) ::close(fd);
  return port > 0 ? port : 55432;
}

}  // namespace

PgCluster::PgCluster() {
  bin_ = find_binaries();
  if (!bin_.empty() && ::access((bin_ + "/postgres").c_str(), X_OK) != 0) bin_.clear();
  if (bin_.empty()) {
    why_ =
        "PostgreSQL's server programs (initdb, postgres) are not installed: tools/install-deps "
        "installs them (Debian package postgresql)";
    return;
  }
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) {
      why_ = "running as root, and there is no user 'postgres' to run the test cluster as";
      return;
    }
    owner_uid_ = int(pw->pw_uid);
    owner_gid_ = int(pw->pw_gid);
  }
  char templ[] = "/tmp/wzpg-XXXXXX";
  if (!::mkdtemp(templ)) {
    why_ = "cannot make a temporary folder for the test cluster";
    return;
  }
  dir_ = templ;
  socket_dir_ = dir_;
  if (owner_uid_ >= 0 && ::chown(dir_.c_str(), uid_t(owner_uid_), gid_t(owner_gid_)) != 0) {
    why_ = "cannot hand the test cluster's folder to the user postgres";
    return;
  }
  ::chmod(dir_.c_str(), 0755);
  port_ = free_port();
  std::string out;
  // No fsync anywhere: the cluster lives for one test program.
  if (!run_as_owner({bin_ + "/initdb", "-D", dir_ + "/data", "-A", "trust", "-U", "wz", "-N", "-E",
                     "UTF8", "--no-locale"},
                    out)) {
    why_ = "initdb failed: " + out;
    return;
  }
  if (!start()) why_ = "the test cluster did not start: see " + dir_ + "/log";
}

PgCluster::~PgCluster() {
  if (running_) stop();
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

PgCluster& PgCluster::shared() {
  static PgCluster cluster;
  return cluster;
}

int PgCluster::spawn_as_owner(const std::vector<std::string>& args, const std::string& log) {
  const pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child != 0) return int(child);
  if (owner_uid_ >= 0 && (::setgid(gid_t(owner_gid_)) != 0 || ::setuid(uid_t(owner_uid_)) != 0))
    ::_exit(126);
  // After the change of user, which clears it: the cluster goes when the test program goes.
  ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
  if (::getppid() != parent) ::_exit(126);
  if (::chdir(dir_.c_str()) != 0) ::_exit(126);
  FILE* f = std::fopen(log.c_str(), "a");
  if (f) {
    ::dup2(fileno(f), 1);
    ::dup2(fileno(f), 2);
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

bool PgCluster::run_as_owner(const std::vector<std::string>& args, std::string& output) {
  const std::string log = dir_ + "/run.out";
  fs::remove(log);
  const int child = spawn_as_owner(args, log);
  if (child < 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PgCluster::start() {
  server_pid_ = spawn_as_owner(
      {bin_ + "/postgres", "-D", dir_ + "/data", "-k", socket_dir_, "-p", std::to_string(port_),
       "-c", "listen_addresses=", "-F", "-c", "max_connections=60"},
      dir_ + "/log");
  if (server_pid_ < 0) return false;
  // Up once it answers; a server that exits early has failed.
  const std::string probe = url("postgres");
  for (int i = 0; i < 600; ++i) {
    if (PQping(probe.c_str()) == PQPING_OK) return running_ = true;
    int status = 0;
    if (::waitpid(server_pid_, &status, WNOHANG) == server_pid_) break;
    ::usleep(100 * 1000);
  }
  ::kill(server_pid_, SIGQUIT);
  ::waitpid(server_pid_, nullptr, 0);
  server_pid_ = -1;
  return false;
}

bool PgCluster::stop() {
  running_ = false;
  if (server_pid_ < 0) return false;
  // Fast shutdown: sessions end, the server writes its checkpoint and exits.
  ::kill(server_pid_, SIGINT);
  int status = 0;
  while (::waitpid(server_pid_, &status, 0) < 0 && errno == EINTR) {
  }
  server_pid_ = -1;
  return true;
}

std::string PgCluster::url(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + socket_dir_ + "&port=" + std::to_string(port_) +
         "&user=wz";
}

std::string PgCluster::new_database() {
  const std::string name = "wz_test_" + std::to_string(++databases_);
  PGconn* pg = PQconnectdb(url("postgres").c_str());
  if (PQstatus(pg) == CONNECTION_OK) PQclear(PQexec(pg, ("CREATE DATABASE " + name).c_str()));
  PQfinish(pg);
  return url(name);
}

bool eventually(const std::function<bool()>& ok, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ok();
}

std::map<std::string, std::string> folder_files(const std::string& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().filename() == ".lock") continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace wz::test
