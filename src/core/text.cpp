#include "core/text.h"

namespace wz {

std::string lower_name(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // Ä Ö Ü (C3 84, C3 96, C3 9C) become ä ö ü (C3 A4, C3 B6, C3 BC).
      const unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d == 0x84 || d == 0x96 || d == 0x9C) out[i + 1] = char(d + 0x20);
      ++i;
    }
  }
  return out;
}

}  // namespace wz
