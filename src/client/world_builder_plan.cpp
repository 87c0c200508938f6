/*
 * Works out where scenery stands and returns it as plain lists of placements. Trees take two
 * steps: layout_trees or wild_trees gives kind and position, then tree_models picks a model from
 * the position and groups the places by model name. The other generators build finished places
 * straight from the terrain height. Each random generator seeds its own SeededRng, so they can be
 * called in any order, but inside one of them an added or skipped draw shifts everything that
 * follows.
 */
#include "client/world_builder_plan.h"

#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "core/noise.h"
#include "core/rng.h"
#include "client/world_builder.h"
#include "rules/game_data.h"

namespace wz::WorldPlan {

namespace GD = GameData;
namespace WL = WorldLayout;
using WL::PropKind;

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// A positive sink lowers the point below the terrain and a negative one lifts it: moor_puddles
// passes -0.04 to lie just above the ground.
glm::vec3 ground(Vec2 p, double sink) {
  return {float(p.x), float(WL::height(p) - sink), float(p.z)};
}

Place place_at(Vec2 p, double sink, double yaw, double scale) {
  Place out;
  out.pos = ground(p, sink);
  out.yaw = float(yaw);
  out.scale = glm::vec3(float(scale));
  return out;
}

// Noise of the wild land's forest weight and its trees.
const NoiseField& wild_noise() {
  static const NoiseField n(91, 0.02, 2);
  return n;
}

}  // namespace

// The product is translate * yaw * tilt * scale, so a vertex is scaled along the model's own axes
// first and moved last. Scaling after the turns would shear a tilted piece whose scale differs per
// axis.
glm::mat4 Place::matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), pos);
  if (yaw != 0.0f) m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
  if (tilt != 0.0f) m = glm::rotate(m, tilt, glm::vec3(1, 0, 0));
  return glm::scale(m, scale);
}

// ---- Trees ----

const std::array<TreeSet, 5> TREE_SETS{{
    {"pine", {"Pine_1", "Pine_2", "Pine_3"}, 3, 1.15f},
    {"oak",
     {"CommonTree_1", "CommonTree_2", "CommonTree_3", "CommonTree_4", "CommonTree_5"},
     5,
     0.95f},
    {"grove", {"TwistedTree_1", "TwistedTree_3"}, 2, 0.45f},
    {"rock", {"Rock_Medium_1", "Rock_Medium_2", "Rock_Medium_3"}, 3, 0.55f},
    {"moor", {"DeadTree_1", "DeadTree_3"}, 2, 0.6f},
}};

const TreeSet* find_tree_set(std::string_view key) {
  for (const TreeSet& s : TREE_SETS)
    if (s.key == key) return &s;
  return nullptr;
}

// Only the first model_count slots are compared. The rest of the five are empty views, which an
// empty model name would otherwise match.
const TreeSet* set_of_model(std::string_view model) {
  for (const TreeSet& s : TREE_SETS)
    for (int i = 0; i < s.model_count; ++i)
      if (s.models[size_t(i)] == model) return &s;
  return nullptr;
}

std::string_view tree_set_for(PropKind kind, Vec2 p) {
  if (kind != PropKind::rock && p.distance_to(WL::MOOR_CENTER) < WL::MOOR_RADIUS) return "moor";
  return WL::kind_name(kind);
}

std::string_view tree_model(const TreeSet& set, double x, double z) {
  // The cast cuts toward zero and llabs keeps the index from going negative. At x = 10.5, z = -20
  // the sum is -186.5, so v is 186: slot 1 of the five oaks, slot 0 of the three pines.
  const long long v = std::llabs(static_cast<long long>(7.0 * x + 13.0 * z));
  return set.models[size_t(v % set.model_count)];
}

float tree_view(std::string_view set) {
  return set == "rock" ? 70.0f : 95.0f;
}

std::vector<TreePlace> layout_trees(const std::vector<WL::Prop>& props) {
  std::vector<TreePlace> out;
  for (const WL::Prop& o : props) {
    switch (o.kind) {
      case PropKind::pine:
      case PropKind::oak:
      case PropKind::grove:
      case PropKind::rock:
        out.push_back({o.kind, o.pos, 0.15, o.rot, o.scale});
        break;
      default:
        break;
    }
  }
  return out;
}

