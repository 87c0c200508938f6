// The obstacle list, its grid, free spots, the push-out and the camera's blocking height.
#include <algorithm>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"
#include "rules/world_layout_grid.h"

namespace wz::WorldLayout {

namespace GD = GameData;

namespace {

constexpr double TAU = 6.283185307179586;

struct Building {
  std::string_view model;
  Vec2 pos;
  double rot;
  double r;
};
constexpr Building BUILDINGS[] = {
    {"tavern_red", {-11, -9}, 0.6, 5.0},    {"home_B_blue", {9, -11}, -0.4, 4.0},
    {"blacksmith_blue", {13, 4}, 1.4, 4.6}, {"home_A_red", {-13, 6}, -1.2, 3.3},
    {"home_A_blue", {2, -15}, 0.05, 4.0},   {"home_B_blue", {-11, 15}, 2.6, 4.0},
    {"tower_A_blue", {17, -14}, 0.0, 3.3},  {"well_blue", {2, 1}, 0.0, 1.3},
    {"market_red", {7, 6}, -0.5, 3.0},      {"windmill_red", {26, 16}, 0.8, 3.4},
};

constexpr double TENT_RADIUS = 1.8;

// Radius at scale 1, which the scatter functions multiply by the drawn scale: a grove at 1.4 gets
// 3.2 * 1.4 = 4.48.
double base_radius(PropKind kind) {
  switch (kind) {
    case PropKind::rock:
      return 1.0;
    case PropKind::grove:
      return 3.2;
    case PropKind::pine:
      return 0.6;
    case PropKind::oak:
      return 0.7;
    default:
      return 1.0;
  }
}

bool is_scatter_clearable(PropKind kind) {
  return kind == PropKind::rock || kind == PropKind::pine || kind == PropKind::grove;
}

// The fixed rules of a free spot, without the entries of the list.
bool free_of_places(Vec2 p) {
  if (p.length_squared() < (VILLAGE_RADIUS + 4.0) * (VILLAGE_RADIUS + 4.0)) return false;
  if (std::fabs(p.x) < 3.0 || std::fabs(p.z) < 3.0) return false;  // the axes through (0, 0)
  if (p.distance_to(LAKE_CENTER) < LAKE_RADIUS + 3.0) return false;
  // The camp's own radius counts only above 11: radius 8 keeps 14 clear, radius 20 keeps 23.
  for (const GD::Camp& c : GD::CAMPS)
    if (p.distance_to(c.center) < std::max(c.radius, 11.0) + 3.0) return false;
  return true;
}

// The list under construction: entries are only appended or marked removed, and a grid with
// the widest gap any placement rule asks for answers "is anything too close" from one cell.
class Builder {
 public:
  static constexpr double MAX_GAP = 4.0;

  Builder() : grid_(MAX_GAP) {}

  // list_ and alive_ grow together, and the grid stores the position in both. Entries are never
  // erased here, so a stored index stays valid.
  void add(const Prop& p) {
    list_.push_back(p);
    alive_.push_back(1);
    grid_.insert(list_.back(), uint32_t(list_.size() - 1));
  }

  // `gap` is measured from the point to the obstacle's edge: with radius 1 and gap 2.2, a point
  // 3.1 away is refused and one 3.3 away passes. It must not exceed MAX_GAP, since a more distant
  // obstacle may be missing from this cell.
  bool free(Vec2 p, double gap) const {
    if (!free_of_places(p)) return false;
    for (uint32_t i : grid_.cell(p)) {
      if (!alive_[i]) continue;
      const Prop& o = list_[i];
      if (p.distance_to(o.pos) < o.r + gap) return false;
    }
    return true;
  }

  // Only clears the alive flag. The grid still lists the entry, but free() skips it, so later
  // placements may use the ground it held.
  template <class Pred>
  void remove_if(Pred pred) {
    for (size_t i = 0; i < list_.size(); ++i)
      if (alive_[i] && pred(list_[i])) alive_[i] = 0;
  }

  // Closes the holes left by removed entries and keeps the order, so the grid's indices do not
  // apply to the result.
  std::vector<Prop> take() {
    std::vector<Prop> out;
    out.reserve(list_.size());
    for (size_t i = 0; i < list_.size(); ++i)
      if (alive_[i]) out.push_back(list_[i]);
    return out;
  }

 private:
  std::vector<Prop> list_;
  std::vector<uint8_t> alive_;
  BuildGrid grid_;
};

// One outer region's scattered obstacles: kinds by thresholds on one draw, the last the rest.
struct KindStep {
  // Upper bound on the draw, not a share of its own; bounds must rise from step to step.
  double below;
  PropKind kind;
};
struct ScatterRule {
  uint64_t seed;
  Vec2 center;
  int count;
  int tries;
  Vec2 entry;
  Vec2 camp;  // kept clear for 15, and where the tents stand
  double gap;
  double scale_lo, scale_hi;
  std::array<KindStep, 3> steps;
  size_t step_count;
  PropKind rest;

