#include "client/avatar_figures.h"

#include <cmath>
#include <cstdio>
#include <map>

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

std::map<std::string, std::shared_ptr<Mesh>>& mesh_cache() {
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  return cache;
}
std::map<std::string, MaterialPtr>& material_cache() {
  static std::map<std::string, MaterialPtr> cache;
  return cache;
}

std::string color_key(const char* kind, const Color& c, float a, float b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s:%.3f,%.3f,%.3f,%.3f:%.3f:%.3f", kind, c.r, c.g, c.b, c.a, a,
                b);
  return buf;
}

glm::vec4 v4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

MeshNode* part(Node& parent, const char* name, std::shared_ptr<Mesh> mesh, MaterialPtr mat,
               const glm::vec3& pos, const glm::vec3& euler = glm::vec3(0.0f),
               const glm::vec3& scale = glm::vec3(1.0f)) {
  auto* n = parent.add<MeshNode>(name, std::move(mesh), std::move(mat));
  n->set_position(pos);
  if (euler != glm::vec3(0.0f)) n->set_rotation_euler(euler);
  if (scale != glm::vec3(1.0f)) n->set_scale(scale);
  return n;
}

Node* pivot(Node& parent, const char* name, const glm::vec3& pos,
            const glm::vec3& euler = glm::vec3(0.0f)) {
  auto* n = parent.add<Node>(name);
  n->set_position(pos);
  if (euler != glm::vec3(0.0f)) n->set_rotation_euler(euler);
  return n;
}

std::shared_ptr<Mesh> sphere_mesh() {
  return shared_mesh("sphere", [] { return prim::sphere(1.0f, -1.0f, SEG, RINGS); });
}
std::shared_ptr<Mesh> box_mesh() {
  return shared_mesh("box", [] { return prim::box(glm::vec3(1.0f)); });
}
std::shared_ptr<Mesh> cylinder_mesh() {
  return shared_mesh("cylinder", [] { return prim::cylinder(1.0f, 1.0f, 1.0f, SEG); });
}
std::shared_ptr<Mesh> cone_mesh() {
  return shared_mesh("cone", [] { return prim::cylinder(0.0f, 1.0f, 1.0f, SEG, 1, false, true); });
}
std::shared_ptr<Mesh> capsule_mesh(float radius, float height) {
  char key[48];
  std::snprintf(key, sizeof key, "capsule:%.3f:%.3f", radius, height);
  return shared_mesh(key, [=] { return prim::capsule(radius, height, SEG, 4); });
}

// A unit primitive placed at a size: spheres by radii, boxes by full size, cylinders by
// (radius, height, radius).
MeshNode* ball(Node& p, const char* name, MaterialPtr m, glm::vec3 pos, glm::vec3 radii,
               glm::vec3 euler = glm::vec3(0.0f)) {
  return part(p, name, sphere_mesh(), std::move(m), pos, euler, radii);
}
MeshNode* block(Node& p, const char* name, MaterialPtr m, glm::vec3 pos, glm::vec3 size,
                glm::vec3 euler = glm::vec3(0.0f)) {
  return part(p, name, box_mesh(), std::move(m), pos, euler, size);
}
MeshNode* rod(Node& p, const char* name, MaterialPtr m, glm::vec3 pos, float radius, float height,
              glm::vec3 euler = glm::vec3(0.0f)) {
  return part(p, name, cylinder_mesh(), std::move(m), pos, euler, {radius, height, radius});
}
MeshNode* cone(Node& p, const char* name, MaterialPtr m, glm::vec3 pos, float radius, float height,
               glm::vec3 euler = glm::vec3(0.0f)) {
  return part(p, name, cone_mesh(), std::move(m), pos, euler, {radius, height, radius});
}

void add_arms(Node& body, const Color& sleeve, const Color& hands, float shoulder_y,
              float shoulder_x) {
  for (float side : {1.0f, -1.0f}) {
    Node* arm = pivot(body, side > 0 ? "arm_l" : "arm_r", {side * shoulder_x, shoulder_y, 0.0f},
                      {0.0f, 0.0f, side * 0.12f});
    part(*arm, "arm", capsule_mesh(0.075f, 0.6f), plain(sleeve), {0.0f, -0.27f, 0.0f});
    ball(*arm, "hand", plain(hands), {0.0f, -0.58f, 0.0f}, glm::vec3(0.075f));
  }
}

