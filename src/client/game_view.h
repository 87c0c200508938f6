#pragma once
// What a presentation component (HUD, panels, effects, sound, figures) may read of the game:
// the own hero, the figures by id, the place, the last own record and inventory, the camera.
// It changes nothing of the game's state; the figures it hands out are the scene's, so a
// component may animate them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/record.h"
#include "core/vec2.h"

namespace wz {

class Avatar;
class Camera;
class Game;
class Node;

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

  // The own hero's figure (for the own id) or another hero's in view; null when none.
  Avatar* hero_figure(int64_t id) const;
  // A monster's figure in view; null when none.
  Avatar* monster_figure(int64_t id) const;
  // Whether a sphere around a world point shows in the camera's picture.
  bool in_view(const glm::vec3& point, float radius) const;
  // The marker of a gather spot by its id; null for an id the world has no spot for.
  Node* gather_node(int64_t spot) const;

 private:
  const Game& game_;
};

}  // namespace wz
