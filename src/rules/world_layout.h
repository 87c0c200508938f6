#pragma once
// The static geometry of the world, the same on server and client: which zone a ground position
// belongs to, the terrain height, the solid obstacles and the push-out that keeps bodies out of
// them, the gathering spots, the dungeon slots and the limits of flight. Everything is a pure
// function of the position; the obstacle list, its grid, the gathering spots and the noise field
// are built once on first use and never change. Heights are read by the client only.
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "core/vec2.h"
#include "rules/game_data_places.h"

namespace wz {

class NoiseField;

namespace WorldLayout {

inline constexpr double VILLAGE_RADIUS = 20.0;
inline constexpr Vec2 LAKE_CENTER{40.0, 42.0};
inline constexpr double LAKE_RADIUS = 15.0;
inline constexpr Vec2 MOOR_CENTER{-60.0, 62.0};
inline constexpr double MOOR_RADIUS = 34.0;
// Seed of the terrain noise; the obstacle and gathering-spot generators use SEED + 0 … 7.
inline constexpr uint64_t SEED = 7341;
inline constexpr double NOISE_FREQUENCY = 0.011;
inline constexpr int NOISE_OCTAVES = 3;

// Everything with x at or beyond this is the dungeon strip (zone 0, no region tests apply).
inline constexpr double DUNGEON_STRIP_X = GameData::DUNGEON_X0 - 60.0;
// Side of the square cells of the obstacle grid, and how far past its radius an obstacle is
// registered: enough for every body radius given to resolve (at most 1.26) and the camera (0.8).
inline constexpr double GRID_CELL = 8.0;
inline constexpr double GRID_MARGIN = 1.5;

// ---- Smooth step and blend shared by the height rules and the scenery ----

// 0 for v <= a, 1 for v >= b, t^2 (3 - 2t) with t = (v - a) / (b - a) between.
inline double smooth(double a, double b, double v) {
  if (v <= a) return 0.0;
  if (v >= b) return 1.0;
  const double t = (v - a) / (b - a);
  return t * t * (3.0 - 2.0 * t);
}
// a + (b - a) w, exactly a at w <= 0 and exactly b at w >= 1 (flat places stay exactly flat).
inline double mix(double a, double b, double w) {
  if (w <= 0.0) return a;
  if (w >= 1.0) return b;
  return a + (b - a) * w;
}

// ---- Regions and zones ----

// The shared terrain noise: seed SEED, base frequency NOISE_FREQUENCY, NOISE_OCTAVES octaves.
const NoiseField& noise();

// Half-planes with a 60-unit margin around each region (highland for any z).
bool in_highland(Vec2 p);
bool in_frost(Vec2 p);
bool in_dusk(Vec2 p);
bool in_arena(Vec2 p);
// 1 highland, 2 frost, 3 dusk, else 0 (the meadows, the wild land near them, the dungeon strip).
int zone_of(Vec2 p);
// The four region squares in zone order.
std::array<GroundRect, 4> region_rects();
// The name shown for a zone ("Wildwiesen" for 0 and for numbers outside 0 … 3).
std::string_view region_name(int zone);
// Arrival and respawn point of a zone (SPAWN_POINT for 0 and for numbers outside 0 … 3).
Vec2 zone_entry(int zone);

// The gate a hero in zone `from` walks to when heading for zone `to`; NO_GATE (a point
// infinitely far away) when both are equal or either is not a zone.
inline constexpr Vec2 NO_GATE{std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::infinity()};
Vec2 route_gate(int from, int to);
inline bool is_no_gate(Vec2 p) {
  return !std::isfinite(p.x) || !std::isfinite(p.z);
}

// ---- Terrain height (client only) ----

// Terrain height at a ground position; 0 for coordinates that are not finite.
double height(Vec2 p);
inline double height(double x, double z) {
  return height(Vec2{x, z});
}
// The parts height() blends: the height of the region whose half-plane holds p (meadows when
// none, 0 in the dungeon strip) and the height of the wild land between the regions.
double region_height(Vec2 p);
double wild_height(Vec2 p);
// Distance from p to the nearest region square, 0 inside one.
double region_distance(Vec2 p);

// ---- Obstacles ----

enum class PropKind : uint8_t { building, lake, rock, grove, pine, oak, tent };
// "building", "lake", "rock", "grove", "pine", "oak" or "tent".
std::string_view kind_name(PropKind kind);

struct Prop {
  PropKind kind;
  std::string_view model;  // buildings only: the model key the client shows
  Vec2 pos;
  double r;      // collision radius
  double rot;    // about the vertical axis, radians
  double scale;  // size factor of the model (1 for buildings, the lake and tents)
};

// The obstacle list: built on the first call, then the same list for the program's lifetime.
const std::vector<Prop>& props();
// Builds a fresh list (what props() caches); for tests and measurements.
std::vector<Prop> build_props();
// The obstacles registered in the grid cell of p, in list order (empty far from any).
std::span<const Prop* const> near(Vec2 p);

// A spot is free unless it lies in the village or on an axis, at the lake, at a camp, or closer
// than an entry's radius plus `gap` to an entry of `list`.
bool free_spot(Vec2 p, const std::vector<Prop>& list, double gap);

// The nearest allowed position for a circular body: inside a dungeon slot the room push-out;
// elsewhere one pass out of the obstacles of p's grid cell (radius up to GRID_MARGIN), then the
// square of the region whose half-plane holds the result (the meadows' square when none).
// Coordinates that are not numbers read as 0; a radius that is not a number reads as 0.
Vec2 resolve(Vec2 pos, double radius);
// Height of the obstacle standing at p (for the camera), or 0.
double blocker_height(Vec2 p);
// How high one obstacle blocks the camera within its radius plus CAMERA_CLEAR (0 for the lake
// and tents).
double block_height(const Prop& o);
inline constexpr double CAMERA_CLEAR = 0.8;

// ---- Gathering spots ----

struct GatherSpot {
  int id;                 // index in the list; what travels on the wire
  std::string_view kind;  // material key
  Vec2 pos;
};
// Built on the first call (after the obstacle list), then cached.
const std::vector<GatherSpot>& gather_spots();
std::vector<GatherSpot> build_gather_spots(const std::vector<Prop>& list);

// ---- Dungeon strip ----

struct DungeonRooms {
  GroundRect hall;       // local to the slot origin
  GroundRect boss_room;  // local to the slot origin
};
// Slot index (0 … 95), or -1 outside the dungeon strip.
int dungeon_slot(Vec2 p);
Vec2 dungeon_origin(int slot);
// Index into GameData::DUNGEON_KINDS of a slot (slot / DUNGEON_SLOTS, kept in 0 … 5).
int dungeon_kind_index(int slot);
// The hall and boss room of a slot's dungeon kind.
const DungeonRooms& dungeon_rooms(int slot);
// Keeps a body of that radius inside the slot's hall and boss room.
Vec2 resolve_dungeon(Vec2 pos, int slot, double radius);

// ---- Flight ----

// False in the dungeon strip; true inside a region square (lower edges in, upper edges out).
bool can_land(Vec2 p);
// How much higher than its set altitude a flying figure is drawn: 18 over and near the region
// edges, nothing over a region's middle or far out over the wild land.
double fly_extra(Vec2 p);
// p kept inside GameData::FLIGHT_BOUNDS (obstacles and regions do not apply in the air).
Vec2 flight_resolve(Vec2 p);

// ---- The move step (server movement, client prediction and the bot take this one) ----

// The walkable area of a ground position: 100 + its dungeon slot, or its zone. On foot these
// areas are joined only by gates and dungeon portals.
int walk_area(Vec2 p);
// The speed factor over GameData::PLAYER_SPEED: dragon, horse or on foot.
double speed_factor(bool mounted, bool flying);
struct Step {
  Vec2 pos;              // where the hero stands after the step
  bool refused = false;  // the step would cross into another walkable area: pos is `from`
};
// A hero at `from` moving to `to`: kept inside the flight bounds in the air; on foot pushed out
// of obstacles and into the region squares and dungeon rooms (resolve with the hero's radius),
// and refused when that lands in another walkable area than `from`'s.
Step step(Vec2 from, Vec2 to, bool flying);

}  // namespace WorldLayout
}  // namespace wz
