#include "client/login_preview.h"

#include <cmath>

#include "client/avatar.h"
#include "client/fx_rune_circle.h"
#include "client/rules_color.h"
#include "engine/mesh_node.h"
#include "engine/view3d.h"
#include "rules/game_data.h"

namespace wz {

namespace {

constexpr float TAU = 6.28318530718f;

}  // namespace

LoginPreview::LoginPreview() : view_(std::make_unique<View3d>(WIDTH, HEIGHT)) {
  Scene& s = view_->scene();
  s.environment.sky = false;
  s.environment.background = {0.0f, 0.0f, 0.0f, 0.0f};
  s.environment.fog = false;
  s.environment.bloom = true;
  s.environment.ambient_color = {1.0f, 0.85f, 0.65f};
  s.environment.ambient_energy = 0.65f;
  s.sun = Sun();
  s.sun.set_angles(-40.0f, 150.0f);
  s.sun.shadows = false;
  Camera& cam = view_->camera();
  cam.fov_y_degrees = FOV_DEGREES;
  cam.far_plane = 40.0f;
  cam.set_position({0.0f, CAMERA_HEIGHT, CAMERA_DISTANCE});
  // Aimed a little below the eye, so the circle under the feet shows as a ring.
  cam.look_at({0.0f, 0.95f, 0.0f});
  holder_ = s.root().add<Node>("preview_turn");
}

LoginPreview::~LoginPreview() = default;

void LoginPreview::clear() {
  if (figure_) holder_->remove_child(figure_);
  if (circle_) view_->scene().root().remove_child(circle_);
  figure_ = nullptr;
  circle_ = nullptr;
}

void LoginPreview::show(const PreviewRequest& r) {
  if (r.serial == serial_) return;
  serial_ = r.serial;
  clear();
  const GameData::HeroClass* cls = GameData::find_class(r.cls);
  if (!cls) return;
  const GameData::HeroClass* sec = r.sec.empty() ? nullptr : GameData::find_class(r.sec);
  const Color accent = sec ? rules_color(sec->color).lightened(0.2f) : Color(0.8f, 0.7f, 0.45f);
  figure_ = holder_->add<Avatar>();
  figure_->setup("player", r.cls, rules_color(cls->color), accent);
  figure_->smooth = false;
  figure_->display_name = r.title;
  figure_->set_look(r.cape, r.helm);
  circle_ = FxRuneCircle::lasting(view_->scene().root(), glm::vec3(0.0f), rules_color(cls->color),
                                  CIRCLE_RADIUS);
}

void LoginPreview::update(double dt) {
  turn_angle_ = std::fmod(turn_angle_ + float(dt) * TAU / TURN_SECONDS, TAU);
  holder_->set_rotation(glm::angleAxis(turn_angle_, glm::vec3(0.0f, 1.0f, 0.0f)));
  view_->update(dt);
}

bool LoginPreview::render(Renderer& renderer) {
  return view_->render(renderer);
}

unsigned LoginPreview::texture() const {
  return view_->texture();
}

}  // namespace wz
