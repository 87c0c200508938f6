// The operator's endpoint beside the game port, scraped over real HTTP: the Prometheus text
// format with the figures of a world that has a hero in it, the health answer, and requests that
// are not what the endpoint serves.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

// Sends `request` as it stands and reads the answer until the server closes.
std::string http(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

std::string get(int port, const std::string& path) {
  return http(port, "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
}

int metrics_port(const ServerProcess& server) {
  const std::string mark = "metrics on http://127.0.0.1:";
  for (const auto& line : server.lines())
    if (size_t at = line.find(mark); at != std::string::npos)
      return std::atoi(line.c_str() + at + mark.size());
  return 0;
}

TEST(ServerMetrics, PrometheusTextAndHealthOverHttp) {
  ServerProcess server(ServerArgs{{"--metrics-port", "0"}}, {});
  ASSERT_TRUE(server.wait_for_line("metrics on http://", 10.0));
  const int port = metrics_port(server);
  ASSERT_GT(port, 0);
  EventLoop loop;
  TestClient a(loop);
  ASSERT_TRUE(a.connect(server.url()));
  a.net.c_join("Zahl", "mage", "", "pw12");
  ASSERT_TRUE(a.wait_welcome());
  ASSERT_TRUE(a.wait_snapshots(2));

  const std::string reply = get(port, "/metrics");
  ASSERT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
  const std::string body = reply.substr(reply.find("\r\n\r\n") + 4);
  // Every sample line is `name{labels} value` of a metric announced by HELP and TYPE before it
  // (a small value comes with a negative exponent: 9.6e-05).
  const std::regex sample(R"(^([a-z_]+)(\{[a-z_]+="[^"]*"\})? (-?[0-9.]+(e[+-]?[0-9]+)?)$)");
  std::map<std::string, double> values;
  std::set<std::string> typed;
  std::istringstream lines(body);
  std::string line;
  int samples = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("# TYPE ", 0) == 0) {
      typed.insert(line.substr(7, line.find(' ', 7) - 7));
      continue;
    }
    if (line.rfind("# HELP ", 0) == 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, sample)) << line;
    std::string family = m[1];
    for (const char* suffix : {"_bucket", "_sum", "_count"})
      if (!typed.count(family) && family.ends_with(suffix))
        family.resize(family.size() - std::string(suffix).size());
    EXPECT_TRUE(typed.count(family)) << line;
    if (!m[2].matched) values[m[1]] = std::stod(m[3]);
    ++samples;
  }
  EXPECT_GT(samples, 20);
  EXPECT_EQ(values["wz_heroes_online"], 1);
  EXPECT_EQ(values["wz_connections"], 1);
  EXPECT_EQ(values["wz_logins_total"], 1);
  EXPECT_GT(values["wz_tick_duration_seconds_count"], 0);
  EXPECT_GT(values["wz_tick_interval_seconds_count"], 0);
  EXPECT_GT(values["wz_tick_interval_seconds_sum"],
            0.04 * values["wz_tick_interval_seconds_count"]);
  EXPECT_GT(values["wz_main_thread_cpu_seconds_total"], 0);
  EXPECT_GT(values["wz_snapshots_total"], 0);
  EXPECT_GT(values["process_resident_memory_bytes"], 1e6);

  EXPECT_EQ(get(port, "/healthz"), std::string("HTTP/1.1 200 OK\r\n") +
                                       "Content-Type: text/plain; charset=utf-8\r\n"
                                       "Content-Length: 3\r\nCache-Control: no-store\r\n"
                                       "Connection: close\r\n\r\nok\n");
  EXPECT_EQ(get(port, "/nichts").rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_EQ(http(port, "POST /metrics HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 405", 0), 0u);
  EXPECT_EQ(http(port, "kaputt\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
  EXPECT_EQ(http(port, "GET /metrics HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n")
                .rfind("HTTP/1.1 431", 0),
            0u);
  // The game goes on meanwhile.
  EXPECT_TRUE(a.wait_snapshots(2));
}

}  // namespace
}  // namespace wz::e2e
