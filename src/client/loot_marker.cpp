/*
 * Builds the shared marker meshes from primitives and animates one dropped item with them.
 * MarkerMeshes::make() uploads the fixed shapes, while item() adds miniatures as they are asked
 * for. A LootMarker takes its shapes from there in setup(), which must come before mark_upgrade()
 * and update() have any effect. From then on update() derives height, spin and beam growth from
 * the marker's own age, and rarity_of() decides on beam, ring and glow.
 */
#include "client/loot_marker.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "client/rules_color.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "client/world/loot_models.h"
#include "rules/loot.h"

namespace wz {

namespace {

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

std::shared_ptr<Mesh> upload(const MeshData& d) {
  return Mesh::create(d);
}

// A leaf blade: a thin flattened cone leaning outward from the centre at angle a.
MeshData leaf(float a) {
  MeshData blade = primitives::cylinder(0.0f, 0.07f, 0.55f, 6);
  // Each glm call multiplies on the right, so the steps act on the blade in reverse: flatten, tilt
  // by 0.45 radians, move outward, then turn to angle a. Another order would flatten or tilt along
  // the wrong axis.
  glm::mat4 m(1.0f);
  m = glm::rotate(m, a, UP);
  m = glm::translate(m, glm::vec3(0.0f, 0.27f, 0.12f));
  m = glm::rotate(m, 0.45f, glm::vec3(1.0f, 0.0f, 0.0f));
  m = glm::scale(m, glm::vec3(1.0f, 1.0f, 0.35f));
  MeshData out;
  out.append(blade, m);
  return out;
}

// Takes the mesh by value, so colouring one use of a part leaves the caller's mesh as it was.
MeshData tinted(MeshData d, const glm::vec4& c) {
  d.set_color(c);
  return d;
}

void add(MeshData& into, const MeshData& part, const glm::mat4& m, const glm::vec4& color) {
  into.append(tinted(part, color), m);
}

glm::mat4 at(const glm::vec3& p) {
  return glm::translate(glm::mat4(1.0f), p);
}

// Herb: seven dark leaves, four glowing buds on every second one.
void herb(MeshData& body, MeshData& glow) {
  const glm::vec4 green(0.12f, 0.32f, 0.1f, 1.0f);
  const MeshData bud = primitives::sphere(0.07f, -1.0f, 8, 5);
  for (int i = 0; i < 7; ++i) {
    const float a = float(i) * 6.2831853f / 7.0f;
    add(body, leaf(a), glm::mat4(1.0f), green);
    if (i % 2 == 0) {
      // A turn by a about Y carries +Z to (sin a, 0, cos a), which puts the bud on the side its
      // leaf leans to. Even i from 0 to 6 gives the four buds.
      const glm::vec3 tip(std::sin(a) * 0.32f, 0.52f, std::cos(a) * 0.32f);
      glow.append(bud, at(tip));
    }
  }
}

// Ore: a grey rock with four crystals leaning out of it.
void ore(MeshData& body, MeshData& glow) {
  add(body, primitives::ellipsoid({0.4f, 0.55f, 0.32f}, 10, 6), at({0.0f, 0.35f, 0.0f}),
      {0.42f, 0.42f, 0.44f, 1.0f});
  const MeshData crystal = primitives::cylinder(0.0f, 0.08f, 0.4f, 5);
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 1.5707963f + 0.4f;
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), a, UP);
    m = glm::translate(m, glm::vec3(0.0f, 0.55f, 0.22f));
    m = glm::rotate(m, 0.6f, glm::vec3(1.0f, 0.0f, 0.0f));
    glow.append(crystal, m);
  }
}

// Wood: a felled log, a stump with a glowing cut and an axe handle stuck in it.
void wood(MeshData& body, MeshData& glow) {
  const glm::vec4 bark(0.36f, 0.24f, 0.14f, 1.0f);
  glm::mat4 log = at({-0.25f, 0.16f, 0.0f});
  // The cylinder stands along Y; a quarter turn about Z lays it down along X.
  log = glm::rotate(log, 1.5707963f, glm::vec3(0.0f, 0.0f, 1.0f));
  add(body, primitives::cylinder(0.16f, 0.16f, 0.9f, 10), log, bark);
  add(body, primitives::cylinder(0.2f, 0.22f, 0.35f, 10), at({0.4f, 0.17f, 0.1f}), bark);
  glm::mat4 handle = at({0.42f, 0.52f, 0.1f});
  handle = glm::rotate(handle, 0.5f, glm::vec3(0.0f, 0.0f, 1.0f));
  add(body, primitives::box({0.05f, 0.45f, 0.05f}), handle, {0.55f, 0.4f, 0.25f, 1.0f});
  // The stump is 0.35 high around y = 0.17, so its top is at 0.345. The disc, 0.02 thick around
  // 0.355, starts exactly there, and its radius of 0.19 leaves a rim of bark.
  glow.append(primitives::cylinder(0.19f, 0.19f, 0.02f, 10), at({0.4f, 0.355f, 0.1f}));
}

