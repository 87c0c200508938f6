#pragma once
// Account and hero names. A cleaned name holds only ASCII letters, digits, the underscore and the
// German umlauts and sharp s, so a file name built from it always stays inside its folder.
#include <string>
#include <string_view>

#include "core/text.h"

namespace wz {

inline constexpr int NAME_MIN_CHARS = 3;
inline constexpr int NAME_MAX_CHARS = 16;

// Brings the text to Unicode NFC, drops every character outside the allowed set wherever it
// stands and keeps the first 16.
std::string clean_name(std::string_view raw);
bool same_name(std::string_view a, std::string_view b);
// Number of characters (code points) of a cleaned name.
int name_chars(std::string_view name);

}  // namespace wz
