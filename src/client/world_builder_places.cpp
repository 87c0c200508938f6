// The world's landmarks: cave mouths, the home door, the shrine, the village's fence, lanterns
// and banner, the arena, the notice boards, the moor, the camps, the outer regions with their
// gates and the glowing mushrooms and motes of the dusk region.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "client/dungeon_props.h"
#include "client/proc_textures.h"
#include "client/rules_color.h"
#include "client/village_props.h"
#include "client/village_props_mesh.h"
#include "client/world_builder_impl.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/particles.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "engine/text3d.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/game_data_items.h"
#include "rules/game_data_services.h"

namespace wz {

namespace GD = GameData;
namespace WL = WorldLayout;
namespace prim = primitives;

namespace {

constexpr float PI = 3.14159265f;

// A kind that is not in the dungeon table is drawn white instead of failing.
Color tint_of(std::string_view kind) {
  const GD::Dungeon* d = GD::find_dungeon(kind);
  if (!d) return colors::WHITE;
  return rules_color(d->tint);
}

// Each call makes a new material, so circles can hold different tints and fades.
MaterialPtr rune_circle(const Color& tint, float fade) {
  auto m = Material::make_shader("rune_circle");
  m->set_param("tint", glm::vec4(tint.r, tint.g, tint.b, 1.0f));
  m->set_param("fade", fade);
  return m;
}

// A flat 2 x 2 m rune circle scaled by `scale`, `lift` above the ground point.
void flat_circle(Node& parent, const glm::vec3& ground, const Color& tint, float fade, float scale,
                 float lift) {
  MeshNode* n = WorldBuilder::mesh(parent, Mesh::create(prim::plane(2.0f, 2.0f)),
                                   rune_circle(tint, fade), ground + glm::vec3(0, lift, 0),
                                   glm::quat(1, 0, 0, 0), glm::vec3(scale, 1.0f, scale));
  // The circle is a flat glow just above the ground, and a shadow from it would only darken the
  // earth beneath.
  n->cast_shadows = false;
}

}  // namespace

void WorldBuilder::Impl::text(Node& parent, std::string_view words, const glm::vec3& at, float size,
                              int outline, const Color& color) {
  // Without a font the label is left out and the rest of the landmark is still built.
  if (!wb.options_.font) return;
  auto* t = parent.add<Text3d>("label", wb.options_.font, std::string(words));
  t->font_size = size;
  t->outline_size = outline;
  t->color = {color.r, color.g, color.b, 1.0f};
  t->set_position(at);
}

// ---- Cave mouths ----

void WorldBuilder::Impl::cave_mouth(std::string_view kind, Vec2 portal) {
  const glm::vec3 at = on_ground(portal + Vec2{0, 2});
  DungeonProps::portal(*props, at, tint_of(kind));
  // The default rock colour serves each kind not named below.
  Color rock{0.42f, 0.4f, 0.36f};
  if (kind == "ember") rock = {0.36f, 0.27f, 0.23f};
  if (kind == "reif") rock = {0.72f, 0.8f, 0.88f};
  if (kind == "veil") rock = {0.4f, 0.36f, 0.5f};
  const MaterialPtr m = VillageProps::kit_mat("T_RockTrim_BaseColor", rock, 0.5f);
  struct Boulder {
    glm::vec3 offset;
    float radius;
  };
  // Offsets are from the mouth's ground point: one boulder on each side, one over the top, two
  // filling the upper corners and the largest behind, at z = -2.6.
  constexpr Boulder BOULDERS[] = {{{-3.4f, 1.4f, 0.6f}, 2.8f}, {{3.4f, 1.3f, 0.4f}, 2.6f},
                                  {{0.0f, 5.3f, 0.9f}, 2.4f},  {{-2.2f, 3.8f, 1.6f}, 2.2f},
                                  {{2.4f, 3.6f, 1.8f}, 2.2f},  {{0.0f, 3.0f, -2.6f}, 3.4f}};
  PropMesh mouth;
  // The sideways offset doubles as the yaw in radians, which turns the low-poly spheres
  // differently without another table. Boulders with an offset of 0 stay unturned.
  for (const Boulder& b : BOULDERS)
    mouth.add(m, prim::sphere(b.radius, 1.6f * b.radius, 7, 4),
              prop_xf(b.offset, {b.offset.x, 0, 0}));
  mouth.emit(*props, "cave_mouth", prop_xf(at));
}

// ---- Home door ----

void WorldBuilder::Impl::home_door() {
  const glm::vec3 at = on_ground(GD::HOME_DOOR);
  flat_circle(*props, at, tint_of("home"), 0.7f, 1.3f, 0.06f);
  VillageProps::lantern(*props, at + glm::vec3(-1.9f, 0, -0.3f), PI);
  PropMesh sign;
  const MaterialPtr wood = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.7f, 0.55f, 0.4f}, 1.2f);
  // Sign parts are laid out around the foot of the post. A box is centred on its position, so a
  // 2.4 high post at 1.2 stands on the ground.
  sign.box(wood, {0.14f, 2.4f, 0.14f}, {0, 1.2f, 0});
  sign.box(wood, {0.9f, 0.08f, 0.08f}, {0.35f, 2.2f, 0});
  sign.box(mat({0.75f, 0.55f, 0.3f}), {0.8f, 0.45f, 0.05f}, {0.4f, 1.85f, 0.0f});
  // The bright strip is 0.02 thick and the board 0.05, so at z = 0.035 its back just touches the
  // board's face and its front stands out.
  sign.box(mat({1.0f, 0.75f, 0.4f}, 1.5f), {0.5f, 0.14f, 0.02f}, {0.4f, 1.85f, 0.035f});
  // The sign takes the ground height at its own spot rather than the door's, so it does not float
  // or sink on a slope.
  sign.emit(*props, "home_sign", prop_xf(on_ground(GD::HOME_DOOR + Vec2{1.8, -0.2})));
}

