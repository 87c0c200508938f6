/*
 * Reads a MessagePack snapshot in one forward pass, without building a tree, and keeps a few
 * facts: the own record's sequence number, position and death flag, the counts of monsters and
 * heroes, and the monster nearest a given point. scan_snapshot checks the envelope, then passes
 * its reader to scan_me or scan_mobs by key and steps over what it doesn't need. They share one
 * cursor, so each must consume its value completely or the next read starts in the middle of one.
 * A malformed value ends the scan with false.
 */
#include "swarm/snapshot_scan.h"

#include <cstring>

#include "net/wire_schema.h"

namespace wz::swarm {

namespace {

// A cursor over bytes it neither copies nor owns: the buffer must outlive the reader and the text
// views it hands out. Once ok_ turns false it stays so.
class Reader {
 public:
  explicit Reader(std::string_view b)
      : p_(reinterpret_cast<const uint8_t*>(b.data())), end_(p_ + b.size()) {}

  bool ok() const { return ok_; }

  // The count sits in the tag's low four bits (0x93 means three) or in the two or four bytes after
  // it. The elements are left for the caller to read.
  bool array(uint32_t& n) {
    const int c = peek();
    if (c >= 0x90 && c <= 0x9f) return take(1), n = uint32_t(c & 0x0f), true;
    // The comma operator runs left to right, so ok_ is read after be() and reports a cut-off
    // length.
    if (c == 0xdc) return take(1), n = uint32_t(be(2)), ok_;
    if (c == 0xdd) return take(1), n = uint32_t(be(4)), ok_;
    return fail();
  }
  bool map(uint32_t& n) {
    const int c = peek();
    if (c >= 0x80 && c <= 0x8f) return take(1), n = uint32_t(c & 0x0f), true;
    if (c == 0xde) return take(1), n = uint32_t(be(2)), ok_;
    if (c == 0xdf) return take(1), n = uint32_t(be(4)), ok_;
    return fail();
  }
  bool text(std::string_view& s) {
    const int c = peek();
    uint64_t n;
    if (c >= 0xa0 && c <= 0xbf)
      take(1), n = uint64_t(c & 0x1f);
    else if (c == 0xd9)
      take(1), n = be(1);
    else if (c == 0xda)
      take(1), n = be(2);
    else if (c == 0xdb)
      take(1), n = be(4);
    else
      return fail();
    // Checked before p_ moves, so a length larger than what is left cannot carry the cursor past
    // the end.
    if (!ok_ || uint64_t(end_ - p_) < n) return fail();
    s = std::string_view(reinterpret_cast<const char*>(p_), size_t(n));
    p_ += n;
    return true;
  }
  // Any number (integer or real) as a double; booleans as 0/1.
  bool number(double& v) {
    const int c = peek();
    if (c < 0) return fail();
    if (c <= 0x7f) return take(1), v = c, true;
    if (c >= 0xe0) return take(1), v = int8_t(uint8_t(c)), true;
    take(1);
    switch (c) {
      case 0xc2:
        v = 0;
        return true;
      case 0xc3:
        v = 1;
        return true;
      case 0xca: {
        uint32_t bits = uint32_t(be(4));
        float f;
        std::memcpy(&f, &bits, 4);
        v = f;
        return ok_;
      }
      case 0xcb: {
        uint64_t bits = be(8);
        std::memcpy(&v, &bits, 8);
        return ok_;
      }
      case 0xcc:
        v = double(be(1));
        return ok_;
      case 0xcd:
        v = double(be(2));
        return ok_;
      case 0xce:
        v = double(be(4));
        return ok_;
      case 0xcf:
        v = double(be(8));
        return ok_;
      case 0xd0:
        v = double(int8_t(be(1)));
        return ok_;
      // The narrowing cast restores the sign: ff fe arrives as 65534 and becomes -2.
      case 0xd1:
        v = double(int16_t(be(2)));
        return ok_;
      case 0xd2:
        v = double(int32_t(be(4)));
        return ok_;
      case 0xd3:
        v = double(int64_t(be(8)));
        return ok_;
      default:
        return fail();
    }
  }
  // Goes through a double, so whole numbers are exact up to 2^53 in magnitude and a real loses its
  // fraction.
  bool integer(int64_t& v) {
    double d;
    if (!number(d)) return false;
    v = int64_t(d);
    return true;
  }
  // Steps over one value with its nested contents. The depth limit bounds the recursion, so deeply
  // nested input fails instead of using up the stack.
  bool skip(int depth = 0) {
    if (depth > 32) return fail();
    const int c = peek();
    if (c < 0) return fail();
    if (c <= 0x7f || c >= 0xe0 || c == 0xc0 || c == 0xc2 || c == 0xc3) return take(1), true;
    if ((c >= 0xa0 && c <= 0xbf) || (c >= 0xd9 && c <= 0xdb)) {
      std::string_view s;
      return text(s);
    }
    if ((c >= 0x90 && c <= 0x9f) || c == 0xdc || c == 0xdd) {
      uint32_t n;
      if (!array(n)) return false;
      for (uint32_t i = 0; i < n; ++i)
        if (!skip(depth + 1)) return false;
      return true;
    }
    if ((c >= 0x80 && c <= 0x8f) || c == 0xde || c == 0xdf) {
      uint32_t n;
      if (!map(n)) return false;
      for (uint32_t i = 0; i < 2 * n; ++i)
        if (!skip(depth + 1)) return false;
      return true;
    }
    take(1);
    switch (c) {
      case 0xca:
        return advance(4);
      case 0xcb:
        return advance(8);
      case 0xcc:
      case 0xd0:
        return advance(1);
      case 0xcd:
      case 0xd1:
        return advance(2);
      case 0xce:
      case 0xd2:
        return advance(4);
      case 0xcf:
      case 0xd3:
        return advance(8);
      case 0xc4:
        // If the length itself is cut off, be() returns 0 but clears ok_, which makes advance()
        // fail.
        return advance(be(1));
      case 0xc5:
        return advance(be(2));
      case 0xc6:
        return advance(be(4));
      // A type byte precedes the data of an extension: 1 + 1 here, up to 16 + 1 for 0xd8.
      case 0xd4:
        return advance(2);
      case 0xd5:
        return advance(3);
      case 0xd6:
        return advance(5);
      case 0xd7:
        return advance(9);
      case 0xd8:
        return advance(17);
      case 0xc7: {
        uint64_t n = be(1);
        return advance(n + 1);
      }
      case 0xc8: {
        uint64_t n = be(2);
        return advance(n + 1);
      }
      case 0xc9: {
        uint64_t n = be(4);
        return advance(n + 1);
      }
      default:
        return fail();
    }
  }

