#include "client/avatar.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "client/rider_pose.h"
#include "client/rules_color.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/primitives.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 SIDEWAYS{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 FORWARD{0.0f, 0.0f, 1.0f};

// Brings an angle into -PI to PI: 3.5 becomes about -2.78. fmod keeps the sign of its input, so a
// negative remainder needs one more full turn.
float wrap_angle(float a) {
  a = std::fmod(a + PI, 2.0f * PI);
  if (a < 0.0f) a += 2.0f * PI;
  return a - PI;
}

// The share of a remaining gap to close in this frame. It composes over time, so two half steps
// close as much as one whole step; at rate 8 and 1/60 s it is about 0.125, and at dt 0 it is 0.
float approach(float dt, float rate) {
  return 1.0f - std::exp(-rate * dt);
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool lists(const Avatar::ModelEntry* e, std::string_view mesh) {
  if (!e) return false;
  for (std::string_view s : e->shows)
    if (s == mesh) return true;
  return false;
}

bool lists_suffix(const Avatar::ModelEntry* e, std::string_view tail) {
  if (!e) return false;
  for (std::string_view s : e->shows)
    if (ends_with(s, tail)) return true;
  return false;
}

// What a primitive stand-in shows, read from the model it replaces.
FigureLook look_for(const Avatar::ModelEntry* e, std::string_view type) {
  using Style = FigureLook::Style;
  FigureLook look;
  std::string_view model = e ? e->model : std::string_view();
  if (model.find("Mage") != std::string_view::npos || (!e && type == "mage")) {
    look.style = Style::mage;
  } else if (model.find("Rogue") != std::string_view::npos || (!e && type == "ranger")) {
    look.style = Style::ranger;
  } else if (model.find("Barbarian") != std::string_view::npos) {
    look.style = Style::villager;
  } else {
    look.style = Style::warrior;
  }
  // Without an entry there is no mesh list to read, so the gear follows from the style alone and
  // the weapon fields keep their defaults.
  if (!e) {
    look.shield = look.style == Style::warrior;
    look.helm = look.style == Style::warrior;
    look.hat = look.style == Style::mage;
    look.hood = look.style == Style::ranger;
    look.cape = true;
    return look;
  }
  // A two-handed axe sets both weapon and big_weapon; the other weapons set only the first.
  look.weapon = lists(e, "1H_Sword") || lists(e, "2H_Staff") || lists(e, "2H_Crossbow") ||
                lists(e, "2H_Axe") || lists(e, "1H_Axe");
  look.big_weapon = lists(e, "2H_Axe");
  look.shield = lists(e, "Badge_Shield");
  look.helm = lists(e, "Knight_Helmet");
  look.hat = lists(e, "Mage_Hat") || lists(e, "Barbarian_Hat");
  look.hood = look.style == Style::ranger;
  look.cape = lists_suffix(e, "_Cape");
  return look;
}

}  // namespace

Avatar::Avatar() : Node("avatar") {}

Avatar::~Avatar() = default;

void Avatar::setup(std::string_view kind_, std::string_view type, const Color& color,
                   const Color& accent) {
  // A second call would add another body and shadow, so it is ignored, even with a different kind
  // or type.
  if (built_) return;
  built_ = true;
  kind = std::string(kind_);
  type_key = std::string(type);
  color_ = color;
  body_ = add<Node>("body");

  const GameData::MobType* mob = kind == "mob" ? GameData::find_mob(type) : nullptr;
  // A mob type missing from the game data keeps the normal size.
  if (kind == "mob") mob_scale_ = mob ? float(mob->scale) : 1.0f;
  const ModelEntry* entry = find_model(type);
  if (entry && type != "ice_crystal") load_model(*entry);
  if (kind == "mob") {
    body_scale_ = mob_scale_;
    body_->set_scale(body_scale_);
  }
  // Covers a type without an entry, the ice crystal, and a load that left no model.
  if (!model_) build_primitive(color, accent);

  shadow_ = add<MeshNode>(
      "shadow", figures::shared_mesh("shadow_disc", [] { return primitives::disc(1.0f, 24); }),
      figures::shadow_material());
  shadow_->cast_shadows = false;
  shadow_->set_position({0.0f, 0.03f, 0.0f});
  // The shadow hangs on the avatar and not on the scaled body, so the scale is applied here again.
  shadow_->set_scale(glm::vec3(SHADOW_RADIUS * body_scale_, 1.0f, SHADOW_RADIUS * body_scale_));
  // Comes last, because it paints parts that must exist by now; a look set before setup takes
  // effect here.
  apply_look();
}

