#pragma once
// printf-style formatting into a string, for the game's German texts with their placeholders.
#include <string>

namespace wz {

std::string strf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace wz
