/*
 * Sets up a private scene once in the constructor, then swaps figures in and out of it. The figure
 * hangs under holder_, so a turn set there outlasts the figure and applies to the next one.
 * Updating, drawing and the picture's texture are passed straight on to the view.
 */
#include "client/figure_stage.h"

#include <glm/gtc/quaternion.hpp>

#include "client/avatar.h"
#include "client/rules_color.h"
#include "engine/view3d.h"
#include "rules/game_data.h"

namespace wz {

FigureStage::FigureStage(const Setup& setup)
    : view_(std::make_unique<View3d>(setup.width, setup.height)) {
  Scene& s = view_->scene();
  s.environment.sky = false;
  s.environment.background = {0.0f, 0.0f, 0.0f, 0.0f};
  s.environment.fog = false;
  s.environment.bloom = setup.bloom;
  s.environment.ambient_color = setup.ambient;
  s.environment.ambient_energy = setup.ambient_energy;
  s.sun = Sun();
  s.sun.set_angles(setup.sun_pitch, setup.sun_yaw);
  s.sun.shadows = false;
  Camera& cam = view_->camera();
  cam.fov_y_degrees = setup.fov_degrees;
  cam.far_plane = setup.far_plane;
  cam.set_position(setup.camera);
  cam.look_at({0.0f, setup.aim_height, 0.0f});
  holder_ = s.root().add<Node>("preview_turn");
}

// Defined here, where View3d is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
FigureStage::~FigureStage() = default;

Avatar* FigureStage::place(std::string_view cls_key, std::string_view sec_key) {
  // Clearing comes first, so an unknown class leaves the stage empty rather than showing the last
  // figure.
  clear();
  const GameData::HeroClass* cls = GameData::find_class(cls_key);
  if (!cls) return nullptr;
  // An unknown secondary class counts as none and gets the warm gold accent.
  const GameData::HeroClass* sec = sec_key.empty() ? nullptr : GameData::find_class(sec_key);
  const Color accent = sec ? rules_color(sec->color).lightened(0.2f) : Color(0.8f, 0.7f, 0.45f);
  figure_ = holder_->add<Avatar>();
  figure_->setup("player", cls->key, rules_color(cls->color), accent);
  // Shown as it is set, not eased toward it as figures in the world are.
  figure_->smooth = false;
  return figure_;
}

void FigureStage::clear() {
  if (figure_) holder_->remove_child(figure_);
  figure_ = nullptr;
}

void FigureStage::set_turn(float yaw) {
  holder_->set_rotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
}

Scene& FigureStage::scene() {
  return view_->scene();
}

void FigureStage::update(double dt) {
  view_->update(dt);
}

bool FigureStage::render(Renderer& renderer) {
  return view_->render(renderer);
}

unsigned FigureStage::texture() const {
  return view_->texture();
}

}  // namespace wz
