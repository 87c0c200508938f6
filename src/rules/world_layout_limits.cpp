// The dungeon strip's slots and rooms, and the limits of flight.
#include <algorithm>

#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "rules/world_layout_grid.h"

namespace wz::WorldLayout {

namespace GD = GameData;

namespace {

constexpr int SLOT_COUNT = GD::DUNGEON_SLOTS * int(GD::DUNGEON_KINDS.size());  // 96

// Hall and boss room of each kind, in DUNGEON_KINDS order, from the dungeon table.
constexpr DungeonRooms rooms_of(size_t k) {
  return {GD::DUNGEONS[k].hall, GD::DUNGEONS[k].boss_room};
}
constexpr DungeonRooms ROOMS[] = {rooms_of(0), rooms_of(1), rooms_of(2),
                                  rooms_of(3), rooms_of(4), rooms_of(5)};
static_assert(std::size(ROOMS) == GD::DUNGEON_KINDS.size() &&
              GD::DUNGEONS.size() == GD::DUNGEON_KINDS.size());
static_assert(GD::DUNGEONS[0].key == GD::DUNGEON_KINDS[0] && GD::DUNGEONS[4].key == "home");

// Never undefined when lo > hi (a body wider than the room): lo wins.
inline double limit(double v, double lo, double hi) {
  return std::max(lo, std::min(hi, v));
}

}  // namespace

int dungeon_slot(Vec2 p) {
  if (!(p.x >= DUNGEON_STRIP_X)) return -1;  // NaN lies nowhere in the strip
  // Halves round away from zero; the last slot reaches to the east end of the world.
  const double s = std::round((p.x - GD::DUNGEON_X0) / GD::DUNGEON_SPACING);
  return int(limit(s, 0.0, double(SLOT_COUNT - 1)));
}

Vec2 dungeon_origin(int slot) {
  return {GD::DUNGEON_X0 + GD::DUNGEON_SPACING * slot, 0.0};
}

int dungeon_kind_index(int slot) {
  return std::clamp(slot / GD::DUNGEON_SLOTS, 0, int(GD::DUNGEON_KINDS.size()) - 1);
}

const DungeonRooms& dungeon_rooms(int slot) {
  return ROOMS[dungeon_kind_index(slot)];
}

Vec2 resolve_dungeon(Vec2 pos, int slot, double radius) {
  const Vec2 origin = dungeon_origin(slot);
  const DungeonRooms& rooms = dungeon_rooms(slot);
  Vec2 l = pos - origin;
  const GroundRect& room = l.z >= rooms.boss_room.min_z() + radius ? rooms.boss_room : rooms.hall;
  l.x = limit(l.x, room.min_x() + radius, room.max_x() - radius);
  l.z = limit(l.z, rooms.hall.min_z() + radius, rooms.boss_room.max_z() - radius);
  return origin + l;
}

bool can_land(Vec2 p) {
  if (dungeon_slot(p) >= 0) return false;
  for (const Region& r : GD::REGIONS)
    if (r.rect().contains(p)) return true;
  return false;
}

double fly_extra(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.z)) return 0.0;
  double best = 0.0;
  for (const Region& r : GD::REGIONS) {
    const GroundRect rect = r.rect();
    const double dx = std::max({rect.min_x() - p.x, 0.0, p.x - rect.max_x()});
    const double dz = std::max({rect.min_z() - p.z, 0.0, p.z - rect.max_z()});
    double v;
    if (dx > 0.0 || dz > 0.0) {
      v = 1.0 - smooth(45.0, 70.0, std::sqrt(dx * dx + dz * dz));
    } else {
      const double inner = std::min(
          {p.x - rect.min_x(), rect.max_x() - p.x, p.z - rect.min_z(), rect.max_z() - p.z});
      v = 1.0 - smooth(10.0, 25.0, inner);
    }
    best = std::max(best, v);
  }
  return 18.0 * best;
}

Vec2 flight_resolve(Vec2 p) {
  const GroundRect& b = GD::FLIGHT_BOUNDS;
  return {std::clamp(finite_or_zero(p.x), b.min_x(), b.max_x()),
          std::clamp(finite_or_zero(p.z), b.min_z(), b.max_z())};
}

}  // namespace wz::WorldLayout
