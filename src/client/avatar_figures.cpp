/*
 * Builds heroes, beasts, goblins, crystals and mounts from spheres, boxes, cylinders, cones and
 * capsules. Each build function hangs pivot nodes on the given body, hands its pieces to a Builder
 * and returns a rig of raw pointers to the nodes that move, which the body's tree owns. The
 * Builder holds the pieces back until its flush, then merges them per node and surface into cached
 * meshes. Meshes and materials live in two string-keyed caches shared by all figures until release
 * empties them, so a key has to describe everything that shapes its entry.
 */
#include "client/avatar_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "client/rules_color.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "rules/game_data_world.h"

namespace wz::figures {

namespace {

namespace prim = wz::primitives;

// Low segment counts: a village full of figures must stay cheap on a software renderer.
constexpr int SEG = 10;
constexpr int RINGS = 6;

const Color SKIN{0.93f, 0.76f, 0.62f};
const Color HAIR{0.32f, 0.21f, 0.12f};
const Color BELT{0.36f, 0.22f, 0.12f};
const Color WOOD{0.42f, 0.27f, 0.15f};
const Color STEEL{0.74f, 0.76f, 0.8f};
const Color DARK{0.08f, 0.07f, 0.07f};

// The map lives inside the function, so it is created on first use and does not depend on the
// start-up order of other statics. It holds a shared pointer to each mesh, which keeps a mesh
// alive even when no figure uses it.
std::map<std::string, std::shared_ptr<Mesh>>& mesh_cache() {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  return cache;
}
std::map<std::string, MaterialPtr>& material_cache() {
  static std::map<std::string, MaterialPtr> cache;
  return cache;
}

// Values are rounded to three decimals, so colours that differ by less than that can share one
// entry. The kind in front keeps materials of equal colour but different behaviour apart, such as
// plain and clear ones.
std::string color_key(const char* kind, const Color& c, float a, float b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s:%.3f,%.3f,%.3f,%.3f:%.3f:%.3f", kind, c.r, c.g, c.b, c.a, a,
                b);
  return buf;
}

glm::vec4 v4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// The lit material of merged pieces: their colours come from the vertices.
MaterialPtr painted(bool metal) {
  // Just two such materials exist, matt and metal, and lit pieces of all figures share them.
  // Changing one for a single figure would change every other figure too.
  auto& cache = material_cache();
  const char* key = metal ? "painted_metal" : "painted_matt";
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MaterialPtr m = Material::make_color({1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, metal ? 0.4f : 0.9f);
  m->vertex_color_albedo = true;
  if (metal) m->metallic = 0.6f;
  cache[key] = m;
  return m;
}

Node* pivot(Node& parent, const char* name, const glm::vec3& pos,
            const glm::vec3& euler = glm::vec3(0.0f)) {
  auto* n = parent.add<Node>(name);
  n->set_position(pos);
  if (euler != glm::vec3(0.0f)) n->set_rotation_euler(euler);
  return n;
}

// The look of one piece: its colour, glow and roughness (below 0.5 reads as metal).
struct Paint {
  // Call sites fill these fields by position: {STEEL, 0.0f, 0.35f} is steel without glow at
  // roughness 0.35. An emission above 0 moves a piece out of the lit meshes into one of its own
  // glow.
  Color color;
  float emission = 0.0f;
  float roughness = 0.9f;
};

// Collects the rigid pieces of a figure per node they hang on and turns them into as few mesh
// nodes as possible: the lit pieces of a node in one mesh per surface kind (matt or metal) with
// their colours as vertex colours, the glowing ones one per glow. A village full of figures thus
// costs a handful of draws per figure instead of one per piece. Merged meshes are cached by the
// figure's key, so equal figures share them.
class Builder {
 public:
  // The rig is held by reference and has to outlive the builder, so each build function declares
  // it first.
  explicit Builder(std::string key, FigureRig& rig) : key_(std::move(key)), rig_(rig) {}
  // Build functions that never call flush rely on this: their mesh nodes appear when the builder
  // goes out of scope at the return. That flush adds nodes to the tree but does not touch the rig,
  // which is already being returned.
  ~Builder() { flush(); }

  void add(Node& parent, const char* name, const char* shape_key,
           const std::function<MeshData()>& shape, const Paint& paint, const glm::vec3& pos,
           const glm::vec3& euler, const glm::vec3& scale) {
    // A throwaway node works out the matrix, so a merged piece sits exactly where a child node
    // with the same position, rotation and scale would.
    Node t;
    t.set_position(pos);
    t.set_rotation_euler(euler);
    t.set_scale(scale);
    Piece piece{name, shape_key, shape, paint, t.local_matrix()};
    // A linear search over a few nodes keeps the groups in the order they were first used. The
    // node pointers are kept until flush, so a parent must not be removed before then.
    for (auto& [node, pieces] : groups_) {
      if (node == &parent) {
        pieces.push_back(std::move(piece));
        note(name, paint);
        return;
      }
    }
    groups_.push_back({&parent, {std::move(piece)}});
    note(name, paint);
  }

  // Sorts the pieces of each node into buckets and adds one mesh node per bucket. The sword shows
  // the effect: blade (roughness 0.35) and guard (0.45) are both metal and become one mesh named
  // "blade+", while the grip (0.9) becomes a matt mesh named "grip", so three pieces cost two
  // nodes.
  void flush() {
    for (auto& [node, pieces] : groups_) {
      struct Bucket {
        std::string kind;
        Paint paint;  // glow buckets: the glow; lit buckets: roughness only
        std::vector<const Piece*> pieces;
      };
      std::vector<Bucket> buckets;
      for (const Piece& piece : pieces) {
        // Glow is decided before metal. Glowing pieces share a bucket only if colour, emission and
        // roughness all agree, because those come from the material and not from the vertices.
        const bool glow = piece.paint.emission > 0.0f;
        const bool metal = piece.paint.roughness < 0.5f;
        std::string kind =
            glow ? color_key("glow", piece.paint.color, piece.paint.emission, piece.paint.roughness)
                 : (metal ? "metal" : "matt");
        auto it = std::find_if(buckets.begin(), buckets.end(),
                               [&](const Bucket& b) { return b.kind == kind; });
        if (it == buckets.end()) {
          buckets.push_back({kind, piece.paint, {}});
          it = buckets.end() - 1;
        }
        it->pieces.push_back(&piece);
      }
      for (const Bucket& b : buckets) {
        // The key joins figure, node name, surface and every shape in order. Nodes of the same
        // name with the same pieces therefore share one mesh, as the four legs of a beast do,
        // while the two wings of a dragon differ in position and get one each.
        std::string mesh_key = key_ + "/" + node->name() + "/" + b.kind;
        for (const Piece* p : b.pieces) mesh_key += "/" + p->shape_key;
        // The lambda runs at once and only when the key is new, so it may capture the bucket by
        // reference. For a figure already cached no geometry is built.
        auto mesh = shared_mesh(mesh_key, [&] {
          MeshData merged;
          for (const Piece* p : b.pieces) {
            MeshData one = p->shape();
            one.set_color({p->paint.color.r, p->paint.color.g, p->paint.color.b, 1.0f});
            merged.append(one, p->transform);
          }
          return merged;
        });
        MaterialPtr mat;
        if (b.paint.emission > 0.0f) {
          mat = plain(b.paint.color, b.paint.emission, b.paint.roughness);
        } else {
          mat = painted(b.paint.roughness < 0.5f);
        }
        // The merged node takes the name of its first piece, so the order of the add calls decides
        // it. The plus sign marks that more pieces are inside.
        std::string name = b.pieces.front()->name;
        if (b.pieces.size() > 1) name += "+";
        node->add<MeshNode>(name, mesh, mat);
      }
    }
    groups_.clear();
  }

 private:
  struct Piece {
    std::string name;
    std::string shape_key;
    std::function<MeshData()> shape;
    Paint paint;
    glm::mat4 transform;
  };
  // Called from add rather than flush, so the rig knows the colour of a piece by its own name
  // although merging drops most of the names, and knows it before the build function returns.
  void note(const std::string& name, const Paint& paint) { rig_.parts.emplace(name, paint.color); }
  std::string key_;
  FigureRig& rig_;
  std::vector<std::pair<Node*, std::vector<Piece>>> groups_;
};

// Position, rotation, scale and colour are all baked into the merged vertices, so all of them
// belong in the key. If one were left out, a figure could be handed the mesh of another. Emission
// and roughness do not alter vertices; the bucket's kind covers them.
std::string shape_name(const char* kind, const glm::vec3& pos, const glm::vec3& euler,
                       const glm::vec3& scale, const Color& c) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s@%.3f,%.3f,%.3f~%.3f,%.3f,%.3f*%.3f,%.3f,%.3f#%.3f,%.3f,%.3f",
                kind, pos.x, pos.y, pos.z, euler.x, euler.y, euler.z, scale.x, scale.y, scale.z,
                c.r, c.g, c.b);
  return buf;
}

