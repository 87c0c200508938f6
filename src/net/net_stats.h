#pragma once
// What the network layer dropped and why, plus traffic totals: the server logs these, tests
// read them.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "net/call_decoder.h"

namespace wz {

struct NetStats {
  // Connections.
  uint64_t accepted = 0;          // WebSocket upgrades completed (each got a peer id)
  uint64_t handshake_failed = 0;  // TCP connections that never became WebSocket connections
  uint64_t refused_full = 0;      // refused on accept: MAX_CONNECTIONS reached
  uint64_t refused_address = 0;   // refused on accept: the address holds its share
  uint64_t refused_bare = 0;      // of those, closed without an answer (MAX_REFUSALS busy)
  uint64_t left = 0;              // connections ended (each one on_leave)
  // Why connections were dropped by this side.
  uint64_t dropped_oversized = 0;  // a frame above the message limit
  uint64_t dropped_flood = 0;      // above the calls-per-second cap
  uint64_t dropped_bad_calls = 0;  // too many refused calls
  uint64_t dropped_slow = 0;       // queued outgoing bytes above the cap, or a stalled write
  uint64_t dropped_idle = 0;       // nothing received within the idle timeout
  uint64_t dropped_held = 0;       // unfinished messages over the shared cap
  // Calls.
  uint64_t calls_received = 0;                         // messages read
  uint64_t control_frames = 0;                         // pings and pongs read
  uint64_t calls_delivered = 0;                        // passed to the world or raised as a signal
  std::array<uint64_t, DECODE_ERROR_COUNT> refused{};  // by DecodeError
  uint64_t wrong_direction = 0;  // a server call from a client, or a client call at a client
  uint64_t text_frames = 0;      // text instead of binary messages
  uint64_t handler_errors = 0;   // a world operation threw (caught, logged)
  // Sending.
  uint64_t messages_sent = 0;
  uint64_t bytes_sent = 0;
  uint64_t replaced = 0;  // a queued snapshot (or move) replaced by a newer one
  // Client: delta snapshots that could not be read against the states held (asked again).
  uint64_t deltas_unusable = 0;

  uint64_t refused_total() const {
    uint64_t n = 0;
    for (uint64_t r : refused) n += r;
    return n;
  }
  // One line for the log: only the counters that are not zero.
  std::string summary() const;
};

// Wall time the calling thread spent outside its own timers on the network: reading
// connections (the frames and the calls they carry, handled to the end) and writing what was
// queued. On the server the tick does neither, so the status compares these with the tick's
// own time to show where the main thread goes.
struct LoopTime {
  double reading = 0.0;
  double sending = 0.0;
  static LoopTime& here();  // this thread's

  // Adds the time from its making to its end to one of the two.
  class Span {
   public:
    explicit Span(double& into) : into_(into), t0_(std::chrono::steady_clock::now()) {}
    ~Span() {
      into_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

   private:
    double& into_;
    std::chrono::steady_clock::time_point t0_;
  };
};

}  // namespace wz
