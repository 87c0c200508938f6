/*
 * Formats into a 256-byte stack buffer first and formats again, straight into the string, when the
 * text has 256 bytes or more.
 */
#include "server/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace wz {

std::string strf(const char* fmt, ...) {
  char small[256];
  va_list args;
  va_start(args, fmt);
  // The first vsnprintf uses up args, so the second pass needs a copy.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(copy);
    return out;
  }
  if (size_t(n) < sizeof small) {
    out.assign(small, size_t(n));
  } else {
    out.resize(size_t(n));
    std::vsnprintf(out.data(), size_t(n) + 1, fmt, copy);
  }
  va_end(copy);
  return out;
}

}  // namespace wz
