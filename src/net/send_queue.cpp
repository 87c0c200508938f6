/*
 * Keeps one connection's messages in order and counts their bytes from push until they are
 * written. Starting moves messages from waiting to in flight, and finish_current() must follow
 * before anything else can start.
 */
#include "net/send_queue.h"

namespace wz {

SendQueue::Push SendQueue::push(OutMessage message, int replace_key, size_t also_queued) {
  size_t n = message.size();
  size_t freed = 0;
  auto old = waiting_.end();
  if (replace_key != NO_KEY) {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->key == replace_key) {
        old = it;
        freed = it->message.size();
        break;
      }
    }
  }
  // Bytes in flight count too, so a message above the cap is taken only when nothing but the one
  // it replaces is pending.
  bool alone = bytes_ - freed == 0;
  // Checked before the erase, so overflow keeps the old message. With a cap of 100 and 90 pending,
  // 40 of them replaceable, a new 45 makes 95 and fits.
  if (!alone && bytes_ - freed + n + also_queued > max_bytes_) return Push::overflow;
  Push result = Push::queued;
  if (old != waiting_.end()) {
    waiting_.erase(old);
    bytes_ -= freed;
    result = Push::replaced;
  }
  waiting_.push_back(Entry{std::move(message), replace_key});
  bytes_ += n;
  return result;
}

SharedBytes SendQueue::start_next() {
  if (in_flight_ || waiting_.empty()) return nullptr;
  OutMessage next = std::move(waiting_.front().message);
  waiting_.erase(waiting_.begin());
  in_flight_ = 1;
  in_flight_bytes_ = next.size();
  return next.whole();
}

void SendQueue::start_all(std::vector<OutMessage>& out) {
  if (in_flight_) return;
  for (Entry& e : waiting_) {
    in_flight_bytes_ += e.message.size();
    out.push_back(std::move(e.message));
  }
  in_flight_ = waiting_.size();
  // Nothing kept while the messages are in flight: the list costs a kilobyte per connection
  // (assigning {} would keep the capacity).
  std::vector<Entry>().swap(waiting_);
}

void SendQueue::finish_current() {
  // Only now do the written bytes stop counting to the cap.
  bytes_ -= in_flight_bytes_;
  in_flight_ = 0;
  in_flight_bytes_ = 0;
}

void SendQueue::clear() {
  waiting_.clear();
  in_flight_ = 0;
  in_flight_bytes_ = 0;
  bytes_ = 0;
}

bool SendQueue::waiting_with(int key) const {
  for (const Entry& e : waiting_)
    if (e.key == key) return true;
  return false;
}

}  // namespace wz
