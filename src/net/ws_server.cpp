/*
 * Runs the server's end of a WebSocket connection on a raw TCP socket. Beast parses only the
 * upgrade request; afterwards plain recv calls feed a frame reader, whose events become handler
 * calls, pongs and the closing handshake. Everything sent goes through one shared Output, which
 * keeps frames whole and in order. A caller first accepts or refuses the upgrade and starts
 * reading once the accept has succeeded. A single timer guards each stage in turn, and a few flags
 * make sure that one close frame is sent and that reading ends once.
 */
#include "net/ws_server.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "net/net_stats.h"
#include "net/ws_deflate.h"
#include "net/ws_frames.h"
#include "net/ws_gather.h"

namespace wz {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Output = ws_detail::gather_detail::Output;
using Clock = std::chrono::steady_clock;

// Keeps an operation cancelled on our side apart from a real failure, so callers can tell the two
// by the WsEnd value.
WsStatus status_of(const beast::error_code& ec) {
  if (!ec) return {};
  if (ec == asio::error::operation_aborted) return {WsEnd::aborted, ec.message()};
  return {WsEnd::error, ec.message()};
}

std::string upgrade_answer(std::string_view key, std::string_view extensions) {
  std::string out =
      "HTTP/1.1 101 Switching Protocols\r\nServer: wolkenzinn\r\nUpgrade: websocket\r\n"
      "Connection: Upgrade\r\nSec-WebSocket-Accept: ";
  out += ws_accept_key(key);
  // The extensions line appears only when something was agreed; the blank line after it ends the
  // header, and frames may follow directly.
  if (!extensions.empty()) {
    out += "\r\nSec-WebSocket-Extensions: ";
    out += extensions;
  }
  out += "\r\n\r\n";
  return out;
}

// A refused upgrade: the status line, extra header lines, and a short text; the connection ends.
std::string refusal(const char* status, std::string_view extra, std::string_view body) {
  std::string out = "HTTP/1.1 ";
  out += status;
  out += "\r\nServer: wolkenzinn\r\nConnection: close\r\nContent-Type: text/plain\r\n";
  // Goes in as it is, so each extra header line must bring its own \r\n. The length counts the
  // body's bytes: 24 for "not a WebSocket upgrade\n".
  out += extra;
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

// Handlers of pending reads and writes hold a shared pointer, which keeps the connection alive
// until they have run. The timer holds a weak one.
class ServerWs final : public WsStream, public std::enable_shared_from_this<ServerWs> {
 public:
  ServerWs(const NetLimits& limits, tcp::socket&& socket)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        limits_(limits),
        reader_(limits.max_message),
        out_(std::make_shared<Output>()) {
    // Output keeps a bare pointer to this member and can outlive the connection through a write in
    // flight, so the destructor has to clear it.
    out_->socket = &socket_;
    beast::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    if (!ec) remote_ = ep.address().to_string();
  }
  ~ServerWs() override {
    out_->socket = nullptr;
    release_hold();
  }

  void async_accept(DoneHandler done) override { read_request(limits_.handshake_timeout, done); }

  // The request is still read before the refusal goes out, and an oversized header gets 431
  // instead of this status. Only the pointer is stored, so the text must live until then.
  void async_refuse(const char* status, double seconds, DoneHandler done) override {
    forced_refusal_ = status;
    read_request(seconds, std::move(done));
  }

  void set_guard(WsGuard guard) override { guard_ = std::move(guard); }
  size_t own_queued() const override { return out_->own_queued(); }
  double write_waiting() const override {
    // The clock's zero point stands for "not waiting". Output sets a time only when the kernel
    // left part of a write over, and resets it when that write ends.
    if (out_->waiting_since == Clock::time_point{}) return 0.0;
    return std::chrono::duration<double>(Clock::now() - out_->waiting_since).count();
  }

  void async_connect(const WsUrl&, DoneHandler done) override {
    asio::post(socket_.get_executor(), [done = std::move(done)] {
      done({WsEnd::error, "a server connection does not connect"});
    });
  }

  void start_reading(ReadHandler on_message) override {
    on_message_ = std::move(on_message);
    // Idle time counts from here; the default value would look like a very long silence at the
    // first check.
    last_read_ = Clock::now();
    arm(limits_.idle_timeout / 4);
    // Bytes that came with the upgrade request are taken first.
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->drain(); });
  }

