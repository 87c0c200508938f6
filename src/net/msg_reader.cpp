/*
 * Decodes MessagePack from a byte view with a single cursor, p_. Each read looks at the tag byte,
 * checks with has() that the head and the payload are there, and leaves p_ moved only when the
 * value is accepted, so a caller can try another kind after a false. container() passes just the
 * head and leaves the elements to the caller, while value() passes a whole nested value. Views
 * handed out point into the caller's bytes and last no longer than those.
 */
#include "net/msg_reader.h"

#include <cstring>

namespace wz {

// The caller must have checked the range with has(). The bytes 01 02 give (1 << 8) | 2 = 258.
uint64_t MsgReader::big_endian(size_t at, size_t n) const {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = (v << 8) | uint8_t(b_[at + i]);
  return v;
}

// Small counts sit in the tag (0x93 is an array of 3); larger ones follow it, so DC 00 10 has head
// 3 and count 16. A map's count is in entries, each of them two values to read.
bool MsgReader::container(bool want_map, uint32_t& count) {
  if (!has(1)) return false;
  const uint8_t t = tag();
  size_t head = 1;
  uint64_t n = 0;
  if (!want_map && (t & 0xF0) == 0x90) {
    n = t & 0x0F;
  } else if (want_map && (t & 0xF0) == 0x80) {
    n = t & 0x0F;
  } else if (t == (want_map ? 0xDE : 0xDC)) {
    head = 3;
  } else if (t == (want_map ? 0xDF : 0xDD)) {
    head = 5;
  } else {
    return false;
  }
  if (!has(head)) return false;
  if (head > 1) n = big_endian(p_ + 1, head - 1);
  count = uint32_t(n);
  p_ += head;
  return true;
}

bool MsgReader::array(uint32_t& count) {
  return container(false, count);
}

bool MsgReader::map(uint32_t& count) {
  return container(true, count);
}

bool MsgReader::integer(int64_t& v) {
  if (!has(1)) return false;
  const uint8_t t = tag();
  if (t <= 0x7F) {
    v = t;
    p_ += 1;
    return true;
  }
  if (t >= 0xE0) {
    v = int8_t(t);
    p_ += 1;
    return true;
  }
  size_t n = 0;
  bool sign = false;
  switch (t) {
    case 0xCC:
      n = 1;
      break;
    case 0xCD:
      n = 2;
      break;
    case 0xCE:
      n = 4;
      break;
    case 0xCF:
      n = 8;
      break;
    case 0xD0:
      n = 1;
      sign = true;
      break;
    case 0xD1:
      n = 2;
      sign = true;
      break;
    case 0xD2:
      n = 4;
      sign = true;
      break;
    case 0xD3:
      n = 8;
      sign = true;
      break;
    default:
      return false;
  }
  if (!has(1 + n)) return false;
  const uint64_t u = big_endian(p_ + 1, n);
  if (sign) {
    // Sign extension: the value is pushed to the top and shifted back. D1 FF FE gives u = 0xFFFE,
    // shift 48 and v = -2.
    const unsigned shift = unsigned(64 - 8 * n);
    v = int64_t(u << shift) >> shift;
  } else {
    // int64_t cannot hold more, so a larger unsigned value is refused rather than wrapped to a
    // negative one.
    if (u > uint64_t(INT64_MAX)) return false;
    v = int64_t(u);
  }
  p_ += 1 + n;
  return true;
}

bool MsgReader::real(double& v) {
  if (!has(1)) return false;
  const uint8_t t = tag();
  if (t == 0xCA && has(5)) {
    const uint32_t u = uint32_t(big_endian(p_ + 1, 4));
    float f;
    std::memcpy(&f, &u, 4);
    v = double(f);
    p_ += 5;
    return true;
  }
  if (t == 0xCB && has(9)) {
    const uint64_t u = big_endian(p_ + 1, 8);
    std::memcpy(&v, &u, 8);
    p_ += 9;
    return true;
  }
  // A cut float also lands here and fails, since integer() does not accept its tag. Integers
  // beyond 2^53 may be rounded.
  int64_t i = 0;
  if (!integer(i)) return false;
  v = double(i);
  return true;
}

bool MsgReader::text(std::string_view& v) {
  if (!has(1)) return false;
  const uint8_t t = tag();
  size_t head = 1;
  uint64_t n = 0;
  if ((t & 0xE0) == 0xA0) {
    n = t & 0x1F;
  } else if (t == 0xD9) {
    head = 2;
  } else if (t == 0xDA) {
    head = 3;
  } else if (t == 0xDB) {
    head = 5;
  } else {
    return false;
  }
  if (!has(head)) return false;
  if (head > 1) n = big_endian(p_ + 1, head - 1);
  if (!has(head + n)) return false;
  v = b_.substr(p_ + head, n);
  p_ += head + n;
  return true;
}

bool MsgReader::value(std::string_view& bytes) {
  const size_t start = p_;
  // Values still to pass: a container adds its elements (a map two per entry).
  uint64_t left = 1;
  // A count instead of recursion, so deep nesting costs no stack. For 92 01 81 A1 61 C0, which is
  // [1, {"a": nil}], left goes 1, 2, 1, 2, 1, 0. A huge claimed count fails at the first missing
  // byte.
  while (left > 0) {
    if (!has(1)) {
      p_ = start;
      return false;
    }
    --left;
    const uint8_t t = tag();
    size_t skip = 0;  // bytes of a scalar, head included
    uint64_t more = 0;
    if (t <= 0x7F || t >= 0xE0 || t == 0xC0 || t == 0xC2 || t == 0xC3) {
      skip = 1;
    } else if ((t & 0xE0) == 0xA0) {
      skip = 1 + (t & 0x1F);
    } else if ((t & 0xF0) == 0x90) {
      skip = 1;
      more = t & 0x0F;
    } else if ((t & 0xF0) == 0x80) {
      skip = 1;
      more = 2 * uint64_t(t & 0x0F);
    } else {
      // SIZE_MAX marks a cut length, so the check after the switch treats it like an unknown tag.
      auto sized = [&](size_t len_bytes) {
        return has(1 + len_bytes) ? 1 + len_bytes + big_endian(p_ + 1, len_bytes) : SIZE_MAX;
      };
      switch (t) {
        case 0xCC:
        case 0xD0:
          skip = 2;
          break;
        case 0xCD:
        case 0xD1:
          skip = 3;
          break;
        case 0xCA:
        case 0xCE:
        case 0xD2:
          skip = 5;
          break;
        case 0xCB:
        case 0xCF:
        case 0xD3:
          skip = 9;
          break;
        case 0xD9:
        case 0xC4:
          skip = sized(1);
          break;
        case 0xDA:
        case 0xC5:
          skip = sized(2);
          break;
        case 0xDB:
        case 0xC6:
          skip = sized(4);
          break;
        case 0xDC:
        case 0xDE:
          if (!has(3))
            skip = SIZE_MAX;
          else {
            more = big_endian(p_ + 1, 2) * (t == 0xDE ? 2 : 1);
            skip = 3;
          }
          break;
        case 0xDD:
        case 0xDF:
          if (!has(5))
            skip = SIZE_MAX;
          else {
            more = big_endian(p_ + 1, 4) * (t == 0xDF ? 2 : 1);
            skip = 5;
          }
          break;
        default:
          skip = SIZE_MAX;  // extensions and reserved tags: not ours
      }
    }
    if (skip == SIZE_MAX || !has(skip)) {
      p_ = start;
      return false;
    }
    p_ += skip;
    left += more;
  }
  bytes = b_.substr(start, p_ - start);
  return true;
}

}  // namespace wz
