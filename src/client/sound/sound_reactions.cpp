/*
 * Turns events from the bus into calls of one play callback, choosing a sound name, a place and a
 * volume in dB for each. subscribe() wires it all: simple events are answered inside their lambda,
 * those that need a choice go to an on_ method. Nearly all end in at_hero, at_monster, at_ground
 * or flat; on_cast calls the callback itself because it may play two sounds. Figures are looked up
 * when the event arrives, and nothing is remembered between events.
 */
#include "client/sound/sound_reactions.h"

#include <glm/geometric.hpp>

#include "client/avatar.h"
#include "client/game.h"

namespace wz {

// The handlers capture this, so the object must stay at the same address for as long as the bus
// can deliver events.
void SoundReactions::subscribe(EventBus& bus) {
  using E = EventType;
  namespace k = EventKey;
  bus.on(E::cast, [this](const json& e) { on_cast(e); });
  bus.on(E::mhit, [this](const json& e) { on_mhit(e); });
  bus.on<E::levelup>([this](auto e) { at_hero(e.integer(k::pid), "levelup", 0, 0); });
  bus.on<E::rune>([this](auto) { flat("heal"); });
  bus.on<E::card>([this](auto e) {
    if (e.boolean(k::is_new)) flat("levelup");  // a duplicate is only gold
  });
  bus.on<E::learned>([this](auto) { flat("levelup"); });
  bus.on<E::mount>([this](auto e) { at_hero(e.integer(k::pid), "step_grass", 0, 0); });
  bus.on<E::loot>([this](auto) { flat("loot"); });
  bus.on<E::potion>([this](auto e) { at_hero(e.integer(k::pid), "heal", 0.0f, OTHERS_DB); });
  bus.on(E::gather, [this](const json& e) { on_gather(e); });
  // The event's own data is not read. The hero is the own one by definition, so the first level
  // decides and the second only repeats it.
  bus.on<E::daily>([this](auto) { at_hero(view_.my_id(), "levelup", -6.0f, -6.0f); });
  bus.on<E::pickup>([this](auto) { flat("loot"); });
  bus.on<E::warn>([this](auto e) { at_ground(e.real(k::x), e.real(k::z), "warn", 0.0f); });
  bus.on<E::shield>([this](auto e) { flat(e.boolean(k::on) ? "warn" : "portal"); });
  bus.on<E::veilmark>([this](auto e) { at_hero(e.integer(k::pid), "warn", 0, 0); });
  bus.on<E::veilburst>([this](auto e) { at_ground(e.real(k::x), e.real(k::z), "stomp", 2.0f); });
  bus.on<E::phase>([this](auto e) { at_monster(e.integer(k::mob), "portal", 4.0f); });
  bus.on<E::stomp>([this](auto e) { at_monster(e.integer(k::mob), "stomp", 4.0f); });
  bus.on(E::shrine, [this](const json& e) { on_shrine(e); });
}

// An unlisted skill becomes "swing", and on_cast takes "swing" to mean a melee blow. A new ranged
// skill therefore needs a row here, or a near target would also give off "hit".
std::string_view SoundReactions::cast_sound(std::string_view skill) {
  if (skill == "runebolt" || skill == "frostbind") return "bolt";
  if (skill == "flamerune" || skill == "arrowrain" || skill == "shieldwall") return "cast";
  if (skill == "healrune" || skill == "leap") return "heal";
  return "swing";
}

void SoundReactions::on_cast(const json& record) {
  const EventOf<EventType::cast> e(record);
  Avatar* caster = view_.hero_figure(e.integer(EventKey::src));
  if (!caster) return;
  const bool own = e.integer(EventKey::src) == view_.my_id();
  // play_ gets a pointer to this local, good only during the call; a callback that plays later has
  // to copy the point.
  const glm::vec3 from = caster->position();
  const std::string_view sound = cast_sound(e.text(EventKey::skill));
  play_(sound, &from, own ? 0.0f : OTHERS_DB);
  if (sound != "swing") return;
  // A blade that reaches its target is heard striking it.
  if (Avatar* target = view_.monster_figure(e.integer(EventKey::target))) {
    const glm::vec3 at = target->position();
    // A swing can name a target that is out of reach. At exactly 4.0 the hit is still heard, at
    // 4.1 only the swing is.
    if (glm::distance(at, from) <= MELEE_HIT_RANGE) play_("hit", &at, -2.0f);
  }
}

void SoundReactions::on_mhit(const json& record) {
  const int64_t pid = EventOf<EventType::mhit>(record).integer(EventKey::pid);
  if (pid == view_.my_id())
    at_hero(pid, "hurt", 0.0f, 0.0f);
  else
    at_hero(pid, "hit", OTHERS_DB, OTHERS_DB);
}

void SoundReactions::on_gather(const json& record) {
  const EventOf<EventType::gather> e(record);
  // Only the meadow herb is picked; every other material is struck, the higher herbs too.
  at_hero(view_.my_id(), e.text(EventKey::kind) == "herb" ? "loot" : "hit", -4.0f, -4.0f);
}

void SoundReactions::on_shrine(const json& record) {
  const EventOf<EventType::shrine> e(record);
  const json& lit = e.list(EventKey::lit);
  // The order matters: done wins even when lit has entries. A lit that is empty or no array counts
  // as the failed case.
  if (e.boolean(EventKey::done))
    flat("portal");
  else if (lit.is_array() && !lit.empty())
    flat("cast");
  else
    flat("hurt");
}

void SoundReactions::at_hero(int64_t pid, std::string_view name, float own_db, float others_db) {
  Avatar* a = view_.hero_figure(pid);
  if (!a) return;
  const glm::vec3 at = a->position();
  play_(name, &at, pid == view_.my_id() ? own_db : others_db);
}

void SoundReactions::at_monster(int64_t mob, std::string_view name, float db) {
  Avatar* a = view_.monster_figure(mob);
  if (!a) return;
  const glm::vec3 at = a->position();
  play_(name, &at, db);
}

void SoundReactions::at_ground(double x, double z, std::string_view name, float db) {
  // The event gives only x and z, so the height has to come from Game::ground.
  const glm::vec3 at = Game::ground(x, z);
  play_(name, &at, db);
}

}  // namespace wz