  void async_write(SharedBytes bytes, DoneHandler done) override {
    std::vector<OutMessage> one;
    one.emplace_back(std::move(bytes));
    async_write_all(std::move(one), std::move(done));
  }

  void async_write_all(std::vector<OutMessage> messages, DoneHandler done) override {
    Output::write_messages(out_, std::move(messages),
                           [self = shared_from_this(), done = std::move(done)](
                               const beast::error_code& ec, size_t wire) {
                             WsStatus st = status_of(ec);
                             st.wire_bytes = wire;
                             done(st);
                           });
  }

  bool compresses() const override { return out_->deflater != nullptr; }

  // Lets the caller compress ahead of the write. A message handled here is no longer marked open,
  // so write_messages does not compress it again.
  void compress(std::vector<OutMessage>& messages) override {
    if (out_->deflater) Output::compress(*out_, messages);
  }

  // If the peer's close was already seen or the socket is gone, done is posted at once. Otherwise
  // it is called when the peer's close frame arrives or when the handshake timeout passes. The
  // phase must change before the timer is armed anew, as it decides what expiry means.
  void async_close(DoneHandler done) override {
    if (ended_ || peer_closed_) {
      const WsStatus st = ended_ ? WsStatus{WsEnd::aborted, "connection ended"} : WsStatus{};
      asio::post(socket_.get_executor(), [done = std::move(done), st] { done(st); });
      return;
    }
    close_done_ = std::move(done);
    phase_ = Phase::closing;
    send_close(ws_close::normal);
    arm(limits_.handshake_timeout);
  }

  void close_now() override {
    ended_ = true;
    // A timer handler already queued can no longer be cancelled; the new generation makes it do
    // nothing.
    ++timer_gen_;
    timer_.cancel();
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    // Closing cancels a pending wait, and its handler then reports the end through end_read(). The
    // read handler is not called from here.
    socket_.close(ec);
    release_hold();
  }

  std::string remote_address() const override { return forwarded_.empty() ? remote_ : forwarded_; }

 private:
  enum class Phase { handshake, open, closing };
  // Needed only until the upgrade is decided, so it sits on the heap and an open connection does
  // not carry it.
  struct Handshake {
    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
  };

  // ---- the upgrade ----

  void read_request(double seconds, DoneHandler done) {
    accept_done_ = std::move(done);
    hs_ = std::make_unique<Handshake>();
    hs_->parser.header_limit(uint32_t(limits_.max_upgrade_header));
    arm(seconds);
    http::async_read(
        socket_, hs_->buffer, hs_->parser,
        [self = shared_from_this()](const beast::error_code& ec, size_t) { self->on_request(ec); });
  }