void Avatar::build_primitive(const Color& color, const Color& accent) {
  if (kind != "mob") {
    rig_ = figures::build_hero(*body_, look_for(find_model(type_key), type_key), color, accent);
  } else {
    // An unknown mob becomes a humanoid in the colour passed in.
    const GameData::MobType* mob = GameData::find_mob(type_key);
    const Color own = mob ? rules_color(mob->color) : color;
    const GameData::MobBody kind_of_body = mob ? mob->body : GameData::MobBody::humanoid;
    if (kind_of_body == GameData::MobBody::beast) {
      rig_ = figures::build_beast(*body_, type_key, own);
    } else if (kind_of_body == GameData::MobBody::crystal) {
      rig_ = figures::build_crystal(*body_, own);
    } else {
      rig_ = figures::build_goblin(*body_, own, mob && mob->boss);
    }
  }
  // Swings are turned relative to this rest rotation, so it is saved before any animation touches
  // the weapon.
  if (rig_.weapon) weapon_base_ = rig_.weapon->rotation();
}

// Moves at once: target and current values are both set, so smoothing has no gap left to close and
// no false speed appears.
void Avatar::place(const glm::vec3& pos, float yaw) {
  target_pos = pos;
  target_yaw = yaw;
  yaw_ = wrap_angle(yaw);
  set_position(pos);
  set_rotation(glm::angleAxis(yaw, UP));
}

// ---- looks ---------------------------------------------------------------------------------

void Avatar::set_look(int cape, bool helm) {
  // Every snapshot repeats the look; only a change repaints.
  if (look_applied_ && cape == cape_ && helm == helm_) return;
  // The flag lets the first call through even when its values equal the initial ones.
  look_applied_ = true;
  cape_ = cape;
  helm_ = helm;
  apply_look();
}

void Avatar::apply_look() {
  if (!built_) return;
  if (gear_helm_skin_) gear_helm_skin_->set_visible(helm_);
  if (rig_.headgear) rig_.headgear->set_visible(helm_);
  if (rig_.cape) {
    rig_.cape->set_material(
        figures::plain(figures::cape_color(cape_, color_.darkened(0.2f)), 0.0f, 0.85f));
  }
  if (!model_) return;
  for (std::string_view name : HEADGEAR) {
    // Headgear that the entry does not list is left alone, so putting the helm on cannot reveal a
    // foreign hat.
    if (!lists(entry_, name)) continue;
    auto it = attached_.find(std::string(name));
    if (it != attached_.end()) it->second->set_visible(helm_);
  }
  for (MeshNode* m : model_->mesh_nodes()) {
    if (!ends_with(m->name(), "_Cape")) continue;
    const std::vector<MaterialPtr>& own = own_materials_[m];
    for (size_t i = 0; i < m->surfaces.size(); ++i) {
      MaterialPtr base = i < own.size() ? own[i] : m->surfaces[i].material;
      // Cape 0 or a number beyond the colour table brings back the material the model came with.
      if (cape_ <= 0 || cape_ >= int(GameData::CAPE_COLORS.size())) {
        m->surfaces[i].material = base;
        continue;
      }
      const Color c = figures::cape_color(cape_, color_);
      m->surfaces[i].material = figures::plain(c, 0.0f, 0.85f);
    }
  }
}

