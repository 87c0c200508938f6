#pragma once
// A plain signal: slots connected once, called in connection order on every emit. Slots may
// connect or disconnect others (or themselves) while the signal is being emitted.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace wz {

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  // Returns a handle for disconnect().
  size_t connect(Slot slot) {
    slots_.push_back(std::move(slot));
    return slots_.size() - 1;
  }
  void disconnect(size_t handle) {
    if (handle < slots_.size()) slots_[handle] = nullptr;
  }
  void disconnect_all() {
    for (Slot& s : slots_) s = nullptr;
  }
  bool empty() const {
    for (const Slot& s : slots_) {
      if (s) return false;
    }
    return true;
  }

  void emit(Args... args) const {
    // By index: a slot connected during the emit is not called this time.
    size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
      if (slots_[i]) {
        Slot s = slots_[i];  // survives a slot disconnecting itself
        s(args...);
      }
    }
  }

 private:
  std::vector<Slot> slots_;
};

}  // namespace wz
