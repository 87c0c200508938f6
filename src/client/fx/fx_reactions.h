#pragma once
// What the game's events look like: a skill's projectiles, circles, rings and sparks, the
// sparks of a monster's blow, a level-up's light column, the bosses' telegraphs (warning and
// fire circles, stomp, shield, veil mark and burst, song, phase) and the small glows of the
// hero's own doings (runes, cards, a new skill, mounting, a new look, potions, gathering,
// picking up, the shrine). A burst plays only where the camera sees it: nobody watches
// sparks behind their back, and a scene full of heroes should not pay for them. What warns
// of damage to come (telegraphs, marks, fire) plays whenever its place is known, since the
// camera may turn to it before it lands. The effects go under the node `parent` answers (the
// game's world node), or on the figure they follow.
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

  void on_cast(const EventOf<EventType::cast>& e);
  void on_mhit(const EventOf<EventType::mhit>& e);
  void on_levelup(const EventOf<EventType::levelup>& e);
  void on_warn(const EventOf<EventType::warn>& e);
  void on_burn(const EventOf<EventType::burn>& e);
  void on_phase(const EventOf<EventType::phase>& e);
  void on_stomp(const EventOf<EventType::stomp>& e);
  void on_shield(const EventOf<EventType::shield>& e);
  void on_veilmark(const EventOf<EventType::veilmark>& e);
  void on_veilburst(const EventOf<EventType::veilburst>& e);
  void on_song(const EventOf<EventType::song>& e);
  void on_rune(const EventOf<EventType::rune>& e);
  void on_card(const EventOf<EventType::card>& e);
  void on_learned(const EventOf<EventType::learned>& e);
  void on_mount(const EventOf<EventType::mount>& e);
  void on_look(const EventOf<EventType::look>& e);
  void on_potion(const EventOf<EventType::potion>& e);
  void on_gather(const EventOf<EventType::gather>& e);
  void on_pickup(const EventOf<EventType::pickup>& e);
  void on_shrine(const EventOf<EventType::shrine>& e);

  static constexpr Color SONG_VIOLET{0.7f, 0.5f, 1.0f};
  static constexpr Color CARD_GOLD{1.0f, 0.85f, 0.4f};
  // How far past its point an effect may reach and still be worth drawing.
  static constexpr float VIEW_MARGIN = 2.5f;

  // How long a projectile flies between two points: distance / 40 m/s, within [0.12, 0.4] s.
  static float bolt_time(const glm::vec3& from, const glm::vec3& to);

 private:
  void skill_effects(std::string_view skill, const glm::vec3& ground, Node& parent, Avatar* caster,
                     Avatar* target);
  // The monster attack presentation: by the boss's hit style, else by the body kind.
  void monster_blow(Node& parent, const Avatar& mob, const Avatar& hero);
  // The figure when the camera sees the sphere of `reach` around it (from its feet to 2 m up).
  Avatar* seen(Avatar* figure, float reach = 0.0f) const;
  bool seen_at(const glm::vec3& point, float reach = 0.0f) const;

  const GameView& view_;
  Parent parent_;
};

}  // namespace wz
