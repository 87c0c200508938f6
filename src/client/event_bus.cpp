/*
 * Looks up an event's type and calls the matching handlers one after another, before dispatch
 * returns. Events that find no type or no subscriber go to separate tallies instead. A handler
 * must not subscribe to the type being dispatched, since that can reallocate the list being
 * walked.
 */
#include "client/event_bus.h"

#include <algorithm>

#include "core/log.h"

namespace wz {

namespace {

// A hostile or broken server could send endless new names: only so many are remembered.
constexpr size_t MAX_REPORTED_NAMES = 32;

}  // namespace

void EventBus::on(EventType type, Handler fn, When when) {
  if (fn) handlers_[size_t(type)].push_back({std::move(fn), when});
}

bool EventBus::dispatch(const json& event, bool playing) {
  const std::string name = get_text(event, EVENT_TYPE_KEY);
  const std::optional<EventType> type = event.is_object() ? event_type(name) : std::nullopt;
  if (!type) {
    ++unknown_;
    if (unknown_names_.size() < MAX_REPORTED_NAMES &&
        std::find(unknown_names_.begin(), unknown_names_.end(), name) == unknown_names_.end()) {
      unknown_names_.push_back(name);
      log_line("[debug] client: event of unknown type \"%s\" ignored", name.c_str());
    }
    return false;
  }
  const std::vector<Entry>& list = handlers_[size_t(*type)];
  if (list.empty()) {
    // Counts every miss but logs only the first, when the old value is 0.
    if (unhandled_[size_t(*type)]++ == 0)
      log_line("[debug] client: no component handles the event \"%s\"", name.c_str());
    return false;
  }
  const When now = playing ? When::playing : When::not_playing;
  bool heard = false;
  for (const Entry& h : list) {
    // Entries skipped here do not count as unhandled.
    if (h.when != When::always && h.when != now) continue;
    h.fn(event);
    heard = true;
  }
  return heard;
}

}  // namespace wz
