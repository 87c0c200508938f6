#pragma once
// Walks MessagePack bytes value by value without building anything: the client merges the
// delta form of the snapshot with it, copying whole rows and values as they lie. Every read
// checks the bytes it needs, so cut or foreign bytes make a read fail instead of overrunning.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wz {

class MsgReader {
 public:
  explicit MsgReader(std::string_view bytes, size_t pos = 0) : b_(bytes), p_(pos) {}

  // Each reads one value of its kind and moves past it; false (not moving) for another kind.
  bool array(uint32_t& count);
  bool map(uint32_t& count);
  bool integer(int64_t& v);
  // A float32, float64 or integer value.
  bool real(double& v);
  bool text(std::string_view& v);
  // One whole value (containers with everything in them); `bytes` gets its encoding.
  bool value(std::string_view& bytes);
  bool skip() {
    std::string_view ignored;
    return value(ignored);
  }

  size_t pos() const { return p_; }
  bool at_end() const { return p_ >= b_.size(); }

 private:
  uint8_t tag() const { return uint8_t(b_[p_]); }
  bool has(size_t n) const { return b_.size() - p_ >= n; }
  uint64_t big_endian(size_t at, size_t n) const;
  // Reads a container head: its element count; false when the value is not that container.
  bool container(bool want_map, uint32_t& count);

  std::string_view b_;
  size_t p_;
};

}  // namespace wz
