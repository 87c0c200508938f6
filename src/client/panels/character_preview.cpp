#include "client/panels/character_preview.h"

#include "client/avatar.h"
#include "client/rules_color.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/view3d.h"
#include "rules/game_data.h"

namespace wz {

CharacterPreview::CharacterPreview() : view_(std::make_unique<View3d>(WIDTH, HEIGHT)) {
  Scene& s = view_->scene();
  s.environment.sky = false;
  s.environment.background = {0.0f, 0.0f, 0.0f, 0.0f};
  s.environment.fog = false;
  s.environment.bloom = false;
  s.environment.ambient_color = {1.0f, 0.88f, 0.72f};
  s.environment.ambient_energy = 0.6f;
  s.sun = Sun();
  s.sun.set_angles(-35.0f, 160.0f);
  s.sun.shadows = false;
  Camera& cam = view_->camera();
  cam.fov_y_degrees = FOV_DEGREES;
  cam.far_plane = 30.0f;
  cam.set_position({0.0f, CAMERA_HEIGHT, CAMERA_DISTANCE});
  cam.look_at({0.0f, 0.9f, 0.0f});
  auto* disc =
      s.root().add<MeshNode>("preview_floor", Mesh::create(primitives::disc(DISC_RADIUS, 40)),
                             Material::make_color({0.07f, 0.06f, 0.05f, 1.0f}));
  disc->set_position({0.0f, 0.01f, 0.0f});
  disc->cast_shadows = false;
  holder_ = s.root().add<Node>("preview_turn");
}

CharacterPreview::~CharacterPreview() = default;

void CharacterPreview::show(const Figure& f) {
  if (!avatar_ || f.cls != cls_ || f.sec != sec_) {
    if (avatar_) holder_->remove_child(avatar_);
    avatar_ = nullptr;
    cls_ = f.cls;
    sec_ = f.sec;
    cape_ = -1;
    gear_ = json();
    const GameData::HeroClass* cls = GameData::find_class(f.cls);
    if (!cls) cls = GameData::find_class("warrior");
    const GameData::HeroClass* sec = f.sec.empty() ? nullptr : GameData::find_class(f.sec);
    const Color accent = sec ? rules_color(sec->color).lightened(0.2f) : Color(0.8f, 0.7f, 0.45f);
    avatar_ = holder_->add<Avatar>();
    avatar_->setup("player", cls->key, rules_color(cls->color), accent);
    avatar_->smooth = false;
  }
  if (f.cape != cape_ || f.helm != helm_) {
    cape_ = f.cape;
    helm_ = f.helm;
    avatar_->set_look(f.cape, f.helm);
  }
  if (!f.gear.is_null() && f.gear != gear_) {
    gear_ = f.gear;
    avatar_->set_gear(f.gear);
  }
  holder_->set_rotation(glm::angleAxis(f.yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
}

void CharacterPreview::update(double dt) {
  view_->update(dt);
}

bool CharacterPreview::render(Renderer& renderer) {
  return view_->render(renderer);
}

unsigned CharacterPreview::texture() const {
  return view_->texture();
}

}  // namespace wz