void Avatar::set_shield(bool on) {
  if (rig_.bubble) rig_.bubble->set_visible(on);
}

// The shell is built on the first use, so avatars that never have one pay nothing. It is a child
// of the avatar, so its height and size need the body scale.
void Avatar::set_ice_shield(bool on) {
  if (!ice_) {
    if (!on) return;
    ice_ = add<MeshNode>(
        "ice_shell",
        figures::shared_mesh("ice_shell", [] { return primitives::sphere(1.0f, -1.0f, 16, 10); }),
        figures::clear({0.65f, 0.86f, 1.0f, 0.38f}, 0.8f));
    ice_->cast_shadows = false;
    ice_->set_position({0.0f, 1.1f * body_scale_, 0.0f});
    ice_->set_scale(glm::vec3(0.9f, 1.2f, 0.9f) * body_scale_);
  }
  ice_->set_visible(on);
}

float Avatar::top_height() const {
  return kind == "mob" ? 1.8f * mob_scale_ : 1.8f;
}

Color Avatar::trail_color() const {
  // Rarities 0 and 1 share the plain trail; the upper bound keeps the index inside the table.
  if (weapon_rarity >= 2 && weapon_rarity < GameData::RARITY_COUNT) {
    const auto& c = GameData::RARITIES[size_t(weapon_rarity)].color;
    return rules_color(c);
  }
  return TRAIL_PLAIN;
}

std::vector<std::string> Avatar::shown_meshes() const {
  std::vector<std::string> out;
  for (const auto& [name, mesh] : attached_)
    if (mesh->visible()) out.push_back(name);
  return out;
}

// ---- actions -------------------------------------------------------------------------------

void Avatar::play(const AnimRequest& req) {
  if (!model_) return;
  AnimationPlayer& player = model_->animation();
  if (player.play(req.clip, req.blend, req.restart)) return;
  // A model without a run clip walks fast instead, one without a walk clip stands.
  const AnimNames& n = anim_.names();
  if (req.clip == n.run && player.play(std::string(n.walk), req.blend)) return;
  // A missing run clip tries walk and then idle, a missing walk clip goes to idle. Other missing
  // clips have no substitute.
  if (req.clip == n.run || req.clip == n.walk) player.play(std::string(n.idle), req.blend);
}

// Without a model this hands over to swing, and swing calls back only when there is a model, so
// the two cannot loop. A caller that sets only_unlocked gets no primitive swing.
void Avatar::play_action(std::string_view humanoid_clip, bool only_unlocked) {
  if (dead) return;
  if (!model_) {
    if (!only_unlocked) swing();
    return;
  }
  const bool animal = entry_ && entry_->animal;
  // Animals use their own attack clip whatever humanoid clip was asked for.
  std::string clip(animal || humanoid_clip.empty() ? anim_.names().attack : humanoid_clip);
  AnimationPlayer& player = model_->animation();
  if (!player.has(clip)) return;
  // The clip length goes to anim_, which may decline the action by returning nothing.
  if (auto req = anim_.action(clip, player.length(clip), only_unlocked)) play(*req);
}

void Avatar::play_skill(std::string_view skill_key) {
  play_action(skill_anim(skill_key), false);
}

// Only models react to a hit; primitives have no such motion.
void Avatar::play_hit() {
  if (dead) return;
  if (!model_) return;
  AnimationPlayer& player = model_->animation();
  const std::string clip(anim_.names().hit);
  if (!player.has(clip)) return;
  if (auto req = anim_.action(clip, player.length(clip), true)) play(*req);
}

void Avatar::swing() {
  if (dead) return;
  if (model_) {
    play_action(anim_.names().attack, false);
    return;
  }
  // Runs down to 0 in animate_primitive at 3.5 per second, so a swing lasts about 0.29 s. A new
  // call restarts it.
  swing_ = 1.0f;
}

