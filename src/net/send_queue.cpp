#include "net/send_queue.h"

namespace wz {

SendQueue::Push SendQueue::push(SharedBytes bytes, int replace_key) {
  size_t n = bytes->size();
  size_t freed = 0;
  auto old = waiting_.end();
  if (replace_key != NO_KEY) {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->key == replace_key) {
        old = it;
        freed = it->bytes->size();
        break;
      }
    }
  }
  bool alone = bytes_ - freed == 0;
  if (!alone && bytes_ - freed + n > max_bytes_) return Push::overflow;
  Push result = Push::queued;
  if (old != waiting_.end()) {
    waiting_.erase(old);
    bytes_ -= freed;
    result = Push::replaced;
  }
  waiting_.push_back(Entry{std::move(bytes), replace_key});
  bytes_ += n;
  return result;
}

SharedBytes SendQueue::start_next() {
  if (in_flight_ || waiting_.empty()) return nullptr;
  in_flight_ = std::move(waiting_.front().bytes);
  waiting_.pop_front();
  return in_flight_;
}

void SendQueue::finish_current() {
  if (!in_flight_) return;
  bytes_ -= in_flight_->size();
  in_flight_.reset();
}

void SendQueue::clear() {
  waiting_.clear();
  in_flight_.reset();
  bytes_ = 0;
}

}  // namespace wz
