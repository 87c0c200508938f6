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
  held,     // unfinished messages over the server's shared cap
  error,    // anything else: reset, refused, TLS failure, bad handshake
};

struct WsStatus {
  WsEnd end = WsEnd::none;
  std::string text;
  // A finished write of a server connection: the bytes it put on the wire, frame heads
  // included (0 where not known).
  size_t wire_bytes = 0;
  bool ok() const { return end == WsEnd::none; }
};

// What a server connection asks of the server before it spends on its peer's behalf.
struct WsGuard {
  // A ping or pong arrived (a call of the budget); reply_bytes is what answering it would
  // queue. False: the server has dropped the connection.
  std::function<bool(size_t reply_bytes)> control;
  // The bytes this connection holds for unfinished messages went from `before` to `after`.
  // False: all connections together would hold too much, and this one ends (WsEnd::held).
  std::function<bool(size_t before, size_t after)> hold;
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
  // Client side, before async_connect: offers per-message compression (permessage-deflate) in
  // the upgrade; the server may take it or not.
  virtual void offer_deflate() {}
  virtual void start_reading(ReadHandler on_message) = 0;
  // One write at a time; the bytes are kept alive until it completes.
  virtual void async_write(SharedBytes bytes, DoneHandler done) = 0;
  // Several whole binary messages in order, as one write in flight; done once when all are
  // written or at the first error. The server's connections send them with one gather write.
  virtual void async_write_all(std::vector<OutMessage> messages, DoneHandler done) = 0;
  // Server side: the peer agreed to per-message compression.
  virtual bool compresses() const { return false; }
  // Compresses the messages (in place) where the peer agreed to it; a message left open is
  // looked at when it is written. It touches nothing but the stream's compressor, so it may run
  // on another thread beside the stream's other calls, one batch at a time, and the messages
  // must then be written in this order before the next batch is compressed.
  virtual void compress(std::vector<OutMessage>& messages) { (void)messages; }
  // The closing handshake, bounded by the handshake timeout.
  virtual void async_close(DoneHandler done) = 0;
  // Cuts the socket: every pending operation completes with an error.
  virtual void close_now() = 0;
  virtual std::string remote_address() const = 0;

  // Server side only; client streams keep none of this.
  // Reads the upgrade request and answers it with `status` (e.g. "503 Service Unavailable"),
  // within `seconds`; done reports the end.
  virtual void async_refuse(const char* status, double seconds, DoneHandler done) {
    (void)status, (void)seconds;
    done({WsEnd::error, "refused"});
  }
  virtual void set_guard(WsGuard guard) { (void)guard; }
  // Bytes of the stream's own frames (pongs, pings, the close frame) not yet written.
  virtual size_t own_queued() const { return 0; }
  // Seconds the write now in progress has waited for the socket to take it (0 when none).
  virtual double write_waiting() const { return 0.0; }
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