// The given speed counts only while smooth is off; otherwise update measures the speed itself.
void Avatar::animate_speed(double dt, float speed) {
  (void)dt;
  given_speed_ = speed;
}

// Freezes the figure in mid attack, or in idle if there is no attack clip. Call it after setup and
// after choosing the look, since parts added later do not get the material.
void Avatar::make_statue(MaterialPtr material) {
  statue_ = true;
  if (model_) {
    AnimationPlayer& player = model_->animation();
    std::string clip(anim_.names().attack);
    if (!player.has(clip)) clip = std::string(anim_.names().idle);
    if (player.play(clip, 0.0f, true)) {
      player.seek(0.35f);
      player.set_paused(true);
    }
    // Applies the sought pose now, as no later frame will do it.
    model_->update(0.0);
  }
  for_each([&](Node& n) {
    if (auto* m = dynamic_cast<MeshNode*>(&n)) {
      // The shadow keeps its own material, or it would turn into a solid disc.
      if (m != shadow_) m->material_override = material;
    }
  });
  process = false;
}

// ---- mounts --------------------------------------------------------------------------------

Avatar::Mount* Avatar::mount_for(std::string_view wanted) {
  const MountEntry* entry = find_mount(wanted);
  if (!entry) entry = find_mount("horse");
  // Keyed by the entry found, not the name asked for, so all unknown names share one horse figure.
  // Figures stay in the map and are only hidden, which makes remounting cheap.
  const std::string key(entry->kind);
  auto it = mounts_.find(key);
  if (it != mounts_.end()) return &it->second;
  Mount m;
  m.entry = entry;
  m.node = add_mount_figure(*this, entry->kind, &m.model, &m.rig);
  return &(mounts_[key] = m);
}

bool Avatar::mount_has_model() const {
  auto it = mounts_.find(shown_mount_);
  return it != mounts_.end() && it->second.model != nullptr;
}

Node* Avatar::mount_node() const {
  auto it = mounts_.find(shown_mount_);
  return it == mounts_.end() ? nullptr : it->second.node;
}

void Avatar::set_mounted(bool on, std::string_view wanted_kind) {
  std::string wanted;
  if (on) {
    const MountEntry* entry = find_mount(wanted_kind);
    // Resolved before the comparison below, so repeating an unknown name does not count as a
    // change of mount.
    wanted = std::string(entry ? entry->kind : "horse");
  }
  mounted = on;
  if (wanted == shown_mount_) return;
  for (auto& [k, m] : mounts_) m.node->set_visible(false);
  shown_mount_ = wanted;
  mount_kind = wanted;
  // animate_mount no longer runs after dismounting, so the lift, seat height and leg pose it left
  // behind are cleared here.
  if (wanted.empty()) {
    if (rider_) rider_->active = false;
    lift_ = 0.0f;
    body_->set_position({0.0f, 0.0f, 0.0f});
    for (Node* leg : rig_.legs) leg->set_rotation(glm::quat(1, 0, 0, 0));
    return;
  }
  Mount* m = mount_for(wanted);
  m->node->set_visible(true);
  // Only a skeleton can take the rider pose; primitive legs are seated in animate_primitive. The
  // pose is attached once and afterwards switched on and off.
  if (model_ && model_->skeleton().size() > 0) {
    if (!rider_) {
      rider_ = std::make_unique<RiderPose>();
      rider_->attach(model_->skeleton());
    }
    rider_->spread_degrees = m->entry->spread_degrees;
    rider_->active = true;
  }
}

