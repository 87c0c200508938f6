/*
 * Stages one avatar on a dark floor disc and brings it in line with the figure passed to show.
 * Each call compares that figure with the remembered values and applies only the differences: a
 * new avatar first, then cape and helm, then gear, while the turn is set every time.
 */
#include "client/panels/character_preview.h"

#include "client/avatar.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "rules/game_data.h"

namespace wz {

CharacterPreview::CharacterPreview()
    : FigureStage({.width = WIDTH,
                   .height = HEIGHT,
                   .ambient = {1.0f, 0.88f, 0.72f},
                   .ambient_energy = 0.6f,
                   .sun_pitch = -35.0f,
                   .sun_yaw = 160.0f,
                   .fov_degrees = FOV_DEGREES,
                   .far_plane = 30.0f,
                   .camera = {0.0f, CAMERA_HEIGHT, CAMERA_DISTANCE},
                   .aim_height = 0.9f}) {
  auto* disc =
      scene().root().add<MeshNode>("preview_floor", Mesh::create(primitives::disc(DISC_RADIUS, 40)),
                                   Material::make_color({0.07f, 0.06f, 0.05f, 1.0f}));
  disc->set_position({0.0f, 0.01f, 0.0f});
  disc->cast_shadows = false;
}

void CharacterPreview::show(const Figure& f) {
  Avatar* avatar = figure();
  if (!avatar || f.cls != cls_ || f.sec != sec_) {
    // The requested class is remembered, not the warrior fallback, so an unknown class does not
    // place a new avatar on each call.
    cls_ = f.cls;
    sec_ = f.sec;
    // A fresh avatar wears nothing yet, so forgetting cape and gear makes the comparisons below
    // dress it within this same call.
    cape_ = -1;
    gear_ = json();
    // A class the panel does not know (yet) shows the warrior.
    avatar = place(GameData::find_class(f.cls) ? f.cls : "warrior", f.sec);
  }
  if (f.cape != cape_ || f.helm != helm_) {
    cape_ = f.cape;
    helm_ = f.helm;
    avatar->set_look(f.cape, f.helm);
  }
  if (!f.gear.is_null() && f.gear != gear_) {
    gear_ = f.gear;
    avatar->set_gear(f.gear);
  }
  set_turn(f.yaw);
}

}  // namespace wz
