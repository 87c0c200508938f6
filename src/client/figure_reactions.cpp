#include "client/figure_reactions.h"

#include <algorithm>

#include "client/avatar.h"

namespace wz {

namespace {

// Each [id, damage] pair with damage above 0 whose figure is in view.
template <typename Find, typename Fn>
void each_hit(const json& pairs, Find find, Fn fn) {
  if (!pairs.is_array()) return;
  for (const json& pair : pairs) {
    if (!pair.is_array() || pair.size() < 2) continue;
    const int64_t damage = to_int(pair[1]);
    if (damage <= 0) continue;
    if (Avatar* a = find(to_int(pair[0]))) fn(*a, damage);
  }
}

void strike(Avatar& a, int64_t damage) {
  a.hp = int(std::max<int64_t>(0, a.hp - damage));
  a.play_hit();
}

}  // namespace

void FigureReactions::subscribe(EventBus& bus) {
  bus.on(EventType::cast, [this](const json& e) { on_cast(e); });
  bus.on(EventType::mhit, [this](const json& e) { on_mhit(e); });
  bus.on(EventType::warn, [this](const json& e) { swing_monster(e); });
  bus.on(EventType::stomp, [this](const json& e) { swing_monster(e); });
  bus.on(EventType::song, [this](const json& e) {
    if (get_text(e, "state") == "start") swing_monster(e);
  });
  bus.on(EventType::gather, [this](const json&) {
    if (Avatar* me = view_.hero_figure(view_.my_id())) me->swing();
  });
}

void FigureReactions::swing_monster(const json& e) {
  if (Avatar* mob = view_.monster_figure(get_int(e, "mob"))) mob->swing();
}

void FigureReactions::on_cast(const json& e) {
  if (Avatar* caster = view_.hero_figure(get_int(e, "src")))
    caster->play_skill(get_text(e, "skill"));
  each_hit(
      get_field(e, "hits"), [this](int64_t id) { return view_.monster_figure(id); }, strike);
  each_hit(
      get_field(e, "phits"), [this](int64_t id) { return view_.hero_figure(id); }, strike);
}

void FigureReactions::on_mhit(const json& e) {
  swing_monster(e);
  if (Avatar* hero = view_.hero_figure(get_int(e, "pid"))) hero->play_hit();
}

}  // namespace wz
