/*
 * Turns an item into the mesh that lies on the ground as its drop. An item is first reduced to a
 * short key, and the key is then turned into a mesh that is leaned, scaled to the size of its slot
 * and centred on the origin. Weapons are taken from the figure models where these can be loaded;
 * other pieces, and weapons without a model, are put together from primitives. Vertex colours hold
 * grey levels throughout, so one mesh serves drops of different colours. Unknown bases give an
 * empty mesh, which callers have to expect.
 */
#include "client/world/loot_models.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "client/avatar.h"
#include "client/figures/gear_style.h"
#include "engine/gltf_model.h"
#include "engine/primitives.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"

namespace wz {

namespace {

namespace prim = primitives;
constexpr float PI = 3.14159265f;
const glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// Grey levels of the parts: the drop's material colour is multiplied by them.
constexpr float METAL = 1.0f, TRIM = 0.8f, GRIP = 0.45f, GEM = 1.15f, DARK = 0.3f;

glm::mat4 at(const glm::vec3& p) {
  return glm::translate(glm::mat4(1.0f), p);
}
// The rotation acts before m, so turn(at(p), a, axis) spins a part about its own origin and then
// moves it to p. Swapping the two would swing the part around the item's origin.
glm::mat4 turn(glm::mat4 m, float a, const glm::vec3& axis) {
  return glm::rotate(m, a, axis);
}

// Overwrites the whole part with one grey, so a mesh that already carries several greys must be
// joined with append instead.
void put(MeshData& out, MeshData part, const glm::mat4& xf, float grey) {
  part.set_color({grey, grey, grey, 1.0f});
  out.append(part, xf);
}

// A blade: a flat box with a pointed tip, from y0 up to y0 + len.
void blade(MeshData& out, float y0, float len, float width, float thick) {
  // The tip is part of len, not added to it. The ornate sword's blade, 0.1 wide and 0.78 long from
  // y 0.25, has a box up to 0.89 and a tip of 0.14 that ends at 1.03.
  const float tip = width * 1.4f;
  put(out, prim::box({width, len - tip, thick}), at({0, y0 + 0.5f * (len - tip), 0}), METAL);
  put(out, prim::prism({width, tip, thick}), at({0, y0 + len - 0.5f * tip, 0}), METAL);
}

// The parts stack along y without gaps: grip from 0 to 0.2, guard to 0.25, blade from there on.
// Moving one means moving its neighbours.
MeshData sword(bool ornate) {
  MeshData m;
  put(m, prim::cylinder(0.026f, 0.03f, 0.2f, 8), at({0, 0.1f, 0}), GRIP);
  put(m, prim::sphere(ornate ? 0.05f : 0.04f, -1.0f, 8, 5), at({0, -0.02f, 0}), TRIM);
  const float guard = ornate ? 0.4f : 0.3f;
  put(m, prim::box({guard, 0.05f, 0.07f}), at({0, 0.225f, 0}), TRIM);
  blade(m, 0.25f, 0.78f, ornate ? 0.1f : 0.08f, 0.022f);
  if (ornate) {
    for (float s : {-1.0f, 1.0f}) {
      put(m, prim::sphere(0.035f, -1.0f, 8, 5), at({s * 0.2f, 0.245f, 0}), TRIM);
      put(m, prim::box({0.03f, 0.09f, 0.04f}), turn(at({s * 0.16f, 0.27f, 0}), -s * 0.5f, Z), TRIM);
    }
    put(m, prim::sphere(0.03f, -1.0f, 6, 4), at({0, 0.225f, 0.04f}), GEM);
    // It is 0.026 thick against the blade's 0.022, so it stands out 2 mm on both faces; a thinner
    // one would vanish inside the blade.
    put(m, prim::box({0.02f, 0.5f, 0.026f}), at({0, 0.55f, 0}), DARK);  // the fuller
  }
  return m;
}

MeshData axe(bool ornate) {
  MeshData m;
  put(m, prim::cylinder(0.028f, 0.032f, 0.85f, 8), at({0, 0.425f, 0}), GRIP);
  put(m, prim::cylinder(0.04f, 0.04f, 0.1f, 8), at({0, 0.72f, 0}), TRIM);
  // The bit: a wide plate widening away from the haft, its edge a flat prism.
  const float reach = ornate ? 0.3f : 0.24f, tall = ornate ? 0.32f : 0.24f;
  put(m, prim::box({reach, tall * 0.6f, 0.03f}), at({0.5f * reach, 0.72f, 0}), METAL);
  put(m, prim::box({0.05f, tall, 0.035f}), at({reach, 0.72f, 0}), METAL);
  if (ornate) {
    put(m, prim::box({0.2f, 0.16f, 0.03f}), at({-0.1f, 0.72f, 0}), METAL);  // second bit
    put(m, prim::box({0.04f, 0.24f, 0.035f}), at({-0.2f, 0.72f, 0}), METAL);
    put(m, prim::sphere(0.03f, -1.0f, 6, 4), at({0, 0.72f, 0.045f}), GEM);
  } else {
    // The cone's point is at +y, and the quarter turn about z sends it to -x, away from the bit.
    put(m, prim::cylinder(0.0f, 0.03f, 0.12f, 6), turn(at({-0.08f, 0.72f, 0}), PI * 0.5f, Z),
        METAL);
  }
  put(m, prim::cylinder(0.0f, 0.03f, 0.1f, 6), at({0, 0.82f, 0}), METAL);
  return m;
}

MeshData mace(bool ornate) {
  MeshData m;
  put(m, prim::cylinder(0.028f, 0.032f, 0.62f, 8), at({0, 0.31f, 0}), GRIP);
  put(m, prim::sphere(0.04f, -1.0f, 8, 5), at({0, -0.01f, 0}), TRIM);
  const float r = ornate ? 0.12f : 0.1f;
  put(m, prim::sphere(r, -1.0f, 10, 7), at({0, 0.7f, 0}), METAL);
  const int flanges = ornate ? 8 : 6;
  for (int i = 0; i < flanges; ++i) {
    const float a = 2.0f * PI * float(i) / float(flanges);
    glm::mat4 f = turn(at({0, 0.7f, 0}), a, Y);
    // The offset by r is applied before the turn, so each flange moves out to the head's surface
    // and is then swung around y: 60 degrees apart for six, 45 for eight.
    put(m, prim::box({0.025f, 0.2f, 0.09f}), f * at({0, 0, r}), METAL);
  }
  if (ornate) put(m, prim::cylinder(0.0f, 0.04f, 0.14f, 6), at({0, 0.86f, 0}), GEM);
  return m;
}

MeshData staff(bool ornate) {
  MeshData m;
  put(m, prim::cylinder(0.025f, 0.032f, 1.3f, 8), at({0, 0.65f, 0}), GRIP);
  put(m, prim::cylinder(0.04f, 0.04f, 0.08f, 8), at({0, 0.6f, 0}), TRIM);
  // A torus lies flat by default; the quarter turn about x stands it up as a ring around the
  // crystal.
  put(m, prim::torus(0.08f, 0.12f, 16, 6), turn(at({0, 1.38f, 0}), PI * 0.5f, X), TRIM);
  // Just 4 segments and 2 rings make the sphere angular, so it reads as a cut crystal.
  put(m, prim::sphere(ornate ? 0.09f : 0.07f, ornate ? 0.26f : 0.18f, 4, 2), at({0, 1.38f, 0}),
      GEM);
  if (ornate) {
    for (float s : {-1.0f, 1.0f})
      put(m, prim::cylinder(0.0f, 0.025f, 0.16f, 5), turn(at({s * 0.13f, 1.46f, 0}), -s * 0.4f, Z),
          TRIM);
  }
  return m;
}

MeshData wand(bool ornate) {
  MeshData m;
  put(m, prim::cylinder(0.014f, 0.026f, 0.42f, 8), at({0, 0.21f, 0}), GRIP);
  put(m, prim::cylinder(0.032f, 0.032f, 0.04f, 8), at({0, 0.12f, 0}), TRIM);
  put(m, prim::sphere(ornate ? 0.05f : 0.035f, -1.0f, 8, 5), at({0, 0.45f, 0}), GEM);
  if (ornate) put(m, prim::torus(0.05f, 0.065f, 12, 4), at({0, 0.45f, 0}), TRIM);
  return m;
}

MeshData orb(bool ornate) {
  MeshData m;
  put(m, prim::cylinder(0.05f, 0.07f, 0.08f, 10), at({0, 0.04f, 0}), TRIM);
  for (int i = 0; i < 3; ++i) {
    glm::mat4 c = turn(at({0, 0.08f, 0}), 2.0f * PI * float(i) / 3.0f, Y);
    // The claw is pushed out along its own z and leaned by 0.5 about x, which tips its upper end
    // outward to hold the ball. The turn in c then spreads the three at 120 degrees.
    put(m, prim::box({0.025f, 0.14f, 0.025f}), turn(c * at({0, 0.06f, 0.08f}), 0.5f, X), TRIM);
  }
  put(m, prim::sphere(ornate ? 0.14f : 0.12f, -1.0f, 14, 9), at({0, 0.24f, 0}), GEM);
  if (ornate) put(m, prim::torus(0.15f, 0.17f, 20, 4), turn(at({0, 0.24f, 0}), 0.4f, X), TRIM);
  return m;
}

// A bow's limbs: an arc of boxes in the x/y plane around the grip, and its string.
void limbs(MeshData& m, float half, float bend, float thick) {
  // Each limb is a chain of five boxes: p walks from the grip to the tip while the angle grows,
  // sampled at the middle of each segment. With bend 0.9 the angles are 0.09, 0.27, 0.45, 0.63 and
  // 0.81. The limbs curve toward -x, the side the string is on.
  constexpr int SEG = 5;
  for (int side : {-1, 1}) {
    glm::vec3 p(0.0f, 0.06f * float(side), 0.0f);
    for (int i = 0; i < SEG; ++i) {
      const float a = bend * (float(i) + 0.5f) / float(SEG);
      const float len = half / float(SEG);
      const glm::vec3 dir(-std::sin(a), float(side) * std::cos(a), 0.0f);
      // The 8 percent of extra length makes neighbouring boxes overlap and closes the wedge that
      // opens at each bend.
      put(m, prim::box({thick, len * 1.08f, thick * 0.8f}),
          turn(at(p + 0.5f * len * dir), float(side) * a, Z), TRIM);
      p += len * dir;
    }
    // The limbs mirror each other in y, so the upper tip alone gives the string's place and
    // length. The short bow (half 0.48, bend 0.9) ends near x -0.20, y 0.48, which makes a string
    // of about 0.96.
    if (side > 0) {
      const float h = p.y;
      put(m, prim::box({0.008f, 2.0f * h, 0.008f}), at({p.x, 0, 0}), GEM);
    }
  }
}

MeshData bow(bool ornate, bool longbow) {
  MeshData m;
  put(m, prim::box({0.05f, 0.14f, 0.045f}), glm::mat4(1.0f), GRIP);
  // A longbow has longer limbs but less bend, so it comes out taller and flatter than the short
  // bow.
  limbs(m, longbow ? 0.75f : 0.48f, longbow ? 0.55f : 0.9f, ornate ? 0.045f : 0.035f);
  if (ornate) put(m, prim::sphere(0.03f, -1.0f, 6, 4), at({0.03f, 0, 0}), GEM);
  return m;
}

MeshData crossbow(bool ornate) {
  MeshData m;
  // The stock points forward along z; the bow lies across it at the front.
  put(m, prim::box({0.07f, 0.08f, 0.62f}), at({0, 0, 0}), GRIP);
  put(m, prim::box({0.06f, 0.12f, 0.1f}), turn(at({0, -0.06f, -0.24f}), 0.3f, X), GRIP);
  // The limbs come across x with their tips swept back toward the shooter.
  MeshData arms;
  limbs(arms, ornate ? 0.3f : 0.26f, 0.6f, 0.035f);
  // The two turns map the limbs' y to x and their backward -x to -z, toward the shooter. append
  // keeps the separate greys of limbs and string, which put would replace with one.
  m.append(arms, turn(turn(at({0, 0.02f, 0.28f}), -PI * 0.5f, X), -PI * 0.5f, Z));
  put(m, prim::box({0.02f, 0.03f, 0.3f}), at({0, 0.05f, 0.05f}), METAL);  // the rail
  if (ornate) put(m, prim::sphere(0.03f, -1.0f, 6, 4), at({0, 0.06f, -0.2f}), GEM);
  return m;
}

// Chest pieces by class.
MeshData plate() {
  MeshData m;
  // The scale acts in the part's own space, before the move, so it flattens front to back without
  // shifting the part. The first radius is the upper one, making the chest wider than the waist.
  put(m, prim::cylinder(0.42f, 0.34f, 0.75f, 14), glm::scale(at({0, 0.375f, 0}), {1, 1, 0.6f}),
      METAL);
  for (float s : {-1.0f, 1.0f})
    put(m, prim::sphere(0.2f, -1.0f, 10, 6), at({s * 0.42f, 0.7f, 0}), TRIM);
  put(m, prim::torus(0.12f, 0.18f, 16, 6), glm::scale(at({0, 0.76f, 0}), {1, 1, 0.7f}), TRIM);
  return m;
}

MeshData robe() {
  MeshData m;
  put(m, prim::cylinder(0.24f, 0.5f, 1.1f, 16), glm::scale(at({0, 0.55f, 0}), {1, 1, 0.7f}), METAL);
  put(m, prim::torus(0.16f, 0.26f, 16, 6), glm::scale(at({0, 1.1f, 0}), {1, 1, 0.75f}), TRIM);
  put(m, prim::torus(0.46f, 0.52f, 20, 4), glm::scale(at({0, 0.03f, 0}), {1, 1, 0.7f}), TRIM);
  return m;
}

MeshData vest() {
  MeshData m;
  put(m, prim::cylinder(0.36f, 0.32f, 0.65f, 14), glm::scale(at({0, 0.325f, 0}), {1, 1, 0.65f}),
      METAL);
  put(m, prim::torus(0.31f, 0.36f, 18, 4), glm::scale(at({0, 0.1f, 0}), {1, 1, 0.68f}), GRIP);
  // The buckle's front reaches z 0.25, just past the belt's outer face at about 0.245, so it stays
  // visible.
  put(m, prim::box({0.1f, 0.08f, 0.04f}), at({0, 0.1f, 0.23f}), GEM);
  return m;
}

MeshData helm() {
  MeshData m;
  put(m, prim::sphere(0.24f, 0.42f, 14, 8), at({0, 0.18f, 0}), METAL);
  put(m, prim::torus(0.22f, 0.27f, 18, 4), at({0, 0.08f, 0}), TRIM);
  put(m, prim::box({0.04f, 0.16f, 0.04f}), at({0, 0.02f, 0.25f}), TRIM);  // nose guard
  put(m, prim::box({0.04f, 0.1f, 0.36f}), at({0, 0.42f, 0}), TRIM);       // crest
  return m;
}

MeshData hat() {
  MeshData m;
  put(m, prim::cylinder(0.36f, 0.36f, 0.03f, 20), at({0, 0.015f, 0}), TRIM);
  put(m, prim::cylinder(0.0f, 0.2f, 0.55f, 14), turn(at({0, 0.3f, 0}), 0.15f, X), METAL);
  put(m, prim::torus(0.18f, 0.22f, 16, 4), at({0, 0.05f, 0}), GRIP);
  return m;
}

MeshData circlet() {
  MeshData m;
  put(m, prim::torus(0.2f, 0.23f, 22, 5), glm::mat4(1.0f), METAL);
  put(m, prim::sphere(0.04f, 0.07f, 6, 4), at({0, 0.02f, 0.23f}), GEM);
  put(m, prim::cylinder(0.0f, 0.03f, 0.08f, 5), at({0, 0.05f, 0.22f}), TRIM);
  return m;
}

MeshData pauldron(std::string_view base) {
  MeshData m;
  if (base == "shawl") {
    put(m, prim::ellipsoid({0.3f, 0.1f, 0.22f}, 14, 6), glm::mat4(1.0f), METAL);
    put(m, prim::torus(0.27f, 0.31f, 18, 4), glm::scale(at({0, -0.02f, 0}), {1, 1, 0.75f}), TRIM);
    return m;
  }
  // Each further plate lies 7 cm lower and 3 cm further out, is 3 cm smaller in half width and
  // tilts by another 0.25. For spaulders the third is at x 0.06, y -0.14 with half width 0.18.
  const int plates = base == "spaulders" ? 3 : 2;
  for (int i = 0; i < plates; ++i) {
    const float y = -0.07f * float(i);
    put(m, prim::ellipsoid({0.24f - 0.03f * float(i), 0.12f, 0.2f}, 12, 6),
        turn(at({0.03f * float(i), y, 0}), -0.25f * float(i), Z), i == 0 ? METAL : TRIM);
  }
  if (base == "pauldrons") put(m, prim::cylinder(0.0f, 0.04f, 0.12f, 6), at({0, 0.14f, 0}), TRIM);
  return m;
}

MeshData cuff() {
  MeshData m;
  put(m, prim::cylinder(0.1f, 0.08f, 0.16f, 12), at({0, 0.08f, 0}), METAL);
  put(m, prim::box({0.15f, 0.06f, 0.12f}), at({0, 0.2f, 0.02f}), TRIM);
  // Four fingers, 0.028 wide at a step of 0.034, leave 6 mm between them and run from x -0.05 to
  // 0.052.
  for (int i = 0; i < 4; ++i)
    put(m, prim::box({0.028f, 0.09f, 0.03f}), at({-0.05f + 0.034f * float(i), 0.27f, 0.02f}), TRIM);
  put(m, prim::torus(0.095f, 0.11f, 12, 4), at({0, 0.01f, 0}), GRIP);
  return m;
}

MeshData belt() {
  MeshData m;
  put(m, prim::cylinder(0.25f, 0.25f, 0.08f, 20, 1, false, false), glm::mat4(1.0f), GRIP);
  put(m, prim::box({0.12f, 0.1f, 0.03f}), at({0, 0, 0.25f}), METAL);
  // The dark plate ends slightly in front of the metal one, at 0.2775 against 0.265, and so looks
  // like the buckle's opening.
  put(m, prim::box({0.08f, 0.06f, 0.035f}), at({0, 0, 0.26f}), DARK);
  return m;
}

MeshData knee() {
  MeshData m;
  put(m, prim::cylinder(0.09f, 0.08f, 0.36f, 10), glm::scale(at({0, 0.18f, 0}), {1, 1, 0.8f}),
      METAL);
  put(m, prim::sphere(0.1f, -1.0f, 10, 6), at({0, 0.38f, 0.02f}), TRIM);
  return m;
}

MeshData boot() {
  MeshData m;
  put(m, prim::cylinder(0.09f, 0.1f, 0.3f, 10), at({0, 0.2f, 0}), METAL);
  put(m, prim::box({0.17f, 0.1f, 0.3f}), at({0, 0.05f, 0.08f}), METAL);
  put(m, prim::box({0.18f, 0.03f, 0.32f}), at({0, 0.0f, 0.08f}), DARK);
  put(m, prim::torus(0.085f, 0.105f, 12, 4), at({0, 0.34f, 0}), TRIM);
  return m;
}

// Trinkets stand upright in the x/y plane.
MeshData trinket(std::string_view base) {
  MeshData m;
  const glm::mat4 stand = turn(glm::mat4(1.0f), PI * 0.5f, X);
  if (base == "amulet") {
    put(m, prim::torus(0.24f, 0.27f, 24, 5), stand, TRIM);
    put(m, prim::sphere(0.07f, 0.16f, 8, 6), at({0, -0.33f, 0}), GEM);
    put(m, prim::box({0.03f, 0.05f, 0.03f}), at({0, -0.26f, 0}), TRIM);
  } else if (base == "talisman") {
    put(m, prim::torus(0.2f, 0.23f, 22, 5), stand, TRIM);
    put(m, prim::cylinder(0.1f, 0.1f, 0.025f, 14), turn(at({0, -0.34f, 0}), PI * 0.5f, X), GEM);
  } else {
    // Any trinket base other than the two above ends up here as a finger ring with its gem on top.
    put(m, prim::torus(0.14f, 0.2f, 20, 6), stand, METAL);
    put(m, prim::sphere(0.055f, -1.0f, 8, 5), at({0, 0.21f, 0}), GEM);
  }
  return m;
}

}  // namespace

namespace {

// The weapon a hero holds for a base (the ornate one from rarity 3), read from the figure models,
// so a drop lies as the weapon the hands carry: the model's own meshes (a weapon file's all, a
// class model's the named one) in their places, vertex colours turned to grey levels. Empty
// without the models; the miniature of primitives stands in then.
MeshData held_weapon(std::string_view base, bool ornate) {
  // An ornate weapon without an epic mesh falls back to the plain mesh of its base; if that has
  // none either, the result is empty.
  std::string_view mesh = ornate ? GearStyle::epic_weapon(base) : std::string_view{};
  if (mesh.empty()) mesh = GearStyle::weapon_mesh(base);
  if (mesh.empty()) return {};
  // A weapon with a file of its own is looked for there. Otherwise the mesh is part of a class
  // model, and the heroes' files are tried in this order until one contains it.
  const std::string_view own = GearStyle::own_weapon_file(mesh);
  std::vector<std::string> files;
  if (!own.empty()) {
    files.push_back("gear/" + std::string(own));
  } else {
    for (std::string_view hero : {"warrior", "mage", "ranger", "captain"})
      if (const Avatar::ModelEntry* e = Avatar::find_model(hero)) files.emplace_back(e->model);
  }
  for (const std::string& file : files) {
    const std::string path = Avatar::find_asset(file);
    const auto model = path.empty() ? nullptr : GltfModel::load_cached(path);
    // A file that is missing or cannot be loaded is passed over, and the next candidate gets its
    // turn.
    if (!model) continue;
    const std::vector<GltfModel::NodeDesc>& nodes = model->nodes();
    std::vector<glm::mat4> world(nodes.size(), glm::mat4(1.0f));
    MeshData out;
    for (size_t i = 0; i < nodes.size(); ++i) {
      const GltfModel::NodeDesc& n = nodes[i];
      // The parent's matrix must already be done, so this relies on parents coming before their
      // children in the node list. It runs before the mesh test because nodes without a mesh still
      // move their children.
      world[i] = (n.parent >= 0 ? world[size_t(n.parent)] : glm::mat4(1.0f)) * n.local.matrix();
      if (n.mesh < 0) continue;
      const GltfModel::MeshDesc& d = model->meshes()[size_t(n.mesh)];
      if (own.empty() && d.name != mesh) continue;
      if (d.name.ends_with(Avatar::LOD_SUFFIX)) continue;  // the weapon's far copy
      for (const GltfModel::Primitive& prim : d.primitives) {
        MeshData part = prim.data;
        // The drop has no skeleton, so the skinning data is removed and the part stays where its
        // node puts it.
        part.joints.clear();
        part.weights.clear();
        if (part.colors.empty()) part.colors.assign(part.positions.size(), glm::vec4(1.0f));
        for (glm::vec4& c : part.colors) {
          // The weighted sum is the colour's luminance, raised by 1.35 and kept between DARK and
          // GEM. A mid grey of 0.5 becomes 0.675, while white, also used for parts without
          // colours, stops at 1.15.
          const float grey =
              std::clamp((0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) * 1.35f, 0.3f, 1.15f);
          c = glm::vec4(grey, grey, grey, 1.0f);
        }
        out.append(part, world[i]);
      }
    }
    if (!out.positions.empty()) return out;
  }
  return {};
}

}  // namespace

float LootModels::drop_size(std::string_view slot) {
  for (const DropSize& d : DROP_SIZE)
    if (d.slot == slot) return d.size;
  return 0.42f;
}

// The order matters: a weapon tries the figure model first and reaches the base names below when
// that comes back empty. Armour and headgear are chosen by class, with plate and helm for classes
// other than mage and ranger. A weapon base with neither model nor miniature gives an empty mesh.
MeshData LootModels::shape(std::string_view base, bool ornate) {
  const GameData::ItemBase* b = GameData::item_base(base);
  if (!b) return {};
  const std::string_view slot = GameData::SLOTS[size_t(b->slot)].key;
  if (slot == "weapon") {
    MeshData held = held_weapon(base, ornate);
    if (!held.positions.empty()) return held;
  }
  if (base == "sword") return sword(ornate);
  if (base == "axe") return axe(ornate);
  if (base == "mace") return mace(ornate);
  if (base == "staff") return staff(ornate);
  if (base == "wand") return wand(ornate);
  if (base == "orb") return orb(ornate);
  if (base == "bow") return bow(ornate, false);
  if (base == "longbow") return bow(ornate, true);
  if (base == "crossbow") return crossbow(ornate);
  if (slot == "armor") {
    if (b->cls == "mage") return robe();
    if (b->cls == "ranger") return vest();
    return plate();
  }
  if (slot == "head") {
    if (b->cls == "mage") return hat();
    if (b->cls == "ranger") return circlet();
    return helm();
  }
  if (slot == "shoulders") return pauldron(base);
  if (slot == "hands") return cuff();
  if (slot == "waist") return belt();
  if (slot == "legs") return knee();
  if (slot == "feet") return boot();
  if (slot == "trinket") return trinket(base);
  return {};
}

// Items that look the same share a key, so rarity counts for weapons alone, the one slot with an
// ornate shape. A sword from ORNATE_FROM on gives "sword+", a lesser one or one without a rarity
// "sword". Runes and unknown bases give an empty key.
std::string LootModels::model_key(const json& item) {
  if (Loot::is_rune(item)) return {};
  const std::string base = get_text(item, "base");
  const GameData::ItemBase* b = GameData::item_base(base);
  if (!b) return {};
  const bool ornate =
      GameData::SLOTS[size_t(b->slot)].key == "weapon" && get_int(item, "r", 0) >= ORNATE_FROM;
  return ornate ? base + "+" : base;
}

MeshData LootModels::fitted(std::string_view key) {
  // Reads back the plus sign that model_key appends, so the two must agree on it.
  const bool ornate = key.ends_with('+');
  const std::string_view base = ornate ? key.substr(0, key.size() - 1) : key;
  MeshData m = shape(base, ornate);
  if (m.positions.empty()) return m;
  // No null test is needed: shape returns an empty mesh for an unknown base, and that case has
  // already left above.
  const GameData::ItemBase* b = GameData::item_base(base);
  const std::string_view slot = GameData::SLOTS[size_t(b->slot)].key;
  const Aabb box = m.bounds();
  const glm::vec3 size = box.size();
  // Measured before the tilt, so a weapon's length and not its slanted outline decides the scale.
  const float longest = std::max({size.x, size.y, size.z});
  glm::mat4 xf(1.0f);
  if (slot == "armor") {
    xf = turn(xf, -CHEST_LEAN, X);
  } else if (slot == "weapon") {
    // Weapons modelled upright and those that point forward along z, such as the crossbow, need
    // different tilts, so the longest side picks the one to use.
    if (size.y >= longest) xf = turn(xf, UPRIGHT_TILT, Z);
    if (size.z >= longest) xf = turn(xf, FORWARD_TILT, Z);
  }
  // glm applies the last call first: a vertex is centred, then scaled, then turned, so the item
  // tilts about its own middle. A longest side of 1.4 with a drop size of 0.42 gives a factor of
  // 0.3. The lower limit avoids a division by zero for a mesh without extent.
  xf = glm::scale(xf, glm::vec3(drop_size(slot) / std::max(longest, 1e-4f)));
  xf = glm::translate(xf, -box.center());
  MeshData out;
  out.append(m, xf);
  return out;
}

}  // namespace wz
