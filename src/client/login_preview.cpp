/*
 * Stages the hero figure of the selection screen. A request with a new serial clears the stage and
 * builds figure and circle again, while update() turns what stands there. Repeating a request
 * costs nothing, and the turn angle carries over from hero to hero.
 */
#include "client/login_preview.h"

#include <cmath>

#include "client/avatar.h"
#include "client/fx_rune_circle.h"
#include "client/rules_color.h"
#include "engine/mesh_node.h"
#include "engine/scene.h"
#include "rules/game_data.h"

namespace wz {

namespace {

constexpr float TAU = 6.28318530718f;

}  // namespace

LoginPreview::LoginPreview()
    : FigureStage({.width = WIDTH,
                   .height = HEIGHT,
                   .ambient = {1.0f, 0.85f, 0.65f},
                   .ambient_energy = 0.65f,
                   .sun_pitch = -40.0f,
                   .sun_yaw = 150.0f,
                   .bloom = true,
                   .fov_degrees = FOV_DEGREES,
                   .far_plane = 40.0f,
                   .camera = {0.0f, CAMERA_HEIGHT, CAMERA_DISTANCE},
                   // A little below the eye, so the circle under the feet shows as a ring.
                   .aim_height = 0.95f}) {}

void LoginPreview::show(const PreviewRequest& r) {
  if (r.serial == serial_) return;
  serial_ = r.serial;
  clear();
  // The circle hangs on the scene root, so it is removed by hand. The null matters when an unknown
  // class returns early below.
  if (circle_) scene().root().remove_child(circle_);
  circle_ = nullptr;
  Avatar* figure = place(r.cls, r.sec);
  if (!figure) return;
  figure->display_name = r.title;
  figure->set_look(r.cape, r.helm);
  circle_ = FxRuneCircle::lasting(scene().root(), glm::vec3(0.0f),
                                  rules_color(GameData::find_class(r.cls)->color), CIRCLE_RADIUS);
}

void LoginPreview::update(double dt) {
  // fmod keeps the angle under one turn: dt = 2.25 adds a quarter of TAU.
  turn_angle_ = std::fmod(turn_angle_ + float(dt) * TAU / TURN_SECONDS, TAU);
  set_turn(turn_angle_);
  FigureStage::update(dt);
}

}  // namespace wz