// ---- Shrine ----

void WorldBuilder::Impl::shrine() {
  auto* node = props->add<Node>("shrine");
  // The shrine node sits at this point and its children use coordinates relative to it. World
  // points such as the stones must have c subtracted first.
  const glm::vec3 c = on_ground(GD::SHRINE_CENTER);
  node->set_position(c);
  const MaterialPtr stone =
      VillageProps::kit_mat("T_RockTrim_BaseColor", {0.62f, 0.6f, 0.58f}, 0.5f);
  const float ring = float(GD::SHRINE_RING);
  PropMesh floor;
  floor.add(stone, prim::cylinder(ring + 1.6f, ring + 1.9f, 0.25f, 24), prop_xf({0, 0.02f, 0}));
  floor.emit(*node, "shrine_floor", glm::mat4(1.0f));
  // The floor's top is at 0.02 + 0.125 = 0.145, so a lift of 0.2 keeps the circle clear of it. The
  // plane is 2 m wide, which makes the scale equal to the circle's radius.
  flat_circle(*node, glm::vec3(0.0f), {0.85f, 0.75f, 1.0f}, 0.6f, ring - 1.0f, 0.2f);

  // The tablet faces the village, where heroes come from.
  const float face = float(yaw_to(GD::SHRINE_CENTER, Vec2{0, 0}));
  PropMesh tablet;
  tablet.box(stone, {1.6f, 0.5f, 0.8f}, {0, 0.25f + 0.15f, 0});
  const glm::mat4 slab = prop_xf({0, 1.15f, -0.05f}, {0, -0.25f, 0});
  tablet.add(stone, prim::box({1.4f, 1.1f, 0.25f}), slab);
  // Multiplying by the slab's transform gives the bright face the same tilt. Its 0.13 offset is
  // just over half the slab's 0.25 thickness, so it lies 0.005 in front of the stone.
  tablet.add(mat({0.85f, 0.75f, 1.0f}, 1.2f), prim::quad(1.1f, 0.7f),
             slab * prop_xf({0, 0, 0.13f}));
  tablet.emit(*node, "shrine_tablet", prop_xf(glm::vec3(0.0f), {face, 0, 0}));
  text(*node, GD::SHRINE_NAME, {0, 2.3f, 0}, 48.0f, 10, {0.9f, 0.82f, 1.0f});

  // Clearing first keeps plates of an earlier build out of the list. Entry i then belongs to stone
  // i.
  wb.shrine_plates_.clear();
  for (int i = 0; i < 3; ++i) {
    const Vec2 s = GD::shrine_stone(i);
    const glm::vec3 p = on_ground(s) - c;
    // Each stone is turned toward the shrine's centre, and its plate sits on that inward side.
    const float yaw = float(yaw_to(s, GD::SHRINE_CENTER));
    // A negative result from rune_index is raised to 0, so the first rune is used instead of an
    // index outside the table.
    const GD::RuneKind& rune =
        GD::RUNES[size_t(std::max(0, GD::rune_index(GD::SHRINE_KINDS[size_t(i)])))];
    const Color rc = rules_color(rune.color);
    // Each plate has a material of its own: lighting one must not light the others.
    auto plate = Material::make_color({rc.r, rc.g, rc.b, 1.0f}, 0.4f, 0.6f);
    wb.shrine_plates_.push_back(plate);
    PropMesh m;
    m.box(stone, {1.0f, 2.6f, 0.7f}, {0, 1.2f, 0}, {0, 0.04f, 0});
    // The plate shares the stone's slight pitch and sits at 0.36, just beyond half the stone's
    // depth of 0.35, so the stone does not cover it.
    m.add(plate, prim::quad(0.55f, 0.9f), prop_xf({0, 1.55f, 0.36f}, {0, 0.04f, 0}));
    m.emit(*node, "shrine_stone", prop_xf(p, {yaw, 0, 0}));
    text(*node, GD::SHRINE_WORDS[size_t(i)], p + glm::vec3(0, 3.0f, 0), 40.0f, 8,
         rc.lightened(0.3f));
  }
}

