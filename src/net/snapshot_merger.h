#pragma once
// The client's half of the snapshot's delta form: keeps the last few states it rebuilt and
// turns each `s_delta` message into the complete `s_snapshot` message it stands for, so the
// rest of the client reads snapshots as it always has. Rows keep their encoding; only the short
// rows' values are written into the full rows they change.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz {

class SnapshotMerger {
 public:
  // As many states as the server may reach back for a base (SnapHistory::KEEP).
  static constexpr size_t KEEP = 4;

  enum class Outcome {
    merged,     // `out` holds the complete snapshot
    no_base,    // the base is not held (the client should ask again from nothing)
    malformed,  // not an s_delta message this client can read
  };

  // `message` is a whole s_delta call as it arrived. On merged, `out` is the s_snapshot call
  // the same snapshot would have been in the complete form (rows in another order, which
  // carries no meaning) and `number` the state's number, to acknowledge.
  Outcome merge(std::string_view message, std::string& out, int64_t& number);
  // Forgets every state (a new connection or a new hero).
  void reset();
  size_t states_held() const;

 private:
  struct Row {
    int64_t id;
    uint32_t off, len;  // in the state's bytes of that kind
  };
  struct Rows {
    std::string bytes;
    std::vector<Row> index;  // in the order the rows go out
    void clear() {
      bytes.clear();
      index.clear();
    }
  };
  struct State {
    int64_t number = 0;  // 0: empty
    uint64_t age = 0;    // larger is newer
    Rows heroes, mobs, ground;
    std::vector<std::pair<std::string, std::string>> own;  // key, value bytes
    std::string spots;                                     // the gs array as encoded
  };

  std::array<State, KEEP> states_;
  uint64_t age_ = 0;
};

}  // namespace wz
