#pragma once
// What a presentation component (HUD, panels, effects, sound, figures) may read of the game:
// the own hero, the figures by id, the place, the last own record and inventory, the camera.
// It changes nothing of the game's state; the figures it hands out are the scene's, so a
// component may animate them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/record.h"
#include "core/vec2.h"
#include "engine/color.h"

namespace wz {

class Avatar;
class Camera;
class Game;
class GatherMarker;
class LootMarker;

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

class GameView {
 public:
  explicit GameView(const Game& game) : game_(game) {}

  bool playing() const;
  int64_t my_id() const;
  const std::string& my_name() const;
  const std::string& my_class() const;
  Vec2 my_pos() const;
  int zone() const;
  // -1 in the open world.
  int dungeon_slot() const;
  int64_t target_id() const;
  // The last snapshot's own record and the last `inv` event.
  const json& own_record() const;
  const json& inventory() const;
  const std::vector<std::string_view>& skill_bar() const;
  double clock() const;
  const Camera& camera() const;
  // The camera's turn around the own hero, radians (the minimap turns with it).
  float camera_yaw() const;

  // The own hero's figure; null before the first start.
  Avatar* own_figure() const;

  // The own hero's figure (for the own id) or another hero's in view; null when none.
  Avatar* hero_figure(int64_t id) const;
  // A monster's figure in view; null when none.
  Avatar* monster_figure(int64_t id) const;
  // Every other hero's and every monster's figure in view, by id.
  const std::map<int64_t, Avatar*>& hero_figures() const;
  const std::map<int64_t, Avatar*>& monster_figures() const;
  // The own ground loot in view by ground id, and the gathering spots by spot id.
  const std::map<int64_t, LootMarker*>& loot() const;
  const std::vector<GatherMarker*>& gather_spots() const;
  // This frame's name plates, in drawing order.
  std::vector<OverlayEntry> overlay_entries() const;
  // Whether a sphere around a world point shows in the camera's picture.
  bool in_view(const glm::vec3& point, float radius) const;

 private:
  const Game& game_;
};

}  // namespace wz
