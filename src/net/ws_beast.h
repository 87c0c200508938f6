/*
 * Implements WsStream over a Beast WebSocket stream, for both the accepting and the connecting
 * side. An outgoing connection runs through async_connect, connect_tcp, the virtual secure() and
 * then upgrade(), and the first step that fails reports to the caller's handler and ends the
 * chain. After the handshake, start_reading keeps one read pending at a time and passes each whole
 * message to the stored handler. The handler of each pending operation holds a shared pointer to
 * the stream, so the object must be owned by a std::shared_ptr and outlives its operations.
 */
#pragma once
// Inside the network layer only, and only in ws_plain.cpp and ws_tls.cpp: the Beast WebSocket
// stream behind WsStream. Including this anywhere else costs a minute of compile time.
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "net/event_loop_impl.h"
#include "net/ws_stream.h"

namespace wz::ws_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// No error gives a default WsStatus. Codes without a category of their own stay WsEnd::error, and
// the message text is kept in either case.
inline WsStatus status_of(const beast::error_code& ec) {
  if (!ec) return {};
  WsEnd end = WsEnd::error;
  if (ec == websocket::error::closed)
    end = WsEnd::closed;
  else if (ec == websocket::error::message_too_big)
    end = WsEnd::too_big;
  else if (ec == beast::error::timeout)
    end = WsEnd::timeout;
  else if (ec == asio::error::operation_aborted)
    end = WsEnd::aborted;
  return {end, ec.message()};
}

inline std::chrono::steady_clock::duration seconds(double s) {
  return EventLoop::to_duration(s);
}

template <class Next>
class BeastWs : public WsStream, public std::enable_shared_from_this<BeastWs<Next>> {
 public:
  template <class... A>
  explicit BeastWs(const NetLimits& limits, A&&... next_args)
      : ws_(std::forward<A>(next_args)...), limits_(limits) {
    // Limits incoming messages only; a larger one ends the read with message_too_big, which
    // status_of turns into WsEnd::too_big.
    ws_.read_message_max(limits.max_message);
    ws_.binary(true);
    // Each write goes out as a single frame instead of being cut into pieces of the write buffer's
    // size.
    ws_.auto_fragment(false);
  }