// Height of a fall from `from` to `to` over `time`, accelerating.
float fall(float from, float to, float t, float time) {
  // Past the end the clamp holds the height at `to`. Squaring k makes the start slow: after half
  // the time a quarter of the way is done, so 1.6 to 0.25 stands at about 1.26.
  const float k = std::clamp(t / time, 0.0f, 1.0f);
  return from + (to - from) * k * k;
}

}  // namespace

std::shared_ptr<MarkerMeshes> MarkerMeshes::make() {
  auto m = std::make_shared<MarkerMeshes>();
  m->rune = upload(primitives::sphere(0.16f, -1.0f, 6, 4));
  m->bar = upload(primitives::box({0.12f, 0.9f, 0.05f}));
  m->box = upload(primitives::box({0.5f, 0.4f, 0.14f}));
  m->ring = upload(primitives::torus(0.1f, 0.18f, 16, 6));
  // One unit high, so that a marker's y scale is directly the beam's height.
  m->beam = upload(primitives::cylinder(0.6f, 1.0f, 1.0f, 16, 1, false, false));
  m->ground_ring = upload(primitives::ring(0.8f, 1.0f, 32));
  MeshData arrow = primitives::cylinder(0.0f, 0.14f, 0.2f, 10);
  MeshData stem = primitives::cylinder(0.05f, 0.05f, 0.18f, 6);
  MeshData both;
  // Half a turn points the cone down. Its flat end is then at y = 0.1, and the stem, 0.18 long
  // around 0.19, starts there.
  both.append(arrow, glm::rotate(glm::mat4(1.0f), 3.14159265f, glm::vec3(1.0f, 0.0f, 0.0f)));
  both.append(stem, at({0.0f, 0.19f, 0.0f}));
  m->arrow = upload(both);
  // The order is the index into body and glow, and must match base_index() of the gather marker:
  // herb 0, ore 1, wood 2.
  void (*const kinds[3])(MeshData&, MeshData&) = {herb, ore, wood};
  for (int k = 0; k < 3; ++k) {
    MeshData body, glow;
    kinds[k](body, glow);
    m->body[k] = upload(body);
    m->glow[k] = upload(glow);
  }
  m->mote = upload(primitives::sphere(0.05f, -1.0f, 6, 4));
  return m;
}

std::shared_ptr<Mesh> MarkerMeshes::item(const std::string& key) const {
  auto it = items_.find(key);
  if (it != items_.end()) return it->second;
  const MeshData shape = LootModels::fitted(key);
  std::shared_ptr<Mesh> mesh = shape.positions.empty() ? nullptr : upload(shape);
  // A null result is kept too, so a key without a shape is looked up in LootModels once and not
  // for every marker.
  items_.emplace(key, mesh);
  return mesh;
}

LootMarker::LootMarker(std::shared_ptr<const MarkerMeshes> meshes)
    : Node("loot"), meshes_(std::move(meshes)) {}

int LootMarker::rarity_of(const json& item) {
  if (Loot::is_rune(item)) return -1;
  // The clamp keeps the value usable as an index into the five entries of BEAM_HEIGHT: a stored 9
  // counts as 4, a negative number as 0.
  return int(std::clamp<int64_t>(get_int(item, "r", 0), 0, 4));
}

bool LootMarker::shown(const json& item, bool rare_only) {
  if (Loot::is_rune(item)) return true;
  // The filter shares its threshold with beams(), so the gear it lets through is the gear that has
  // a beam.
  return !rare_only || rarity_of(item) >= GameData::LOOT_BEAM_FROM;
}

bool LootMarker::beams(const json& item) {
  return !Loot::is_rune(item) && rarity_of(item) >= GameData::LOOT_BEAM_FROM;
}

// The fall lasts until 0.35 s, the rise until 0.47 s and the second fall until 0.59 s; subtracting
// each finished phase leaves the time within the next. At 0.41 s, k is 0.5 and the rise, which
// slows towards its top, has reached 0.25 + 0.2 * 0.75 = 0.40.
float LootMarker::body_height(float age) {
  if (age < FALL_TIME) return fall(DROP_FROM, REST, age, FALL_TIME);
  age -= FALL_TIME;
  if (age < BOUNCE_TIME) {
    const float k = age / BOUNCE_TIME;
    return REST + (BOUNCE - REST) * (1.0f - (1.0f - k) * (1.0f - k));
  }
  age -= BOUNCE_TIME;
  if (age < BOUNCE_TIME) return fall(BOUNCE, REST, age, BOUNCE_TIME);
  return REST;
}

