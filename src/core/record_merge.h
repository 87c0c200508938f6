#pragma once
// Two writers that changed one record at once (two worlds sharing a database, each writing an
// account it read): the change one of them made since the version it read is applied to the
// version the other stored, so neither change is lost without a word.
#include <string>
#include <vector>

#include "core/record.h"

namespace wz {

// What `mine` changed against `base` (the version it was made from), applied to `theirs` (the
// version stored meanwhile). Objects merge key by key: a key only one side changed takes that
// side's value (or goes, if that side removed it). Lists of texts merge as sets: what mine
// added is added after theirs, what mine removed is removed, theirs' own changes stay. Where
// both changed the same other value differently, mine (the later write) wins and the key's
// path ("auth.pw_hash") is added to `both`.
json merge_record(const json& base, const json& mine, const json& theirs,
                  std::vector<std::string>* both = nullptr);

}  // namespace wz
