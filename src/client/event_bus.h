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

// A key that events of type T carry with a value readable as kind A. Made only from the
// schema's named keys (`EventKey::amt`): a key the event lacks, or one read as the wrong kind,
// stops the build at the handler that reads it.
template <EventType T, FieldKind A>
class EventFieldKey {
 public:
  consteval EventFieldKey(std::string_view key) : key_(key) {
    if (!event_carries(T, key, A)) throw "this event type carries no such field of this kind";
  }
  std::string_view key() const { return key_; }

 private:
  std::string_view key_;
};

// An event of a known type, read through the schema: what a typed handler receives.
template <EventType T>
class EventOf {
 public:
  explicit EventOf(const json& record) : record_(record) {}

  int64_t integer(EventFieldKey<T, FieldKind::integer> k, int64_t fallback = 0) const {
    return get_int(record_, k.key(), fallback);
  }
  double real(EventFieldKey<T, FieldKind::real> k, double fallback = 0.0) const {
    return get_real(record_, k.key(), fallback);
  }
  bool boolean(EventFieldKey<T, FieldKind::boolean> k, bool fallback = false) const {
    return get_bool(record_, k.key(), fallback);
  }
  std::string text(EventFieldKey<T, FieldKind::text> k, std::string_view fallback = "") const {
    return get_text(record_, k.key(), fallback);
  }
  // An array field, or null when it is missing or of another kind.
  const json& list(EventFieldKey<T, FieldKind::array> k) const {
    return of_kind(get_field(record_, k.key()), json::value_t::array);
  }
  // A map field, or null when it is missing or of another kind.
  const json& map(EventFieldKey<T, FieldKind::map> k) const {
    return of_kind(get_field(record_, k.key()), json::value_t::object);
  }
  // The whole record, for a component that keeps it (the inventory copy).
  const json& record() const { return record_; }

 private:
  static const json& of_kind(const json& v, json::value_t kind) {
    static const json none;
    return v.type() == kind ? v : none;
  }
  const json& record_;
};

class EventBus {
 public:
  using Handler = std::function<void(const json& event)>;
  // When a handler hears its events: the game's components while a hero plays, the login
  // screens (the hero list, refusals before entering) also before that.
  enum class When : uint8_t { playing, not_playing, always };

  // Components subscribe while the client is put together, before events flow.
  void on(EventType type, Handler fn, When when = When::playing);
  // A typed handler: `fn(EventOf<T>)` reads its fields through the schema.
  template <EventType T, class Fn>
  void on(Fn fn, When when = When::playing) {
    on(
        T, [fn = std::move(fn)](const json& e) { fn(EventOf<T>(e)); }, when);
  }
  // False when no handler took it (not an event record, an unknown type, nobody subscribed, or
  // nobody listens in this state: events for the game while no hero plays are dropped).
  bool dispatch(const json& event, bool playing = true);

  bool handled(EventType type) const { return !handlers_[size_t(type)].empty(); }
  // Events of that type that arrived while nobody handled it.
  uint64_t unhandled(EventType type) const { return unhandled_[size_t(type)]; }
  // Events whose `t` names no type (or that carry none).
  uint64_t unknown() const { return unknown_; }

 private:
  struct Entry {
    Handler fn;
    When when;
  };
  std::array<std::vector<Entry>, EVENT_TYPE_COUNT> handlers_;
  std::array<uint64_t, EVENT_TYPE_COUNT> unhandled_{};
  uint64_t unknown_ = 0;
  std::vector<std::string> unknown_names_;  // reported already
};

}  // namespace wz