void LootMarker::setup(const json& item_record) {
  // body_ doubles as the "already built" mark: a second call changes nothing, so another item
  // needs a new marker.
  if (body_) return;
  item = item_record;
  const GameData::Rgb rgb = Loot::color(item);
  const glm::vec3 c = rules_vec3(rgb);
  const int rarity = rarity_of(item);
  auto mat = Material::make_color(glm::vec4(c * 0.85f, 1.0f), 0.0f, 0.45f);
  mat->metallic = 0.4f;
  mat->emission = c;
  // Runes (-1) and rarity 0 glow like rarity 1, at 0.9; rarity 4 reaches 2.1.
  mat->emission_energy = 0.5f + 0.4f * float(std::max(rarity, 1));

  // Grey levels in the miniature's vertex colours keep its parts apart under one colour.
  mat->vertex_color_albedo = true;
  const std::string_view slot = Loot::slot(item);
  std::shared_ptr<Mesh> shape = meshes_->item(LootModels::model_key(item));
  const bool plain = !shape;
  if (plain) {
    shape = slot == "rune"     ? meshes_->rune
            : slot == "weapon" ? meshes_->bar
            : slot == "armor"  ? meshes_->box
                               : meshes_->ring;
  }
  // The body is a node of its own because it turns, bounces and is scaled, while beam, ring and
  // arrow hang on the marker itself and stay out of that.
  body_ = add<Node>("body");
  body_->set_scale(BODY_SCALE);
  auto* piece = body_->add<MeshNode>("shape", shape, mat);
  piece->cast_shadows = false;
  // Long shapes lie tilted so they read from above.
  if (plain && slot == "weapon")
    piece->set_rotation(glm::angleAxis(1.2f, glm::vec3(0.0f, 0.0f, 1.0f)));
  body_->set_position({0.0f, DROP_FROM, 0.0f});

  if (beams(item)) {
    const float r = 0.22f + 0.06f * float(rarity - 2);
    const float h = BEAM_HEIGHT[size_t(rarity)];
    beam_material_ = Material::make_shader("light_column");
    beam_material_->set_param("tint", glm::vec4(c, 1.0f));
    beam_material_->set_param("fade", 1.0f);
    beam_ = add<MeshNode>("beam", meshes_->beam, beam_material_);
    beam_->cast_shadows = false;
    beam_->set_scale({r, h, r});
    // Matches the 5 percent of the height with which update() starts the growth.
    beam_->set_position({0.0f, 0.5f * h * 0.05f, 0.0f});
    beam_->set_visible(false);
    auto ring_mat = Material::make_unshaded(glm::vec4(c, 0.35f));
    auto* ring = add<MeshNode>("ground_ring", meshes_->ground_ring, ring_mat);
    ring->cast_shadows = false;
    ring->set_position({0.0f, 0.04f, 0.0f});
    ring->set_scale(0.7f + 0.15f * float(rarity - 2));
  }
}

void LootMarker::mark_upgrade() {
  if (arrow_ || !body_) return;
  auto mat = Material::make_unshaded(glm::vec4(0.3f, 1.0f, 0.35f, 1.0f));
  arrow_ = add<MeshNode>("upgrade", meshes_->arrow, mat);
  arrow_->cast_shadows = false;
  arrow_->set_scale(1.8f);
  arrow_->set_position({0.0f, ARROW_HEIGHT, 0.0f});
}

void LootMarker::update(double dt) {
  Node::update(dt);
  if (!body_) return;
  age_ += float(dt);
  spin_ += SPIN * float(dt);
  body_->set_position({0.0f, body_height(age_), 0.0f});
  body_->set_rotation(glm::angleAxis(spin_, UP));
  if (beam_) {
    // BEAM_DELAY equals FALL_TIME, so the beam appears as the item first touches the ground. At
    // 0.6 s grow is 0.5 and a rarity 3 beam is 8 * 0.525 = 4.2 high, with its centre at 2.1.
    const float grow = std::clamp((age_ - BEAM_DELAY) / BEAM_GROW, 0.0f, 1.0f);
    beam_->set_visible(age_ >= BEAM_DELAY);
    const int rarity = rarity_of(item);
    const float h = BEAM_HEIGHT[size_t(std::clamp(rarity, 0, 4))] * (0.05f + 0.95f * grow);
    const glm::vec3 s = beam_->scale();
    beam_->set_scale({s.x, h, s.z});
    // The tube is centred on its origin: stand it on the ground.
    beam_->set_position({0.0f, 0.5f * h, 0.0f});
  }
  if (arrow_) {
    // The scene's clock lets the arrows of all markers bob in step; without a scene the marker's
    // own age has to do.
    const float t = float(scene() ? scene()->time() : age_);
    arrow_->set_position({0.0f, ARROW_HEIGHT + 0.15f * std::sin(3.0f * t), 0.0f});
  }
}

}  // namespace wz