  void on_request(const beast::error_code& ec) {
    if (ended_) return finish_accept({WsEnd::aborted, "connection ended"});
    // Tested before the general error so that the peer still gets an answer.
    if (ec == http::error::header_limit)
      return refuse("431 Request Header Fields Too Large", "", "request header too large\n");
    if (ec) return finish_accept(status_of(ec));
    if (forced_refusal_)
      return refuse(forced_refusal_, "Retry-After: 10\r\n", "server busy, try again later\n");
    const auto& req = hs_->parser.get();
    if (!beast::websocket::is_upgrade(req))
      return refuse("400 Bad Request", "", "not a WebSocket upgrade\n");
    if (req[http::field::sec_websocket_version] != "13")
      return refuse("426 Upgrade Required", "Sec-WebSocket-Version: 13\r\n",
                    "WebSocket version 13 only\n");
    const auto field = req[http::field::sec_websocket_key];
    // This view points into the parsed request, so the answer has to be built before hs_ is reset
    // below.
    const std::string_view key(field.data(), field.size());
    if (!ws_valid_key(key)) return refuse("400 Bad Request", "", "bad Sec-WebSocket-Key\n");

    // The header is believed only when the direct peer is a trusted front, since any client can
    // write one. Lines "a" and "b, c" are joined as "a,b, c".
    if (limits_.trusts(remote_)) {
      std::string chain;
      // Every such header in order: a front may add its own line instead of extending one.
      for (const auto& f : req) {
        if (!beast::iequals(f.name_string(), "X-Forwarded-For")) continue;
        if (!chain.empty()) chain += ',';
        chain += std::string_view(f.value().data(), f.value().size());
      }
      forwarded_ = forwarded_client(chain, limits_);
    }

    // Compression only for a peer that offers it: every other one gets the frames it always
    // got.
    std::string offers;
    for (const auto& f : req) {
      if (f.name() != http::field::sec_websocket_extensions) continue;
      if (!offers.empty()) offers += ',';
      offers += std::string_view(f.value().data(), f.value().size());
    }
    const WsDeflateTerms deflate =
        limits_.permessage_deflate ? ws_negotiate_deflate(offers) : WsDeflateTerms{};
    // Both directions switch together, before the reader is asked for its first frame and before
    // any message is framed.
    if (deflate.on) {
      out_->deflater = std::make_unique<WsDeflater>(deflate);
      reader_.take_compressed();
    }
    const std::string answer = upgrade_answer(key, deflate.answer);
    // A client may send frames right behind its request. They lie in the parser's buffer and must
    // reach the reader before the reset frees it.
    const auto rest = hs_->buffer.cdata();
    reader_.feed(std::string_view(static_cast<const char*>(rest.data()), rest.size()));
    hs_.reset();
    Output::write_own(out_, answer, [self = shared_from_this()](const beast::error_code& ec) {
      if (ec) return self->finish_accept(status_of(ec));
      // Only once the answer is written does the connection count as open; the new generation ends
      // the upgrade deadline.
      self->phase_ = Phase::open;
      ++self->timer_gen_;
      self->timer_.cancel();
      self->finish_accept({});
    });
  }

  void refuse(const char* status, std::string_view extra, std::string_view body) {
    hs_.reset();
    Output::write_own(out_, refusal(status, extra, body),
                      [self = shared_from_this()](const beast::error_code& ec) {
                        if (ec) return self->finish_accept(status_of(ec));
                        self->shut();
                        // The phase is still handshake, so if the peer neither closes nor stops
                        // sending, expiry closes the socket and finishes the accept.
                        self->arm(self->limits_.refusal_timeout);
                        self->linger(0);
                      });
  }

  // After a refusal: what the peer still sends is read and thrown away until it closes, since
  // closing a socket with unread bytes resets it and the peer might never see the answer.
  void linger(size_t taken) {
    if (ended_) return finish_accept({WsEnd::aborted, "connection ended"});
    char scratch[4096];
    for (;;) {
      const ssize_t r = ::recv(socket_.native_handle(), scratch, sizeof scratch, MSG_DONTWAIT);
      // The count carries over from one wait to the next. With full reads of 4096 bytes, 15 make
      // 61440 and go on; the 16th reaches 65536 and ends it.
      if (r > 0 && (taken += size_t(r)) < 64 * 1024) continue;
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return finish_accept({WsEnd::error, "upgrade refused"});
    }
    socket_.async_wait(tcp::socket::wait_read,
                       [self = shared_from_this(), taken](const beast::error_code& ec) {
                         if (ec) return self->finish_accept(status_of(ec));
                         self->linger(taken);
                       });
  }

  // Calls a waiting handler once.
  static void finish(DoneHandler& handler, const WsStatus& st) {
    if (!handler) return;
    DoneHandler done = std::move(handler);
    handler = nullptr;
    done(st);
  }
  void finish_accept(const WsStatus& st) { finish(accept_done_, st); }
  void finish_close(const WsStatus& st) { finish(close_done_, st); }

  // ---- reading ----

