/*
 * Turns events into motions and shown life on the figures. Each subscribed lambda finds its figure
 * by id through the view; an id that yields null is passed over. Cast hits go through each_hit,
 * which filters the pairs, and strike, which applies them.
 */
#include "client/figure_reactions.h"

#include <algorithm>

#include "client/avatar.h"

namespace wz {

namespace {

// Each [id, damage] pair with damage above 0 whose figure is in view.
template <typename Find, typename Fn>
void each_hit(const json& pairs, Find find, Fn fn) {
  // A missing list arrives here as null and simply means no hits.
  if (!pairs.is_array()) return;
  for (const json& pair : pairs) {
    if (!pair.is_array() || pair.size() < 2) continue;
    const int64_t damage = to_int(pair[1]);
    if (damage <= 0) continue;
    if (Avatar* a = find(to_int(pair[0]))) fn(*a, damage);
  }
}

void strike(Avatar& a, int64_t damage) {
  // Shown life stops at 0: with 30 left, a hit of 45 gives 0, not -15.
  a.hp = int(std::max<int64_t>(0, a.hp - damage));
  a.play_hit();
}

}  // namespace

void FigureReactions::subscribe(EventBus& bus) {
  // The handlers keep a bare this, so the object must stay alive and in place while the bus can
  // dispatch.
  bus.on<EventType::cast>([this](auto e) { on_cast(e); });
  bus.on<EventType::mhit>([this](auto e) { on_mhit(e); });
  bus.on<EventType::warn>([this](auto e) { swing_monster(e.integer(EventKey::mob)); });
  bus.on<EventType::stomp>([this](auto e) { swing_monster(e.integer(EventKey::mob)); });
  bus.on<EventType::song>([this](auto e) {
    if (e.text(EventKey::state) == SongState::start) swing_monster(e.integer(EventKey::mob));
  });
  bus.on<EventType::gather>([this](auto) {
    if (Avatar* me = view_.hero_figure(view_.my_id())) me->swing();
  });
}

void FigureReactions::swing_monster(int64_t mob) const {
  if (Avatar* a = view_.monster_figure(mob)) a->swing();
}

void FigureReactions::on_cast(const EventOf<EventType::cast>& e) {
  namespace k = EventKey;
  if (Avatar* caster = view_.hero_figure(e.integer(k::src))) caster->play_skill(e.text(k::skill));
  each_hit(
      e.list(k::hits), [this](int64_t id) { return view_.monster_figure(id); }, strike);
  each_hit(
      e.list(k::phits), [this](int64_t id) { return view_.hero_figure(id); }, strike);
}

void FigureReactions::on_mhit(const EventOf<EventType::mhit>& e) {
  swing_monster(e.integer(EventKey::mob));
  if (Avatar* hero = view_.hero_figure(e.integer(EventKey::pid))) hero->play_hit();
}

}  // namespace wz