void add_sword(Node& weapon) {
  block(weapon, "blade", plain(STEEL, 0.0f, 0.35f), {0.0f, 0.52f, 0.0f}, {0.065f, 0.82f, 0.018f});
  block(weapon, "guard", plain({0.8f, 0.65f, 0.3f}, 0.0f, 0.5f), {0.0f, 0.1f, 0.0f},
        {0.24f, 0.045f, 0.06f});
  rod(weapon, "grip", plain(WOOD), {0.0f, 0.0f, 0.0f}, 0.025f, 0.18f);
}

void add_axe(Node& weapon, bool big) {
  const float len = big ? 1.3f : 0.8f;
  rod(weapon, "handle", plain(WOOD), {0.0f, len * 0.35f, 0.0f}, 0.03f, len);
  block(weapon, "axe_head", plain(STEEL, 0.0f, 0.4f), {0.0f, len * 0.78f, 0.1f},
        {0.03f, big ? 0.34f : 0.24f, big ? 0.3f : 0.2f});
}

void add_bow(Node& weapon) {
  auto mat = plain(WOOD);
  constexpr int PIECES = 7;
  constexpr float R = 0.6f, SPAN = 0.9f;
  for (int i = 0; i < PIECES; ++i) {
    float a = -SPAN + 2.0f * SPAN * (float(i) + 0.5f) / PIECES;
    glm::vec3 at(0.0f, R * std::sin(a), R * (std::cos(a) - 1.0f) + 0.12f);
    block(weapon, "bow", mat, at, {0.035f, 2.0f * R * SPAN / PIECES + 0.02f, 0.045f},
          {-a, 0.0f, 0.0f});
  }
  const float end_z = R * (std::cos(SPAN) - 1.0f) + 0.12f;
  rod(weapon, "string", plain({0.9f, 0.88f, 0.8f}), {0.0f, 0.0f, end_z}, 0.006f,
      2.0f * R * std::sin(SPAN));
}

}  // namespace

std::shared_ptr<Mesh> shared_mesh(const std::string& key, const std::function<MeshData()>& make) {
  auto& cache = mesh_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto mesh = Mesh::create(make());
  cache[key] = mesh;
  return mesh;
}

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

void release() {
  mesh_cache().clear();
  material_cache().clear();
}

