#pragma once
// UTF-8 helpers for text that comes from players, files and the keyboard: malformed bytes never
// stop a loop, they decode as U+FFFD one byte at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wz::utf8 {

constexpr uint32_t REPLACEMENT = 0xFFFD;

// Decodes the code point at text[pos] and moves pos past it (at least one byte).
uint32_t next(std::string_view text, size_t& pos);
// Appends the encoding of a code point (invalid ones as U+FFFD).
void append(std::string& out, uint32_t cp);
// Number of code points.
size_t length(std::string_view text);
// Byte offset of the code point with the given index (text.size() past the end).
size_t offset_of(std::string_view text, size_t index);
// The first max_chars code points.
std::string_view prefix(std::string_view text, size_t max_chars);
// Byte offset of the start of the code point before pos.
size_t previous(std::string_view text, size_t pos);
// The text with malformed sequences replaced, so that it can be stored and drawn safely.
std::string sanitize(std::string_view text);

}  // namespace wz::utf8