// ---- Village details ----

void WorldBuilder::Impl::village_details() {
  // Pieces are grouped by model so that each model goes out in one scatter call with all its
  // transforms.
  std::map<std::string, std::vector<glm::mat4>> fence;
  for (const WorldPlan::FencePiece& f : WorldPlan::fence_ring())
    fence[std::string(f.model)].push_back(f.place.matrix());
  for (const auto& [model, xf] : fence)
    wb.scatter(*scenery, kit_piece(model), xf, 1.0f, float(TREE_VIEW), true);
  for (const WorldPlan::Place& l : WorldPlan::village_lanterns())
    VillageProps::lantern(*props, l.pos, l.yaw);
  VillageProps::banner(*props, on_ground(GD::NPC_CAPTAIN + Vec2{-1.4, -0.6}));
}

// ---- Arena ----

void WorldBuilder::Impl::arena() {
  auto* node = props->add<Node>("arena");
  // Everything under the arena node is relative to this point; posts, torches and banners come as
  // world positions and have c subtracted.
  const glm::vec3 c = on_ground(GD::ARENA_CENTER);
  node->set_position(c);
  const float r = float(GD::ARENA_RADIUS);
  PropMesh ground;
  ground.add(mat({0.5f, 0.41f, 0.29f}, 0.0f, 0.95f), prim::cylinder(r + 0.6f, r + 0.8f, 0.12f, 48),
             prop_xf({0, 0.03f, 0}));
  // The sand's top is at 0.03 + 0.06 = 0.09, and the ring lies 0.005 above it. The ring is 0.18
  // wide around 0.3 of the arena's radius: for a radius of 10 it runs from 2.91 to 3.09.
  ground.add(mat({0.6f, 0.45f, 0.3f}), prim::ring(0.3f * r - 0.09f, 0.3f * r + 0.09f, 48),
             prop_xf({0, 0.095f, 0}));
  ground.emit(*node, "arena_sand", glm::mat4(1.0f), false);

  PropMesh posts;
  const MaterialPtr wood = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.7f, 0.55f, 0.4f}, 0.5f);
  for (const WorldPlan::Place& p : WorldPlan::arena_posts()) {
    // The plan stores a post's height in its scale. It goes into the box size here, and half of it
    // lifts the post so that its foot meets the ground.
    const float h = p.scale.y;
    posts.add(wood, prim::box({0.3f, h, 0.3f}),
              prop_xf(p.pos - c + glm::vec3(0, h * 0.5f, 0), {p.yaw, 0, 0}));
  }
  posts.emit(*node, "arena_palisade", glm::mat4(1.0f));

  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      // The four sign pairs put two torches beyond each x end of the ring, 4.8 m apart.
      const Vec2 at = GD::ARENA_CENTER + Vec2{sx * (r + 0.8), sz * 2.4};
      // The height is sampled for each torch, so all of them stand on the ground even where it is
      // uneven.
      const glm::vec3 g = on_ground(at) - c;
      PropMesh torch;
      torch.box(wood, {0.12f, 2.4f, 0.12f}, g + glm::vec3(0, 1.2f, 0));
      torch.add(mat({1.0f, 0.6f, 0.2f}, 4.0f), prim::sphere(0.14f, -1.0f, 8, 5),
                prop_xf(g + glm::vec3(0, 2.5f, 0)));
      torch.emit(*node, "arena_torch", glm::mat4(1.0f));
      // The light sits just above the flame ball at 2.5, not inside it.
      light(*node, {1.0f, 0.6f, 0.3f}, 1.2f, 6.0f, g + glm::vec3(0, 2.6f, 0));
    }
  }
  // Banners go on the other axis from the torches, one beyond each z end.
  for (float sz : {-1.0f, 1.0f})
    VillageProps::banner(*node, on_ground(GD::ARENA_CENTER + Vec2{0, sz * (r + 1.6)}) - c);
}

