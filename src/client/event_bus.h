#pragma once
// The client's one table from event type to the components that react to it. Each component
// registers its types in its `subscribe(EventBus&)`; an event reaches every handler of its type
// in the order they registered. A type nobody handles (or a name no event carries) is counted
// and named once in the log, so a reaction that was forgotten shows up instead of vanishing.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "net/wire_schema.h"

namespace wz {

class EventBus {
 public:
  using Handler = std::function<void(const json& event)>;

  // Components subscribe while the client is put together, before events flow.
  void on(EventType type, Handler fn);
  // False when no handler took it (not an event record, an unknown type or nobody subscribed).
  bool dispatch(const json& event);

  bool handled(EventType type) const { return !handlers_[size_t(type)].empty(); }
  // Events of that type that arrived while nobody handled it.
  uint64_t unhandled(EventType type) const { return unhandled_[size_t(type)]; }
  // Events whose `t` names no type (or that carry none).
  uint64_t unknown() const { return unknown_; }

 private:
  std::array<std::vector<Handler>, EVENT_TYPE_COUNT> handlers_;
  std::array<uint64_t, EVENT_TYPE_COUNT> unhandled_{};
  uint64_t unknown_ = 0;
  std::vector<std::string> unknown_names_;  // reported already
};

}  // namespace wz
