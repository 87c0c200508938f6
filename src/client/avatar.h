#pragma once
// The 3D figure of every living thing: heroes, NPCs and monsters. It loads the rigged model of
// its type from assets/ (or builds a figure from primitives when the model is missing), tints
// it, chooses its animations, glides toward the positions the snapshots deliver, carries a horse
// or a dragon with a seated rider pose, and shows cape, helm, shield bubble and ice shell. The
// gear look (weapons by base and rarity, armour, pieces, bond ring, set motes, weapon glow) hangs
// on set_gear / set_rune_glow.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "client/avatar_anim.h"
#include "client/avatar_figures.h"
#include "client/figures/gear_style.h"
#include "engine/color.h"
#include "engine/material.h"
#include "engine/scene.h"

namespace wz {

class ModelNode;
class MeshNode;
class ParticleEmitter;
class RiderPose;

class Avatar : public Node {
 public:
  struct ModelEntry {
    std::string_view type;
    std::string_view model;                   // under assets/
    std::array<std::string_view, 4> shows{};  // bone-attached meshes kept visible, weapon first
    std::string_view hand_weapon{};
    std::array<float, 3> tint{1.0f, 1.0f, 1.0f};
    bool tinted = false;
    bool animal = false;
    float scale = 1.0f;
    float saturation = 1.0f;
  };
  struct MountEntry {
    std::string_view kind;
    std::string_view model;
    glm::vec3 scale;
    float seat;            // rider height on the model
    float primitive_seat;  // rider height on the primitive mount
    float spread_degrees;
    float lift;
    float run_speed;
  };

  static const std::vector<ModelEntry>& models();
  static const ModelEntry* find_model(std::string_view type);
  static const MountEntry* find_mount(std::string_view kind);
  // Headgear the helm switch shows or hides.
  static constexpr std::array<std::string_view, 2> HEADGEAR = {"Knight_Helmet", "Mage_Hat"};
  static constexpr float SMOOTH_RATE = 12.0f;
  static constexpr float TURN_RATE = 14.0f;
  static constexpr float LIFT_SHARE = 0.04f;  // of the remaining lift, per frame
  static constexpr float SHADOW_RADIUS = 0.6f;
  // How far a cape lifts behind a running figure (radians at CAPE_FULL_SPEED and above).
  static constexpr float CAPE_LIFT = 0.55f;
  static constexpr float CAPE_FULL_SPEED = 7.0f;
  static constexpr Color TRAIL_PLAIN{1.0f, 0.93f, 0.78f};
  // Beyond this camera distance a model's meshes that have a low-detail copy ("<name>_LOD1")
  // are drawn as that copy: about half the triangles, where a figure is a few dozen pixels tall.
  static constexpr float LOD_DISTANCE = 15.0f;
  static constexpr std::string_view LOD_SUFFIX = "_LOD1";

  // Folder the models are read from; assets/ of the resource folder unless set (tests).
  static void set_asset_dir(const std::string& dir);
  static std::string asset_path(std::string_view relative);
  // The model file for a table path: the path itself, or the same name as .gltf / .glb.
  static std::string find_asset(std::string_view relative);
  // Drops shared meshes, materials and cached models (before the GL context goes away).
  static void release_shared();
  // Pairs each mesh of a model with its low-detail copy: a skinned one ends at LOD_DISTANCE and
  // its copy starts there; a rigid one takes its copy in as the far mesh of its own surfaces (the
  // copy's node goes); a copy without its full mesh stays hidden.
  static void use_low_detail(ModelNode& model);
  // A mesh name without the low-detail suffix (what the gear and shadow rules look at).
  static std::string_view full_detail_name(std::string_view mesh_name);

  Avatar();
  ~Avatar() override;

  // ---- figure state the game view reads and writes ----
  std::string kind;      // "player", "npc" or "mob"
  std::string type_key;  // class key, NPC model key or monster type
  std::string display_name;
  int level = 1;
  int hp = 0, max_hp = 0;
  bool dead = false;
  bool in_combat = false;
  glm::vec3 target_pos{0.0f};
  float target_yaw = 0.0f;
  bool smooth = true;
  int weapon_rarity = -1;
  bool mounted = false;
  std::string mount_kind;
  float fly_alt = -1.0f;

  // Builds the figure once (a second call does nothing).
  void setup(std::string_view kind, std::string_view type_key, const Color& color,
             const Color& accent = colors::WHITE);
  // Gear look array and weapon glow; repeated equal values change nothing.
  void set_gear(const json& gear_look);
  void set_look(int cape, bool helm);
  void set_rune_glow(int strength, std::string_view kind);
  void set_mounted(bool on, std::string_view kind = "horse");
  void set_shield(bool on);
  void set_ice_shield(bool on);
  void play_skill(std::string_view skill_key);
  void play_hit();
  void swing();
  // For a figure its owner moves directly: the speed that drives walk and run this frame.
  void animate_speed(double dt, float speed);
  // Freezes the figure in a pose with one material; it no longer updates.
  void make_statue(MaterialPtr material);
  float top_height() const;
  Color trail_color() const;

  // A standing mount figure (the stable's horse): the model of the mount table scaled like a
  // ridden one and playing its idle clip, or the primitive mount. Answers the node and, when the
  // model was found, its model node.
  static Node* add_mount_figure(Node& parent, std::string_view kind, ModelNode** model = nullptr,
                                FigureRig* rig = nullptr);