MeshData unit_sphere() {
  return prim::sphere(1.0f, -1.0f, SEG, RINGS);
}
MeshData unit_box() {
  return prim::box(glm::vec3(1.0f));
}
MeshData unit_cylinder() {
  return prim::cylinder(1.0f, 1.0f, 1.0f, SEG);
}
// A cylinder whose top radius is 0, so the tip points up the local y axis and a rotation aims it.
MeshData unit_cone() {
  return prim::cylinder(0.0f, 1.0f, 1.0f, SEG, 1, false, true);
}

// A unit primitive placed at a size: spheres by radii, boxes by full size, cylinders by
// (radius, height, radius).
void shape(Builder& b, Node& p, const char* name, const char* kind, MeshData (*make)(),
           const Paint& paint, glm::vec3 pos, glm::vec3 size, glm::vec3 euler) {
  // The temporary name string lives until the call ends, and add copies it into the piece, so
  // passing its c_str is enough.
  b.add(p, name, shape_name(kind, pos, euler, size, paint.color).c_str(), make, paint, pos, euler,
        size);
}
void ball(Builder& b, Node& p, const char* name, const Paint& m, glm::vec3 pos, glm::vec3 radii,
          glm::vec3 euler = glm::vec3(0.0f)) {
  shape(b, p, name, "sphere", unit_sphere, m, pos, radii, euler);
}
void block(Builder& b, Node& p, const char* name, const Paint& m, glm::vec3 pos, glm::vec3 size,
           glm::vec3 euler = glm::vec3(0.0f)) {
  shape(b, p, name, "box", unit_box, m, pos, size, euler);
}
void rod(Builder& b, Node& p, const char* name, const Paint& m, glm::vec3 pos, float radius,
         float height, glm::vec3 euler = glm::vec3(0.0f)) {
  shape(b, p, name, "cylinder", unit_cylinder, m, pos, {radius, height, radius}, euler);
}
void cone(Builder& b, Node& p, const char* name, const Paint& m, glm::vec3 pos, float radius,
          float height, glm::vec3 euler = glm::vec3(0.0f)) {
  shape(b, p, name, "cone", unit_cone, m, pos, {radius, height, radius}, euler);
}
void capsule(Builder& b, Node& p, const char* name, const Paint& m, glm::vec3 pos, float radius,
             float height, glm::vec3 scale = glm::vec3(1.0f)) {
  // Radius and height go into the kind, not into the scale as for the other shapes: stretching a
  // unit capsule would squash its round ends. The separate scale is for deliberate flattening,
  // such as the 0.8 depth of the hero's torso.
  char kind[48];
  std::snprintf(kind, sizeof kind, "capsule%.3f:%.3f", radius, height);
  // The shape function runs later, in flush, so it captures radius and height by value.
  b.add(
      p, name, shape_name(kind, pos, glm::vec3(0.0f), scale, m.color).c_str(),
      [=] { return prim::capsule(radius, height, SEG, 4); }, m, pos, glm::vec3(0.0f), scale);
}
void custom(Builder& b, Node& p, const char* name, const char* kind, std::function<MeshData()> make,
            const Paint& m, glm::vec3 pos, glm::vec3 euler = glm::vec3(0.0f)) {
  // The key cannot see what the function builds. Two custom shapes of different dimensions need
  // different kinds, or the second one may get the first one's mesh.
  b.add(p, name, shape_name(kind, pos, euler, glm::vec3(1.0f), m.color).c_str(), make, m, pos,
        euler, glm::vec3(1.0f));
}

