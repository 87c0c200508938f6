// Compiled (not run) by the test list: a handler that reads a field through `EventOf` builds
// only when the schema gives that event the key with that kind. WZ_KEY_CASE picks the reading;
// case 0 must compile, every other case must be refused by the compiler.
#include "client/event_bus.h"

namespace wz {

int64_t read(const EventOf<EventType::gather>& e) {
  namespace k = EventKey;
#if WZ_KEY_CASE == 0
  return e.integer(k::amt) + e.integer(k::spot) + int64_t(e.text(k::kind).size());
#elif WZ_KEY_CASE == 1
  // A typo: no such key at all.
  return e.integer(std::string_view("amount"));
#elif WZ_KEY_CASE == 2
  // A key of another event (`dot` carries `mob`, `gather` does not).
  return e.integer(k::mob);
#elif WZ_KEY_CASE == 3
  // The right key read as the wrong kind.
  return int64_t(e.text(k::amt).size());
#elif WZ_KEY_CASE == 4
  // A bare text instead of the schema's named key.
  return e.integer("amt");
#endif
}

}  // namespace wz