// ---- Notice boards ----

void WorldBuilder::Impl::notice_boards() {
  VillageProps::notice_board(*props, on_ground(GD::NPC_BOARD), 0.5f);
  VillageProps::notice_board(*props, on_ground(GD::NPC_CAMP_BOARD), 2.4f);
  VillageProps::notice_board(*props, on_ground(GD::NPC_FROST_BOARD), 2.4f);
  VillageProps::notice_board(*props, on_ground(GD::NPC_ARENA_BOARD), PI / 2);
}

// ---- Moor ----

void WorldBuilder::Impl::moor() {
  const std::vector<WorldPlan::Puddle> puddles = WorldPlan::moor_puddles();
  std::vector<glm::mat4> xf;
  PropMesh wisps;
  const MaterialPtr wisp = mat({0.5f, 1.0f, 0.7f}, 4.0f);
  // One pass fills both lists: every puddle gets a transform, and only those marked for it get a
  // wisp floating above.
  for (const WorldPlan::Puddle& p : puddles) {
    xf.push_back(p.place.matrix());
    if (p.wisp)
      wisps.add(wisp, prim::sphere(0.18f, -1.0f, 8, 5),
                prop_xf(p.place.pos + glm::vec3(0, p.wisp_height, 0)));
  }
  // The disc has radius 1, so each puddle's size comes from its own matrix.
  ScatterPart puddle{Mesh::create(prim::disc(1.0f, 16)),
                     mat({0.12f, 0.16f, 0.12f, 0.7f}, 0.0f, 0.05f), glm::mat4(1.0f)};
  wb.multi(*scenery, puddle, xf, false, 0.0f);
  // The wisps are already in world positions, so they are joined into one mesh and emitted with no
  // further transform.
  wisps.emit(*props, "moor_wisps", glm::mat4(1.0f), false);

  PropMesh stones;
  const MaterialPtr grey = mat({0.45f, 0.47f, 0.45f});
  // Unlike the arena's posts, a stone uses its whole matrix, including any scale, on a box of
  // fixed size.
  for (const WorldPlan::Place& s : WorldPlan::moor_stones())
    stones.add(grey, prim::box({1.0f, 3.2f, 0.7f}), s.matrix());
  stones.emit(*props, "moor_stones", glm::mat4(1.0f));
}

// ---- Camps ----