// The pivot sits at the shoulder and the arm hangs below it, so turning the pivot swings the arm
// from there. Positive x is the figure's left, and the tilt of 0.12 radians, signed by side, moves
// both hands away from the body.
void add_arms(Builder& b, Node& body, const Color& sleeve, const Color& hands, float shoulder_y,
              float shoulder_x) {
  for (float side : {1.0f, -1.0f}) {
    Node* arm = pivot(body, side > 0 ? "arm_l" : "arm_r", {side * shoulder_x, shoulder_y, 0.0f},
                      {0.0f, 0.0f, side * 0.12f});
    capsule(b, *arm, "arm", {sleeve}, {0.0f, -0.27f, 0.0f}, 0.075f, 0.6f);
    ball(b, *arm, "hand", {hands}, {0.0f, -0.58f, 0.0f}, glm::vec3(0.075f));
  }
}

// The grip is centred on the pivot, so the weapon turns about the hand. The blade is 0.82 long
// around 0.52 and so runs from 0.11 to 0.93, starting inside the guard at 0.1.
void add_sword(Builder& b, Node& weapon) {
  block(b, weapon, "blade", {STEEL, 0.0f, 0.35f}, {0.0f, 0.52f, 0.0f}, {0.065f, 0.82f, 0.018f});
  block(b, weapon, "guard", {{0.8f, 0.65f, 0.3f}, 0.0f, 0.45f}, {0.0f, 0.1f, 0.0f},
        {0.24f, 0.045f, 0.06f});
  rod(b, weapon, "grip", {WOOD}, {0.0f, 0.0f, 0.0f}, 0.025f, 0.18f);
}

void add_axe(Builder& b, Node& weapon, bool big) {
  const float len = big ? 1.3f : 0.8f;
  // The pivot lies 15 % up from the lower end of the handle: at a length of 1.3 it runs from
  // -0.195 to 1.105, with the head at 1.014.
  rod(b, weapon, "handle", {WOOD}, {0.0f, len * 0.35f, 0.0f}, 0.03f, len);
  block(b, weapon, "axe_head", {STEEL, 0.0f, 0.4f}, {0.0f, len * 0.78f, 0.1f},
        {0.03f, big ? 0.34f : 0.24f, big ? 0.3f : 0.2f});
}

