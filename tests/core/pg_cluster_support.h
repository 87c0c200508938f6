#pragma once
// A throwaway PostgreSQL cluster for tests: initdb in a temporary folder, the server on a Unix
// socket of its own (no TCP), stopped and removed afterwards. Run as root, the cluster belongs
// to the "postgres" user, since the server refuses to run as root. The server is a child that
// dies with the test program, however that ends. Where the binaries are
// missing, `available()` is false and `why()` says so, for a clear skip.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wz::test {

class PgCluster {
 public:
  // Starts a cluster (taking about two seconds); check available().
  PgCluster();
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // One cluster for the whole test program, started on first use, stopped at its exit.
  static PgCluster& shared();

  bool available() const { return running_; }
  const std::string& why() const { return why_; }

  // A new empty database; its postgresql:// URL.
  std::string new_database();
  // The URL of a database of this cluster.
  std::string url(const std::string& database) const;
  // Stops the server (fast shutdown) and starts it again on the same socket.
  bool stop();
  bool start();

 private:
  // Runs a program as the cluster's owner: to its end (wait), or in the background (its pid).
  int spawn_as_owner(const std::vector<std::string>& args, const std::string& log);
  bool run_as_owner(const std::vector<std::string>& args, std::string& output);

  std::string dir_, socket_dir_, bin_;
  int port_ = 0;
  int server_pid_ = -1;
  int owner_uid_ = -1, owner_gid_ = -1;
  bool running_ = false;
  std::string why_;
  int databases_ = 0;
};

// Waits until ok() holds, for at most `seconds`, looking every 50 ms.
bool eventually(const std::function<bool()>& ok, double seconds = 15.0);
// Every regular file under root but the lock file, by its path relative to root, with its bytes.
std::map<std::string, std::string> folder_files(const std::string& root);

}  // namespace wz::test