  void async_accept(DoneHandler done) override {
    beast::error_code ec;
    // Asked for before the handshake, so the address is known even if that fails. If the socket
    // cannot tell, remote_ stays empty and accepting goes on.
    auto ep = beast::get_lowest_layer(ws_).socket().remote_endpoint(ec);
    if (!ec) remote_ = ep.address().to_string();
    set_timeouts();
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(beast::http::field::server, "wolkenzinn"); }));
    ws_.async_accept([self = this->shared_from_this(),
                      done = std::move(done)](beast::error_code ec) { done(status_of(ec)); });
  }

  void async_connect(const WsUrl& url, DoneHandler done) override {
    url_ = url;
    auto self = this->shared_from_this();
    // A literal address needs no lookup. If it does not parse, done runs before async_connect
    // returns, so callers must be ready for that.
    if (url.host_is_ip) {
      beast::error_code ec;
      auto address = asio::ip::make_address(url.host, ec);
      if (ec) return done(status_of(ec));
      tcp::endpoint ep(address, uint16_t(std::stoi(url.port)));
      connect_tcp(std::array<tcp::endpoint, 1>{ep}, std::move(done));
      return;
    }
    // Kept as a member so that close_now can cancel a lookup still under way.
    resolver_ = std::make_unique<tcp::resolver>(ws_.get_executor());
    resolver_->async_resolve(
        url.host, url.port,
        [self, done = std::move(done)](beast::error_code ec,
                                       tcp::resolver::results_type results) mutable {
          if (ec) return done(status_of(ec));
          self->connect_tcp(results, std::move(done));
        });
  }

  void offer_deflate() override {
    websocket::permessage_deflate pmd;
    // Only the client role is enabled. The option is read when the handshake is made, so this has
    // to be called before connecting.
    pmd.client_enable = true;
    // Whatever window the server wants for its messages; ours are small calls, compressed
    // with little memory (the server asks for no context between them).
    pmd.server_max_window_bits = 15;
    pmd.client_max_window_bits = 9;
    pmd.client_no_context_takeover = true;
    pmd.compLevel = 1;
    pmd.memLevel = 1;
    ws_.set_option(pmd);
  }

  void start_reading(ReadHandler on_message) override {
    on_message_ = std::move(on_message);
    read_next();
  }

  void async_write(SharedBytes bytes, DoneHandler done) override {
    // Taken before the capture below moves `bytes` away. The handler then owns the bytes, because
    // Beast needs them unchanged until the write ends. Beast allows one write at a time, so the
    // next must wait for done.
    auto buffer = asio::buffer(bytes->data(), bytes->size());
    ws_.async_write(
        buffer, [self = this->shared_from_this(), bytes = std::move(bytes), done = std::move(done)](
                    beast::error_code ec, size_t) { done(status_of(ec)); });
  }

  // Message after message; ws_gather.h does better for the server's connections.
  void async_write_all(std::vector<OutMessage> messages, DoneHandler done) override {
    // Shared so that each step of write_from can hand the list on without copying it, while the
    // message bytes stay alive.
    auto list = std::make_shared<std::vector<SharedBytes>>();
    for (const OutMessage& m : messages) list->push_back(m.whole());
    write_from(std::move(list), 0, std::move(done));
  }

  void async_close(DoneHandler done) override {
    ws_.async_close(websocket::close_code::normal,
                    [self = this->shared_from_this(),
                     done = std::move(done)](beast::error_code ec) { done(status_of(ec)); });
  }

  // Drops the connection without a closing handshake. Operations still pending finish with
  // operation_aborted, so their handlers still run and report WsEnd::aborted.
  void close_now() override {
    beast::error_code ec;
    if (resolver_) resolver_->cancel();
    auto& low = beast::get_lowest_layer(ws_);
    low.expires_never();
    // Errors are ignored here and below: the socket may never have been connected, or the peer may
    // already be gone.
    low.socket().shutdown(tcp::socket::shutdown_both, ec);
    low.socket().close(ec);
  }

  std::string remote_address() const override { return remote_; }

 protected:
  // Between the TCP connection and the upgrade: nothing for plain streams, TLS for secure ones.
  virtual void secure(DoneHandler done) { upgrade(std::move(done)); }

  // An override of secure() has to end here or call done itself, otherwise the connecting caller
  // never hears back.
  void upgrade(DoneHandler done) {
    // Ends the deadline set in connect_tcp, which until now also covered secure(). The WebSocket
    // stream has its own timeouts, and a leftover TCP deadline would cut off a healthy connection.
    beast::get_lowest_layer(ws_).expires_never();
    set_timeouts();
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
      req.set(beast::http::field::user_agent, "wolkenzinn");
    }));
    ws_.async_handshake(url_.host_header, url_.path,
                        [self = this->shared_from_this(),
                         done = std::move(done)](beast::error_code ec) { done(status_of(ec)); });
  }

  websocket::stream<Next> ws_;
  NetLimits limits_;
  WsUrl url_;

 private:
  void set_timeouts() {
    websocket::stream_base::timeout t;
    t.handshake_timeout = seconds(limits_.handshake_timeout);
    t.idle_timeout = seconds(limits_.idle_timeout);
    // A ping goes out after half the idle timeout without traffic, so a quiet peer that still
    // answers is kept and a dead one times out.
    t.keep_alive_pings = true;
    ws_.set_option(t);
  }

  template <class Endpoints>
  void connect_tcp(const Endpoints& endpoints, DoneHandler done) {
    auto& low = beast::get_lowest_layer(ws_);
    // One deadline for the whole attempt, however many endpoints the name resolved to.
    low.expires_after(seconds(limits_.connect_timeout));
    low.async_connect(endpoints, [self = this->shared_from_this(), done = std::move(done)](
                                     beast::error_code ec, const tcp::endpoint& ep) mutable {
      if (ec) return done(status_of(ec));
      // The endpoint that accepted the connection, which need not be the first one resolved.
      self->remote_ = ep.address().to_string();
      self->secure(std::move(done));
    });
  }

  void write_from(std::shared_ptr<std::vector<SharedBytes>> list, size_t i, DoneHandler done) {
    // Reached after the last message, and at once for an empty list, in which case done runs
    // inside async_write_all.
    if (i >= list->size()) return done({});
    auto buffer = asio::buffer((*list)[i]->data(), (*list)[i]->size());
    ws_.async_write(buffer, [self = this->shared_from_this(), list = std::move(list), i,
                             done = std::move(done)](beast::error_code ec, size_t) mutable {
      // The first failure stops the chain: later messages are not tried, and done hears of the
      // error once.
      if (ec) return done(status_of(ec));
      self->write_from(std::move(list), i + 1, std::move(done));
    });
  }

  void read_next() {
    ws_.async_read(buf_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        // Moved out before the call, so the error is delivered once and the stream no longer holds
        // whatever the handler captured.
        ReadHandler h = std::move(self->on_message_);
        self->on_message_ = nullptr;
        if (h) h(status_of(ec), {}, false);
        return;
      }
      // The view points into buf_, which is consumed right after the handler returns; a handler
      // that needs the data longer must copy it.
      std::string_view data(static_cast<const char*>(self->buf_.cdata().data()), self->buf_.size());
      if (self->on_message_) self->on_message_({}, data, self->ws_.got_binary());
      self->buf_.consume(self->buf_.size());
      // One large message should not pin its buffer for the connection's life.
      if (self->buf_.capacity() > 256 * 1024) self->buf_.shrink_to_fit();
      // The next read starts only now, because it writes into the same buffer the handler was just
      // reading.
      if (self->on_message_) self->read_next();
    });
  }

  beast::flat_buffer buf_;
  ReadHandler on_message_;
  std::unique_ptr<tcp::resolver> resolver_;
  std::string remote_;
};

}  // namespace wz::ws_detail
