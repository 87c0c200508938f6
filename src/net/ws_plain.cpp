// Plain (unencrypted) WebSocket streams: the server's listener and ws:// clients.
#include "net/ws_beast.h"
#include "net/ws_server.h"

#include <cerrno>
#include <sys/resource.h>

namespace wz {

namespace {

using namespace ws_detail;

using PlainWs = BeastWs<beast::tcp_stream>;

// Accepting ends with a bare TCP connection: the stream handed out has not read its upgrade
// request yet, so the caller starts that on the stream itself.
class PlainListener : public WsListener {
 public:
  PlainListener(EventLoop& loop, const NetLimits& limits)
      : io_(io_of(loop)), acceptor_(io_), limits_(limits) {}

  // On false, result holds the reason and the acceptor is closed or was never opened. Address and
  // port are checked first, because the cast to uint16_t would turn 65536 into 0.
  bool open(const std::string& bind_address, int port, NetResult& result) {
    beast::error_code ec;
    auto address = asio::ip::make_address(bind_address, ec);
    if (ec) {
      result = NetResult::failure(EINVAL, "invalid bind address: " + bind_address);
      return false;
    }
    if (port < 0 || port > 65535) {
      result = NetResult::failure(EINVAL, "invalid port: " + std::to_string(port));
      return false;
    }
    tcp::endpoint ep(address, uint16_t(port));
    auto fail = [&](const char* step) {
      // The text must be built before the close, which overwrites the ec it is taken from.
      result = NetResult::failure(ec.value(), std::string(step) + ": " + ec.message());
      acceptor_.close(ec);
      return false;
    };
    acceptor_.open(ep.protocol(), ec);
    if (ec) return fail("open");
    acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (ec) return fail("reuse");
    acceptor_.bind(ep, ec);
    if (ec) return fail("bind");
    acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("listen");
    // Read back from the socket, since binding to port 0 lets the system choose a free port.
    port_ = acceptor_.local_endpoint(ec).port();
    result = NetResult{};
    return true;
  }

  int port() const override { return port_; }

  // Takes one connection per call. The handler owns a copy of the limits and does not touch the
  // listener when it runs.
  void async_next(AcceptHandler on_accept) override {
    acceptor_.async_accept(io_, [limits = limits_, on_accept = std::move(on_accept)](
                                    beast::error_code ec, tcp::socket socket) {
      if (ec) return on_accept(status_of(ec), nullptr);
      socket.set_option(tcp::no_delay(true), ec);
      on_accept({}, make_server_stream(limits, std::move(socket)));
    });
  }

  void close() override {
    beast::error_code ec;
    // An accept still pending completes with an error, so its handler gets a null stream.
    acceptor_.close(ec);
  }

 private:
  asio::io_context& io_;
  tcp::acceptor acceptor_;
  NetLimits limits_;
  int port_ = 0;
};

// A server with a thousand connections needs more than the usual soft limit of open files.
void raise_open_file_limit() {
  rlimit rl{};
  // A process may raise its soft limit up to the hard one without privileges, say from 1024 to
  // 4096. A failure keeps the old limit.
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
}

}  // namespace

std::unique_ptr<WsListener> open_ws_listener(EventLoop& loop, const std::string& bind_address,
                                             int port, const NetLimits& limits, NetResult& result) {
  raise_open_file_limit();
  auto listener = std::make_unique<PlainListener>(loop, limits);
  if (!listener->open(bind_address, port, result)) return nullptr;
  return listener;
}

std::shared_ptr<WsStream> make_plain_client_stream(EventLoop& loop, const NetLimits& limits) {
  raise_open_file_limit();
  return std::make_shared<PlainWs>(limits, io_of(loop));
}

}  // namespace wz
