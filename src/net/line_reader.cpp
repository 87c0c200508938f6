/*
 * Turns the bytes of a watched descriptor into lines on the event loop. read_more() and on_read()
 * alternate, passing each byte to take(), which collects it in line until a newline makes
 * deliver() hand the line on. The pending read holds Core by shared pointer, so its handler may
 * still run after the LineReader is gone; running then tells it to do nothing.
 */
#include "net/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read.hpp>

#include "core/log.h"
#include "net/event_loop_impl.h"

namespace wz {

struct LineReader::Core : std::enable_shared_from_this<LineReader::Core> {
  explicit Core(boost::asio::io_context& io) : stream(io) {}

  boost::asio::posix::stream_descriptor stream;
  std::function<void(std::string)> on_line;
  std::function<void()> on_end;
  std::array<char, 1024> chunk{};
  std::string line;
  bool overlong = false;
  bool running = false;
  // The watched descriptor shares its flags with the original (a terminal the shell uses after
  // us): they are put back as they were.
  int original = -1;
  int original_flags = -1;

  void read_more() {
    stream.async_read_some(boost::asio::buffer(chunk),
                           [self = shared_from_this()](boost::system::error_code ec, size_t n) {
                             self->on_read(ec, n);
                           });
  }

  void on_read(boost::system::error_code ec, size_t n) {
    if (!running) return;
    for (size_t i = 0; i < n; ++i) take(chunk[i]);
    // Bytes that came with the error are already taken, and an unfinished last line is delivered
    // before on_end.
    if (ec) {
      running = false;
      if (!line.empty()) deliver();
      if (ec != boost::asio::error::operation_aborted && on_end) on_end();
      return;
    }
    read_more();
  }

  void take(char c) {
    if (c == '\n') return deliver();
    if (line.size() < MAX_LINE) {
      line += c;
    } else {
      overlong = true;
    }
  }

  void deliver() {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (overlong) log_warning("[server] console line longer than %zu bytes was cut", MAX_LINE);
    std::string done;
    done.swap(line);
    overlong = false;
    if (on_line) on_line(std::move(done));
  }
};

LineReader::LineReader(EventLoop& loop, int fd, std::function<void(std::string)> on_line,
                       std::function<void()> on_end)
    : core_(std::make_shared<Core>(io_of(loop))) {
  core_->on_line = std::move(on_line);
  core_->on_end = std::move(on_end);
  core_->original = fd;
  // Read before the stream is set up, because asio switches the descriptor to non-blocking and the
  // duplicate shares that flag with fd.
  core_->original_flags = ::fcntl(fd, F_GETFL);
  const int own = ::dup(fd);
  if (own < 0) return;
  boost::system::error_code ec;
  core_->stream.assign(own, ec);  // refused for descriptors epoll cannot watch (regular files)
  if (ec) {
    ::close(own);
    return;
  }
  core_->running = true;
  core_->read_more();
}

LineReader::~LineReader() {
  stop();
}

bool LineReader::ok() const {
  return core_->running;
}

// A second call returns at the is_open() check. The flags go back through the caller's fd, which
// must therefore still be open here; reaching the end of input does not restore them by itself.
void LineReader::stop() {
  core_->running = false;
  boost::system::error_code ec;
  core_->stream.cancel(ec);
  if (!core_->stream.is_open()) return;
  core_->stream.close(ec);
  if (core_->original_flags >= 0) ::fcntl(core_->original, F_SETFL, core_->original_flags);
}

}  // namespace wz
