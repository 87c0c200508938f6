#pragma once
// What one client holds of its snapshots in the delta form: the state it acknowledged last
// (the base of the next snapshot) and the states sent since, each as the rows it listed with
// their versions and the own record's values as encoded. A client that never asked keeps
// nothing here and gets complete snapshots.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wz {

class SnapHistory {
 public:
  // A row listed in a snapshot: the hero's or monster's id and the version of its row then.
  // Peer ids lie below 2^31 and monster ids count up from 1, so 32 bits hold either: eight
  // bytes a row, for every row of up to five states per hero.
  struct Seen {
    int32_t id;
    uint32_t ver;
  };
  struct State {
    uint32_t number = 0;  // 0: a free place
    // Rows cell by cell, ascending by id within a cell, and where each cell's rows start.
    std::vector<Seen> heroes, mobs;
    std::vector<std::pair<int64_t, uint32_t>> hero_runs, mob_runs;
    std::vector<int64_t> ground;  // ground ids, sorted
    // The own record's key-value pairs as encoded, one after the other, and where each starts
    // (one more entry: the end).
    std::string own;
    std::vector<uint32_t> own_at;
  };

  // The client's acknowledgement. Number 0 asks for the delta form and says the client holds
  // nothing; another number names the state it holds now (an unknown one leaves no base, so
  // the next snapshot is complete).
  void ack(int64_t number);
  bool delta() const { return delta_; }
  // A state to fill for the snapshot about to be sent, with its number set; it is kept until
  // a later acknowledgement passes it. Call base() after it: how far back a base may lie
  // depends on the new number.
  // `replacing`: the last snapshot never left (the new one replaces it on the way), so the new
  // one takes its place and number; numbers then count what the client can receive, and a base
  // is not taken for too old while a slow connection skips snapshots.
  State& start_next(bool replacing = false);
  // The state the snapshot just started is written against; nullptr for a complete one.
  const State* base() const;
  // Forgets everything but the mode (the client starts again from a complete snapshot).
  void clear();

  // The farthest a base may lie behind the snapshot written against it: the client keeps the
  // last KEEP states it received, and those lie between the base and the new one.
  static constexpr uint32_t KEEP = 4;

 private:
  bool delta_ = false;
  uint32_t next_ = 1;
  int base_ = -1;  // index into states_
  // A place for the base and for every state that may still be acknowledged; a freed place
  // keeps its memory for the next state.
  std::array<State, KEEP + 1> states_;
};

}  // namespace wz