void WorldBuilder::Impl::camp_fire(const glm::vec3& at) {
  PropMesh fire;
  const MaterialPtr log = mat({0.3f, 0.2f, 0.13f});
  // Six logs cross at one point, turned 60 degrees apart. A pitch of 1.3 radians, about 74
  // degrees, lays them almost flat.
  for (int i = 0; i < 6; ++i)
    fire.add(log, prim::cylinder(0.07f, 0.07f, 0.9f, 6),
             prop_xf({0, 0.12f, 0}, {float(i) * PI / 3, 1.3f, 0}));
  fire.add(mat({1.0f, 0.55f, 0.15f}, 4.0f), prim::sphere(0.22f, -1.0f, 8, 5),
           prop_xf({0, 0.35f, 0}));
  fire.emit(*props, "camp_fire", prop_xf(at), false);
  light(*props, {1.0f, 0.6f, 0.25f}, 2.0f, 7.0f, at + glm::vec3(0, 0.8f, 0));
}

// Every camp has the same layout of tents, posts, banner, lanterns and fire around its centre;
// only the place and the tent cloth differ. Each part looks up its own ground height.
void WorldBuilder::Impl::outpost(Vec2 center, const Color& cloth) {
  PropMesh tents;
  const MaterialPtr cloth_mat = mat(cloth);
  // Tents are 2.2 high and centred on their position, hence the lift of 1.1.
  for (const GD::TentPlace& t : GD::OUTPOST_TENTS)
    tents.add(
        cloth_mat, prim::prism({3.2f, 2.2f, 3.6f}),
        prop_xf(on_ground(center + t.offset, 0.1) + glm::vec3(0, 1.1f, 0), {float(t.rot), 0, 0}));
  PropMesh posts;
  const MaterialPtr wood = VillageProps::kit_mat("T_WoodTrim_BaseColor", {0.7f, 0.55f, 0.4f}, 0.5f);
  // These posts stay in world coordinates because they are emitted under props with an identity
  // transform, with no camp node in between.
  for (const WorldPlan::Place& p : WorldPlan::camp_posts(center))
    posts.add(wood, prim::box({0.3f, p.scale.y, 0.3f}),
              prop_xf(p.pos + glm::vec3(0, p.scale.y * 0.5f, 0), {p.yaw, 0, 0}));
  tents.emit(*props, "camp_tents", glm::mat4(1.0f));
  posts.emit(*props, "camp_palisade", glm::mat4(1.0f));
  VillageProps::banner(*props, on_ground(center + Vec2{-1.5, -3}));
  VillageProps::lantern(*props, on_ground(center + Vec2{1, 2.5}), 0.0f);
  VillageProps::lantern(*props, on_ground(center + Vec2{-4, 1}), 1.2f);
  camp_fire(on_ground(center + Vec2{0, 1}));
}

// ---- Regions ----

void WorldBuilder::Impl::highland() {
  // The region's ground is added first, followed by its gates and camps. Each gate stands 2 m from
  // its gate point, and the sign of the offset picks the side.
  add_terrain(*terrain, WorldTerrain::region(1));
  const Color gate{0.75f, 0.85f, 1.0f};
  DungeonProps::portal(*props, on_ground(GD::PASS_GATE - Vec2{0, 2}), gate);
  DungeonProps::portal(*props, on_ground(GD::HIGH_GATE + Vec2{0, 2}), gate);
  outpost(GD::OUTPOST_CENTER, {0.55f, 0.5f, 0.42f});
  outpost(GD::FROST_CAMP, {0.8f, 0.82f, 0.88f});
  DungeonProps::portal(*props, on_ground(GD::FROST_GATE_HIGH - Vec2{0, 2}), {0.7f, 0.9f, 1.0f});
  // Continues into the next region. Calling frost or dusk separately after highland would build
  // those regions twice.
  frost();
}

void WorldBuilder::Impl::frost() {
  add_terrain(*terrain, WorldTerrain::region(2));
  DungeonProps::portal(*props, on_ground(GD::FROST_GATE + Vec2{0, 2}), {0.7f, 0.9f, 1.0f});
  // This gate leads on to the dusk region and has the same violet as the one dusk places on its
  // own side.
  DungeonProps::portal(*props, on_ground(GD::DUSK_GATE_FROST - Vec2{0, 2}), {0.72f, 0.55f, 1.0f});
  dusk();
}

