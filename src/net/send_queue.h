#pragma once
// The outgoing messages of one connection. One message is written at a time; the rest wait
// here. A message that carries complete state (a snapshot, a move) replaces a waiting one of the
// same kind instead of queueing behind it, and the byte count is capped so that a peer that
// stops reading cannot make the sender grow without bound.
#include <cstddef>
#include <vector>

#include "net/net_types.h"

namespace wz {

class SendQueue {
 public:
  // No replacement key: the message is always queued.
  static constexpr int NO_KEY = -1;
  enum class Push { queued, replaced, overflow };

  explicit SendQueue(size_t max_bytes) : max_bytes_(max_bytes) {}

  // A message with a key replaces a waiting one with the same key; the newer one goes to the
  // back, so it still follows everything queued before it. Overflow leaves the queue as it was.
  // A single message is always taken when nothing else is pending. `also_queued` are bytes
  // waiting elsewhere for the same connection (its own control frames), counted to the cap.
  Push push(OutMessage message, int replace_key = NO_KEY, size_t also_queued = 0);

  bool writing() const { return in_flight_ > 0; }
  bool has_waiting() const { return !waiting_.empty(); }
  // A message with this key waits (a push with the key would replace it).
  bool waiting_with(int key) const;
  // Moves the front message into flight and returns it as one string; nullptr when something is
  // in flight already or nothing waits.
  SharedBytes start_next();
  // Moves every waiting message into flight, in order, appending them to out; nothing when
  // something is in flight already.
  void start_all(std::vector<OutMessage>& out);
  // What is in flight has been written.
  void finish_current();
  // Waiting and in flight.
  size_t pending_bytes() const { return bytes_; }
  size_t waiting_count() const { return waiting_.size(); }
  void clear();

 private:
  struct Entry {
    OutMessage message;
    int key;
  };
  size_t max_bytes_;
  size_t bytes_ = 0;
  // A vector, not a deque: an empty deque still holds half a kilobyte, times every connection.
  std::vector<Entry> waiting_;
  size_t in_flight_ = 0;  // messages
  size_t in_flight_bytes_ = 0;
};

}  // namespace wz
