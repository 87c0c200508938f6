#pragma once
// What reading a record gives for each state of its current and backup version: the one table
// the file store's test and the suite of both record store backends check against.
#include <vector>

#include "core/record.h"

namespace wz::test {

struct ReadFallbackCase {
  const char* current;  // nullptr: absent
  const char* backup;
  json expected;
  bool warns;  // "restored ... from backup"
};

inline std::vector<ReadFallbackCase> read_fallback_cases() {
  return {
      {"{\"v\":2}", "{\"v\":1}", {{"v", 2}}, false},
      {"{broken", "{\"v\":1}", {{"v", 1}}, true},
      {nullptr, "{\"v\":1}", {{"v", 1}}, true},
      {"[1,2,3]", "{\"v\":1}", {{"v", 1}}, true},  // an array is not a record
      {"{broken", "also broken", json::object(), false},
      {"[]", nullptr, json::object(), false},
      {nullptr, nullptr, json::object(), false},
      {"", "\"text\"", json::object(), false},
  };
}

}  // namespace wz::test
