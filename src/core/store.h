#pragma once
// The one durable-write helper: every record the server keeps is one JSON file written through
// here. A write never leaves a half-written file in place of a good one, the version before is
// kept as P.bak, and reading falls back to it when P is missing or unreadable.
#include <string>

#include "core/record.h"

namespace wz::Store {

// True when the new version is in place. A failure (the temporary file cannot be created, a
// short write, a failed flush, sync or rename) logs "save failed: <path>: <reason>" and leaves P
// and P.bak as they were.
bool write(const std::string& path, const json& data);
// The same for a file of text (the client's settings file); without `backup` no P.bak is kept.
bool write_text(const std::string& path, const std::string& text, bool backup = true);
// The record at path, from P or else P.bak; an empty object when neither holds a JSON object.
json read(const std::string& path);
// Renames P and P.bak to their names followed by suffix; a leftover P.tmp stays.
void retire(const std::string& path, const std::string& suffix);

}  // namespace wz::Store
