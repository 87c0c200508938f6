// The numbered gathering spots: their index is what the wire and the server's timers name.
#include <algorithm>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"
#include "rules/world_layout_grid.h"

namespace wz::WorldLayout {

namespace GD = GameData;

namespace {

constexpr double GAP = 1.6;
// Bounds the search for each kind in each zone; where room runs out, fewer spots are placed than
// asked for.
constexpr int TRIES = 3000;
// Applies between spots of any kind, not just the same one.
constexpr double SPOT_SPACING = 10.0;

// Entrances stay clear of gathering nodes.
constexpr Vec2 PORTALS_AND_GATES[] = {
    GD::DUNGEON_PORTAL,  GD::PASS_GATE,   GD::HIGH_GATE,   GD::CAVE_PORTAL,
    GD::EMBER_PORTAL,    GD::REIF_PORTAL, GD::FROST_GATE,  GD::FROST_GATE_HIGH,
    GD::DUSK_GATE_FROST, GD::DUSK_GATE,   GD::VEIL_PORTAL,
};

struct ZoneSpots {
  Vec2 center;
  double half_width;
  const std::array<std::string_view, 3>* kinds;  // the region's materials; null: the base kinds
};
// The order of the zones is part of the numbering: spots get their ids in the order they are
// placed, so moving a row renumbers them. Taking 8 off each half width keeps spots away from the
// region's edge.
constexpr ZoneSpots ZONES[] = {
    {{0.0, 0.0}, GD::WORLD_HALF - 8.0, nullptr},
    {GD::HIGH_CENTER, GD::HIGH_HALF - 8.0, &GD::GATHER_HIGH_KIND},
    {GD::FROST_CENTER, GD::FROST_HALF - 8.0, &GD::GATHER_FROST_KIND},
    {GD::DUSK_CENTER, GD::DUSK_HALF - 8.0, &GD::GATHER_DUSK_KIND},
};

// Keeps a reference to the obstacle list and stores indices into it, so the list must outlive the
// checker and must not change meanwhile.
class SpotChecker {
 public:
  // The grid is built with the same GAP that the distance test uses; a smaller margin could miss
  // an obstacle registered only in a neighbouring cell.
  explicit SpotChecker(const std::vector<Prop>& list) : list_(list), grid_(GAP) {
    for (size_t i = 0; i < list.size(); ++i) grid_.insert(list[i], uint32_t(i));
  }

  bool good(Vec2 p, const std::vector<GatherSpot>& placed) const {
    if (!free_against_list(p)) return false;
    if (p.distance_to(GD::HIGH_ENTRY) < 12.0 || p.distance_to(GD::OUTPOST_CENTER) < 16.0 ||
        p.distance_to(GD::FROST_CAMP) < 16.0)
      return false;
    // Keeps a strip 4 units to each side of the region's centre line free, where outer_height
    // lowers the ground for the road.
    if (in_highland(p) && std::fabs(p.x - GD::HIGH_CENTER.x) < 4.0) return false;
    if (in_frost(p) &&
        (std::fabs(p.x - GD::FROST_CENTER.x) < 4.0 || p.distance_to(GD::FROST_ENTRY) < 12.0))
      return false;
    if (in_dusk(p) && (std::fabs(p.x - GD::DUSK_CENTER.x) < 4.0 ||
                       p.distance_to(GD::DUSK_ENTRY) < 12.0 || p.distance_to(GD::DUSK_CAMP) < 16.0))
      return false;
    if (p.distance_to(GD::ARENA_CENTER) < 19.0) return false;
    for (Vec2 q : PORTALS_AND_GATES)
      if (p.distance_to(q) < 8.0) return false;
    for (const GD::Camp& c : GD::CAMPS)
      if (p.distance_to(c.center) < c.radius + 5.0) return false;
    for (const GatherSpot& s : placed)
      if (p.distance_to(s.pos) < SPOT_SPACING) return false;
    return true;
  }

 private:
  // free_spot with gap 1.6, looking only at the entries registered around p.
  bool free_against_list(Vec2 p) const {
    // With an empty list free_spot applies only its rules on fixed places; the obstacles follow
    // from the grid cell, which spares a walk through the whole list for each try.
    if (!free_spot(p, {}, GAP)) return false;
    for (uint32_t i : grid_.cell(p)) {
      const Prop& o = list_[i];
      if (p.distance_to(o.pos) < o.r + GAP) return false;
    }
    return true;
  }

  const std::vector<Prop>& list_;
  BuildGrid grid_;
};

}  // namespace

// The fixed seed and the fixed order of draws make the list repeatable, which the ids depend on. A
// rejected try has used up its two draws as well, so changing any rule or count can move all later
// spots.
std::vector<GatherSpot> build_gather_spots(const std::vector<Prop>& list) {
  const SpotChecker checker(list);
  SeededRng rng(SEED + 7);
  std::vector<GatherSpot> spots;
  for (const ZoneSpots& zone : ZONES) {
    const double w = zone.half_width;
    for (size_t k = 0; k < GD::GATHER_BASE_KINDS.size(); ++k) {
      // Taken from the base kind, so the material that replaces ore in an outer region keeps to
      // the outer ring too.
      const bool ore = GD::GATHER_BASE_KINDS[k] == "ore";
      const std::string_view kind = zone.kinds ? (*zone.kinds)[k] : GD::GATHER_BASE_KINDS[k];
      int placed = 0;
      for (int tries = 0; tries < TRIES && placed < GD::GATHER_SPOTS_PER_ZONE[k]; ++tries) {
        // x and z are drawn in separate statements, which fixes their order in the random
        // sequence.
        const double x = zone.center.x + rng.range(-w, w);
        const double z = zone.center.z + rng.range(-w, w);
        const Vec2 p{x, z};
        // Ore lies in the outer ring of a region, away from its middle.
        if (ore && p.distance_to(zone.center) < 0.6 * w) continue;
        if (!checker.good(p, spots)) continue;
        // The size before the insertion is the index the new spot will get, so id and position in
        // the list agree.
        spots.push_back({int(spots.size()), kind, p});
        ++placed;
      }
    }
  }
  return spots;
}

const std::vector<GatherSpot>& gather_spots() {
  static const std::vector<GatherSpot> spots = build_gather_spots(props());
  return spots;
}

}  // namespace wz::WorldLayout
