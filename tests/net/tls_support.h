#pragma once
// Test certificates made on the fly, and a small TLS front that forwards to a plain server, as
// the TLS proxy in front of a real server does.
#include <atomic>
#include <string>
#include <thread>

namespace wz::test {

struct TestPki {
  std::string dir;                    // temporary folder with the files below
  std::string ca_file;                // the test authority's certificate (PEM)
  std::string good_cert, good_key;    // "localhost" and 127.0.0.1, signed by the authority
  std::string wrong_cert, wrong_key;  // "wrong.example", signed by the authority
  std::string self_cert, self_key;    // "localhost", signed by itself
  bool ok = false;
};
TestPki make_test_pki();

// Accepts TLS connections on a free loopback port and pipes each to 127.0.0.1:backend_port.
class TlsFront {
 public:
  TlsFront(const std::string& cert, const std::string& key, int backend_port);
  ~TlsFront();
  int port() const { return port_; }
  bool ok() const { return listen_fd_ >= 0; }

 private:
  void serve();
  int listen_fd_ = -1;
  int port_ = 0;
  int backend_port_;
  void* ctx_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace wz::test
