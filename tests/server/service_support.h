#pragma once
// Helpers for the tests of the services between fights: item records, the calendar, the order
// of the events a hero received, and the item ledger that every item test checks.
#include <cstdint>
#include <string>
#include <vector>

#include "core/record.h"
#include "server/server_world.h"
#include "server/world_support.h"

namespace wz::test {

// A gear record with fixed stats and no sockets filled.
json gear(int64_t id, const std::string& base, int r = 1, int lvl = 3, int atk = 0, int hp = 0,
          int mp = 0);
json rune(const std::string& kind, int tier, int64_t id);

// Unix seconds of a UTC time.
int64_t utc(int year, int month, int day, int hour = 12, int minute = 0);

// The types of the events a peer received, in order.
std::vector<std::string> event_types(const RecordingTransport& t, PeerId peer);
// The event types from `types` that occur, in the order they came (others left out).
std::vector<std::string> order_of(const RecordingTransport& t, PeerId peer,
                                  const std::vector<std::string>& types);

// Everything a hero owns that an item operation may change, as one record.
json holdings(const TestWorld& w, const Hero& p);
// Ids of every item record of the hero: bag, equipment, stash and his ground loot.
std::vector<int64_t> item_ids(const TestWorld& w, const Hero& p);
// Empty when the ledger holds: ids unique, every id below next_item, bag and stash within 30.
std::string ledger_fault(const TestWorld& w, const Hero& p);

// A home instance for the hero, who then stands at its stash.
void stand_at_stash(TestWorld& w, Hero& p, int64_t instance_id = 900);

}  // namespace wz::test
