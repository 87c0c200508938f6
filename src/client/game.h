#pragma once
// The client's 3D game view: the world scene and its camera, the NPC figures at their places,
// the decorative horse at the stable, the own hero's figure and the figures of others. Built
// once at start-up so the world stands behind the login screen while the camera circles the
// village; `start` places the own hero at the welcome position and sets the view playing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/record.h"
#include "core/vec2.h"
#include "engine/camera.h"
#include "engine/color.h"
#include "engine/scene.h"

namespace wz {

class Avatar;
class Font;

// A name plate the game view hands to whoever draws the overlay.
struct OverlayEntry {
  glm::vec3 pos{0.0f};
  std::string name;
  Color color = colors::WHITE;
  bool show_bar = false;
  float frac = 1.0f;
  Color bar_color = colors::WHITE;
  bool selected = false;
};

class Game {
 public:
  static constexpr float CAM_MIN_DIST = 7.0f;
  static constexpr float CAM_MAX_DIST = 18.0f;
  static constexpr float AUTO_TARGET_RANGE = 18.0f;
  static constexpr float FOV_DEGREES = 55.0f;
  static constexpr float FAR_PLANE = 260.0f;
  static constexpr float CALM_FAR_PLANE = 180.0f;
  static constexpr float CAM_PITCH_MIN = 0.3f, CAM_PITCH_MAX = 1.25f;
  static constexpr float NPC_LABEL_HEIGHT = 2.7f;
  static constexpr Color NPC_LABEL_COLOR{1.0f, 0.85f, 0.35f};
  static constexpr Color NO_SECONDARY_ACCENT{0.8f, 0.7f, 0.45f};
  // Beside the stable master.
  static constexpr Vec2 HORSE_OFFSET{1.8, -2.2};
  static constexpr float HORSE_YAW = -0.4f;

  struct NpcDef {
    std::string_view field;  // the game view's name for it ("" for the trainer)
    std::string_view model;
    std::string_view name;
    Vec2 pos;
    float yaw;
    Color body, trim;
    bool quest_giver;
  };
  static const std::array<NpcDef, 15>& npc_table();

  // The world under the view's root; the real one is the world builder's, tests pass a small
  // stand-in.
  using WorldBuild = std::function<void(Scene&, Node& root)>;
  // Zone mood switch (the world builder's), called by start with the hero's zone.
  using ZoneMood = std::function<void(int zone)>;

  // A plain stand-in world: the terrain heights in grass colours under a sky and sun.
  static void plain_world(Scene& scene, Node& root);

  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up: the world, the camera, the NPC figures and the horse.
  void build(const WorldBuild& world, Font* font = nullptr);
  void set_zone_mood(ZoneMood fn) { zone_mood_ = std::move(fn); }

  // The welcome: places the own hero and sets the view playing.
  void start(int64_t id, const json& data);
  // Connection lost: back to the menu orbit (figures stay until the next start replaces them).
  void stop();
  // Once per frame: menu orbit while not playing, else the own figure and the camera; then the
  // scene's own updates.
  void update(double dt);
  // The own record of a snapshot: the sequence number decides whether the server's position is
  // taken over.
  void on_snapshot(const json& snapshot);

  // The 3D point on the terrain at (x, z).
  static glm::vec3 ground(double x, double z);
  static glm::vec3 ground(Vec2 p) { return ground(p.x, p.z); }
  // Where the menu orbit puts the camera after `clock` seconds, and what it looks at.
  static glm::vec3 orbit_position(double clock);
  static constexpr glm::vec3 ORBIT_TARGET{0.0f, 3.0f, 0.0f};
  // The camera's yaw when a hero enters at `pos`: 0 (behind the hero on the +z side), or, within
  // GATE_CLEAR of a region gate, turned so the camera stands away from the gate's walls.
  static float start_camera_yaw(Vec2 pos);
  static constexpr double GATE_CLEAR = 20.0;
  // How far the camera may stand from the focus along its direction before terrain or an
  // obstacle hides the hero (at least 2 m).
  static float unblocked_distance(const glm::vec3& focus, float yaw, float pitch, float wanted);

  // Name plates of the NPCs (the HUD adds heroes, monsters and the rest).
  std::vector<OverlayEntry> overlay_entries() const;

  Scene& scene() { return scene_; }
  Camera& camera() { return camera_; }
  Node& root() { return *root_; }
  Avatar* npc_figure(std::string_view field) const;
  const std::vector<Avatar*>& npc_figures() const { return npc_list_; }
  Node* horse() const { return horse_; }

  // ---- state read by the other parts of the client ----
  bool playing = false;
  int64_t my_id = 0;
  std::string my_name, my_cls = "warrior", my_sec;
  std::vector<std::string_view> skill_bar;
  Avatar* me = nullptr;
  Vec2 me_pos{};
  float me_yaw = 0.0f;
  int64_t seq = 0;
  json last_me;
  std::map<int64_t, Avatar*> players;
  std::map<int64_t, Avatar*> mobs;
  int64_t target_id = 0;
  int zone = 0;
  float cam_yaw = 0.0f;
  float cam_pitch = 0.5f;
  float cam_dist = 11.0f;
  double menu_clock = 0.0;
  int starts = 0;

 private:
  void build_npcs(Font* font);
  void follow_camera(double dt, bool jump);

  Scene scene_;
  Camera camera_;
  Node* root_ = nullptr;
  Node* figures_ = nullptr;
  Node* horse_ = nullptr;
  std::map<std::string, Avatar*, std::less<>> npcs_;
  std::vector<Avatar*> npc_list_;
  ZoneMood zone_mood_;
  bool camera_placed_ = false;
};

}  // namespace wz
