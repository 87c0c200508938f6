#pragma once
// The world's fixed places: the four regions, their entries and gates, the village landmarks,
// the camps of the outer regions, the portals, the dungeon strip and the flight limits. Server
// and client read the same numbers; the world layout (rules/world_layout.h) builds on them.
#include <array>
#include <string_view>

#include "core/vec2.h"

namespace wz {

// An axis-aligned rectangle on the ground: origin is the corner with the smallest x and z.
struct GroundRect {
  Vec2 origin;
  Vec2 size;

  constexpr double min_x() const { return origin.x; }
  constexpr double min_z() const { return origin.z; }
  constexpr double max_x() const { return origin.x + size.x; }
  constexpr double max_z() const { return origin.z + size.z; }
  constexpr Vec2 center() const { return {origin.x + size.x * 0.5, origin.z + size.z * 0.5}; }
  // Lower edges belong to the rectangle, upper edges do not.
  constexpr bool contains(Vec2 p) const {
    return p.x >= min_x() && p.x < max_x() && p.z >= min_z() && p.z < max_z();
  }
};

// A square region of the open world.
struct Region {
  std::string_view name;
  Vec2 center;
  double half;

  constexpr GroundRect rect() const {
    return {{center.x - half, center.z - half}, {2.0 * half, 2.0 * half}};
  }
};

namespace GameData {

// ---- Regions (zone numbers 0 … 3) ----
inline constexpr double WORLD_HALF = 110.0;
inline constexpr std::string_view HIGH_NAME = "Aschenhöhen";
inline constexpr Vec2 HIGH_CENTER{-400.0, 0.0};
inline constexpr double HIGH_HALF = 85.0;
inline constexpr std::string_view FROST_NAME = "Frostmark";
inline constexpr Vec2 FROST_CENTER{0.0, -420.0};
inline constexpr double FROST_HALF = 85.0;
inline constexpr std::string_view DUSK_NAME = "Dämmerhain";
inline constexpr Vec2 DUSK_CENTER{0.0, 420.0};
inline constexpr double DUSK_HALF = 85.0;

// In zone order: village and meadows, highland, frost, dusk.
inline constexpr std::array<Region, 4> REGIONS{{
    {"Wildwiesen", {0.0, 0.0}, WORLD_HALF},
    {HIGH_NAME, HIGH_CENTER, HIGH_HALF},
    {FROST_NAME, FROST_CENTER, FROST_HALF},
    {DUSK_NAME, DUSK_CENTER, DUSK_HALF},
}};

// ---- Arrival points and gates ----
inline constexpr Vec2 SPAWN_POINT{0.0, 9.0};
inline constexpr Vec2 HIGH_ENTRY = HIGH_CENTER + Vec2{0.0, 74.0};
inline constexpr Vec2 FROST_ENTRY = FROST_CENTER + Vec2{0.0, 74.0};
inline constexpr Vec2 DUSK_ENTRY = DUSK_CENTER + Vec2{0.0, -74.0};
inline constexpr Vec2 HIGH_NORTH_ENTRY = HIGH_CENTER + Vec2{0.0, -74.0};

inline constexpr Vec2 PASS_GATE{0.0, -104.0};
inline constexpr Vec2 HIGH_GATE = HIGH_CENTER + Vec2{0.0, 80.0};
inline constexpr Vec2 FROST_GATE_HIGH = HIGH_CENTER + Vec2{0.0, -80.0};
inline constexpr Vec2 FROST_GATE = FROST_CENTER + Vec2{0.0, 80.0};
inline constexpr Vec2 DUSK_GATE_FROST = FROST_CENTER + Vec2{0.0, -40.0};
inline constexpr Vec2 DUSK_GATE = DUSK_CENTER + Vec2{0.0, -80.0};

// ---- Landmarks ----
inline constexpr Vec2 ARENA_CENTER{-36.0, 4.0};
inline constexpr double ARENA_RADIUS = 13.0;
inline constexpr Vec2 SHRINE_CENTER{10.0, 55.0};
inline constexpr double SHRINE_RING = 6.0;

// Camps of the outer regions (their tents are obstacles) and the dungeon portals.
inline constexpr Vec2 OUTPOST_CENTER{-391.0, 64.0};
inline constexpr Vec2 FROST_CAMP{14.0, -354.0};
inline constexpr Vec2 DUSK_CAMP{14.0, 354.0};
inline constexpr Vec2 DUNGEON_PORTAL{-36.0, 95.0};
inline constexpr Vec2 CAVE_PORTAL{-78.0, 82.0};
inline constexpr Vec2 EMBER_PORTAL{-455.0, -5.0};
inline constexpr Vec2 REIF_PORTAL{-50.0, -472.0};
inline constexpr Vec2 VEIL_PORTAL{-70.0, 417.0};

struct TentPlace {
  Vec2 offset;  // from the camp's centre
  double rot;
};
// The same three tents stand at OUTPOST_CENTER, FROST_CAMP and DUSK_CAMP.
inline constexpr std::array<TentPlace, 3> OUTPOST_TENTS{{
    {{4.0, -3.0}, 0.4},
    {{-3.0, -6.0}, -0.5},
    {{6.0, 3.0}, 1.6},
}};

// ---- Dungeon strip: slot s has its origin at (DUNGEON_X0 + DUNGEON_SPACING * s, 0) ----
inline constexpr double DUNGEON_X0 = 600.0;
inline constexpr double DUNGEON_SPACING = 200.0;
inline constexpr int DUNGEON_SLOTS = 16;  // per kind
inline constexpr std::array<std::string_view, 6> DUNGEON_KINDS{"crypt", "cave", "ember",
                                                               "reif",  "home", "veil"};

// ---- Bodies and flight ----
inline constexpr double PLAYER_RADIUS = 0.5;
inline constexpr GroundRect FLIGHT_BOUNDS{{-520.0, -540.0}, {670.0, 1080.0}};
inline constexpr double DRAGON_MIN_ALT = 2.0;
inline constexpr double DRAGON_MAX_ALT = 70.0;
inline constexpr double DRAGON_CLIMB_SPEED = 14.0;  // metres per second
inline constexpr double DRAGON_FLY_HEIGHT = 6.0;    // altitude when a flight starts

// ---- Gathering spots: base kinds, spots per region, and each outer region's materials ----
inline constexpr std::array<std::string_view, 3> GATHER_BASE_KINDS{"herb", "ore", "wood"};
inline constexpr std::array<int, 3> GATHER_SPOTS_PER_ZONE{9, 6, 6};
inline constexpr std::array<std::string_view, 3> GATHER_HIGH_KIND{"emberleaf", "glimmer",
                                                                  "ashwood"};
inline constexpr std::array<std::string_view, 3> GATHER_FROST_KIND{"frostbloom", "rimeiron",
                                                                   "rimepine"};
inline constexpr std::array<std::string_view, 3> GATHER_DUSK_KIND{"glowcap", "moonsilver",
                                                                  "duskwood"};

}  // namespace GameData
}  // namespace wz
