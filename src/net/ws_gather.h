#pragma once
// Inside the network layer only, and only in ws_plain.cpp: the layer between a server
// connection's WebSocket stream and its TCP socket. Everything that goes out passes through one
// ordered output: the stream's own bytes (the upgrade answer, pings, pongs, the close frame),
// copied as they come, and whole binary messages that the server frames itself (server frames are
// not masked) without copying their payload. Whatever gathers while a write is in flight leaves
// with the next one, as one gather write, so a peer that gets a snapshot and a few events costs
// one system call instead of one per message, and nothing of one frame can be cut by another.
#include <utility>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/net_types.h"

namespace wz::ws_detail {

namespace gather_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;

// One piece of the output: bytes of the stream's own (own) or a message with its frame header.
struct Segment {
  std::string own;
  OutMessage message;
  std::array<uint8_t, 10> head{};
  uint8_t head_len = 0;
};

struct Batch {
  std::vector<Segment> segments;
  std::vector<std::function<void(const beast::error_code&)>> done;
  bool empty() const { return segments.empty(); }
  void clear() {
    segments.clear();
    done.clear();
  }
};

// A buffer sequence that refers to a vector instead of copying it into every write operation.
struct BufferRef {
  using value_type = asio::const_buffer;
  using const_iterator = std::vector<asio::const_buffer>::const_iterator;
  const std::vector<asio::const_buffer>* list;
  const_iterator begin() const { return list->begin(); }
  const_iterator end() const { return list->end(); }
};

// Shared with the write in flight, so a connection that goes away mid-write harms nothing.
struct Output {
  asio::ip::tcp::socket* socket = nullptr;  // cleared when the connection is destroyed
  Batch waiting, flying;
  // What the socket did not take at once; the pieces of a write are listed in one list for all
  // connections (a thousand connections would each keep a list of a few hundred).
  std::vector<asio::const_buffer> buffers;
  bool writing = false;
  beast::error_code failed;
  std::vector<std::function<void()>> on_idle;

  static void start(const std::shared_ptr<Output>& out) {
    if (out->writing || out->waiting.empty()) return;
    if (!out->socket) {
      fail(out, asio::error::operation_aborted);
      return;
    }
    std::swap(out->waiting, out->flying);
    static thread_local std::vector<asio::const_buffer> list;
    list.clear();
    for (const Segment& s : out->flying.segments) {
      if (s.message.bytes) {
        list.emplace_back(s.head.data(), s.head_len);
        const std::string& b = *s.message.bytes;
        if (!b.empty()) list.emplace_back(b.data(), b.size());
      } else if (s.message.pieces.store) {
        list.emplace_back(s.head.data(), s.head_len);
        const PieceMessage& m = s.message.pieces;
        const char* base = m.store->bytes.data();
        for (uint32_t i = m.first; i < m.first + m.count; ++i) {
          const PieceStore::Piece& p = m.store->pieces[i];
          if (p.len) list.emplace_back(base + p.off, p.len);
        }
      } else if (!s.own.empty()) {
        list.emplace_back(s.own.data(), s.own.size());
      }
    }
    out->writing = true;
    // Straight to the kernel with every piece in one call (Asio would split a write of more
    // than 64 pieces and finish it through the reactor); only what the socket does not take
    // now waits for Asio. The end is reported from the loop either way.
    beast::error_code ec;
    const size_t sent = send_now(*out->socket, list, ec);
    if (ec || sent == total(list)) {
      asio::post(out->socket->get_executor(), [out, ec] { finished(out, ec); });
      return;
    }
    drop_front(list, sent);
    out->buffers.assign(list.begin(), list.end());
    asio::async_write(*out->socket, BufferRef{&out->buffers},
                      [out](const beast::error_code& ec, size_t) { finished(out, ec); });
  }

  static size_t total(const std::vector<asio::const_buffer>& buffers) {
    size_t n = 0;
    for (const auto& b : buffers) n += b.size();
    return n;
  }

  // Non-blocking sendmsg calls of up to 512 pieces (Linux takes 1024) until all is sent or the
  // socket is full.
  static size_t send_now(asio::ip::tcp::socket& socket,
                         const std::vector<asio::const_buffer>& buffers, beast::error_code& ec) {
    constexpr size_t MAX_PIECES = 512;
    iovec iov[MAX_PIECES];
    size_t sent = 0, first = 0;
    const int fd = socket.native_handle();
    while (first < buffers.size()) {
      size_t n = 0, want = 0;
      for (size_t i = first; i < buffers.size() && n < MAX_PIECES; ++i, ++n) {
        iov[n].iov_base = const_cast<void*>(buffers[i].data());
        iov[n].iov_len = buffers[i].size();
        want += iov[n].iov_len;
      }
      msghdr msg{};
      msg.msg_iov = iov;
      msg.msg_iovlen = n;
      const ssize_t r = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (r < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
          ec = beast::error_code(errno, boost::system::system_category());
        return sent;
      }
      sent += size_t(r);
      if (size_t(r) < want) return sent;
      first += n;
    }
    return sent;
  }

