/*
 * Turns the network counters into one log line and keeps a separate pair of time totals for each
 * thread. The line is built by appending name=value pairs in a fixed order and leaving out zeros,
 * so counters that are all zero give "nothing yet".
 */
#include "net/net_stats.h"

#include <cstdio>

namespace wz {

LoopTime& LoopTime::here() {
  // Each thread adds to its own totals, so no lock is needed; the totals of another thread cannot
  // be had from here.
  static thread_local LoopTime times;
  return times;
}

std::string NetStats::summary() const {
  std::string out;
  auto add = [&out](std::string_view name, uint64_t v) {
    if (v == 0) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%.*s=%llu", out.empty() ? "" : " ", int(name.size()),
                  name.data(), static_cast<unsigned long long>(v));
    out += buf;
  };
  add("accepted", accepted);
  add("left", left);
  add("handshake_failed", handshake_failed);
  add("refused_full", refused_full);
  add("refused_address", refused_address);
  add("refused_bare", refused_bare);
  add("dropped_oversized", dropped_oversized);
  add("dropped_flood", dropped_flood);
  add("dropped_bad_calls", dropped_bad_calls);
  add("dropped_slow", dropped_slow);
  add("dropped_idle", dropped_idle);
  add("dropped_held", dropped_held);
  add("calls", calls_received);
  add("control_frames", control_frames);
  add("delivered", calls_delivered);
  // Starts at 1, so refused[0] never shows in the line.
  for (int i = 1; i < DECODE_ERROR_COUNT; ++i) {
    std::string name = "refused_" + std::string(decode_error_name(DecodeError(i)));
    add(name, refused[size_t(i)]);
  }
  add("wrong_direction", wrong_direction);
  add("text_frames", text_frames);
  add("handler_errors", handler_errors);
  add("sent", messages_sent);
  add("bytes_sent", bytes_sent);
  add("replaced", replaced);
  return out.empty() ? "nothing yet" : out;
}

}  // namespace wz
