#pragma once
// Helpers of the fight tests: a world without camps, heroes standing where the test puts them,
// monsters placed at an exact home, and the events of one type to a peer.
#include <string>
#include <vector>

#include "core/rng.h"
#include "rules/game_data.h"
#include "server/world_support.h"

namespace wz::test {

class FightFixture {
 public:
  explicit FightFixture(std::map<std::string, std::string> env = {}) : f(false, std::move(env)) {
    seed_global_rng(1234);
  }

  // A hero standing still at pos, full health and mana, nothing sent yet.
  Hero& hero_at(PeerId peer, const std::string& name, Vec2 pos,
                const std::string& cls = "warrior") {
    Hero& h = f.enter(peer, name, cls);
    h.pos = pos;
    h.move_dir = {};
    h.moved_at = -100.0;
    // As after a snapshot round: the cells around him are awake from the first tick on.
    f.world->_rebuild_grid();
    f.transport.clear();
    return h;
  }
  // A monster whose home (and position) is exactly `at`, looking south.
  Monster& mob_at(const std::string& type, Vec2 at) {
    Monster& m = f.world->_spawn_mob(type, at, 0.0);
    m.yaw = 0.0;
    return m;
  }
  std::vector<json> events(PeerId peer, const std::string& type = "") {
    return f.transport.events(peer, type);
  }
  // The `t` of every event to the peer, in order.
  std::vector<std::string> kinds(PeerId peer) {
    std::vector<std::string> out;
    for (const auto& e : f.transport.events(peer)) out.push_back(e["t"].get<std::string>());
    return out;
  }
  std::string last_error(PeerId peer) {
    auto errors = events(peer, "error");
    return errors.empty() ? std::string() : errors.back()["text"].get<std::string>();
  }
  // Ticks (20 a second) for about this many seconds.
  void run(double seconds) { f.ticks(int(seconds * 20.0 + 0.5)); }
  TestWorld& w() { return *f.world; }
  double now() const { return f.clock; }

  WorldFixture f;
};

// The bar index of a skill in the hero's bar, -1 when it is not there.
inline int slot_of(const Hero& h, std::string_view skill) {
  json swaps = json::object();
  for (const auto& [k, v] : h.swaps) swaps[k] = v;
  auto bar = GameData::skill_bar(h.cls, h.sec, swaps);
  for (size_t i = 0; i < bar.size(); ++i)
    if (bar[i] == skill) return int(i);
  return -1;
}

}  // namespace wz::test