void add_bow(Builder& b, Node& weapon) {
  constexpr int PIECES = 7;
  constexpr float R = 0.6f, SPAN = 0.9f;
  // Seven straight blocks follow an arc of radius 0.6 from -0.9 to 0.9 radians, each placed at the
  // middle of its share. For i = 3 the angle is 0 and the block sits at z = 0.12, the foremost
  // point; for i = 0 it is about -0.77, giving y of about -0.42 and z of about -0.05. The extra
  // 0.02 of length makes neighbours overlap so the bends show no gaps.
  for (int i = 0; i < PIECES; ++i) {
    float a = -SPAN + 2.0f * SPAN * (float(i) + 0.5f) / PIECES;
    glm::vec3 at(0.0f, R * std::sin(a), R * (std::cos(a) - 1.0f) + 0.12f);
    block(b, weapon, "bow", {WOOD}, at, {0.035f, 2.0f * R * SPAN / PIECES + 0.02f, 0.045f},
          {-a, 0.0f, 0.0f});
  }
  // The string joins the arc's two ends: they lie at z of about -0.107, and the distance between
  // them is 2 * 0.6 * sin(0.9), about 0.94.
  const float end_z = R * (std::cos(SPAN) - 1.0f) + 0.12f;
  rod(b, weapon, "string", {{0.9f, 0.88f, 0.8f}}, {0.0f, 0.0f, end_z}, 0.006f,
      2.0f * R * std::sin(SPAN));
}

// Zero padding to eight digits lets two colours stand next to each other in a key without a
// separator.
std::string hex(const Color& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", c.packed());
  return buf;
}

}  // namespace

// On a hit the make function is ignored, so the key alone decides which geometry comes back.
// Callers must not use one key for two shapes; "box" and "sphere" already stand for the unit
// primitives.
std::shared_ptr<Mesh> shared_mesh(const std::string& key, const std::function<MeshData()>& make) {
  auto& cache = mesh_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto mesh = Mesh::create(make());
  cache[key] = mesh;
  return mesh;
}

// Equal values return the same material object. To recolour one figure, give its node another
// material; editing this one would recolour everything that shares it.
MaterialPtr plain(const Color& c, float emission, float roughness) {
  auto& cache = material_cache();
  std::string key = color_key("plain", c, emission, roughness);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MaterialPtr m = Material::make_color(v4(c), emission, roughness);
  if (roughness < 0.5f) m->metallic = 0.6f;
  cache[key] = m;
  return m;
}

// Writing no depth keeps a see-through surface from hiding things drawn after it that lie behind
// it. Roughness is fixed at 0.3, so its slot in the key is a constant 0.
MaterialPtr clear(const Color& c, float emission) {
  auto& cache = material_cache();
  std::string key = color_key("clear", c, emission, 0.0f);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MaterialPtr m = Material::make_color(v4(c), emission, 0.3f);
  m->blend = BlendMode::kAlpha;
  m->depth_write = false;
  cache[key] = m;
  return m;
}

MaterialPtr shadow_material() {
  auto& cache = material_cache();
  auto it = cache.find("shadow_disc");
  if (it != cache.end()) return it->second;
  MaterialPtr m = Material::make_unshaded({0.0f, 0.0f, 0.0f, 0.3f});
  m->depth_write = false;
  cache["shadow_disc"] = m;
  return m;
}

// Drops the caches' own references. A mesh still held by a node lives on until that node goes, and
// the next figure built after this fills the caches afresh.
void release() {
  mesh_cache().clear();
  material_cache().clear();
}

Color cape_color(int index, const Color& own) {
  // Index 0 means the figure's own colour, and negative or too large values fall back to it as
  // well, so the table is read from entry 1 to its last.
  if (index <= 0 || index >= int(GameData::CAPE_COLORS.size())) return own;
  const auto& rgb = GameData::CAPE_COLORS[size_t(index)].rgb;
  return rules_color(rgb);
}

