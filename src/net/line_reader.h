#pragma once
// Lines from a file descriptor (the server's console on standard input), read on the event loop
// so that a command runs between two ticks like any call. A line is bounded: anything longer is
// cut at MAX_LINE and the rest up to its end dropped, so a pasted file cannot grow memory.
#include <functional>
#include <memory>
#include <string>

#include "net/event_loop.h"

namespace wz {

class LineReader {
 public:
  static constexpr size_t MAX_LINE = 4096;

  // `on_line` gets each line without its end (and without a trailing CR); `on_end` runs once
  // when the descriptor reaches its end or fails. The descriptor is duplicated, not taken.
  LineReader(EventLoop& loop, int fd, std::function<void(std::string)> on_line,
             std::function<void()> on_end = {});
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // False when the descriptor cannot be watched (a regular file, a closed descriptor).
  bool ok() const;
  void stop();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace wz
