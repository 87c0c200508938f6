#pragma once
// Item records kept in their wire encoding. Records that are only read or changed now and then
// cost a fifth of their memory this way (a dozen-field JSON dictionary takes over a kilobyte):
// loot lying on the ground, the home stash.
#include <string>
#include <string_view>

#include "core/record.h"

namespace wz {

// One record encoded, and back with the same values and number kinds; unpacking bytes that are
// not one encoded value gives null (packing never writes such).
std::string pack_record(const json& record);
json unpack_record(std::string_view bytes);

// A list of records kept encoded: list() decodes it, assign() encodes a new one.
class PackedList {
 public:
  PackedList() = default;
  // Anything but a list is kept as an empty one.
  explicit PackedList(const json& list) { assign(list); }
  void assign(const json& list);
  json list() const;
  int size() const { return count_; }

 private:
  std::string bytes_;  // empty for an empty list
  int count_ = 0;
};

}  // namespace wz