void Avatar::animate_mount(double dt) {
  auto it = mounts_.find(shown_mount_);
  if (it == mounts_.end()) return;
  Mount& m = it->second;
  float target = m.entry->lift;
  // A negative fly_alt means no altitude was given, and the dragon keeps the lift of its entry.
  if (m.entry->kind == "dragon" && fly_alt >= 0.0f) target = fly_alt;
  // Closes a fixed share of the gap per call and snaps within 0.01, so the lift really arrives.
  if (std::abs(target - lift_) > 0.01f) {
    lift_ += (target - lift_) * LIFT_SHARE;
  } else {
    lift_ = target;
  }
  m.node->set_position({0.0f, lift_, 0.0f});
  const float seat = m.model ? m.entry->seat : m.entry->primitive_seat;
  // Set outright each frame, so the bob that animate_primitive adds later does not pile up.
  body_->set_position({0.0f, seat + lift_, 0.0f});

  const float s = speed_;
  if (m.model) {
    const char* clip = s > m.entry->run_speed ? "run" : (s > 0.4f ? "walk" : "idle");
    m.model->animation().play(clip, 0.2f);
    return;
  }
  const bool moving = s > 0.4f;
  // Legs move faster with speed up to a limit: speed 3 gives 7 radians per second, 10 and above
  // give 14.
  if (moving) mount_phase_ += float(dt) * std::min(14.0f, 4.0f + s);
  for (size_t i = 0; i < m.rig.legs.size(); ++i) {
    // The offsets are 0, PI, PI and 2 PI for legs 0 to 3, so 0 and 3 swing together against 1 and
    // 2, as in a trot.
    float phase = mount_phase_ + ((i % 2) ? PI : 0.0f) + (i >= 2 ? PI : 0.0f);
    float a = moving ? 0.5f * std::sin(phase) : 0.0f;
    m.rig.legs[i]->set_rotation(glm::angleAxis(a, SIDEWAYS));
  }
  // Wings beat while airborne or moving, and rest half folded on the ground.
  const bool airborne = lift_ > 0.5f;
  // Wings follow scene time; outside a scene they hold still.
  const float t = float(scene() ? scene()->time() : 0.0);
  for (size_t i = 0; i < m.rig.wings.size(); ++i) {
    float side = i == 0 ? 1.0f : -1.0f;
    // Only the lift picks the beat. Grounded wings sway between -0.5 and -0.2 radians, airborne
    // ones between -0.55 and 0.55.
    float beat = airborne ? 0.55f * std::sin(t * 5.0f) : 0.15f * std::sin(t * 1.5f) - 0.35f;
    m.rig.wings[i]->set_rotation(glm::angleAxis(side * beat, FORWARD));
  }
}

// ---- per frame -----------------------------------------------------------------------------

void Avatar::update(double dt) {
  Node::update(dt);
  if (!built_ || statue_) return;
  const float fdt = float(dt);
  if (smooth) {
    const glm::vec3 pos = position();
    const glm::vec3 next = pos + (target_pos - pos) * approach(fdt, SMOOTH_RATE);
    // Height is left out, so rising or falling alone does not start a walk.
    const glm::vec2 moved(next.x - pos.x, next.z - pos.z);
    // A frame without time would divide by zero.
    speed_ = fdt > 0.0f ? glm::length(moved) / fdt : 0.0f;
    set_position(next);
  } else {
    speed_ = given_speed_;
  }
  // Wrapping the difference turns the short way round: from 3.0 to -3.0 the raw gap of -6.0
  // becomes about 0.28.
  yaw_ = wrap_angle(yaw_ + wrap_angle(target_yaw - yaw_) * approach(fdt, TURN_RATE));
  set_rotation(glm::angleAxis(yaw_, UP));
  // Must run before animate_primitive, which reads the seat height from the body.
  if (mounted && !shown_mount_.empty()) animate_mount(dt);
  update_gear(dt);
  if (model_) {
    animate_model(dt);
  } else {
    animate_primitive(dt);
  }
}

void Avatar::animate_model(double dt) {
  // A dead rider is reported as not riding.
  if (auto req = anim_.frame(dt, speed_, dead, mounted && !dead)) play(*req);
  swing_cape(float(dt));
}