  // Removes the first n bytes from the buffer list.
  static void drop_front(std::vector<asio::const_buffer>& buffers, size_t n) {
    size_t i = 0;
    while (i < buffers.size() && n >= buffers[i].size()) n -= buffers[i++].size();
    buffers.erase(buffers.begin(), buffers.begin() + long(i));
    if (!buffers.empty() && n) buffers.front() += n;
  }

  static void finished(const std::shared_ptr<Output>& out, const beast::error_code& ec) {
    out->writing = false;
    auto done = std::move(out->flying.done);
    out->flying.clear();
    out->flying.done = {};
    // An idle connection keeps no lists: a thousand of them would pin a megabyte or two, and
    // one allocation per write costs next to nothing.
    out->flying.segments = {};
    out->buffers = {};
    if (ec) {
      for (auto& d : done) d(ec);
      fail(out, ec);
      return;
    }
    for (auto& d : done) d(ec);
    if (!out->waiting.empty()) {
      start(out);
      return;
    }
    auto idle = std::move(out->on_idle);
    out->on_idle.clear();
    for (auto& f : idle) f();
  }

  // Every later write fails at once with the same error.
  static void fail(const std::shared_ptr<Output>& out, const beast::error_code& ec) {
    if (!out->failed) out->failed = ec;
    auto done = std::move(out->waiting.done);
    out->waiting.clear();
    out->waiting.done = {};
    for (auto& d : done) d(out->failed);
    auto idle = std::move(out->on_idle);
    out->on_idle.clear();
    for (auto& f : idle) f();
  }
};

}  // namespace gather_detail

class GatherStream {
 public:
  using next_layer_type = boost::beast::tcp_stream;
  using executor_type = next_layer_type::executor_type;
  using ErrorCode = boost::beast::error_code;

  explicit GatherStream(boost::asio::ip::tcp::socket&& socket)
      : next_(std::move(socket)), out_(std::make_shared<gather_detail::Output>()) {
    out_->socket = &next_.socket();
  }
  ~GatherStream() { out_->socket = nullptr; }
  GatherStream(const GatherStream&) = delete;
  GatherStream& operator=(const GatherStream&) = delete;

  executor_type get_executor() noexcept { return next_.get_executor(); }
  next_layer_type& next_layer() noexcept { return next_; }
  const next_layer_type& next_layer() const noexcept { return next_; }

  template <class MutableBuffers, class Handler>
  auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    return next_.async_read_some(buffers, std::forward<Handler>(handler));
  }

  // The stream's own writes: copied into the output and reported as written at once.
  template <class ConstBuffers, class Handler>
  void async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    namespace beast = boost::beast;
    if (out_->failed) {
      boost::asio::post(get_executor(), beast::bind_front_handler(std::forward<Handler>(handler),
                                                                  out_->failed, size_t(0)));
      return;
    }
    const size_t n = boost::asio::buffer_size(buffers);
    gather_detail::Segment s;
    s.own.resize(n);
    boost::asio::buffer_copy(boost::asio::buffer(s.own), buffers);
    out_->waiting.segments.push_back(std::move(s));
    gather_detail::Output::start(out_);
    boost::asio::post(get_executor(),
                      beast::bind_front_handler(std::forward<Handler>(handler), ErrorCode{}, n));
  }

  // Whole binary messages, each one final unmasked frame; done once all of them are written.
  void write_messages(std::vector<OutMessage> messages,
                      std::function<void(const ErrorCode&)> done) {
    if (out_->failed) {
      boost::asio::post(get_executor(), [done = std::move(done), ec = out_->failed] { done(ec); });
      return;
    }
    auto& batch = out_->waiting;
    for (OutMessage& m : messages) {
      gather_detail::Segment s;
      const uint64_t n = m.size();
      s.head[0] = 0x82;  // final frame, binary
      if (n < 126) {
        s.head[1] = uint8_t(n);
        s.head_len = 2;
      } else if (n <= 0xffff) {
        s.head[1] = 126;
        s.head[2] = uint8_t(n >> 8);
        s.head[3] = uint8_t(n);
        s.head_len = 4;
      } else {
        s.head[1] = 127;
        for (int i = 0; i < 8; ++i) s.head[size_t(2 + i)] = uint8_t(n >> (56 - 8 * i));
        s.head_len = 10;
      }
      s.message = std::move(m);
      batch.segments.push_back(std::move(s));
    }
    batch.done.push_back(std::move(done));
    gather_detail::Output::start(out_);
  }

  // Runs fn once nothing is left to write (at once when that is already so).
  void when_idle(std::function<void()> fn) {
    if (!out_->writing && out_->waiting.empty()) {
      fn();
      return;
    }
    out_->on_idle.push_back(std::move(fn));
  }

 private:
  next_layer_type next_;
  std::shared_ptr<gather_detail::Output> out_;
};

// The closing handshake shuts the socket only after the close frame has left.
inline void teardown(boost::beast::role_type role, GatherStream& s, boost::beast::error_code& ec) {
  using boost::beast::websocket::teardown;
  teardown(role, s.next_layer(), ec);
}

template <class Handler>
void async_teardown(boost::beast::role_type role, GatherStream& s, Handler&& handler) {
  // Held by a shared pointer: the handler can only be moved, the idle list wants copies.
  auto h = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
  s.when_idle([role, &s, h] {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, s.next_layer(), std::move(*h));
  });
}

}  // namespace wz::ws_detail