  // Reads what the socket holds until it would block (its readiness is reported on edges, so
  // it must be emptied before waiting again), handing out every complete message.
  void drain() {
    if (ended_ || read_ended_) return;
    LoopTime::Span timed(LoopTime::here().reading);
    // Frames may already be in the reader, from the upgrade or from an earlier turn, and no socket
    // event would announce them.
    if (!deliver()) return;
    // Shared by the connections of this thread: feed() takes the bytes over before any handler
    // runs.
    static thread_local char scratch[64 * 1024];
    size_t taken = 0;
    for (;;) {
      const ssize_t r = ::recv(socket_.native_handle(), scratch, sizeof scratch, MSG_DONTWAIT);
      if (r > 0) {
        last_read_ = Clock::now();
        ping_sent_ = false;
        reader_.feed(std::string_view(scratch, size_t(r)));
        // Complete messages are handed out first, so only the unfinished rest is counted against
        // the guard.
        if (!deliver() || !account_held()) return;
        taken += size_t(r);
        // A fast sender gets its turn again after everyone else's.
        if (taken >= 256 * 1024) {
          asio::post(socket_.get_executor(), [self = shared_from_this()] { self->drain(); });
          return;
        }
        continue;
      }
      if (r == 0) return end_read({WsEnd::error, "connection closed without a close frame"});
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return end_read({WsEnd::error, std::strerror(errno)});
    }
    reader_.release();
    // Also covers a first call that received nothing but still holds part of a frame from the
    // upgrade.
    if (!account_held()) return;
    socket_.async_wait(tcp::socket::wait_read,
                       [self = shared_from_this()](const beast::error_code& ec) {
                         if (ec) return self->end_read(status_of(ec));
                         self->drain();
                       });
  }

  // Tells the server what unfinished messages hold now; false when it dropped the connection.
  bool account_held() {
    const size_t now = reader_.held();
    if (now == held_) return true;
    const size_t before = held_;
    // Stored before the guard is asked, so that a later release gives back exactly what was told.
    // A half-received message might report (0, 70000), and its completion (70000, 0).
    held_ = now;
    if (!guard_.hold || guard_.hold(before, now)) return true;
    fail(ws_close::too_big, {WsEnd::held, "unfinished messages over the server's cap"});
    return false;
  }

  // Reached from the destructor, close_now() and end_read(); zeroing held_ first makes repeated
  // calls harmless to the guard's sum.
  void release_hold() {
    if (held_ == 0) return;
    const size_t before = held_;
    held_ = 0;
    if (guard_.hold) guard_.hold(before, 0);
  }

  // False once reading has ended.
  bool deliver() {
    using Kind = WsFrameReader::Kind;
    for (;;) {
      // Checked on every round, since the handler called below may have closed the connection.
      if (ended_ || read_ended_) return false;
      const WsFrameReader::Event e = reader_.next();
      switch (e.kind) {
        case Kind::need_more:
          return true;
        case Kind::message:
          // After our close frame, messages are not passed on.
          if (!close_sent_ && on_message_) on_message_({}, e.payload, e.binary);
          break;
        case Kind::ping: {
          if (close_sent_) break;
          std::string pong = ws_control_frame(ws_op::pong, e.payload);
          // The guard is told the size of the reply, so a ping with 5 bytes counts as 7 with its
          // head. On false, reading stops here and no new wait is set up.
          if (guard_.control && !guard_.control(pong.size())) return false;
          Output::write_own(out_, std::move(pong), {});
          break;
        }
        case Kind::pong:
          if (guard_.control && !guard_.control(0)) return false;
          break;
        case Kind::close:
          on_peer_close(e.code);
          return false;
        case Kind::too_big:
          fail(e.answer, {WsEnd::too_big, e.what});
          return false;
        case Kind::error:
          fail(e.answer, {WsEnd::error, e.what});
          return false;
      }
    }
  }

  void on_peer_close(uint16_t code) {
    peer_closed_ = true;
    if (close_sent_) {
      // Our close is answered: the closing handshake is complete.
      shut();
      // The closer hears of success before the read handler gets its last call.
      finish_close({});
      end_read({WsEnd::closed, "closed"});
      return;
    }
    close_sent_ = true;
    // 1005 only means that no code was given and may not be sent in a frame, so it is answered
    // with 1000. Any other code is echoed: 1001 gets 1001.
    const uint16_t answer = code == ws_close::no_status ? ws_close::normal : code;
    Output::write_own(out_, ws_close_frame(answer),
                      [self = shared_from_this()](const beast::error_code&) {
                        self->shut();
                        self->end_read({WsEnd::closed, "closed"});
                      });
  }

  // The peer broke the protocol: it learns why before reading ends.
  void fail(uint16_t answer, WsStatus st) {
    // Stops the idle checks while the close frame is on its way. The read handler learns of the
    // failure only once that frame is written or its write has failed.
    read_stopped_ = true;
    if (close_sent_) return end_read(st);
    close_sent_ = true;
    Output::write_own(
        out_, ws_close_frame(answer),
        [self = shared_from_this(), st](const beast::error_code&) { self->end_read(st); });
  }

