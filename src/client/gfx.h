#pragma once
// The three graphics levels that trade picture quality for speed: render scale of the 3D
// picture, view distance of scenery, sun shadows, ground cover and a frame cap. One Gfx object
// per client; the level is stored in the settings file (section "gfx", key "level").
//
// Scenery distances and ground cover are set through the world builder's scale_scenery.
//
// The login screen calms the world behind it with its own flag (set_calm): while calm, the frame
// rate is capped at CALM_FPS and the render scale at CALM_RENDER_SCALE whatever level is in
// force; lifting the flag restores the level's own cap and scale.
#include <array>
#include <string_view>

namespace wz {

class Scene;
class Renderer;
class FrameLoop;
class Settings;

struct GfxLevel {
  int level = 2;
  std::string_view name;
  float render_scale = 1.0f;
  float view_factor = 1.0f;
  float shadow_distance = 60.0f;  // 0: no sun shadows
  int fps_cap = 0;                // 0: uncapped
};

class Gfx {
 public:
  static constexpr int LEVELS = 3;
  static constexpr std::array<std::string_view, LEVELS> NAMES = {"Niedrig", "Mittel", "Hoch"};
  static constexpr std::array<float, LEVELS> RENDER_SCALE = {0.6f, 0.75f, 1.0f};
  static constexpr std::array<float, LEVELS> VIEW_FACTOR = {0.55f, 0.8f, 1.0f};
  static constexpr std::array<float, LEVELS> SHADOW_DIST = {0.0f, 35.0f, 60.0f};
  static constexpr std::array<int, LEVELS> FPS_CAP = {30, 0, 0};
  static constexpr int CALM_FPS = 30;
  static constexpr float CALM_RENDER_SCALE = 0.75f;

  static constexpr const char* SECTION = "gfx";
  static constexpr const char* KEY = "level";

  static int clamp_level(long long lvl);
  // The parameters of a level (clamped to 0-2).
  static GfxLevel params(long long lvl);
  // "Mittel" on phones and tablets, else "Hoch".
  static int default_level(bool mobile);
  // The stored level (clamped), or the default when none is stored.
  static int saved_level(const Settings& settings, bool mobile);

  // What apply() and set_calm() act on; any pointer may be null (tests, start-up order).
  struct Target {
    Scene* scene = nullptr;
    Renderer* renderer = nullptr;
    FrameLoop* loop = nullptr;
    Settings* settings = nullptr;
  };
  void set_target(const Target& t) { target_ = t; }
  const Target& target() const { return target_; }

  // Applies a level (clamped) and stores it: render scale, sun shadows, scenery distances and
  // ground cover, frame cap.
  void apply(long long lvl);
  // Applies only the scenery part to a scene (chunks built after apply() call it again).
  static void apply_scenery(Scene& scene, const GfxLevel& level);

  void set_calm(bool on);
  bool calm() const { return calm_; }

  // The level in force, -1 before the first apply().
  int level() const { return level_; }
  // How often a level was applied so far (tells whose choice the level in force is).
  int applied() const { return applied_; }
  // The frame cap of the level in force (level 0's before the first apply()).
  int fps_cap() const;
  // What the frame loop and renderer get given the calm flag.
  int effective_fps_cap() const;
  float effective_render_scale() const;

 private:
  void push_limits();
  Target target_;
  int level_ = -1;
  int applied_ = 0;
  bool calm_ = false;
};

}  // namespace wz
