/*
 * Builds each prop from primitive parts in its own frame, with the ground at y 0, collects them in
 * a PropMesh and emits them under the given root with the place and turn as the node's transform.
 * Textured materials come from kit_mat, which hands out one shared object per texture, tint and
 * scale; plain ones come from WorldBuilder::mat. The sharing matters because PropMesh merges parts
 * by material pointer. The sails differ in that their mesh hangs under a Spinner, which keeps
 * turning it.
 */
#include "client/village_props.h"

#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "client/proc_textures.h"
#include "client/spinner.h"
#include "client/village_props_mesh.h"
#include "client/world_builder.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/scene.h"

namespace wz {

namespace prim = primitives;

namespace {

constexpr float PI = 3.14159265f;

using KitKey = std::tuple<std::string, uint32_t, float>;
// A static inside the function is built on first use, so the cache is ready whenever the first
// material is asked for. The map has no lock of its own, so use it from one thread.
std::map<KitKey, MaterialPtr>& kit_cache() {
  static std::map<KitKey, MaterialPtr> c;
  return c;
}

MaterialPtr wood(const Color& tint) {
  return VillageProps::kit_mat("T_WoodTrim_BaseColor", tint, 1.2f);
}

MaterialPtr plain(const Color& c, float emission = 0.0f, float rough = 0.9f) {
  return WorldBuilder::mat(c, emission, rough);
}

}  // namespace

// The result is shared by everyone who asks with the same key, so changing it changes all their
// surfaces. The tint enters the key in packed form: tints that pack alike get the material of
// whichever came first.
MaterialPtr VillageProps::kit_mat(std::string_view texture, const Color& tint, float scale) {
  KitKey key{std::string(texture), tint.packed(), scale};
  auto& cache = kit_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto m = std::make_shared<Material>();
  m->albedo = glm::vec4(tint.r, tint.g, tint.b, 1.0f);
  char path[256];
  // The name is read from the key because a string_view need not end in a null, which %s requires.
  // "T_RockTrim_BaseColor" gives assets/village/T_RockTrim_BaseColor.png; a path over 255
  // characters would be cut.
  std::snprintf(path, sizeof path, TEXTURES, std::get<0>(key).c_str());
  m->albedo_texture = ProcTextures::texture(path);
  // If no texture comes back, the scale is set to 0 and the tint alone gives the colour.
  m->triplanar_scale = m->albedo_texture ? scale : 0.0f;
  m->roughness = 0.85f;
  cache[key] = m;
  return m;
}

MaterialPtr VillageProps::iron() {
  return plain({0.12f, 0.12f, 0.13f}, 0.0f, 0.5f);
}

MaterialPtr VillageProps::surface(KitSurface s) {
  switch (s) {
    case KitSurface::brick:
      return kit_mat("T_UnevenBrick_BaseColor", colors::WHITE, 0.5f);
    case KitSurface::plaster:
      return plain({0.86f, 0.8f, 0.68f}, 0.0f, 0.95f);
    case KitSurface::wood:
      return kit_mat("T_WoodTrim_BaseColor", {0.85f, 0.72f, 0.58f}, 0.5f);
    case KitSurface::dark_wood:
      return kit_mat("T_WoodTrim_BaseColor", {0.5f, 0.37f, 0.27f}, 0.5f);
    case KitSurface::roof:
      return kit_mat("T_RoofTiles_BaseColor", colors::WHITE, 0.45f);
    case KitSurface::glass:
      return plain({0.2f, 0.27f, 0.33f}, 0.0f, 0.15f);
    case KitSurface::stone:
      return kit_mat("T_RockTrim_BaseColor", {0.72f, 0.7f, 0.66f}, 0.5f);
    case KitSurface::iron:
      return iron();
  }
  // Each case above returns, so only a value outside the listed ones gets here.
  return iron();
}

Node* VillageProps::well(Node& root, const glm::vec3& p) {
  PropMesh m;
  m.add(kit_mat("T_UnevenBrick_BaseColor", colors::WHITE, 0.9f),
        prim::cylinder(1.1f, 1.2f, 0.9f, 16), prop_xf({0, 0.45f, 0}));
  m.add(plain({0.05f, 0.12f, 0.16f}, 0.0f, 0.05f), prim::disc(0.92f, 16), prop_xf({0, 0.8f, 0}));
  const MaterialPtr w = wood({0.8f, 0.7f, 0.6f});
  for (float x : {-0.95f, 0.95f}) m.box(w, {0.16f, 2.3f, 0.16f}, {x, 1.15f, 0});
  m.box(w, {2.1f, 0.14f, 0.14f}, {0, 2.0f, 0});
  m.add(w, prim::cylinder(0.17f, 0.13f, 0.28f, 10), prop_xf({0.3f, 1.4f, 0}));
  // The rope spans y 1.475 to 2.025: its lower end is inside the bucket, whose rim is at 1.54, and
  // its upper end inside the beam, so no gap shows.
  m.box(iron(), {0.03f, 0.55f, 0.03f}, {0.3f, 1.75f, 0});
  // The little roof: the kit's 4 x 4 roof piece, made small.
  const glm::mat4 roof = prop_xf({0, 2.1f, 0}, glm::vec3(0.0f), {0.48f, 0.4f, 0.48f});
  for (const KitPart& part : HouseKit::stand_in("Roof_RoundTiles_4x4"))
    m.add(surface(part.surface), part.mesh, roof);
  return m.emit(root, "well", prop_xf(p));
}

Node* VillageProps::lantern(Node& root, const glm::vec3& p, float yaw) {
  PropMesh m;
  const MaterialPtr i = iron();
  m.box(i, {0.12f, 2.9f, 0.12f}, {0, 1.45f, 0});
  // The arm runs from the post along local +z, so yaw decides which way the lamp points.
  m.box(i, {0.06f, 0.06f, 0.6f}, {0, 2.8f, 0.3f});
  m.box(i, {0.34f, 0.06f, 0.34f}, {0, 2.72f, 0.55f});
  // The glowing block fills the space between the lid above and the plate below. Only its material
  // shines; no light is placed here.
  m.box(plain({1.0f, 0.72f, 0.32f}, 3.0f), {0.24f, 0.32f, 0.24f}, {0, 2.52f, 0.55f});
  m.box(i, {0.3f, 0.05f, 0.3f}, {0, 2.34f, 0.55f});
  return m.emit(root, "lantern", prop_xf(p, {yaw, 0, 0}));
}

Node* VillageProps::notice_board(Node& root, const glm::vec3& p, float yaw) {
  PropMesh m;
  const MaterialPtr w = wood({0.7f, 0.55f, 0.4f});
  for (float x : {-0.9f, 0.9f}) m.box(w, {0.14f, 2.6f, 0.14f}, {x, 1.3f, 0});
  m.box(w, {1.9f, 1.1f, 0.08f}, {0, 1.55f, 0});
  // The pitch of 0.25 lowers the front edge, so the small roof slopes towards the reader.
  m.box(plain({0.45f, 0.22f, 0.15f}), {2.3f, 0.08f, 0.7f}, {0, 2.62f, 0.05f}, {0, 0.25f, 0});
  const MaterialPtr paper = plain({0.93f, 0.89f, 0.76f});
  // The board's front is at z 0.04. The notes lie a few hundredths before it to keep the surfaces
  // from flickering, and the pin at 0.12 sits before the middle note.
  const glm::vec3 notes[3] = {{-0.5f, 1.7f, 0.08f}, {0.1f, 1.5f, 0.1f}, {0.6f, 1.75f, 0.08f}};
  const float tilts[3] = {0.08f, -0.06f, 0.12f};
  for (int k = 0; k < 3; ++k)
    m.add(paper, prim::quad(0.42f, 0.52f), prop_xf(notes[k], {0, 0, tilts[k]}));
  m.add(plain({0.8f, 0.15f, 0.1f}), prim::sphere(0.035f, -1.0f, 6, 4),
        prop_xf({0.1f, 1.72f, 0.12f}));
  return m.emit(root, "notice_board", prop_xf(p, {yaw, 0, 0}));
}

Node* VillageProps::banner(Node& root, const glm::vec3& p) {
  PropMesh m;
  const MaterialPtr w = wood({0.7f, 0.6f, 0.5f});
  m.box(w, {0.12f, 3.0f, 0.12f}, {0, 1.5f, 0});
  m.box(w, {1.1f, 0.08f, 0.08f}, {0.55f, 2.85f, 0});
  const MaterialPtr cloth = plain({0.12f, 0.2f, 0.5f});
  // Cloth seen from both sides: a thin box rather than a one-sided quad.
  m.box(cloth, {0.9f, 1.7f, 0.03f}, {0.55f, 1.95f, 0});
  const MaterialPtr gold = plain({0.85f, 0.65f, 0.25f}, 0.0f, 0.4f);
  m.box(gold, {0.92f, 0.08f, 0.05f}, {0.55f, 2.78f, 0});
  m.box(gold, {0.92f, 0.08f, 0.05f}, {0.55f, 1.12f, 0});
  // A square rolled by 45 degrees makes the diamond. At 0.05 thick against the cloth's 0.03 it
  // stands out by 0.01 on both sides.
  m.box(gold, {0.3f, 0.3f, 0.05f}, {0.55f, 2.0f, 0}, {0, 0, PI / 4});
  return m.emit(root, "banner", prop_xf(p));
}

Spinner* VillageProps::sails(Node& root, const glm::mat4& house, float front, float height) {
  // The house transform needs a node of its own: the Spinner overwrites its rotation on every
  // update and would lose the house's turn.
  auto* holder = root.add<Node>("sails_frame");
  holder->set_local_matrix(house);
  auto* spin = holder->add<Spinner>("sails");
  spin->set_position({0.0f, height, front + 1.3f});
  PropMesh m;
  const MaterialPtr w = wood({0.75f, 0.65f, 0.55f});
  m.box(w, {0.5f, 0.5f, 0.6f}, {0, 0, 0});
  // The shaft runs from z -1.5 to -0.1. With the hub at front + 1.3 its far end is 0.2 behind the
  // wall's front, and its near end is inside the hub.
  m.box(w, {0.2f, 0.2f, 1.4f}, {0, 0, -0.8f});
  const MaterialPtr cloth = plain({0.74f, 0.68f, 0.56f});
  for (int k = 0; k < 4; ++k) {
    const float a = PI / 2 * float(k);
    const glm::mat4 arm = glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 0, 1));
    // The part is first placed on the upright arm, then turned about the hub: for k = 1 the centre
    // (0, 2.2) goes to (-2.2, 0). In the other order all four would sit at the top.
    m.add(w, prim::box({0.16f, 4.2f, 0.12f}), arm * prop_xf({0, 2.2f, 0}));
    m.add(cloth, prim::box({0.8f, 3.2f, 0.03f}), arm * prop_xf({0.5f, 2.6f, 0.04f}));
  }
  m.emit(*spin, "sail_arms", glm::mat4(1.0f));
  return spin;
}

size_t VillageProps::cached_materials() {
  return kit_cache().size();
}

// Props already built keep their materials through the shared pointers. Later calls of kit_mat
// make new objects, which no longer merge with the old ones.
void VillageProps::clear_cache() {
  kit_cache().clear();
}

}  // namespace wz
