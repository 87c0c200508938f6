#pragma once
// Reads the few things a swarm bot needs from an s_snapshot message without building it: the
// own state's sequence number, position and death flag, how many heroes and monsters it lists,
// and the nearest living monster. A plain walk over the MessagePack bytes, a few microseconds
// for a crowded snapshot where decoding it into JSON costs tens.
#include <cstdint>
#include <string_view>

namespace wz::swarm {

struct SnapshotView {
  int64_t seq = 0;
  double x = 0.0, z = 0.0;
  bool dead = false;
  int heroes = 0;
  int monsters = 0;
  // The nearest monster to `near_x, near_z` (given to scan_snapshot); id 0 when none.
  int64_t mob_id = 0;
  double mob_x = 0.0, mob_z = 0.0, mob_dist2 = 0.0;
};

// False when the bytes are not a well-formed s_snapshot call with a `me` map.
bool scan_snapshot(std::string_view bytes, double near_x, double near_z, SnapshotView& out);

}  // namespace wz::swarm
