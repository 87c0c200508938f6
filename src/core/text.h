#pragma once
#include <string>
#include <string_view>

namespace wz {

// The lower-case form in which names are compared, stored as file names and hashed into seeds:
// ASCII letters and the German umlauts Ä Ö Ü; every other byte stays as it is.
std::string lower_name(std::string_view name);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. JSON dumping throws on
// anything else, so such a text must never get into a record.
bool valid_utf8(std::string_view text);

// Unicode normalization form C: "A" followed by a combining diaeresis becomes "Ä", so the same
// name typed on two keyboards is one name. Text that is not valid UTF-8 comes back unchanged.
std::string nfc(std::string_view text);

}  // namespace wz
