// Regions, zones, gate routing and terrain height.
#include "rules/world_layout.h"

#include <algorithm>

#include "core/noise.h"

namespace wz::WorldLayout {

namespace GD = GameData;

namespace {

// The region tests reach 60 units past each square, so that the wild land between two areas
// belongs to the nearer one's side.
constexpr double REGION_MARGIN = 60.0;
// Each edge is the side of the region that faces the meadows, moved REGION_MARGIN units towards
// them.
constexpr double HIGH_EDGE_X = GD::HIGH_CENTER.x + GD::HIGH_HALF + REGION_MARGIN;     // -255
constexpr double FROST_EDGE_Z = GD::FROST_CENTER.z + GD::FROST_HALF + REGION_MARGIN;  // -275
constexpr double DUSK_EDGE_Z = GD::DUSK_CENTER.z - GD::DUSK_HALF - REGION_MARGIN;     // 275
// West end of the frost and dusk half-planes (the highland's side lies beyond).
constexpr double SOUTH_NORTH_WEST_X = -200.0;

// The three outer regions share one height formula and differ only in these numbers; `k` and `o`
// make each read the noise at its own scale and place.
struct OuterShape {
  Vec2 center;
  double half;
  double k, o, a, b, w;  // noise scale and offset, amplitude, base, wall height
  Vec2 entry;
};
constexpr OuterShape HIGHLAND{GD::HIGH_CENTER, GD::HIGH_HALF, 1.3, 500.0, 11.0, 6.0, 20.0,
                              GD::HIGH_ENTRY};
constexpr OuterShape FROST{GD::FROST_CENTER, GD::FROST_HALF, 1.1, -700.0, 12.0, 7.0, 22.0,
                           GD::FROST_ENTRY};
constexpr OuterShape DUSK{GD::DUSK_CENTER, GD::DUSK_HALF, 1.2, 900.0, 8.0, 4.0, 20.0,
                          GD::DUSK_ENTRY};

inline double noise_at(double u, double v) {
  return noise().sample(u, v);
}

// Each step reshapes the result of the one before, so their order matters. The ground is 0 up to
// 22 units from the village centre and reaches its full relief at 46.
double meadow_height(Vec2 p) {
  double h = 7.0 * noise_at(p.x, p.z) + 2.5;
  h *= smooth(VILLAGE_RADIUS + 2.0, VILLAGE_RADIUS + 26.0, p.length());
  h = mix(0.4, h,
          smooth(GD::ARENA_RADIUS + 1.0, GD::ARENA_RADIUS + 12.0, p.distance_to(GD::ARENA_CENTER)));
  h = mix(-1.4, h, smooth(LAKE_RADIUS - 2.0, LAKE_RADIUS + 6.0, p.distance_to(LAKE_CENTER)));
  // The moor keeps 35 percent of its relief within 28 units of its centre and blends back to the
  // full height at 42.
  h = mix(0.35 * h, h, smooth(MOOR_RADIUS - 6.0, MOOR_RADIUS + 8.0, p.distance_to(MOOR_CENTER)));
  // The border wall is added last so that none of the blends above can flatten it. The larger of
  // the two coordinates makes it follow a square, not a circle.
  return h + 16.0 * smooth(GD::WORLD_HALF - 12.0, GD::WORLD_HALF + 35.0,
                           std::max(std::fabs(p.x), std::fabs(p.z)));
}

// Works in coordinates relative to the region's centre, except for the distance to the entry,
// which is a world position.
double outer_height(Vec2 p, const OuterShape& s) {
  const Vec2 q = p - s.center;
  double h = s.a * noise_at(s.k * q.x + s.o, s.k * q.z) + s.b;
  h *= smooth(6.0, 22.0, p.distance_to(s.entry));        // the arrival place
  // Ground within 2 units of the centre line keeps 40 percent of its height and from 8 units on
  // all of it, so a height of 6 becomes 2.4 on the road.
  h *= 0.4 + 0.6 * smooth(2.0, 8.0, std::fabs(q.x));     // the north-south road
  return h + s.w * smooth(s.half - 10.0, s.half + 30.0,  // the walls at the edge
                          std::max(std::fabs(q.x), std::fabs(q.z)));
}

// Each axis gives how far p lies beyond the rectangle, or 0 within its span. For a square from -10
// to 10, the point (13, 14) gives 3 and 4, hence 5.
double rect_distance(Vec2 p, const GroundRect& r) {
  const double dx = std::max({r.min_x() - p.x, 0.0, p.x - r.max_x()});
  const double dz = std::max({r.min_z() - p.z, 0.0, p.z - r.max_z()});
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

const NoiseField& noise() {
  // A local static is constructed once, even if several threads make the first call together.
  static const NoiseField field(SEED, NOISE_FREQUENCY, NOISE_OCTAVES);
  return field;
}

bool in_highland(Vec2 p) {
  return p.x < HIGH_EDGE_X;
}

bool in_frost(Vec2 p) {
  return p.z < FROST_EDGE_Z && p.x > SOUTH_NORTH_WEST_X && p.x < DUNGEON_STRIP_X;
}

bool in_dusk(Vec2 p) {
  return p.z > DUSK_EDGE_Z && p.x > SOUTH_NORTH_WEST_X && p.x < DUNGEON_STRIP_X;
}

bool in_arena(Vec2 p) {
  return p.distance_to(GD::ARENA_CENTER) < GD::ARENA_RADIUS;
}

// The three areas cannot overlap: the highland ends at x = -255 while the other two start at -200,
// and those are apart in z. The order of the tests therefore does not affect the result.
int zone_of(Vec2 p) {
  if (in_highland(p)) return 1;
  if (in_frost(p)) return 2;
  if (in_dusk(p)) return 3;
  return 0;
}

std::array<GroundRect, 4> region_rects() {
  std::array<GroundRect, 4> out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = GD::REGIONS[i].rect();
  return out;
}

std::string_view region_name(int zone) {
  // The fallback to 0 has to come before the table is indexed.
  if (zone < 0 || zone >= int(GD::REGIONS.size())) zone = 0;
  return GD::REGIONS[size_t(zone)].name;
}

Vec2 zone_entry(int zone) {
  switch (zone) {
    case 1:
      return GD::HIGH_ENTRY;
    case 2:
      return GD::FROST_ENTRY;
    case 3:
      return GD::DUSK_ENTRY;
    default:
      return GD::SPAWN_POINT;
  }
}

// Names only the next gate, not the whole way, so it has to be asked again in each zone. From 1 to
// 3 it gives FROST_GATE_HIGH, the same as from 1 to 2; asked from 2, it then gives
// DUSK_GATE_FROST.
Vec2 route_gate(int from, int to) {
  if (from == to || from < 0 || from > 3 || to < 0 || to > 3) return NO_GATE;
  switch (from) {
    case 0:
      return GD::PASS_GATE;
    case 1:
      return to == 0 ? GD::HIGH_GATE : GD::FROST_GATE_HIGH;
    case 2:
      return to == 3 ? GD::DUSK_GATE_FROST : GD::FROST_GATE;
    default:
      return GD::DUSK_GATE;
  }
}

double region_height(Vec2 p) {
  if (p.x > DUNGEON_STRIP_X) return 0.0;
  if (in_highland(p)) return outer_height(p, HIGHLAND);
  if (in_frost(p)) return outer_height(p, FROST);
  if (in_dusk(p)) return outer_height(p, DUSK);
  return meadow_height(p);
}

// Adds broad hills and finer ones from the same noise, sampled at shifted places, and never goes
// below 3: samples of -0.5 and 0 would give 1 and are raised to 3.
double wild_height(Vec2 p) {
  const double big = noise_at(0.35 * p.x + 1300.0, 0.35 * p.z);
  const double small = noise_at(0.9 * p.x - 300.0, 0.9 * p.z);
  return std::max(3.0, 14.0 + 26.0 * big + 6.0 * small);
}

double region_distance(Vec2 p) {
  double out = std::numeric_limits<double>::infinity();
  for (const Region& r : GD::REGIONS) out = std::min(out, rect_distance(p, r.rect()));
  return out;
}

// Up to 30 units from a region its own height counts alone, and from 60 on only the wild land.
// Between them the two are blended: at 45 units the weight is 0.5, the plain average.
double height(Vec2 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.z)) return 0.0;
  if (p.x > DUNGEON_STRIP_X) return 0.0;
  const double out = region_distance(p);
  if (out <= 30.0) return region_height(p);
  const double w = smooth(30.0, 60.0, out);
  // Past 60 units the region's own shape has no say: skip its noise sample.
  if (w >= 1.0) return wild_height(p);
  return mix(region_height(p), wild_height(p), w);
}

}  // namespace wz::WorldLayout
