#pragma once
// A hero's ground position. While the hero is in the world a HeroGrid follows every assignment,
// so the grid always lists the hero in the cell it stands in, whichever rule moved it; a copy is
// a plain position that nothing follows.
#include <cstdint>

#include "core/vec2.h"

namespace wz {

class HeroGrid;

class HeroPos : public Vec2 {
 public:
  constexpr HeroPos() = default;
  constexpr HeroPos(double x_, double z_) : Vec2(x_, z_) {}
  constexpr HeroPos(Vec2 v) : Vec2(v) {}
  HeroPos(const HeroPos& o) : Vec2(o) {}
  ~HeroPos() {
    if (grid_) left();
  }
  // The only way to change the position as a whole (a Vec2 or a braced pair converts to it);
  // the grid hears of it. Writing x or z alone would go past the grid, so nothing does.
  HeroPos& operator=(const HeroPos& o) {
    Vec2::operator=(o);
    if (grid_) moved();
    return *this;
  }
  HeroPos& operator+=(Vec2 o) { return *this = *this + o; }
  HeroPos& operator-=(Vec2 o) { return *this = *this - o; }
  HeroPos& operator*=(double s) { return *this = *this * s; }

 private:
  friend class HeroGrid;
  void moved();
  void left();
  HeroGrid* grid_ = nullptr;
  int64_t cell_ = 0;    // the cell the grid lists it in
  int64_t owner_ = 0;   // the hero's peer id
  uint32_t index_ = 0;  // its place in that cell's list
};

}  // namespace wz