// Builds in body space with the feet near y = 0 and the face towards positive z. The look decides
// which optional parts appear, and their rig pointers are set only in those branches.
FigureRig build_hero(Node& body, const FigureLook& look, const Color& color, const Color& accent) {
  using Style = FigureLook::Style;
  FigureRig rig;
  rig.hip_height = 0.85f;
  // The cape flag is not part of the key because the cape never enters a merged mesh.
  Builder b("hero" + std::to_string(int(look.style)) + std::to_string(look.weapon) +
                std::to_string(look.big_weapon) + std::to_string(look.shield) +
                std::to_string(look.hat) + std::to_string(look.helm) + std::to_string(look.hood) +
                hex(color) + hex(accent),
            rig);
  const Paint cloth{color};
  for (float side : {1.0f, -1.0f}) {
    Node* hip = pivot(body, side > 0 ? "leg_l" : "leg_r", {side * 0.13f, 0.85f, 0.0f});
    capsule(b, *hip, "leg", {color.darkened(0.45f)}, {0.0f, -0.42f, 0.0f}, 0.11f, 0.88f);
    // The left leg goes in first, then the right, so the index tells the sides apart.
    rig.legs.push_back(hip);
  }
  capsule(b, body, "torso", cloth, {0.0f, 1.22f, 0.0f}, 0.25f, 0.8f, {1.0f, 1.0f, 0.8f});
  if (look.style == Style::mage) cone(b, body, "robe", cloth, {0.0f, 0.72f, 0.0f}, 0.36f, 0.62f);
  rod(b, body, "belt", {BELT}, {0.0f, 0.93f, 0.0f}, 0.258f, 0.09f);
  add_arms(b, body, color, SKIN, 1.46f, 0.34f);
  for (float side : {1.0f, -1.0f})
    ball(b, body, "shoulder", {accent}, {side * 0.31f, 1.5f, 0.0f}, glm::vec3(0.12f));
  ball(b, body, "head", {SKIN}, {0.0f, 1.8f, 0.0f}, glm::vec3(0.17f));
  for (float side : {1.0f, -1.0f})
    ball(b, body, "eye", {DARK}, {side * 0.06f, 1.79f, 0.155f}, glm::vec3(0.024f));
  ball(b, body, "hair", {HAIR}, {0.0f, 1.85f, -0.03f}, {0.176f, 0.14f, 0.176f});

  if (look.cape) {
    // Its own node: the tailor's colour changes its material.
    rig.cape = body.add<MeshNode>("cape", shared_mesh("box", [] { return unit_box(); }),
                                  plain(color.darkened(0.2f), 0.0f, 0.85f));
    rig.cape->set_position({0.0f, 1.03f, -0.25f});
    rig.cape->set_rotation_euler({0.12f, 0.0f, 0.0f});
    rig.cape->set_scale({0.46f, 0.95f, 0.03f});
    // The cape bypasses the builder, so its colour has to be noted by hand.
    rig.parts.emplace("cape", color.darkened(0.2f));
  }
  // The hood's ball is larger than the head but set back: its front reaches z = 0.14 while the
  // face reaches 0.17, so the face stays uncovered. The tip is turned by -1.9 radians to point
  // backwards and slightly down.
  if (look.hood) {
    const Paint hood{color.darkened(0.25f)};
    ball(b, body, "hood", hood, {0.0f, 1.83f, -0.07f}, glm::vec3(0.21f));
    cone(b, body, "hood_tip", hood, {0.0f, 1.9f, -0.26f}, 0.09f, 0.22f, {-1.9f, 0.0f, 0.0f});
  }

  // Weapons hang on the body at hand height, not on the arm nodes, so moving an arm pivot does not
  // carry the weapon along. A positive x rotation leans the weapon's top forward.
  const glm::vec3 right_hand(-0.36f, 0.9f, 0.06f);
  const glm::vec3 left_hand(0.36f, 0.9f, 0.06f);
  if (look.weapon) {
    switch (look.style) {
      case Style::warrior:
        rig.weapon = pivot(body, "weapon", right_hand, {0.6f, 0.0f, 0.0f});
        add_sword(b, *rig.weapon);
        break;
      case Style::mage:
        rig.weapon = pivot(body, "weapon", right_hand, {0.12f, 0.0f, 0.0f});
        rod(b, *rig.weapon, "staff", {WOOD}, {0.0f, 0.45f, 0.0f}, 0.03f, 1.8f);
        ball(b, *rig.weapon, "orb", {{0.35f, 0.6f, 1.0f}, 2.0f}, {0.0f, 1.42f, 0.0f},
             glm::vec3(0.1f));
        break;
      case Style::ranger:
        rig.weapon = pivot(body, "weapon", left_hand, {0.15f, 0.0f, 0.0f});
        add_bow(b, *rig.weapon);
        break;
      case Style::villager:
        rig.weapon = pivot(body, "weapon", right_hand, {0.5f, 0.0f, 0.0f});
        add_axe(b, *rig.weapon, look.big_weapon);
        break;
    }
  }
  if (look.style == Style::ranger) {
    rod(b, body, "quiver", {WOOD.darkened(0.2f)}, {0.12f, 1.25f, -0.26f}, 0.07f, 0.5f,
        {0.0f, 0.0f, 0.35f});
  }
  if (look.shield) {
    Node* shield = pivot(body, "shield", {0.45f, 1.08f, 0.06f}, {0.0f, 0.0f, 1.5708f});
    rod(b, *shield, "shield_rim", {STEEL.darkened(0.3f), 0.0f, 0.45f}, glm::vec3(0.0f), 0.34f,
        0.04f);
    rod(b, *shield, "shield_face", {{0.72f, 0.12f, 0.1f}}, {0.0f, 0.01f, 0.0f}, 0.31f, 0.05f);
    ball(b, *shield, "shield_boss", {{0.85f, 0.7f, 0.3f}, 0.0f, 0.4f}, {0.0f, 0.035f, 0.0f},
         {0.07f, 0.04f, 0.07f});
  }
  // A helm takes precedence: with both flags set, no hat is built. The headgear node sits at the
  // body's origin, so its pieces use body coordinates and hiding that one node hides them all.
  if (look.helm) {
    Node* helm = pivot(body, "helm", glm::vec3(0.0f));
    const Paint steel{STEEL.darkened(0.12f), 0.0f, 0.4f};
    custom(b, *helm, "helm", "helm_cap", [] { return prim::cylinder(0.165f, 0.19f, 0.16f, SEG); },
           steel, {0.0f, 1.9f, -0.01f});
    ball(b, *helm, "helm_top", steel, {0.0f, 1.98f, -0.01f}, {0.165f, 0.1f, 0.165f});
    block(b, *helm, "nose_guard", steel, {0.0f, 1.82f, 0.185f}, {0.035f, 0.16f, 0.03f});
    rig.headgear = helm;
  } else if (look.hat) {
    Node* hat = pivot(body, "hat", glm::vec3(0.0f));
    if (look.style == Style::mage) {
      const Paint felt{color.darkened(0.3f)};
      rod(b, *hat, "brim", felt, {0.0f, 1.9f, 0.0f}, 0.32f, 0.025f);
      cone(b, *hat, "cone_hat", felt, {0.0f, 2.15f, -0.02f}, 0.2f, 0.5f, {-0.12f, 0.0f, 0.0f});
    } else {
      rod(b, *hat, "cap", {{0.45f, 0.38f, 0.3f}}, {0.0f, 1.93f, 0.0f}, 0.19f, 0.12f);
    }
    // The villager's cap is no helm: it stays whatever the helm switch says.
    if (look.style == Style::mage) rig.headgear = hat;
  }
  // Creates the merged nodes now, before the bubble is added; the destructor then finds no groups
  // left.
  b.flush();
  rig.bubble =
      body.add<MeshNode>("shield_bubble", shared_mesh("sphere", [] { return unit_sphere(); }),
                         clear({1.0f, 0.82f, 0.35f, 0.22f}, 0.5f));
  // Scaled by 1.2 around a centre at height 1.0, the bubble spans -0.2 to 2.2. It starts hidden
  // and casts no shadow.
  rig.bubble->set_position({0.0f, 1.0f, 0.0f});
  rig.bubble->set_scale({1.05f, 1.2f, 1.05f});
  rig.bubble->cast_shadows = false;
  rig.bubble->set_visible(false);
  return rig;
}

