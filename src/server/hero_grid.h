#pragma once
// The heroes in the world by interest-grid cell, kept up to date on every move (HeroPos tells
// it), so that an event for everyone within view of a point looks at the 3x3 cells around it
// instead of every hero. The snapshot round's grid is rebuilt ten times a second and is stale
// in between; this one never is.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/vec2.h"
#include "server/hero_pos.h"

namespace wz {

class HeroGrid {
 public:
  HeroGrid() = default;
  HeroGrid(const HeroGrid&) = delete;
  HeroGrid& operator=(const HeroGrid&) = delete;
  ~HeroGrid() { clear(); }

  // Follows this position from now on (a position followed already stays where it is).
  void track(HeroPos& pos, int64_t owner);
  // Lets every position go.
  void clear();
  size_t size() const { return count_; }
  // Puts a followed position whose x or z was written alone back into its cell; true when it
  // had to move.
  bool recheck(HeroPos& pos);

  // The side of a cell: a radius up to it needs only the 3x3 cells around a point.
  static constexpr double SIDE = 70.0;

  // Calls each(owner) for every followed position within `radius` of `at`, tested as
  // `pos.distance_squared_to(at) > radius * radius` rejects, so the audience is exactly that of
  // the same test over every hero: positions too large or not finite for a cell (and a point
  // that is, or a radius wider than a cell) are always tested.
  template <typename Each>
  void near(Vec2 at, double radius, Each&& each) const {
    const double r2 = radius * radius;
    auto test = [&](const HeroPos* p) {
      if (!(p->distance_squared_to(at) > r2)) each(p->owner_);
    };
    if (!placeable(at) || !(radius <= SIDE)) {
      for (const auto& [key, list] : cells_)
        for (const HeroPos* p : list) test(p);
      return;
    }
    const int64_t cx = coord(at.x), cz = coord(at.z);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        auto it = cells_.find(key_of(cx + dx, cz + dz));
        if (it == cells_.end()) continue;
        for (const HeroPos* p : it->second) test(p);
      }
    if (auto it = cells_.find(NOWHERE); it != cells_.end())
      for (const HeroPos* p : it->second) test(p);
  }

 private:
  friend class HeroPos;
  // Beyond this a cell number would not fit; such positions live in NOWHERE.
  static constexpr double FAR = 1e12;
  static constexpr int64_t NOWHERE = INT64_MIN;
  static bool placeable(Vec2 v) { return std::abs(v.x) < FAR && std::abs(v.z) < FAR; }
  static int64_t coord(double v);
  static int64_t key_of(int64_t cx, int64_t cz) { return (cx << 32) ^ (cz & 0xffffffffLL); }
  static int64_t cell_of(Vec2 v) { return placeable(v) ? key_of(coord(v.x), coord(v.z)) : NOWHERE; }
  void insert(HeroPos& pos, int64_t cell);
  void remove(HeroPos& pos);
  void unlink(HeroPos& pos);
  void moved(HeroPos& pos);

  std::unordered_map<int64_t, std::vector<HeroPos*>> cells_;
  size_t count_ = 0;
};

}  // namespace wz
