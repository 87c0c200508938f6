#pragma once
// A small HTTP/1.1 endpoint beside the game port for operators' tools: each connection sends one
// GET request and gets one answer, then the connection closes. It runs on the server's event
// loop, so a handler sees the world between ticks; requests are bounded in size, time and
// number so that a scraper (or someone posing as one) cannot slow the tick.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/event_loop.h"
#include "net/net_types.h"

namespace wz {

struct HttpReply {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
};

class HttpEndpoint {
 public:
  static constexpr size_t MAX_REQUEST = 8192;
  static constexpr int MAX_OPEN = 16;
  static constexpr double REQUEST_TIMEOUT = 3.0;

  // The answer for a GET of `path` (without the query); HEAD gets the same without the body.
  using Handler = std::function<HttpReply(std::string_view path)>;

  HttpEndpoint(EventLoop& loop, Handler handler);
  ~HttpEndpoint();
  HttpEndpoint(const HttpEndpoint&) = delete;
  HttpEndpoint& operator=(const HttpEndpoint&) = delete;

  // Listens on a numeric address (port 0: the system picks one, port() tells it).
  NetResult start(const std::string& bind_address, int port);
  int port() const;
  void stop();

  // Requests answered and refused (malformed, too large, too slow, too many at once).
  uint64_t answered() const;
  uint64_t refused() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

// The request line's method and path of a complete request head; false for anything that is not
// "METHOD /path HTTP/1.x".
bool parse_request_line(std::string_view head, std::string& method, std::string& path);
// A whole HTTP/1.1 answer with its length and "Connection: close".
std::string format_reply(const HttpReply& reply, bool with_body);

}  // namespace wz
