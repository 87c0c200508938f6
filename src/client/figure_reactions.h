#pragma once
// How the figures answer what happens to them: a caster plays its skill's motion, a monster
// struck by a skill loses the shown life at once (the next snapshot corrects it) and flinches, a
// monster that strikes a hero swings and the hero flinches; a boss swings as it telegraphs, stomps
// and starts its song, and the own hero swings at what it gathers.
#include "client/event_bus.h"
#include "client/game_view.h"

namespace wz {

class FigureReactions {
 public:
  explicit FigureReactions(const GameView& view) : view_(view) {}
  void subscribe(EventBus& bus);

  void on_cast(const EventOf<EventType::cast>& event);
  void on_mhit(const EventOf<EventType::mhit>& event);
  // The monster of that id swings.
  void swing_monster(int64_t mob) const;

 private:
  const GameView& view_;
};

}  // namespace wz