  void send_close(uint16_t code) {
    if (close_sent_) return;
    close_sent_ = true;
    Output::write_own(out_, ws_close_frame(code), {});
  }

  // The first call wins and later ones do nothing. The handler is moved out before it runs, which
  // also drops whatever it holds on to. The socket itself stays open.
  void end_read(const WsStatus& st) {
    if (read_ended_) return;
    read_ended_ = true;
    reader_.release();
    release_hold();
    ReadHandler h = std::move(on_message_);
    on_message_ = nullptr;
    if (h) h(st, {}, false);
  }

  void shut() {
    beast::error_code ec;
    // Closes the sending half only; bytes from the peer can still be read, which linger() depends
    // on.
    socket_.shutdown(tcp::socket::shutdown_send, ec);
  }

  // ---- the one timer: upgrade deadline, idle checks with pings, closing deadline ----

  void arm(double seconds) {
    // Each call replaces the earlier deadline. A wait that had already expired may still have its
    // handler queued; it carries an older number and is ignored.
    const uint64_t gen = ++timer_gen_;
    timer_.expires_after(EventLoop::to_duration(seconds));
    timer_.async_wait([w = weak_from_this(), gen](const beast::error_code& ec) {
      if (ec) return;
      auto self = w.lock();
      if (self && self->timer_gen_ == gen) self->on_timer();
    });
  }

  void on_timer() {
    if (ended_) return;
    switch (phase_) {
      // This deadline covers reading the request, writing the answer and the lingering after a
      // refusal.
      case Phase::handshake:
        close_now();
        finish_accept({WsEnd::timeout, "upgrade timed out"});
        return;
      case Phase::open: {
        if (read_ended_ || read_stopped_) return;
        // With an idle timeout of 60 seconds, checks come every 15: a silent peer is pinged at
        // about 30 and given up at about 60. ping_sent_ prevents a second ping at 45, and any
        // received byte clears it.
        const double quiet = std::chrono::duration<double>(Clock::now() - last_read_).count();
        if (quiet >= limits_.idle_timeout) return end_read({WsEnd::timeout, "idle timeout"});
        // A live peer answers a ping, which counts as something received.
        if (quiet >= limits_.idle_timeout / 2 && !ping_sent_ && !close_sent_) {
          ping_sent_ = true;
          Output::write_own(out_, ws_control_frame(ws_op::ping, ""), {});
        }
        arm(limits_.idle_timeout / 4);
        return;
      }
      case Phase::closing:
        // Comes first, so that both handlers find the connection already ended.
        close_now();
        finish_close({WsEnd::timeout, "close timed out"});
        end_read({WsEnd::timeout, "close timed out"});
        return;
    }
  }

  // Must stay ahead of timer_, which is built from this socket's executor.
  tcp::socket socket_;
  asio::steady_timer timer_;
  uint64_t timer_gen_ = 0;
  NetLimits limits_;
  WsFrameReader reader_;
  std::shared_ptr<Output> out_;
  std::unique_ptr<Handshake> hs_;
  DoneHandler accept_done_, close_done_;
  ReadHandler on_message_;
  Clock::time_point last_read_{};
  Phase phase_ = Phase::handshake;
  bool ended_ = false;         // close_now: the socket is gone
  bool read_ended_ = false;    // the read handler got its last call
  bool read_stopped_ = false;  // a protocol failure: waiting for our close frame to leave
  bool close_sent_ = false;
  bool peer_closed_ = false;
  bool ping_sent_ = false;
  std::string remote_;
  std::string forwarded_;                 // the player behind a trusted front, from X-Forwarded-For
  const char* forced_refusal_ = nullptr;  // async_refuse: the status every request gets
  WsGuard guard_;
  size_t held_ = 0;  // reader_.held() as last told to the guard
};

}  // namespace

// The connection must be owned by a shared_ptr from the start, since its methods call
// shared_from_this().
std::shared_ptr<WsStream> make_server_stream(const NetLimits& limits, tcp::socket&& socket) {
  return std::make_shared<ServerWs>(limits, std::move(socket));
}

}  // namespace wz
