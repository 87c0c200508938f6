/*
 * Serves one short HTTP exchange per connection on the event loop. start() opens the listener and
 * accept_next() keeps an accept pending; each accepted socket gets a Request, which reads the
 * head, has parse_request_line() split it, asks the handler and writes what format_reply() builds
 * before closing. Completion handlers hold shared pointers, so Request and Core outlive the
 * HttpEndpoint while work is pending. The counters in Core are plain integers without a lock, so
 * all of this belongs on the loop's thread.
 */
#include "net/http_endpoint.h"

#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "net/event_loop_impl.h"

namespace wz {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

const char* reason_of(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

}  // namespace

// Looks at the first line only and writes the outputs once all checks have passed, so a false
// return leaves them untouched. For "GET /stats?x=1 HTTP/1.1" the spaces are at 3 and 14, the
// target is "/stats?x=1", and the results are "GET" and "/stats".
bool parse_request_line(std::string_view head, std::string& method, std::string& path) {
  const size_t eol = head.find("\r\n");
  std::string_view line = head.substr(0, eol);
  const size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos || sp1 == 0) return false;
  const size_t sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return false;
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (target.empty() || target[0] != '/' || !version.starts_with("HTTP/1.")) return false;
  method = std::string(line.substr(0, sp1));
  path = std::string(target.substr(0, target.find('?')));
  return true;
}

// Content-Length gives the body's size even without the body, so a HEAD answer tells the length a
// GET would have.
std::string format_reply(const HttpReply& reply, bool with_body) {
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_of(reply.status) +
                    "\r\nContent-Type: " + reply.content_type +
                    "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                    "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (with_body) out += reply.body;
  return out;
}

struct HttpEndpoint::Core : std::enable_shared_from_this<HttpEndpoint::Core> {
  Core(EventLoop& loop, Handler handler)
      : io(io_of(loop)), acceptor(io), handler(std::move(handler)) {}

  // Once started, only its pending handlers keep it alive; when the last of them is gone, the
  // destructor gives the slot in open back.
  struct Request : std::enable_shared_from_this<Request> {
    Request(asio::io_context& io, std::shared_ptr<Core> core)
        : socket(io), timer(io), buf(MAX_REQUEST), core(std::move(core)) {}
    tcp::socket socket;
    asio::steady_timer timer;
    asio::streambuf buf;
    std::string out;
    std::shared_ptr<Core> core;

    void start() {
      timer.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
          std::chrono::duration<double>(REQUEST_TIMEOUT)));
      // The timeout covers reading and writing alike. Closing the socket makes the pending
      // operation end with an error, which leads to finish(); a cancelled timer arrives with ec
      // set and counts nothing.
      timer.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        if (ec) return;
        ++self->core->refused;
        boost::system::error_code ignored;
        self->socket.close(ignored);
      });
      asio::async_read_until(socket, buf, "\r\n\r\n",
                             [self = shared_from_this()](const boost::system::error_code& ec,
                                                         size_t n) { self->on_head(ec, n); });
    }

    void on_head(const boost::system::error_code& ec, size_t n) {
      HttpReply reply;
      bool with_body = true;
      // buf is capped at MAX_REQUEST, so a head that fills it without a blank line ends the read
      // with not_found. That peer still gets a 431, while other errors close without an answer.
      if (ec == asio::error::not_found) {
        reply = {431, "text/plain; charset=utf-8", "request too large\n"};
      } else if (ec) {
        return finish();
      } else {
        // n counts up to and including the blank line; bytes read beyond it stay in buf unused.
        std::string head(asio::buffers_begin(buf.data()), asio::buffers_begin(buf.data()) + n);
        std::string method, path;
        if (!parse_request_line(head, method, path)) {
          reply = {400, "text/plain; charset=utf-8", "bad request\n"};
        } else if (method != "GET" && method != "HEAD") {
          reply = {405, "text/plain; charset=utf-8", "only GET\n"};
        } else {
          with_body = method == "GET";
          reply = core->handler(path);
          ++core->answered;
        }
      }
      // Counts the 400, 405 and 431 made above. A 404 or 503 can come only from the handler and is
      // already in answered.
      if (reply.status >= 400 && reply.status != 404 && reply.status != 503) ++core->refused;
      out = format_reply(reply, with_body);
      // out is a member because the write only refers to its bytes, which must last until
      // completion.
      asio::async_write(socket, asio::buffer(out),
                        [self = shared_from_this()](const boost::system::error_code&, size_t) {
                          self->finish();
                        });
    }

    void finish() {
      boost::system::error_code ignored;
      timer.cancel();
      socket.shutdown(tcp::socket::shutdown_both, ignored);
      socket.close(ignored);
    }

    ~Request() { --core->open; }
  };

  void accept_next() {
    acceptor.async_accept(
        [self = shared_from_this()](const boost::system::error_code& ec, tcp::socket socket) {
          // A connection may have been accepted just before stop() closed the listener, so
          // is_open() is checked too and that socket is dropped.
          if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
          if (!ec) {
            if (self->open >= MAX_OPEN) {
              ++self->refused;
              boost::system::error_code ignored;
              socket.close(ignored);
            } else {
              // Raised before the Request exists, because its destructor lowers it.
              ++self->open;
              auto req = std::make_shared<Request>(self->io, self);
              req->socket = std::move(socket);
              req->start();
            }
          }
          self->accept_next();
        });
  }

  asio::io_context& io;
  tcp::acceptor acceptor;
  Handler handler;
  int open = 0;
  uint64_t answered = 0, refused = 0;
};

HttpEndpoint::HttpEndpoint(EventLoop& loop, Handler handler)
    : core_(std::make_shared<Core>(loop, std::move(handler))) {}

HttpEndpoint::~HttpEndpoint() {
  stop();
}

NetResult HttpEndpoint::start(const std::string& bind_address, int port) {
  boost::system::error_code ec;
  auto address = asio::ip::make_address(bind_address, ec);
  if (ec) return NetResult::failure(EINVAL, "invalid address: " + bind_address);
  // Checked before the cast, which would turn 65536 into 0 and let the system pick a port.
  if (port < 0 || port > 65535) return NetResult::failure(EINVAL, "invalid port");
  tcp::endpoint ep(address, uint16_t(port));
  auto& a = core_->acceptor;
  auto fail = [&](const char* step) {
    NetResult r = NetResult::failure(ec.value(), std::string(step) + ": " + ec.message());
    boost::system::error_code ignored;
    a.close(ignored);
    return r;
  };
  a.open(ep.protocol(), ec);
  if (ec) return fail("open");
  // A failure here is not fatal: bind() overwrites ec.
  a.set_option(asio::socket_base::reuse_address(true), ec);
  a.bind(ep, ec);
  if (ec) return fail("bind");
  a.listen(64, ec);
  if (ec) return fail("listen");
  core_->accept_next();
  return NetResult{};
}

int HttpEndpoint::port() const {
  boost::system::error_code ec;
  auto ep = core_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

// Ends the accept loop only; requests already accepted run to their end.
void HttpEndpoint::stop() {
  boost::system::error_code ignored;
  core_->acceptor.close(ignored);
}

uint64_t HttpEndpoint::answered() const {
  return core_->answered;
}

uint64_t HttpEndpoint::refused() const {
  return core_->refused;
}

}  // namespace wz