FigureRig build_beast(Node& body, std::string_view type, const Color& color) {
  FigureRig rig;
  rig.hip_height = 0.55f;
  Builder b("beast" + std::string(type) + hex(color), rig);
  const Paint fur{color};
  const Paint dark{color.darkened(0.35f)};
  block(b, body, "body", fur, {0.0f, 0.75f, 0.0f}, {0.5f, 0.5f, 1.1f});
  block(b, body, "head", fur, {0.0f, 0.95f, 0.7f}, {0.38f, 0.36f, 0.4f});
  block(b, body, "snout", dark, {0.0f, 0.87f, 0.98f}, {0.2f, 0.18f, 0.24f});
  for (float side : {1.0f, -1.0f})
    ball(b, body, "eye", {{1.0f, 0.85f, 0.2f}, 2.5f}, {side * 0.11f, 1.02f, 0.9f},
         glm::vec3(0.045f));
  // Only "boar" gets tusks and bristles; every other type name gets ears and a tail.
  if (type == "boar") {
    for (float side : {1.0f, -1.0f})
      cone(b, body, "tusk", {{0.95f, 0.92f, 0.82f}}, {side * 0.09f, 0.86f, 1.08f}, 0.035f, 0.16f,
           {0.6f, 0.0f, 0.0f});
    block(b, body, "bristles", dark, {0.0f, 1.02f, 0.05f}, {0.1f, 0.08f, 0.9f});
  } else {
    for (float side : {1.0f, -1.0f})
      custom(b, body, "ear", "ear",
             [] {
               return prim::prism({0.12f, 0.18f, 0.06f});
             },
             dark, {side * 0.11f, 1.2f, 0.62f});
    block(b, body, "tail", fur, {0.0f, 0.86f, -0.72f}, {0.09f, 0.09f, 0.45f}, {0.45f, 0.0f, 0.0f});
  }
  // Order is front left, front right, back left, back right, and rig.legs keeps it. Each leg is
  // 0.55 long and hangs from a hip at 0.55, so it ends exactly at the ground.
  const glm::vec3 hips[4] = {{0.17f, 0.55f, 0.38f},
                             {-0.17f, 0.55f, 0.38f},
                             {0.17f, 0.55f, -0.38f},
                             {-0.17f, 0.55f, -0.38f}};
  for (const glm::vec3& at : hips) {
    Node* hip = pivot(body, "leg", at);
    block(b, *hip, "leg", dark, {0.0f, -0.275f, 0.0f}, {0.13f, 0.55f, 0.13f});
    rig.legs.push_back(hip);
  }
  return rig;
}

