#pragma once
// Inside the network layer only, and only in ws_server.cpp: the output of a server connection.
// Everything that goes out passes through it in order: the connection's own bytes (the upgrade
// answer, pings, pongs, the close frame), copied as they come, and whole binary messages that the
// server frames itself (server frames are not masked) without copying their payload. Whatever
// gathers while a write is in flight leaves with the next one, as one gather write, so a peer
// that gets a snapshot and a few events costs one system call instead of one per message, and
// nothing of one frame can be cut by another.
#include <utility>

#include <array>
#include <chrono>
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

#include "net/net_types.h"
#include "net/ws_deflate.h"
#include "net/ws_frames.h"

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
  size_t own_bytes = 0;  // of the own segments
  bool empty() const { return segments.empty(); }
};

// Empties a list and gives its memory back (assigning {} would keep the capacity).
template <class List>
void release(List& list) {
  List().swap(list);
}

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
  // Set while a write waits for the socket to take the rest of it.
  std::chrono::steady_clock::time_point waiting_since{};
  // Set once the peer agreed to permessage-deflate: messages are compressed as they are framed.
  std::unique_ptr<WsDeflater> deflater;

  size_t own_queued() const { return waiting.own_bytes + flying.own_bytes; }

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
      // The kernel has the bytes (or the write failed): the pieces go now rather than when the
      // posted end runs, so a flush over a thousand connections holds one list at a time.
      release(out->flying.segments);
      asio::post(out->socket->get_executor(), [out, ec] { finished(out, ec); });
      return;
    }
    drop_front(list, sent);
    out->waiting_since = std::chrono::steady_clock::now();
    out->buffers.assign(list.begin(), list.end());
    asio::async_write(*out->socket, BufferRef{&out->buffers},
                      [out](const beast::error_code& ec, size_t) { finished(out, ec); });
  }

  // Bytes of the connection's own (the upgrade answer, pings, pongs, close frames), copied.
  static void write_own(const std::shared_ptr<Output>& out, std::string bytes,
                        std::function<void(const beast::error_code&)> done) {
    if (out->failed) return report_failed(out, std::move(done));
    out->waiting.own_bytes += bytes.size();
    Segment s;
    s.own = std::move(bytes);
    enqueue(out, std::move(s), std::move(done));
  }

  // Whole binary messages, each one final unmasked frame (compressed when that was agreed);
  // done once all of them are written, with the bytes they took on the wire, heads included.
  static void write_messages(const std::shared_ptr<Output>& out, std::vector<OutMessage> messages,
                             std::function<void(const beast::error_code&, size_t)> done) {
    if (out->failed) {
      return report_failed(out, [done = std::move(done)](const beast::error_code& ec) {
        if (done) done(ec, 0);
      });
    }
    size_t wire = 0;
    compress(*out, messages);
    for (OutMessage& m : messages) {
      Segment s;
      s.head_len = uint8_t(ws_frame_head(ws_op::binary, m.size(), s.head.data()));
      // RSV1: this message is compressed.
      if (m.packing == OutMessage::Packing::deflated) s.head[0] |= 0x40;
      wire += s.head_len + m.size();
      s.message = std::move(m);
      out->waiting.segments.push_back(std::move(s));
    }
    out->waiting.done.push_back([done = std::move(done), wire](const beast::error_code& ec) {
      if (done) done(ec, wire);
    });
    start(out);
  }

  // Every message not looked at yet is compressed or marked to go as it is.
  static void compress(Output& out, std::vector<OutMessage>& messages) {
    for (OutMessage& m : messages) {
      if (m.packing != OutMessage::Packing::open) continue;
      m.packing = OutMessage::Packing::plain;
      if (out.deflater && compress(*out.deflater, m)) m.packing = OutMessage::Packing::deflated;
    }
  }

  // Replaces the message by its compressed form; false when it goes as it is.
  static bool compress(WsDeflater& deflater, OutMessage& m) {
    static thread_local std::vector<std::string_view> parts;
    parts.clear();
    if (m.bytes) {
      parts.emplace_back(*m.bytes);
    } else if (m.pieces.store) {
      const PieceMessage& pm = m.pieces;
      for (uint32_t i = pm.first; i < pm.first + pm.count; ++i) {
        const PieceStore::Piece& p = pm.store->pieces[i];
        parts.emplace_back(pm.store->bytes.data() + p.off, p.len);
      }
    }
    // Written into a buffer this thread keeps, then copied at its size: the compressor needs
    // room for the worst case, which a message in flight should not hold.
    static thread_local std::string packed;
    if (!deflater.compress(parts.data(), parts.size(), m.size(), packed)) return false;
    m = OutMessage(share_bytes(std::string(packed)));
    return true;
  }

  static void enqueue(const std::shared_ptr<Output>& out, Segment s,
                      std::function<void(const beast::error_code&)> done) {
    if (out->failed) return report_failed(out, std::move(done));
    out->waiting.segments.push_back(std::move(s));
    if (done) out->waiting.done.push_back(std::move(done));
    start(out);
  }

  static void report_failed(const std::shared_ptr<Output>& out,
                            std::function<void(const beast::error_code&)> done) {
    if (!done || !out->socket) return;
    asio::post(out->socket->get_executor(),
               [done = std::move(done), ec = out->failed] { done(ec); });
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
    out->waiting_since = {};
    out->flying.own_bytes = 0;
    auto done = std::move(out->flying.done);
    // An idle connection keeps no lists: a thousand of them would pin a megabyte or two, and
    // one allocation per write costs next to nothing.
    release(out->flying.segments);
    release(out->buffers);
    if (ec) {
      for (auto& d : done) d(ec);
      fail(out, ec);
      return;
    }
    for (auto& d : done) d(ec);
    start(out);
  }

  // Every later write fails at once with the same error.
  static void fail(const std::shared_ptr<Output>& out, const beast::error_code& ec) {
    if (!out->failed) out->failed = ec;
    auto done = std::move(out->waiting.done);
    release(out->waiting.segments);
    out->waiting.own_bytes = 0;
    for (auto& d : done) d(out->failed);
  }
};

}  // namespace gather_detail

}  // namespace wz::ws_detail