void Avatar::swing_cape(float dt) {
  CapeSwing& c = cape_swing_;
  if (!c.node) return;
  // While riding or dead the target is 0, so the cape sinks back to rest.
  const bool moving = !dead && !(mounted && !shown_mount_.empty());
  const float pace = moving ? std::clamp(speed_ / CAPE_FULL_SPEED, 0.0f, 1.0f) : 0.0f;
  c.lift += (pace * CAPE_LIFT - c.lift) * approach(dt, 5.0f);
  c.phase += dt * (4.0f + 1.2f * speed_);
  // It only swings away from the back, never into it.
  const float angle = std::max(0.0f, c.lift * (1.0f + 0.15f * std::sin(c.phase)));
  // Restores the exact rest matrix once the swing is too small to see.
  if (angle < 1e-4f) {
    c.node->set_local_matrix(c.rest);
    return;
  }
  // Read from right to left: the pivot moves to the origin, the cape turns, the pivot moves back,
  // and the rest pose applies last. Starting from rest each time prevents drift.
  c.node->set_local_matrix(c.rest * glm::translate(glm::mat4(1.0f), c.pivot) *
                           glm::rotate(glm::mat4(1.0f), angle, SIDEWAYS) *
                           glm::translate(glm::mat4(1.0f), -c.pivot));
}

void Avatar::animate_primitive(double dt) {
  const float fdt = float(dt);
  const float k = approach(fdt, 8.0f);
  // Death eases the body over by a quarter turn and down by 0.2; both ease back if dead is
  // cleared.
  tip_ += ((dead ? 0.5f * PI : 0.0f) - tip_) * k;
  sink_ += ((dead ? -0.2f : 0.0f) - sink_) * k;
  const bool riding = mounted && !shown_mount_.empty();
  const bool moving = speed_ > 0.5f && !dead && !riding;
  if (moving) walk_phase_ += 10.0f * fdt;
  // The stride fades between 0 and 1, so legs settle when walking stops instead of snapping
  // straight.
  stride_ += ((moving ? 1.0f : 0.0f) - stride_) * k;
  for (size_t i = 0; i < rig_.legs.size(); ++i) {
    if (riding) {
      // Seated: thighs forward and spread to both sides of the mount.
      const float side = (i % 2) ? -1.0f : 1.0f;
      const float spread = glm::radians(mount_for(shown_mount_)->entry->spread_degrees);
      // The right-hand rotation applies first: the thigh swings forward by about 63 degrees, then
      // out to its side.
      rig_.legs[i]->set_rotation(glm::angleAxis(side * spread, FORWARD) *
                                 glm::angleAxis(-1.1f, SIDEWAYS));
      continue;
    }
    float phase = walk_phase_ + ((i % 2) ? PI : 0.0f) + (i >= 2 ? PI : 0.0f);
    rig_.legs[i]->set_rotation(glm::angleAxis(0.6f * stride_ * std::sin(phase), SIDEWAYS));
  }
  // The absolute sine gives two rises per leg cycle, one for each step, of at most 0.08.
  const float bob = std::abs(std::sin(walk_phase_)) * 0.08f * stride_;
  glm::vec3 at = body_->position();
  // On foot the base is the ground; keeping last frame's height would add the bob again and again.
  if (!riding) at.y = 0.0f;
  body_->set_position({0.0f, at.y + bob + sink_, 0.0f});
  body_->set_rotation(glm::angleAxis(tip_, FORWARD));
  if (swing_ > 0.0f) swing_ = std::max(0.0f, swing_ - 3.5f * fdt);
  if (rig_.weapon) {
    // The sine is 0 at both ends of the swing and reaches 1.6 radians at swing_ 0.5, so the weapon
    // starts and ends at its rest rotation.
    rig_.weapon->set_rotation(weapon_base_ *
                              glm::angleAxis(-std::sin(swing_ * PI) * 1.6f, SIDEWAYS));
  }
}

}  // namespace wz