  // Puts the figure at a place and facing at once (no gliding).
  void place(const glm::vec3& pos, float yaw);

  // ---- what tests and the preview look at ----
  bool has_model() const { return model_ != nullptr; }
  ModelNode* model() const { return model_; }
  Node* body() const { return body_; }
  float yaw() const { return yaw_; }
  float speed() const { return speed_; }
  float lift() const { return lift_; }
  float body_scale() const { return body_scale_; }
  bool mount_has_model() const;
  Node* mount_node() const;
  const AvatarAnimator& animator() const { return anim_; }
  const FigureRig& rig() const { return rig_; }
  Node* ice_shell() const { return ice_; }
  bool statue() const { return statue_; }
  // A primitive figure's weapon swing: 1 as it starts, decaying to 0.
  float swing_amount() const { return swing_; }
  int cape() const { return cape_; }
  bool helm() const { return helm_; }
  const json& gear() const { return gear_; }
  // The visible bone-attached meshes of a model, by name.
  std::vector<std::string> shown_meshes() const;
  // The worn pieces (slot pieces by name, class pieces by file) and the skinned meshes that carry
  // them (those that follow the helm apart), the bond ring, set motes and the weapon glow.
  const std::vector<std::string>& gear_parts() const { return gear_parts_; }
  MeshNode* gear_skin() const { return gear_skin_; }
  MeshNode* gear_helm_skin() const { return gear_helm_skin_; }
  Node* bond_ring() const { return bond_ring_; }
  ParticleEmitter* set_motes() const { return set_motes_; }
  MeshNode* weapon_mesh() const { return weapon_mesh_; }
  MeshNode* glowing_weapon() const { return glow_on_; }
  ParticleEmitter* weapon_glow() const { return glow_fx_; }

  void update(double dt) override;

 private:
  struct Mount {
    Node* node = nullptr;
    ModelNode* model = nullptr;
    FigureRig rig;
    const MountEntry* entry = nullptr;
  };
  bool load_model(const ModelEntry& entry);
  void build_primitive(const Color& color, const Color& accent);
  void apply_tint(const ModelEntry& entry);
  void play(const AnimRequest& req);
  void play_action(std::string_view humanoid_clip, bool only_unlocked);
  void animate_model(double dt);
  void swing_cape(float dt);
  void animate_primitive(double dt);
  void animate_mount(double dt);
  Mount* mount_for(std::string_view kind);
  void apply_look();
  // Gear look (figures/avatar_gear.cpp).
  MeshNode* weapon_named(const std::string& name);
  void apply_weapon(const GearStyle::Plan& plan);
  void apply_armor(const GearStyle::Plan& plan, int rarity);
  void apply_pieces(const GearStyle::Plan& plan);
  void apply_bond(const std::string& kind, const std::optional<Color>& color);
  void apply_set(const std::string& key, const std::optional<Color>& color);
  void clear_glow();
  void update_gear(double dt);
  static void release_gear_shared();

  Node* body_ = nullptr;
  ModelNode* model_ = nullptr;
  const ModelEntry* entry_ = nullptr;
  MeshNode* shadow_ = nullptr;
  Node* ice_ = nullptr;
  FigureRig rig_;
  std::map<std::string, MeshNode*> attached_;  // bone-attached meshes by name
  std::map<MeshNode*, std::vector<MaterialPtr>> own_materials_;
  // The model's cape, hung from its top edge: it lifts behind a moving figure and sways with
  // the stride (rest: its place in the model).
  struct CapeSwing {
    MeshNode* node = nullptr;
    glm::mat4 rest{1.0f};
    glm::vec3 pivot{0.0f};
    float lift = 0.0f;
    float phase = 0.0f;
  };
  CapeSwing cape_swing_;
  MeshNode* weapon_mesh_ = nullptr;
  MeshNode* default_weapon_ = nullptr;  // the first listed mesh the model has
  std::vector<std::string> extra_weapons_;
  std::string pieces_key_;
  std::vector<std::string> gear_parts_;
  MeshNode* gear_skin_ = nullptr;
  MeshNode* gear_helm_skin_ = nullptr;
  Node* bond_ring_ = nullptr;
  std::string bond_kind_;
  float bond_turn_ = 0.0f;
  ParticleEmitter* set_motes_ = nullptr;
  std::string set_key_;
  MeshNode* glow_on_ = nullptr;
  ParticleEmitter* glow_fx_ = nullptr;
  AvatarAnimator anim_;
  std::unique_ptr<RiderPose> rider_;
  std::map<std::string, Mount> mounts_;
  std::string shown_mount_;
  Color color_ = colors::WHITE;
  bool built_ = false;
  bool statue_ = false;
  float yaw_ = 0.0f;
  float speed_ = 0.0f;
  float given_speed_ = 0.0f;
  float lift_ = 0.0f;
  float body_scale_ = 1.0f;
  float mob_scale_ = 1.0f;
  // Primitive animation.
  float walk_phase_ = 0.0f;
  float stride_ = 0.0f;
  glm::quat weapon_base_{1.0f, 0.0f, 0.0f, 0.0f};
  float swing_ = 0.0f;
  float tip_ = 0.0f;
  float sink_ = 0.0f;
  float mount_phase_ = 0.0f;
  int cape_ = 0;
  bool helm_ = true;
  bool look_applied_ = false;
  json gear_;
  int glow_strength_ = 0;
  std::string glow_kind_;
};

}  // namespace wz
