#pragma once
// Inside the network layer only: one WebSocket connection behind a plain interface, so that the
// heavy Beast templates are compiled in two files (plain, TLS) and nowhere else.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/event_loop.h"
#include "net/net_limits.h"
#include "net/net_types.h"
#include "net/ws_url.h"

namespace wz {

enum class WsEnd : uint8_t {
  none,     // no error
  closed,   // the peer closed the connection properly
  too_big,  // a message above the limit was announced
  timeout,  // a deadline passed (handshake, idle)
  aborted,  // this side cut the connection
  error,    // anything else: reset, refused, TLS failure, bad handshake
};

struct WsStatus {
  WsEnd end = WsEnd::none;
  std::string text;
  bool ok() const { return end == WsEnd::none; }
};

class WsStream {
 public:
  // data is valid only during the call; the handler is called once per message, and once more
  // with an error when reading ends.
  using ReadHandler = std::function<void(const WsStatus&, std::string_view data, bool binary)>;
  using DoneHandler = std::function<void(const WsStatus&)>;

  virtual ~WsStream() = default;
  // Server side: read and answer the upgrade request.
  virtual void async_accept(DoneHandler done) = 0;
  // Client side: resolve, connect, (TLS,) upgrade.
  virtual void async_connect(const WsUrl& url, DoneHandler done) = 0;
  virtual void start_reading(ReadHandler on_message) = 0;
  // One write at a time; the bytes are kept alive until it completes.
  virtual void async_write(SharedBytes bytes, DoneHandler done) = 0;
  // Several whole binary messages in order, as one write in flight; done once when all are
  // written or at the first error. The server's connections send them with one gather write.
  virtual void async_write_all(std::vector<OutMessage> messages, DoneHandler done) = 0;
  // The closing handshake, bounded by the handshake timeout.
  virtual void async_close(DoneHandler done) = 0;
  // Cuts the socket: every pending operation completes with an error.
  virtual void close_now() = 0;
  virtual std::string remote_address() const = 0;
};

class WsListener {
 public:
  // A TCP connection was taken; the stream still has to run async_accept.
  using AcceptHandler = std::function<void(const WsStatus&, std::shared_ptr<WsStream>)>;
  virtual ~WsListener() = default;
  virtual int port() const = 0;
  virtual void async_next(AcceptHandler on_accept) = 0;
  virtual void close() = 0;
};

std::unique_ptr<WsListener> open_ws_listener(EventLoop& loop, const std::string& bind_address,
                                             int port, const NetLimits& limits, NetResult& result);
std::shared_ptr<WsStream> make_plain_client_stream(EventLoop& loop, const NetLimits& limits);
std::shared_ptr<WsStream> make_tls_client_stream(EventLoop& loop, const NetLimits& limits);

}  // namespace wz