 private:
  // -1 marks the end. It would pass a test such as c <= 0x7f, so number() and skip() rule it out
  // first.
  int peek() const { return p_ < end_ ? int(*p_) : -1; }
  void take(size_t n) { p_ += n; }
  bool advance(uint64_t n) {
    if (!ok_ || uint64_t(end_ - p_) < n) return fail();
    p_ += n;
    return true;
  }
  uint64_t be(int n) {
    if (end_ - p_ < n) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    // Big-endian: 01 2c gives (1 << 8) | 0x2c = 300.
    for (int i = 0; i < n; ++i) v = (v << 8) | p_[i];
    p_ += n;
    return v;
  }
  bool fail() {
    ok_ = false;
    return false;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

// Keys may come in any order; an absent one leaves its field as scan_snapshot reset it.
bool scan_me(Reader& r, SnapshotView& out) {
  uint32_t n;
  if (!r.map(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    std::string_view key;
    if (!r.text(key)) return false;
    double v;
    if (key == OwnKey::seq) {
      if (!r.integer(out.seq)) return false;
    } else if (key == OwnKey::x || key == OwnKey::z || key == OwnKey::dead) {
      if (!r.number(v)) return false;
      if (key == OwnKey::x)
        out.x = v;
      else if (key == OwnKey::z)
        out.z = v;
      else
        out.dead = v != 0;
    } else if (!r.skip()) {
      return false;
    }
  }
  return true;
}

bool scan_mobs(Reader& r, double nx, double nz, SnapshotView& out) {
  uint32_t n;
  if (!r.array(n)) return false;
  out.monsters = int(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t cols;
    // A row must reach column z; columns beyond it are skipped.
    if (!r.array(cols) || cols <= MobCol::z) return false;
    int64_t id = 0;
    double x = 0.0, z = 0.0;
    for (uint32_t c = 0; c < cols; ++c) {
      const bool read = c == MobCol::id  ? r.integer(id)
                        : c == MobCol::x ? r.number(x)
                        : c == MobCol::z ? r.number(z)
                                         : r.skip();
      if (!read) return false;
    }
    const double d2 = (x - nx) * (x - nx) + (z - nz) * (z - nz);
    // mob_id 0 means none chosen yet. Seen from (0, 0), a monster at (3, 4) scores 25 and a later
    // one at (0, 2) replaces it with 4; on a tie the earlier row stays.
    if (out.mob_id == 0 || d2 < out.mob_dist2) {
      out.mob_id = id;
      out.mob_x = x;
      out.mob_z = z;
      out.mob_dist2 = d2;
    }
  }
  return true;
}

}  // namespace

// After false, out may be partly filled and must not be used.
bool scan_snapshot(std::string_view bytes, double near_x, double near_z, SnapshotView& out) {
  out = SnapshotView{};
  Reader r(bytes);
  uint32_t n;
  std::string_view name;
  // n is first the envelope's length, which must be 2, then the number of pairs in the map.
  if (!r.array(n) || n != 2 || !r.text(name) || name != "s_snapshot" || !r.map(n)) return false;
  bool have_me = false;
  for (uint32_t i = 0; i < n; ++i) {
    std::string_view key;
    if (!r.text(key)) return false;
    if (key == SnapKey::own) {
      if (!scan_me(r, out)) return false;
      have_me = true;
    } else if (key == SnapKey::monsters) {
      if (!scan_mobs(r, near_x, near_z, out)) return false;
    } else if (key == SnapKey::heroes) {
      uint32_t rows;
      if (!r.array(rows)) return false;
      out.heroes = int(rows);
      for (uint32_t k = 0; k < rows; ++k)
        if (!r.skip()) return false;
    } else if (!r.skip()) {
      return false;
    }
  }
  // The own record is required, while a message without monsters or heroes still passes.
  return have_me && r.ok();
}

}  // namespace wz::swarm