FigureRig build_goblin(Node& body, const Color& color, bool boss) {
  FigureRig rig;
  rig.hip_height = 0.6f;
  Builder b(std::string(boss ? "boss" : "goblin") + hex(color), rig);
  const Paint skin{color};
  for (float side : {1.0f, -1.0f}) {
    Node* hip = pivot(body, "leg", {side * 0.12f, 0.6f, 0.0f});
    capsule(b, *hip, "leg", {color.darkened(0.3f)}, {0.0f, -0.29f, 0.0f}, 0.09f, 0.62f);
    rig.legs.push_back(hip);
  }
  // Arms and weapon are placed from the girth, so a boss's wider torso moves them out too: the
  // shoulders sit at 0.30 for a goblin and 0.36 for a boss.
  const float girth = boss ? 0.3f : 0.24f;
  capsule(b, body, "torso", skin, {0.0f, 0.95f, 0.0f}, girth, 0.7f);
  add_arms(b, body, color, color.darkened(0.1f), 1.18f, girth + 0.06f);
  ball(b, body, "head", skin, {0.0f, 1.45f, 0.0f}, glm::vec3(0.22f));
  const Paint eye{boss ? Color(1.0f, 0.15f, 0.1f) : Color(0.85f, 1.0f, 0.3f), 2.5f};
  for (float side : {1.0f, -1.0f}) {
    cone(b, body, "ear", skin, {side * 0.3f, 1.5f, 0.0f}, 0.06f, 0.25f,
         {0.0f, 0.0f, -side * 1.5708f});
    ball(b, body, "eye", eye, {side * 0.08f, 1.48f, 0.19f}, glm::vec3(0.04f));
  }
  rig.weapon = pivot(body, "weapon", {-(girth + 0.06f), 0.62f, 0.06f}, {0.5f, 0.0f, 0.0f});
  // The club's radii depend on the boss flag, which the shape key cannot see, hence the two kinds.
  // It is thicker at the top than at the hand.
  custom(b, *rig.weapon, "club", boss ? "club_boss" : "club",
         [boss] { return prim::cylinder(boss ? 0.11f : 0.07f, boss ? 0.05f : 0.035f, 0.7f, SEG); },
         {WOOD}, {0.0f, 0.3f, 0.0f});
  if (boss) {
    for (float side : {1.0f, -1.0f})
      ball(b, body, "moss", {{0.3f, 0.5f, 0.2f}}, {side * 0.28f, 1.22f, 0.0f}, glm::vec3(0.12f));
  }
  return rig;
}

FigureRig build_crystal(Node& body, const Color& color) {
  FigureRig rig;
  rig.hip_height = 0.0f;
  Builder b("crystal" + hex(color), rig);
  // With an emission of 0.8 the spikes take a glow material, and a roughness below 0.5 makes that
  // material partly metallic.
  const Paint ice{color, 0.8f, 0.25f};
  struct Spike {
    float h, r;
    glm::vec3 at, tilt;
  };
  static constexpr Spike SPIKES[4] = {{2.2f, 0.28f, {0.0f, 0.0f, 0.0f}, {0.05f, 0.0f, -0.08f}},
                                      {1.4f, 0.22f, {0.38f, 0.0f, 0.15f}, {0.1f, 0.0f, -0.3f}},
                                      {1.6f, 0.24f, {-0.32f, 0.0f, 0.2f}, {0.15f, 0.0f, 0.28f}},
                                      {1.1f, 0.2f, {0.05f, 0.0f, -0.36f}, {-0.3f, 0.0f, 0.05f}}};
  for (const Spike& s : SPIKES) {
    Node* base = pivot(body, "spike", s.at, s.tilt);
    // Raising the cone by half its height puts its base on the pivot, so the tilt leans the spike
    // from its foot: one 2.2 high is centred at 1.1.
    cone(b, *base, "ice", ice, {0.0f, s.h * 0.5f, 0.0f}, s.r, s.h);
  }
  return rig;
}