Color cape_color(int index, const Color& own) {
  if (index <= 0 || index >= int(GameData::CAPE_COLORS.size())) return own;
  const auto& rgb = GameData::CAPE_COLORS[size_t(index)].rgb;
  return Color(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

FigureRig build_hero(Node& body, const FigureLook& look, const Color& color, const Color& accent) {
  using Style = FigureLook::Style;
  FigureRig rig;
  rig.hip_height = 0.85f;
  auto cloth = plain(color);
  for (float side : {1.0f, -1.0f}) {
    Node* hip = pivot(body, side > 0 ? "leg_l" : "leg_r", {side * 0.13f, 0.85f, 0.0f});
    part(*hip, "leg", capsule_mesh(0.11f, 0.88f), plain(color.darkened(0.45f)),
         {0.0f, -0.42f, 0.0f});
    rig.legs.push_back(hip);
  }
  part(body, "torso", capsule_mesh(0.25f, 0.8f), cloth, {0.0f, 1.22f, 0.0f}, glm::vec3(0.0f),
       {1.0f, 1.0f, 0.8f});
  if (look.style == Style::mage) cone(body, "robe", cloth, {0.0f, 0.72f, 0.0f}, 0.36f, 0.62f);
  rod(body, "belt", plain(BELT), {0.0f, 0.93f, 0.0f}, 0.258f, 0.09f);
  add_arms(body, color, SKIN, 1.46f, 0.34f);
  for (float side : {1.0f, -1.0f})
    ball(body, "shoulder", plain(accent), {side * 0.31f, 1.5f, 0.0f}, glm::vec3(0.12f));
  ball(body, "head", plain(SKIN), {0.0f, 1.8f, 0.0f}, glm::vec3(0.17f));
  for (float side : {1.0f, -1.0f})
    ball(body, "eye", plain(DARK), {side * 0.06f, 1.79f, 0.155f}, glm::vec3(0.024f));
  ball(body, "hair", plain(HAIR), {0.0f, 1.85f, -0.03f}, {0.176f, 0.14f, 0.176f});

  if (look.cape) {
    rig.cape = block(body, "cape", plain(color.darkened(0.2f), 0.0f, 0.85f), {0.0f, 1.03f, -0.25f},
                     {0.46f, 0.95f, 0.03f}, {0.12f, 0.0f, 0.0f});
  }
  if (look.hood) {
    auto hood = plain(color.darkened(0.25f));
    ball(body, "hood", hood, {0.0f, 1.83f, -0.07f}, glm::vec3(0.21f));
    cone(body, "hood_tip", hood, {0.0f, 1.9f, -0.26f}, 0.09f, 0.22f, {-1.9f, 0.0f, 0.0f});
  }

  const glm::vec3 right_hand(-0.36f, 0.9f, 0.06f);
  const glm::vec3 left_hand(0.36f, 0.9f, 0.06f);
  if (look.weapon) {
    switch (look.style) {
      case Style::warrior:
        rig.weapon = pivot(body, "weapon", right_hand, {0.6f, 0.0f, 0.0f});
        add_sword(*rig.weapon);
        break;
      case Style::mage: {
        rig.weapon = pivot(body, "weapon", right_hand, {0.12f, 0.0f, 0.0f});
        rod(*rig.weapon, "staff", plain(WOOD), {0.0f, 0.45f, 0.0f}, 0.03f, 1.8f);
        ball(*rig.weapon, "orb", plain({0.35f, 0.6f, 1.0f}, 2.0f), {0.0f, 1.42f, 0.0f},
             glm::vec3(0.1f));
        break;
      }
      case Style::ranger:
        rig.weapon = pivot(body, "weapon", left_hand, {0.15f, 0.0f, 0.0f});
        add_bow(*rig.weapon);
        break;
      case Style::villager:
        rig.weapon = pivot(body, "weapon", right_hand, {0.5f, 0.0f, 0.0f});
        add_axe(*rig.weapon, look.big_weapon);
        break;
    }
  }
  if (look.style == Style::ranger) {
    rod(body, "quiver", plain(WOOD.darkened(0.2f)), {0.12f, 1.25f, -0.26f}, 0.07f, 0.5f,
        {0.0f, 0.0f, 0.35f});
  }
  if (look.shield) {
    Node* shield = pivot(body, "shield", {0.45f, 1.08f, 0.06f}, {0.0f, 0.0f, 1.5708f});
    rod(*shield, "shield_rim", plain(STEEL.darkened(0.3f), 0.0f, 0.45f), glm::vec3(0.0f), 0.34f,
        0.04f);
    rod(*shield, "shield_face", plain({0.72f, 0.12f, 0.1f}), {0.0f, 0.01f, 0.0f}, 0.31f, 0.05f);
    ball(*shield, "shield_boss", plain({0.85f, 0.7f, 0.3f}, 0.0f, 0.4f), {0.0f, 0.035f, 0.0f},
         {0.07f, 0.04f, 0.07f});
  }
  if (look.helm) {
    Node* helm = pivot(body, "helm", glm::vec3(0.0f));
    auto steel = plain(STEEL.darkened(0.12f), 0.0f, 0.4f);
    part(*helm, "helm",
         shared_mesh("helm_cap", [] { return prim::cylinder(0.165f, 0.19f, 0.16f, SEG); }), steel,
         {0.0f, 1.9f, -0.01f});
    ball(*helm, "helm_top", steel, {0.0f, 1.98f, -0.01f}, {0.165f, 0.1f, 0.165f});
    block(*helm, "nose_guard", steel, {0.0f, 1.82f, 0.185f}, {0.035f, 0.16f, 0.03f});
    rig.headgear = helm;
  } else if (look.hat) {
    Node* hat = pivot(body, "hat", glm::vec3(0.0f));
    if (look.style == Style::mage) {
      auto felt = plain(color.darkened(0.3f));
      rod(*hat, "brim", felt, {0.0f, 1.9f, 0.0f}, 0.32f, 0.025f);
      cone(*hat, "cone_hat", felt, {0.0f, 2.15f, -0.02f}, 0.2f, 0.5f, {-0.12f, 0.0f, 0.0f});
    } else {
      rod(*hat, "cap", plain({0.45f, 0.38f, 0.3f}), {0.0f, 1.93f, 0.0f}, 0.19f, 0.12f);
    }
    // The villager's cap is no helm: it stays whatever the helm switch says.
    if (look.style == Style::mage) rig.headgear = hat;
  }
  rig.bubble = ball(body, "shield_bubble", clear({1.0f, 0.82f, 0.35f, 0.22f}, 0.5f),
                    {0.0f, 1.0f, 0.0f}, {1.05f, 1.2f, 1.05f});
  rig.bubble->cast_shadows = false;
  rig.bubble->set_visible(false);
  return rig;
}

FigureRig build_beast(Node& body, std::string_view type, const Color& color) {
  FigureRig rig;
  rig.hip_height = 0.55f;
  auto fur = plain(color);
  auto dark = plain(color.darkened(0.35f));
  block(body, "body", fur, {0.0f, 0.75f, 0.0f}, {0.5f, 0.5f, 1.1f});
  block(body, "head", fur, {0.0f, 0.95f, 0.7f}, {0.38f, 0.36f, 0.4f});
  block(body, "snout", dark, {0.0f, 0.87f, 0.98f}, {0.2f, 0.18f, 0.24f});
  for (float side : {1.0f, -1.0f})
    ball(body, "eye", plain({1.0f, 0.85f, 0.2f}, 2.5f), {side * 0.11f, 1.02f, 0.9f},
         glm::vec3(0.045f));
  if (type == "boar") {
    auto tusk = plain({0.95f, 0.92f, 0.82f});
    for (float side : {1.0f, -1.0f})
      cone(body, "tusk", tusk, {side * 0.09f, 0.86f, 1.08f}, 0.035f, 0.16f, {0.6f, 0.0f, 0.0f});
    block(body, "bristles", dark, {0.0f, 1.02f, 0.05f}, {0.1f, 0.08f, 0.9f});
  } else {
    for (float side : {1.0f, -1.0f})
      part(body, "ear",
           shared_mesh("ear",
                       [] {
                         return prim::prism({0.12f, 0.18f, 0.06f});
                       }),
           dark, {side * 0.11f, 1.2f, 0.62f});
    block(body, "tail", fur, {0.0f, 0.86f, -0.72f}, {0.09f, 0.09f, 0.45f}, {0.45f, 0.0f, 0.0f});
  }
  const glm::vec3 hips[4] = {{0.17f, 0.55f, 0.38f},
                             {-0.17f, 0.55f, 0.38f},
                             {0.17f, 0.55f, -0.38f},
                             {-0.17f, 0.55f, -0.38f}};
  for (const glm::vec3& at : hips) {
    Node* hip = pivot(body, "leg", at);
    block(*hip, "leg", dark, {0.0f, -0.275f, 0.0f}, {0.13f, 0.55f, 0.13f});
    rig.legs.push_back(hip);
  }
  return rig;
}

FigureRig build_goblin(Node& body, const Color& color, bool boss) {
  FigureRig rig;
  rig.hip_height = 0.6f;
  auto skin = plain(color);
  for (float side : {1.0f, -1.0f}) {
    Node* hip = pivot(body, "leg", {side * 0.12f, 0.6f, 0.0f});
    part(*hip, "leg", capsule_mesh(0.09f, 0.62f), plain(color.darkened(0.3f)),
         {0.0f, -0.29f, 0.0f});
    rig.legs.push_back(hip);
  }
  const float girth = boss ? 0.3f : 0.24f;
  part(body, "torso", capsule_mesh(girth, 0.7f), skin, {0.0f, 0.95f, 0.0f});
  add_arms(body, color, color.darkened(0.1f), 1.18f, girth + 0.06f);
  ball(body, "head", skin, {0.0f, 1.45f, 0.0f}, glm::vec3(0.22f));
  for (float side : {1.0f, -1.0f}) {
    cone(body, "ear", skin, {side * 0.3f, 1.5f, 0.0f}, 0.06f, 0.25f, {0.0f, 0.0f, -side * 1.5708f});
    ball(body, "eye", plain(boss ? Color(1.0f, 0.15f, 0.1f) : Color(0.85f, 1.0f, 0.3f), 2.5f),
         {side * 0.08f, 1.48f, 0.19f}, glm::vec3(0.04f));
  }
  rig.weapon = pivot(body, "weapon", {-(girth + 0.06f), 0.62f, 0.06f}, {0.5f, 0.0f, 0.0f});
  part(*rig.weapon, "club",
       shared_mesh(boss ? "club_boss" : "club",
                   [boss] {
                     return prim::cylinder(boss ? 0.11f : 0.07f, boss ? 0.05f : 0.035f, 0.7f, SEG);
                   }),
       plain(WOOD), {0.0f, 0.3f, 0.0f});
  if (boss) {
    auto moss = plain({0.3f, 0.5f, 0.2f});
    for (float side : {1.0f, -1.0f})
      ball(body, "moss", moss, {side * 0.28f, 1.22f, 0.0f}, glm::vec3(0.12f));
  }
  return rig;
}

FigureRig build_crystal(Node& body, const Color& color) {
  FigureRig rig;
  rig.hip_height = 0.0f;
  auto ice = plain(color, 0.8f, 0.25f);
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
    cone(*base, "ice", ice, {0.0f, s.h * 0.5f, 0.0f}, s.r, s.h);
  }
  return rig;
}

FigureRig build_mount(Node& parent, std::string_view kind) {
  FigureRig rig;
  if (kind == "dragon") {
    rig.hip_height = 2.1f;
    auto scale = plain({0.42f, 0.16f, 0.2f});
    auto belly = plain({0.8f, 0.62f, 0.3f});
    auto wing = plain({0.55f, 0.22f, 0.25f});
    ball(parent, "body", scale, {0.0f, 1.6f, 0.0f}, {0.55f, 0.5f, 1.2f});
    ball(parent, "belly", belly, {0.0f, 1.42f, 0.1f}, {0.45f, 0.36f, 1.0f});
    rod(parent, "neck", scale, {0.0f, 2.1f, 1.15f}, 0.22f, 1.0f, {0.7f, 0.0f, 0.0f});
    block(parent, "head", scale, {0.0f, 2.55f, 1.65f}, {0.4f, 0.34f, 0.6f});
    block(parent, "jaw", belly, {0.0f, 2.4f, 1.75f}, {0.3f, 0.1f, 0.5f});
    for (float side : {1.0f, -1.0f}) {
      cone(parent, "horn", belly, {side * 0.14f, 2.78f, 1.45f}, 0.05f, 0.3f, {-0.6f, 0.0f, 0.0f});
      ball(parent, "eye", plain({1.0f, 0.7f, 0.2f}, 2.5f), {side * 0.17f, 2.62f, 1.85f},
           glm::vec3(0.045f));
    }
    cone(parent, "tail", scale, {0.0f, 1.45f, -1.8f}, 0.25f, 1.6f, {-1.75f, 0.0f, 0.0f});
    for (float side : {1.0f, -1.0f}) {
      Node* w = pivot(parent, "wing", {side * 0.45f, 1.95f, 0.1f});
      block(*w, "wing", wing, {side * 1.0f, 0.0f, -0.1f}, {2.0f, 0.05f, 1.1f},
            {0.0f, 0.0f, side * 0.1f});
      rig.wings.push_back(w);
    }
    const glm::vec3 hips[4] = {
        {0.35f, 1.2f, 0.6f}, {-0.35f, 1.2f, 0.6f}, {0.35f, 1.2f, -0.6f}, {-0.35f, 1.2f, -0.6f}};
    for (const glm::vec3& at : hips) {
      Node* hip = pivot(parent, "leg", at);
      rod(*hip, "leg", scale, {0.0f, -0.6f, 0.0f}, 0.13f, 1.2f);
      rig.legs.push_back(hip);
    }
    return rig;
  }
  rig.hip_height = 1.5f;
  auto coat = plain({0.45f, 0.3f, 0.18f});
  auto dark = plain({0.22f, 0.14f, 0.08f});
  block(parent, "body", coat, {0.0f, 1.15f, 0.0f}, {0.6f, 0.62f, 1.6f});
  block(parent, "neck", coat, {0.0f, 1.62f, 0.82f}, {0.3f, 0.8f, 0.36f}, {0.5f, 0.0f, 0.0f});
  block(parent, "head", coat, {0.0f, 1.98f, 1.2f}, {0.26f, 0.3f, 0.6f}, {0.35f, 0.0f, 0.0f});
  block(parent, "mane", dark, {0.0f, 1.72f, 0.7f}, {0.08f, 0.75f, 0.2f}, {0.5f, 0.0f, 0.0f});
  block(parent, "tail", dark, {0.0f, 1.05f, -0.9f}, {0.1f, 0.65f, 0.12f}, {-0.35f, 0.0f, 0.0f});
  block(parent, "saddle", plain({0.3f, 0.17f, 0.1f}, 0.0f, 0.7f), {0.0f, 1.48f, -0.05f},
        {0.64f, 0.08f, 0.5f});
  block(parent, "blanket", plain({0.62f, 0.12f, 0.1f}), {0.0f, 1.45f, -0.05f},
        {0.66f, 0.04f, 0.7f});
  const glm::vec3 hips[4] = {
      {0.2f, 0.88f, 0.62f}, {-0.2f, 0.88f, 0.62f}, {0.2f, 0.88f, -0.62f}, {-0.2f, 0.88f, -0.62f}};
  for (const glm::vec3& at : hips) {
    Node* hip = pivot(parent, "leg", at);
    rod(*hip, "leg", coat, {0.0f, -0.42f, 0.0f}, 0.07f, 0.84f);
    rod(*hip, "hoof", dark, {0.0f, -0.84f, 0.0f}, 0.085f, 0.08f);
    rig.legs.push_back(hip);
  }
  return rig;
}

}  // namespace wz::figures
