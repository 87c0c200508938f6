#pragma once
// What the game's events sound like: skill casts by kind, a monster's blow on the own hero or
// another, level-ups, loot, potions, gathering, pickups, cards, the trainer, the daily task,
// mounting, the shrine and the bosses' mechanics. Positional sounds play at the figure or the
// ground point the event names and are skipped when that figure is out of view; the rest play
// flat. Zone and dungeon changes, footsteps, deaths and loot appearing are the game view's own.
#include <functional>
#include <string_view>

#include <glm/vec3.hpp>

#include "client/event_bus.h"
#include "client/game_view.h"

namespace wz {

class SoundReactions {
 public:
  // (name, world point or none, volume in dB)
  using Play = std::function<void(std::string_view name, const glm::vec3* at, float db)>;
  static constexpr float OTHERS_DB = -6.0f;  // what other heroes do is a little quieter
  static constexpr float MELEE_HIT_RANGE = 4.0f;

  SoundReactions(const GameView& view, Play play) : view_(view), play_(std::move(play)) {}
  void subscribe(EventBus& bus);

  // The sound a skill makes at its caster.
  static std::string_view cast_sound(std::string_view skill);

  void on_cast(const json& e);
  void on_mhit(const json& e);
  void on_gather(const json& e);
  void on_shrine(const json& e);

 private:
  // At the hero's figure (0 dB for the own hero, `others_db` for another); nothing without one.
  void at_hero(int64_t pid, std::string_view name, float own_db, float others_db);
  void at_monster(int64_t mob, std::string_view name, float db);
  void at_ground(double x, double z, std::string_view name, float db);
  void flat(std::string_view name) { play_(name, nullptr, 0.0f); }

  const GameView& view_;
  Play play_;
};

}  // namespace wz