PlaceMap tree_models(const std::vector<TreePlace>& trees) {
  PlaceMap out;
  for (const TreePlace& t : trees) {
    const TreeSet* set = find_tree_set(tree_set_for(t.kind, t.pos));
    // A kind whose name is not a key in TREE_SETS is dropped silently.
    if (!set) continue;
    out[std::string(tree_model(*set, t.pos.x, t.pos.z))].push_back(
        place_at(t.pos, t.sink, t.rot, t.scale));
  }
  return out;
}

// ---- Wild land ----

std::array<GroundRect, 4> terrain_squares() {
  const double h = WorldBuilder::TERRAIN_HALF;
  std::array<GroundRect, 4> out{};
  out[0] = {{-h, -h}, {2 * h, 2 * h}};
  for (int zone = 1; zone <= 3; ++zone) {
    const Region& r = GD::REGIONS[size_t(zone)];
    // Each rectangle is a minimum corner plus a size. A region with half 45 would get half 100
    // here, so a square 200 wide.
    const double half = r.half + 55.0;
    out[size_t(zone)] = {{r.center.x - half, r.center.z - half}, {2 * half, 2 * half}};
  }
  return out;
}

bool wild_cell_kept(int col, int row) {
  static const std::array<GroundRect, 4> squares = terrain_squares();
  const double x0 = WILD_X0 + 5.0 * col, z0 = WILD_Z0 + 5.0 * row;
  const double x1 = x0 + 5.0, z1 = z0 + 5.0;
  // One square has to contain the whole cell. A cell that only crosses an edge is kept, so the
  // wild land overlaps there instead of leaving a hole.
  for (const GroundRect& s : squares)
    if (x0 >= s.min_x() && x1 <= s.max_x() && z0 >= s.min_z() && z1 <= s.max_z()) return false;
  return true;
}

double wild_noise_at(double x, double z) {
  return wild_noise().sample(x, z);
}

std::vector<TreePlace> wild_trees() {
  SeededRng rng(33);
  std::vector<TreePlace> out;
  for (int row = 0; row < WILD_ROWS; ++row) {
    for (int col = 0; col < WILD_COLS; ++col) {
      // Cells are tried in a checkerboard, with at most one item each. Skipped cells draw nothing,
      // so changing which cells are kept moves every later tree.
      if ((col + row) % 2 != 0 || !wild_cell_kept(col, row)) continue;
      const double x = WILD_X0 + 5.0 * (col + rng.randf());
      const double z = WILD_Z0 + 5.0 * (row + rng.randf());
      const double h = WL::height(x, z);
      const double n = wild_noise_at(x, z);
      const double yaw = rng.randf() * TAU;
      const double scale = rng.range(0.9, 1.5);
      // The conditions short-circuit, so the number of draws varies with noise and height. Above
      // 14 a tree is a pine without a further draw. A cell at height 24 that fails the 0.55 roll
      // still gets the 0.08 roll for a rock below.
      if (n > 0.08 && h < 26.0 && rng.randf() < 0.55) {
        const bool pine = h > 14.0 || rng.randf() < 0.4;
        out.push_back({pine ? PropKind::pine : PropKind::oak, {x, z}, 0.2, yaw, scale});
      } else if (h > 22.0 && rng.randf() < 0.08) {
        out.push_back({PropKind::rock, {x, z}, 0.2, yaw, scale});
      }
    }
  }
  return out;
}

// ---- Ground cover ----

bool cover_allowed(Vec2 p) {
  const double d = p.length();
  if (d < 9.0) return false;
  // Both roads follow the axes through the origin, so a strip 2.5 to each side of them stays bare
  // out to a distance of 60.
  if ((std::fabs(p.x) < 2.5 || std::fabs(p.z) < 2.5) && d < 60.0) return false;
  if (p.distance_to(WL::LAKE_CENTER) < WL::LAKE_RADIUS + 1.0) return false;
  if (p.distance_to(GD::ARENA_CENTER) < GD::ARENA_RADIUS + 1.5) return false;
  if (p.distance_to(GD::SHRINE_CENTER) < GD::SHRINE_RING + 2.2) return false;
  for (const WL::Prop* o : WL::near(p))
    if (o->kind == PropKind::building && p.distance_to(o->pos) < o->r + 1.0) return false;
  return true;
}

