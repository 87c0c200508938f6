#pragma once
// What the game's events look like: a skill's projectiles, circles, rings and sparks, the
// sparks of a monster's blow, a level-up's light column and the bosses' warning and fire
// circles. An effect that belongs to a figure plays only while that figure is in view; the
// effects go under the node `parent` answers (the game's world node).
#include <functional>

#include <glm/vec3.hpp>

#include "client/event_bus.h"
#include "client/game_view.h"
#include "engine/color.h"

namespace wz {

class Avatar;
class Node;

class FxReactions {
 public:
  using Parent = std::function<Node*()>;
  static constexpr Color LEVEL_GOLD{1.0f, 0.82f, 0.35f};
  static constexpr Color PHASE_VIOLET{0.6f, 0.2f, 0.9f};
  static constexpr Color BLOW_SPARKS{1.0f, 0.35f, 0.2f};

  FxReactions(const GameView& view, Parent parent) : view_(view), parent_(std::move(parent)) {}
  void subscribe(EventBus& bus);

  void on_cast(const json& e);
  void on_mhit(const json& e);
  void on_levelup(const json& e);
  void on_warn(const json& e);
  void on_burn(const json& e);
  void on_phase(const json& e);

  // How long a projectile flies between two points: distance / 40 m/s, within [0.12, 0.4] s.
  static float bolt_time(const glm::vec3& from, const glm::vec3& to);

 private:
  void skill_effects(std::string_view skill, const json& e, Node& parent, Avatar* caster,
                     Avatar* target);
  // The monster attack presentation: by the boss's hit style, else by the body kind.
  void monster_blow(Node& parent, const Avatar& mob, const Avatar& hero);

  const GameView& view_;
  Parent parent_;
};

}  // namespace wz
