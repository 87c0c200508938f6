#pragma once
// Child processes for the bot tests: the real server program on a free loopback port with a
// temporary data folder, and one-shot runs of the program (bot mode) or the swarm.
#include <map>
#include <string>
#include <vector>

namespace wz::bottest {

struct RunResult {
  int code = -1;       // exit status; -1 when killed for taking too long
  std::string output;  // standard output and error together
};

// Runs argv[0] with the arguments and extra environment (an empty value removes the variable);
// kills it after timeout_seconds.
RunResult run_program(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env, double timeout_seconds);

// A temporary folder, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ServerChild {
 public:
  ServerChild();
  ~ServerChild();
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/ws"; }
  const std::string& data_dir() const { return data_.path(); }
  // Everything printed so far.
  std::string output();

 private:
  TempDir data_;
  int pid_ = -1;
  int fd_ = -1;
  int port_ = 0;
  std::string out_;
};

// The program under test and the swarm beside it.
std::string program();
std::string swarm_program();

}  // namespace wz::bottest