  // With steps 0.35 rock and 0.9 pine and grove as the rest, a draw of 0.2 gives rock, 0.5 pine
  // and 0.95 grove. Slots past step_count are unused filler and must not be read.
  PropKind pick(double k) const {
    for (size_t i = 0; i < step_count; ++i)
      if (k < steps[i].below) return steps[i].kind;
    return rest;
  }
};

// All randomness comes from one seeded generator, so the order of draws is part of the result. A
// refused try has already used its position draws, and adding, dropping or moving a draw or a
// check shifts the obstacles that follow.
void scatter_meadows(Builder& b) {
  SeededRng rng(SEED);
  int placed = 0;
  for (int tries = 0; tries < 6000 && placed < 420; ++tries) {
    const double x = rng.range(-GD::WORLD_HALF, GD::WORLD_HALF);
    const double z = rng.range(-GD::WORLD_HALF, GD::WORLD_HALF);
    const Vec2 p{x, z};
    if (!b.free(p, 2.2) || p.distance_to(GD::ARENA_CENTER) < GD::ARENA_RADIUS + 6.0) continue;
    const double k = rng.randf();
    const double s = rng.range(0.8, 1.4);
    // The bounds are cumulative: 0.12 rock, 0.10 grove, 0.38 pine and the remaining 0.40 oak.
    const PropKind kind = k < 0.12   ? PropKind::rock
                          : k < 0.22 ? PropKind::grove
                          : k < 0.6  ? PropKind::pine
                                     : PropKind::oak;
    // Groves are wide: they need more room, and a try that finds none is lost.
    if (kind == PropKind::grove && !b.free(p, 4.0)) continue;
    const double rot = rng.randf() * TAU;
    b.add({kind, {}, p, base_radius(kind) * s, rot, s});
    ++placed;
  }
}

// Tries points in a square reaching 85 each way from the region's centre, and stops at `count`
// placed or `tries` spent, so fewer than `count` may stand. As in the meadows, the order of checks
// and draws fixes the outcome.
void scatter_region(Builder& b, const ScatterRule& rule) {
  SeededRng rng(rule.seed);
  const double h = 85.0;
  int placed = 0;
  for (int tries = 0; tries < rule.tries && placed < rule.count; ++tries) {
    const double x = rule.center.x + rng.range(-h, h);
    const double z = rule.center.z + rng.range(-h, h);
    const Vec2 p{x, z};
    if (std::fabs(p.x - rule.center.x) < 4.0) continue;  // the road
    if (p.distance_to(rule.entry) < 12.0 || p.distance_to(rule.camp) < 15.0) continue;
    if (!b.free(p, rule.gap)) continue;
    const double k = rng.randf();
    const double s = rng.range(rule.scale_lo, rule.scale_hi);
    const PropKind kind = rule.pick(k);
    const double rot = rng.randf() * TAU;
    b.add({kind, {}, p, base_radius(kind) * s, rot, s});
    ++placed;
  }
}

// Runs over the whole list so far, not just the last region. The distance is to the obstacle's
// edge, so a grove of radius 4 goes when its centre is within 16. Oaks, tents, buildings and the
// lake stay.
void clear_around(Builder& b, Vec2 portal) {
  b.remove_if([portal](const Prop& o) {
    return is_scatter_clearable(o.kind) && o.pos.distance_to(portal) < o.r + 12.0;
  });
}

// Tents skip the free() test; the 15 that scatter_region keeps clear around the same camp leaves
// them their room.
void add_tents(Builder& b, Vec2 camp) {
  for (const GD::TentPlace& t : GD::OUTPOST_TENTS)
    b.add({PropKind::tent, {}, camp + t.offset, TENT_RADIUS, t.rot, 1.0});
}

// The final list with its lookup grid, built once.
struct PropCache {
  // Must stay declared before `grid`: members are initialised in this order, and the grid points
  // into this list. Copying a PropCache would leave the copy's grid pointing at the source's list.
  std::vector<Prop> list;
  PropGrid grid;
  PropCache() : list(build_props()), grid(list, GRID_CELL, GRID_MARGIN) {}
};

const PropCache& cache() {
  // Built on the first call; C++ guarantees that concurrent first callers wait for the one
  // construction.
  static const PropCache c;
  return c;
}

}  // namespace

std::string_view kind_name(PropKind kind) {
  switch (kind) {
    case PropKind::building:
      return "building";
    case PropKind::lake:
      return "lake";
    case PropKind::rock:
      return "rock";
    case PropKind::grove:
      return "grove";
    case PropKind::pine:
      return "pine";
    case PropKind::oak:
      return "oak";
    case PropKind::tent:
      return "tent";
  }
  return "rock";
}

// Same rule as Builder::free, but it walks the whole list given, so `gap` has no upper limit and
// the cost grows with the list.
bool free_spot(Vec2 p, const std::vector<Prop>& list, double gap) {
  if (!free_of_places(p)) return false;
  for (const Prop& o : list)
    if (p.distance_to(o.pos) < o.r + gap) return false;
  return true;
}

// Order matters. Buildings and the lake go in first so that scattering avoids them, and each
// region sees what earlier ones placed. The resulting list order is also the order in which
// resolve() pushes and blocker_height() searches.
std::vector<Prop> build_props() {
  Builder b;
  for (const Building& h : BUILDINGS) b.add({PropKind::building, h.model, h.pos, h.r, h.rot, 1.0});
  b.add({PropKind::lake, {}, LAKE_CENTER, LAKE_RADIUS, 0.0, 1.0});

  scatter_meadows(b);

  using K = PropKind;
  scatter_region(b, {SEED + 1,
                     GD::HIGH_CENTER,
                     260,
                     5000,
                     GD::HIGH_ENTRY,
                     GD::OUTPOST_CENTER,
                     2.4,
                     0.8,
                     1.5,
                     {{{0.35, K::rock}, {0.9, K::pine}}},
                     2,
                     K::grove});
  clear_around(b, GD::EMBER_PORTAL);
  add_tents(b, GD::OUTPOST_CENTER);

  scatter_region(b, {SEED + 2,
                     GD::FROST_CENTER,
                     220,
                     5000,
                     GD::FROST_ENTRY,
                     GD::FROST_CAMP,
                     2.4,
                     0.8,
                     1.5,
                     {{{0.4, K::rock}, {0.92, K::pine}}},
                     2,
                     K::grove});
  clear_around(b, GD::REIF_PORTAL);
  add_tents(b, GD::FROST_CAMP);

  scatter_region(b, {SEED + 3,
                     GD::DUSK_CENTER,
                     260,
                     6000,
                     GD::DUSK_ENTRY,
                     GD::DUSK_CAMP,
                     2.3,
                     0.9,
                     1.6,
                     {{{0.12, K::rock}, {0.32, K::grove}, {0.45, K::pine}}},
                     3,
                     K::oak});
  add_tents(b, GD::DUSK_CAMP);

  // The rune shrine's ring stays open.
  b.remove_if([](const Prop& o) {
    return o.kind != PropKind::building && o.kind != PropKind::lake &&
           o.pos.distance_to(GD::SHRINE_CENTER) < GD::SHRINE_RING + 5.0;
  });
  return b.take();
}

const std::vector<Prop>& props() {
  return cache().list;
}

std::span<const Prop* const> near(Vec2 p) {
  return cache().grid.cell(Vec2{finite_or_zero(p.x), finite_or_zero(p.z)});
}

Vec2 resolve(Vec2 pos, double radius) {
  pos = {finite_or_zero(pos.x), finite_or_zero(pos.z)};
  // The negated test catches NaN as well as negative radii.
  if (!(radius >= 0.0)) radius = 0.0;
  const int slot = dungeon_slot(pos);
  if (slot >= 0) return resolve_dungeon(pos, slot, radius);

  // One pass over the incoming position's cell, in list order; a later obstacle may push back
  // into an earlier one, which the next move settles.
  for (const Prop* o : cache().grid.cell(pos)) {
    const Vec2 d = pos - o->pos;
    const double min = o->r + radius;
    const double len = d.length();
    if (len >= min) continue;
    // Moves the body out along the line from the obstacle's centre until they just touch: obstacle
    // at (10, 0) with radius 2, body radius 0.5 at (11, 0), so min is 2.5, len is 1 and the result
    // is (12.5, 0). Near the centre there is no usable direction and the division would blow up,
    // so it goes out along +x.
    pos = len <= 0.001 ? o->pos + Vec2{min, 0.0} : o->pos + d * (min / len);
  }

  // Chosen from the position after the pushes; a point in none of the three tested regions is held
  // in REGIONS[0]. The clamp bounds the body's centre and does not subtract its radius.
  const Region* region = &GD::REGIONS[0];
  if (in_highland(pos))
    region = &GD::REGIONS[1];
  else if (in_frost(pos))
    region = &GD::REGIONS[2];
  else if (in_dusk(pos))
    region = &GD::REGIONS[3];
  const double h = region->half;
  pos.x = std::clamp(pos.x, region->center.x - h, region->center.x + h);
  pos.z = std::clamp(pos.z, region->center.z - h, region->center.z + h);
  return pos;
}

double block_height(const Prop& o) {
  switch (o.kind) {
    case PropKind::building:
      // The market's wagon and crates and the well's roof are low; houses are not.
      if (o.model.starts_with("market")) return 3.0;
      if (o.model.starts_with("well")) return 4.5;
      return 8.0;
    case PropKind::pine:
      return 8.4 * o.scale;
    case PropKind::oak:
      return 8.0 * o.scale;
    case PropKind::grove:
      return 7.4 * o.scale;
    case PropKind::rock:
      return 1.2 * o.scale;
    default:
      return 0.0;  // the lake and tents do not block the camera
  }
}

// The first obstacle in list order within reach decides, whatever its height. The lake is passed
// over instead of answering 0, so the search goes on to later entries.
double blocker_height(Vec2 p) {
  p = {finite_or_zero(p.x), finite_or_zero(p.z)};
  for (const Prop* o : near(p)) {
    if (o->kind == PropKind::lake) continue;
    if (p.distance_to(o->pos) >= o->r + CAMERA_CLEAR) continue;
    return block_height(*o);
  }
  return 0.0;
}

}  // namespace wz::WorldLayout