void WorldBuilder::Impl::dusk() {
  add_terrain(*terrain, WorldTerrain::region(3));
  DungeonProps::portal(*props, on_ground(GD::DUSK_GATE - Vec2{0, 2}), {0.72f, 0.55f, 1.0f});
  outpost(GD::DUSK_CAMP, {0.42f, 0.36f, 0.62f});
  dusk_glow();
  // The kind picks both the portal's tint and the violet rock in cave_mouth.
  cave_mouth("veil", GD::VEIL_PORTAL);
}

void WorldBuilder::Impl::dusk_glow() {
  const std::array<std::vector<WorldPlan::Place>, 2> shrooms =
      WorldPlan::dusk_mushrooms(wb.options_.mobile);
  // Group t of the mushrooms goes with colour t of DUSK_GLOW, so the two must stay in the same
  // order.
  for (int t = 0; t < 2; ++t) {
    const Color tint = DUSK_GLOW[t];
    // Each group needs its own material because the tint is part of it. The glow is darker than
    // the body, and the energy of 0.55 lowers it again so the texture still shows.
    auto m = std::make_shared<Material>();
    const Color body = tint.darkened(0.15f), glow = tint.darkened(0.35f);
    m->albedo = {body.r, body.g, body.b, 1.0f};
    m->albedo_texture = ProcTextures::texture("assets/nature/Mushrooms.png");
    m->emission = {glow.r, glow.g, glow.b};
    m->emission_energy = 0.55f;
    m->roughness = 0.6f;
    std::vector<glm::mat4> xf;
    for (const WorldPlan::Place& p : shrooms[size_t(t)]) xf.push_back(p.matrix());
    // The material passed last takes the place of the model's own look for this group.
    wb.scatter(*scenery, nature_model("Mushroom_Common"), xf, WorldPlan::COVER_SCALE,
               float(COVER_VIEW), false, m);
  }

  const float half = float(GD::DUSK_HALF);
  // One emitter covers each quarter of the region. The box extents and the emitter's offset from
  // the centre both use half of DUSK_HALF, so a change to one needs the same change to the other.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      ParticleSettings s;
      s.amount = wb.options_.mobile ? 18 : 30;
      s.lifetime = 9.0f;
      // Equal to the lifetime, so the air is already full of motes when the region first appears.
      s.preprocess = 9.0f;
      s.shape = EmissionShape::kBox;
      s.box_extents = {half * 0.5f, 1.2f, half * 0.5f};
      s.direction = {0, 1, 0};
      // A spread of 180 degrees lets motes start in any direction. The weak upward pull then adds
      // up to 0.45 m/s over nine seconds, so they slowly drift up.
      s.spread_degrees = 180.0f;
      s.speed_min = 0.15f;
      s.speed_max = 0.45f;
      s.gravity = {0, 0.05f, 0};
      s.size = 0.7f;
      s.scale_min = 0.25f;
      s.scale_max = 0.5f;
      s.fade_in = 0.3f;
      s.fade_out = 0.3f;
      // The product is negative when the signs differ, so diagonal quarters share a colour: two
      // are pale blue and two violet.
      s.color =
          sx * sz < 0 ? glm::vec4(0.75f, 0.9f, 1.0f, 1.0f) : glm::vec4(0.8f, 0.6f, 1.0f, 1.0f);
      const Vec2 at = GD::DUSK_CENTER + Vec2{sx * 0.5 * half, sz * 0.5 * half};
      // The seed differs for each quarter, 4242, 4244, 4246 and 4248, so the four clouds do not
      // move alike.
      auto* e = props->add<ParticleEmitter>("dusk_motes", s, nullptr,
                                            uint64_t(4242 + int(sx + 1) * 2 + int(sz + 1)));
      e->set_position(on_ground(at) + glm::vec3(0, 1.8f, 0));
    }
  }
}

}  // namespace wz