// Any kind other than "dragon" yields the horse. Pieces hang straight on the parent, and both
// returns leave the mesh nodes to the builder's destructor.
FigureRig build_mount(Node& parent, std::string_view kind) {
  FigureRig rig;
  Builder b(std::string("mount") + std::string(kind), rig);
  if (kind == "dragon") {
    // Not the height of the leg pivots, which is 1.2 here; 2.1 is the top of the body, 1.6 plus
    // its radius of 0.5.
    rig.hip_height = 2.1f;
    const Paint scale{{0.42f, 0.16f, 0.2f}};
    const Paint belly{{0.8f, 0.62f, 0.3f}};
    const Paint wing{{0.55f, 0.22f, 0.25f}};
    ball(b, parent, "body", scale, {0.0f, 1.6f, 0.0f}, {0.55f, 0.5f, 1.2f});
    ball(b, parent, "belly", belly, {0.0f, 1.42f, 0.1f}, {0.45f, 0.36f, 1.0f});
    rod(b, parent, "neck", scale, {0.0f, 2.1f, 1.15f}, 0.22f, 1.0f, {0.7f, 0.0f, 0.0f});
    block(b, parent, "head", scale, {0.0f, 2.55f, 1.65f}, {0.4f, 0.34f, 0.6f});
    block(b, parent, "jaw", belly, {0.0f, 2.4f, 1.75f}, {0.3f, 0.1f, 0.5f});
    for (float side : {1.0f, -1.0f}) {
      cone(b, parent, "horn", belly, {side * 0.14f, 2.78f, 1.45f}, 0.05f, 0.3f,
           {-0.6f, 0.0f, 0.0f});
      ball(b, parent, "eye", {{1.0f, 0.7f, 0.2f}, 2.5f}, {side * 0.17f, 2.62f, 1.85f},
           glm::vec3(0.045f));
    }
    cone(b, parent, "tail", scale, {0.0f, 1.45f, -1.8f}, 0.25f, 1.6f, {-1.75f, 0.0f, 0.0f});
    for (float side : {1.0f, -1.0f}) {
      Node* w = pivot(parent, "wing", {side * 0.45f, 1.95f, 0.1f});
      // A block 2.0 wide centred 1.0 out begins at the pivot, so turning the pivot flaps the wing
      // from its root. The signed tilt raises both tips.
      block(b, *w, "wing", wing, {side * 1.0f, 0.0f, -0.1f}, {2.0f, 0.05f, 1.1f},
            {0.0f, 0.0f, side * 0.1f});
      rig.wings.push_back(w);
    }
    const glm::vec3 hips[4] = {
        {0.35f, 1.2f, 0.6f}, {-0.35f, 1.2f, 0.6f}, {0.35f, 1.2f, -0.6f}, {-0.35f, 1.2f, -0.6f}};
    for (const glm::vec3& at : hips) {
      Node* hip = pivot(parent, "leg", at);
      rod(b, *hip, "leg", scale, {0.0f, -0.6f, 0.0f}, 0.13f, 1.2f);
      rig.legs.push_back(hip);
    }
    return rig;
  }
  rig.hip_height = 1.5f;
  const Paint coat{{0.45f, 0.3f, 0.18f}};
  const Paint dark{{0.22f, 0.14f, 0.08f}};
  block(b, parent, "body", coat, {0.0f, 1.15f, 0.0f}, {0.6f, 0.62f, 1.6f});
  block(b, parent, "neck", coat, {0.0f, 1.62f, 0.82f}, {0.3f, 0.8f, 0.36f}, {0.5f, 0.0f, 0.0f});
  block(b, parent, "head", coat, {0.0f, 1.98f, 1.2f}, {0.26f, 0.3f, 0.6f}, {0.35f, 0.0f, 0.0f});
  block(b, parent, "mane", dark, {0.0f, 1.72f, 0.7f}, {0.08f, 0.75f, 0.2f}, {0.5f, 0.0f, 0.0f});
  block(b, parent, "tail", dark, {0.0f, 1.05f, -0.9f}, {0.1f, 0.65f, 0.12f}, {-0.35f, 0.0f, 0.0f});
  block(b, parent, "saddle", {{0.3f, 0.17f, 0.1f}, 0.0f, 0.7f}, {0.0f, 1.48f, -0.05f},
        {0.64f, 0.08f, 0.5f});
  // Slightly wider and longer than the saddle, so its edge shows all round beneath it.
  block(b, parent, "blanket", {{0.62f, 0.12f, 0.1f}}, {0.0f, 1.45f, -0.05f}, {0.66f, 0.04f, 0.7f});
  const glm::vec3 hips[4] = {
      {0.2f, 0.88f, 0.62f}, {-0.2f, 0.88f, 0.62f}, {0.2f, 0.88f, -0.62f}, {-0.2f, 0.88f, -0.62f}};
  for (const glm::vec3& at : hips) {
    Node* hip = pivot(parent, "leg", at);
    // From the hip at 0.88 the leg reaches down to 0.04, where the hoof is centred; at 0.08 high
    // the hoof stands exactly on the ground.
    rod(b, *hip, "leg", coat, {0.0f, -0.42f, 0.0f}, 0.07f, 0.84f);
    rod(b, *hip, "hoof", dark, {0.0f, -0.84f, 0.0f}, 0.085f, 0.08f);
    rig.legs.push_back(hip);
  }
  return rig;
}

}  // namespace wz::figures