namespace {

struct CoverStep {
  double below;
  std::string_view model;
};
constexpr CoverStep MOOR_COVER[] = {
    {0.6, "Grass_Wispy_Tall"}, {0.85, "Fern_1"}, {2.0, "Mushroom_Common"}};
constexpr CoverStep VILLAGE_COVER[] = {
    {0.6, "Grass_Common_Short"}, {0.85, "Flower_3_Group"}, {2.0, "Clover_1"}};
constexpr CoverStep MEADOW_COVER[] = {{0.34, "Grass_Common_Short"},
                                      {0.55, "Grass_Common_Tall"},
                                      {0.64, "Grass_Wispy_Tall"},
                                      {0.72, "Flower_3_Group"},
                                      {0.79, "Flower_4_Group"},
                                      {0.84, "Clover_1"},
                                      {0.89, "Fern_1"},
                                      {0.93, "Plant_1"},
                                      {0.975, "Bush_Common"},
                                      {2.0, "Mushroom_Common"}};

template <size_t N>
std::string_view pick(const CoverStep (&steps)[N], double r) {
  for (const CoverStep& s : steps)
    if (r < s.below) return s.model;
  return steps[N - 1].model;
}

}  // namespace

const std::vector<std::string_view>& cover_models() {
  static const std::vector<std::string_view> models = [] {
    std::vector<std::string_view> m;
    // The meadow table happens to contain every model of the moor and village tables. A model
    // added only to one of those would be missing from this list.
    for (const CoverStep& s : MEADOW_COVER) m.push_back(s.model);
    return m;
  }();
  return models;
}

PlaceMap ground_cover(bool mobile) {
  SeededRng rng(77);
  // These are tries, not results, since rejected points are not replaced. Both settings share the
  // seed, so the mobile lists are the beginnings of the full ones.
  const int tries = mobile ? 5500 : 9000;
  const double half = GD::WORLD_HALF + 8.0;
  PlaceMap out;
  for (int i = 0; i < tries; ++i) {
    const double x = rng.range(-half, half);
    const double z = rng.range(-half, half);
    const Vec2 p{x, z};
    if (!cover_allowed(p)) continue;
    const double r = rng.randf();
    std::string_view model;
    // The moor is tested first and wins wherever the circles overlap.
    if (p.distance_to(WL::MOOR_CENTER) < WL::MOOR_RADIUS)
      model = pick(MOOR_COVER, r);
    else if (p.length() < WL::VILLAGE_RADIUS)
      model = pick(VILLAGE_COVER, r);
    else
      model = pick(MEADOW_COVER, r);
    const double yaw = rng.randf() * TAU;
    const double scale = rng.range(0.8, 1.3);
    out[std::string(model)].push_back(place_at(p, 0.05, yaw, scale));
  }
  return out;
}

// ---- Dusk mushrooms ----

bool dusk_cluster_allowed(Vec2 p) {
  if (std::fabs(p.x - GD::DUSK_CENTER.x) < 3.5) return false;
  if (p.distance_to(GD::DUSK_CAMP) < 11.0) return false;
  if (p.distance_to(GD::DUSK_ENTRY) < 6.0) return false;
  for (const WL::Prop* o : WL::near(p)) {
    if (o->kind != PropKind::rock && o->kind != PropKind::tent) continue;
    if (p.distance_to(o->pos) < o->r + 0.8) return false;
  }
  return true;
}

std::array<std::vector<Place>, 2> dusk_mushrooms(bool mobile) {
  SeededRng rng(4242);
  const int clusters = mobile ? 110 : 170;
  const double h = GD::DUSK_HALF;
  std::array<std::vector<Place>, 2> out;
  for (int c = 0; c < clusters; ++c) {
    const Vec2 p{GD::DUSK_CENTER.x + rng.range(-h, h), GD::DUSK_CENTER.z + rng.range(-h, h)};
    // Only the cluster's centre is tested. Its mushrooms spread up to 1.4 along each axis, so one
    // may stand 2.1 from the centre line although the test asks for 3.5.
    if (!dusk_cluster_allowed(p)) continue;
    const int tint = rng.randf() < 0.5 ? 0 : 1;
    const int64_t count = rng.range_int(2, 5);
    for (int64_t i = 0; i < count; ++i) {
      // Braces evaluate their elements left to right, so x is drawn before z. Passing the two
      // draws as ordinary function arguments would leave that order open.
      const Vec2 q{p.x + rng.range(-1.4, 1.4), p.z + rng.range(-1.4, 1.4)};
      const double scale = rng.range(1.1, 2.6);
      const double yaw = rng.randf() * TAU;
      out[size_t(tint)].push_back(place_at(q, 0.03, yaw, scale));
    }
  }
  return out;
}

// ---- Moor ----

