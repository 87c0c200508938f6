/*
 * Builds a gather spot's marker from the shared meshes and keeps it moving. setup() picks shape
 * and colour by material, set_ready() hides the marker or starts its growth, and update() pulses
 * the glow, circles the motes and carries the growth to its end.
 */
#include "client/loot_marker_gather.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "client/loot_marker.h"
#include "client/rules_color.h"
#include "engine/color.h"
#include "engine/easing.h"
#include "engine/mesh_node.h"
#include "rules/game_data_items.h"

namespace wz {

namespace {

int base_index(std::string_view base) {
  if (base == "ore") return 1;
  if (base == "wood") return 2;
  // Herb is also the shape for a base not named here.
  return 0;
}

}  // namespace

GatherMarker::GatherMarker(std::shared_ptr<const MarkerMeshes> meshes)
    : Node("gather"), meshes_(std::move(meshes)) {}

void GatherMarker::setup(std::string_view material_key, int spot) {
  if (glow_) return;
  kind = std::string(material_key);
  spot_id = spot;
  const GameData::Material* m = GameData::material(material_key);
  const Color c = m ? rules_color(m->color) : Color(0.6f, 0.8f, 0.5f);
  const int base = base_index(m ? m->base : "herb");
  // The yaw depends on the spot's number alone, so a spot looks the same each time while its
  // neighbours, 2.3 radians apart, differ.
  set_rotation(glm::angleAxis(float(spot) * YAW_PER_ID, glm::vec3(0.0f, 1.0f, 0.0f)));
  set_scale(SIZE);
  set_view_distance(VIEW);

  auto body_mat = Material::make_color({1.0f, 1.0f, 1.0f, 1.0f});
  body_mat->vertex_color_albedo = true;
  add<MeshNode>("body", meshes_->body[size_t(base)], body_mat);
  glow_ = Material::make_color({c.r, c.g, c.b, 1.0f}, 0.55f, 0.5f);
  glow_->emission = {c.r, c.g, c.b};
  auto* glow = add<MeshNode>("glow", meshes_->glow[size_t(base)], glow_);
  glow->cast_shadows = false;
  const Color mote = c.lightened(0.4f);
  auto mote_mat = Material::make_unshaded({mote.r, mote.g, mote.b, 1.0f});
  for (size_t i = 0; i < motes_.size(); ++i) {
    motes_[i] = add<MeshNode>("mote", meshes_->mote, mote_mat);
    motes_[i]->cast_shadows = false;
  }
}

void GatherMarker::set_ready(bool ready) {
  // available starts out true, so a first set_ready(true) does nothing and a new marker stands at
  // full size at once.
  if (ready == available) return;
  available = ready;
  set_visible(ready);
  regrow_ = ready ? 0.0f : -1.0f;
  if (ready) set_scale(SIZE * 0.2f);
}

void GatherMarker::update(double dt) {
  Node::update(dt);
  if (!glow_ || !available) return;
  const float t = float(scene() ? scene()->time() : 0.0);
  glow_->emission_energy = 0.55f + 0.3f * std::sin(2.2f * t);
  for (size_t i = 0; i < motes_.size(); ++i) {
    // The motes run a quarter of a cycle apart. Each rises from 0.4 to 1.7 while shrinking to
    // nothing, which hides its jump back to the bottom.
    const float phase = std::fmod(0.35f * t + 0.25f * float(i), 1.0f);
    const float a = 0.8f * t + float(i) * 1.5707963f;
    motes_[i]->set_position({0.5f * std::cos(a), 0.4f + 1.3f * phase, 0.5f * std::sin(a)});
    motes_[i]->set_scale(std::max(0.0f, 1.0f - phase));
  }
  if (regrow_ >= 0.0f) {
    regrow_ += float(dt);
    const float k = std::clamp(regrow_ / REGROW_TIME, 0.0f, 1.0f);
    set_scale(SIZE * (0.2f + 0.8f * ease(Trans::Back, Ease::Out, k)));
    if (k >= 1.0f) {
      // Back easing overshoots on its way, so the exact size is set once more before the growth is
      // switched off.
      set_scale(SIZE);
      regrow_ = -1.0f;
    }
  }
}

}  // namespace wz