std::vector<Puddle> moor_puddles() {
  SeededRng rng(5);
  std::vector<Puddle> out;
  for (int i = 0; i < 26; ++i) {
    Puddle p;
    const Vec2 at{rng.range(-88.0, -32.0), rng.range(36.0, 92.0)};
    p.place.pos = ground(at, -0.04);
    p.place.scale = {float(rng.range(0.8, 2.2)), 1.0f, float(rng.range(0.8, 2.2))};
    p.wisp = i % 2 == 0;
    // Drawn only for even i, so puddles with a wisp use one draw more than the others.
    if (p.wisp) p.wisp_height = float(rng.range(1.0, 2.5));
    out.push_back(p);
  }
  return out;
}

std::vector<Place> moor_stones() {
  std::vector<Place> out;
  for (int i = 0; i < 7; ++i) {
    const double a = TAU * i / 7.0;
    const Vec2 p = MOOR_RING_CENTER + Vec2{std::cos(a), std::sin(a)} * 9.0;
    // The negative sink raises the stone's origin 1.3 above the ground, and the yaw follows the
    // angle on the ring, so each stone leans in its own direction.
    Place s = place_at(p, -1.3, a, 1.0);
    s.tilt = 0.08f;
    out.push_back(s);
  }
  return out;
}

// ---- Village fence, lanterns, palisades ----

int fence_places() {
  // Truncation keeps the real spacing at or above 2.06 * 1.15 = 2.369: a radius of 20 would give
  // 125.66 / 2.369, so 53 places. The 1.15 is the scale fence_ring gives its pieces, and the two
  // must change together.
  return int(TAU * WL::VILLAGE_RADIUS / (2.06 * 1.15));
}

std::vector<FencePiece> fence_ring() {
  const int count = fence_places();
  std::vector<FencePiece> out;
  for (int i = 0; i < count; ++i) {
    const double a = TAU * (i + 0.5) / count;
    const Vec2 p = Vec2{std::cos(a), std::sin(a)} * WL::VILLAGE_RADIUS;
    if (std::fabs(p.x) < 3.5 || std::fabs(p.z) < 3.5) continue;  // the four road gaps
    // The pattern counts places on the ring, not kept pieces, so the gaps do not shift it. The yaw
    // turns the piece's local x axis along the ring's tangent (-sin a, cos a).
    out.push_back({i % 3 == 0 ? "Prop_WoodenFence_Single" : "Prop_WoodenFence_Extension1",
                   place_at(p, 0.05, -(a + PI / 2), 1.15)});
  }
  return out;
}

std::vector<Place> village_lanterns() {
  std::vector<Place> out;
  // With this yaw the local z axis points back to the centre of the circle.
  for (double a : {0.4, 1.9, 3.5, 5.0})
    out.push_back(place_at(Vec2{std::cos(a), std::sin(a)} * 7.5, 0.0, -a - PI / 2, 1.0));
  return out;
}

std::vector<Place> arena_posts() {
  std::vector<Place> out;
  const double r = GD::ARENA_RADIUS + 0.7;
  for (int i = 0; i < 44; ++i) {
    const double a = TAU * i / 44.0;
    // Neighbours are about 8.2 degrees apart, and sin is 0.142 one step from the axis but 0.282
    // two steps away. Three posts therefore drop out at each opening, leaving 38 of 44.
    if (std::fabs(std::sin(a)) < 0.16) continue;  // the east and west openings
    Place p = place_at(GD::ARENA_CENTER + Vec2{std::cos(a), std::sin(a)} * r, 0.1, -a, 1.0);
    // Parity comes from the posts kept so far, not from i, so the heights go on alternating across
    // an opening.
    p.scale.y = out.size() % 2 == 0 ? 2.0f : 2.4f;
    out.push_back(p);
  }
  return out;
}

std::vector<Place> camp_posts(Vec2 center) {
  std::vector<Place> out;
  for (int i = 0; i < 14; ++i) {
    // Fourteen posts have 13 gaps, hence the divisor. The angle runs from -0.2 to about 3.57, and
    // the negated sine puts the arc on the -z side, leaving the camp open toward +z.
    const double a = -0.2 + 1.2 * PI * i / 13.0;
    Place p = place_at(center + Vec2{std::cos(a), -std::sin(a)} * 9.5, 0.1, a, 1.0);
    p.scale.y = 2.6f;
    out.push_back(p);
  }
  return out;
}

ChunkKey chunk_of(double x, double z) {
  // floor rather than a plain cast keeps chunks equally wide across zero: x = -0.5 falls in chunk
  // -1, while a cast would put it in chunk 0 with x = 31.
  return {int(std::floor(x / 32.0)), int(std::floor(z / 32.0))};
}

}  // namespace wz::WorldPlan
