/*
 * Turns game events into short visual effects in the world. subscribe binds one handler to each
 * event type it covers; a handler reads the event's fields, finds the hero or monster concerned
 * through view_, and hands positions, colours and sizes to Fx, whose nodes animate and remove
 * themselves. Most handlers first ask seen or seen_at, so that bursts out of view cost nothing,
 * and return quietly when parent_() gives no node or a needed figure is missing. Casts and monster
 * hits branch further, in skill_effects and monster_blow, to pick a look by skill name, boss style
 * or body. Nothing here changes the game's state or keeps track of a running effect.
 */
#include "client/fx/fx_reactions.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "client/avatar.h"
#include "client/fx/fx.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/loot_marker_gather.h"
#include "client/rules_color.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_places.h"
#include "rules/loot.h"

namespace wz {

namespace k = EventKey;

namespace {

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};
// A light column stands 9 m tall over its point.
constexpr float COLUMN_REACH = 0.5f * Fx::COLUMN_HEIGHT;
constexpr Color STOMP_RING{0.55f, 0.4f, 0.2f};
constexpr Color STOMP_CIRCLE{0.7f, 0.25f, 0.9f};
constexpr Color STOMP_DUST{0.7f, 0.5f, 0.3f};
constexpr Color ICE_SPARKS{0.6f, 0.88f, 1.0f};
constexpr Color VEIL_CIRCLE{0.75f, 0.55f, 1.0f};
constexpr Color VEIL_SPARKS{0.8f, 0.65f, 1.0f};
constexpr Color SONG_BROKEN{1.0f, 0.85f, 0.5f};
constexpr Color LEARNED_GOLD{1.0f, 0.8f, 0.35f};
constexpr Color MOUNT_DUST{0.9f, 0.8f, 0.6f};
constexpr Color LOOK_SPARKS{0.95f, 0.8f, 0.9f};
constexpr Color SHRINE_SPARKS{0.9f, 0.8f, 1.0f};
// Seconds the motes rise when a song's start event gives no positive duration.
constexpr float SONG_CAST = 2.8f;

// A colour sent as [r, g, b(, a)]; white for anything else.
Color color_of(const json& v) {
  // The size is checked before any element is read. [1, 0.5, 0] becomes an opaque orange, as alpha
  // is 1 when no fourth value is sent.
  if (!v.is_array() || v.size() < 3) return Color();
  return {float(to_real(v[0])), float(to_real(v[1])), float(to_real(v[2])),
          v.size() > 3 ? float(to_real(v[3], 1.0)) : 1.0f};
}

glm::vec3 above(const Avatar& a, float h) {
  return a.position() + UP * h;
}

// The ground point of an event's `x`, `z`.
template <class Event>
glm::vec3 ground_of(const Event& e) {
  return Game::ground(e.real(EventKey::x), e.real(EventKey::z));
}

// The fallback covers both an unknown skill and a known one whose data has no radius.
float skill_radius(std::string_view skill, float fallback) {
  const GameData::Skill* s = GameData::find_skill(skill);
  return s && s->radius ? float(*s->radius) : fallback;
}

// Yaw 0 looks along +z and a quarter turn looks along +x. The result has length 1 and no vertical
// part.
glm::vec3 facing(const Avatar& a) {
  return {std::sin(a.yaw()), 0.0f, std::cos(a.yaw())};
}

// Horizontal direction from one point to another; none when they stand on each other.
glm::vec3 toward(const glm::vec3& from, const glm::vec3& to) {
  // Height is dropped, so a blow up or down a slope still swings level. Points closer than 0.0001
  // would mean dividing by almost zero; they get +z instead, so callers can rely on a vector of
  // length 1.
  glm::vec3 d(to.x - from.x, 0.0f, to.z - from.z);
  const float len = glm::length(d);
  return len > 1e-4f ? d / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// The flight time is taken from the same raised end points the bolt uses, so its speed matches the
// path it really flies.
void projectile(Node& parent, const Avatar& from, const Avatar& to, const Color& color) {
  const glm::vec3 a = above(from, 1.5f), b = above(to, 1.0f);
  Fx::bolt(parent, a, b, color, FxReactions::bolt_time(a, b));
}

}  // namespace

// The bolt covers 40 units a second within limits: 10 units take 0.25 s, anything under 4.8 takes
// 0.12 s so it can still be noticed, and anything over 16 takes 0.4 s so it does not lag behind
// the hit.
float FxReactions::bolt_time(const glm::vec3& from, const glm::vec3& to) {
  return std::clamp(glm::distance(from, to) / 40.0f, 0.12f, 0.4f);
}

// The handlers capture this without owning it, so the object must stay alive and at the same
// address for as long as the bus can call them.
void FxReactions::subscribe(EventBus& bus) {
  using E = EventType;
  bus.on<E::cast>([this](auto e) { on_cast(e); });
  bus.on<E::mhit>([this](auto e) { on_mhit(e); });
  bus.on<E::levelup>([this](auto e) { on_levelup(e); });
  bus.on<E::warn>([this](auto e) { on_warn(e); });
  bus.on<E::burn>([this](auto e) { on_burn(e); });
  bus.on<E::phase>([this](auto e) { on_phase(e); });
  bus.on<E::stomp>([this](auto e) { on_stomp(e); });
  bus.on<E::shield>([this](auto e) { on_shield(e); });
  bus.on<E::veilmark>([this](auto e) { on_veilmark(e); });
  bus.on<E::veilburst>([this](auto e) { on_veilburst(e); });
  bus.on<E::song>([this](auto e) { on_song(e); });
  bus.on<E::rune>([this](auto e) { on_rune(e); });
  bus.on<E::card>([this](auto e) { on_card(e); });
  bus.on<E::learned>([this](auto e) { on_learned(e); });
  bus.on<E::mount>([this](auto e) { on_mount(e); });
  bus.on<E::look>([this](auto e) { on_look(e); });
  bus.on<E::potion>([this](auto e) { on_potion(e); });
  bus.on<E::gather>([this](auto e) { on_gather(e); });
  bus.on<E::pickup>([this](auto e) { on_pickup(e); });
  bus.on<E::shrine>([this](auto e) { on_shrine(e); });
}

// Tests a ball centred one unit above the point, since figures and effects rise from the ground.
// Pass the effect's own radius as reach; otherwise a wide circle is skipped while its edge would
// still show.
bool FxReactions::seen_at(const glm::vec3& point, float reach) const {
  return view_.in_view(point + UP, reach + VIEW_MARGIN);
}

// Folds the null check and the view test into one, so a handler can pass a lookup straight in and
// test a single pointer.
Avatar* FxReactions::seen(Avatar* figure, float reach) const {
  return figure && seen_at(figure->position(), reach) ? figure : nullptr;
}

// Runs in three stages with different conditions: the skill's own effect needs something in view,
// the status markers need only a target figure, and the hit sparks test each monster separately.
void FxReactions::on_cast(const EventOf<EventType::cast>& e) {
  Node* parent = parent_();
  if (!parent) return;
  const std::string skill = e.text(k::skill);
  Avatar* caster = view_.hero_figure(e.integer(k::src));
  Avatar* target = view_.monster_figure(e.integer(k::target));
  // A projectile or blade between the two shows when either end is seen, an area skill also
  // when its centre is (only those carry one).
  const float reach = skill_radius(skill, 3.0f);
  // The event must carry x before its ground point counts; a cast without a centre would otherwise
  // be judged by a place it never named.
  const bool centre_seen = e.record().contains(k::x) && seen_at(ground_of(e), reach);
  if (seen(caster, reach) || seen(target) || centre_seen)
    skill_effects(skill, ground_of(e), *parent, caster, target);
  // Area and self skills mark every monster they strike; a single blow has its own effect.
  const GameData::Skill* def = GameData::find_skill(skill);
  // Everything below reads the skill's data. The effects above are chosen by name and can play
  // without it.
  if (!def) return;
  // No view test here: the markers last as long as the root, poison or stun, and the monster may
  // come into view meanwhile. One skill can set several at once, since each kind is replaced only
  // by its own.
  if (target) {
    const float top = target->top_height();
    if (def->root) Fx::status(*target, "root", float(*def->root), top);
    if (def->dot && def->dot_dur) Fx::status(*target, "poison", float(*def->dot_dur), top);
    if (def->stun) Fx::status(*target, "stun", float(*def->stun), top);
  }
  if (def->kind == GameData::SkillKind::target) return;
  const Color spark = Hud::skill_color(skill).lightened(0.3f);
  const json& hits = e.list(k::hits);
  if (!hits.is_array()) return;
  for (const json& pair : hits) {
    // Each pair is a monster and an amount: [7, 12] puts six sparks on monster 7, while [7, 0] and
    // malformed entries are skipped without ending the loop.
    if (!pair.is_array() || pair.size() < 2 || to_int(pair[1]) <= 0) continue;
    if (Avatar* m = seen(view_.monster_figure(to_int(pair[0]))))
      Fx::sparks(*parent, above(*m, 1.0f), spark, 6);
  }
}

// The order of the branches follows what each look needs: projectiles need both figures, ground
// skills only the point, and the rest a caster. The ground skills must therefore stay above the
// caster check, or they would vanish when the caster has no figure here. A name with no branch
// draws nothing.
void FxReactions::skill_effects(std::string_view skill, const glm::vec3& ground, Node& parent,
                                Avatar* caster, Avatar* target) {
  auto shoot = [&](const Color& c) {
    if (caster && target) projectile(parent, *caster, *target, c);
  };
  if (skill == "runebolt" || skill == "frostbind") return shoot({0.5f, 0.8f, 1.0f});
  if (skill == "shot") return shoot({1.0f, 0.95f, 0.8f});
  if (skill == "poison") return shoot({0.6f, 1.0f, 0.4f});
  if (skill == "piercer") return shoot({1.0f, 0.85f, 0.4f});
  const float radius = skill_radius(skill, 3.0f);
  if (skill == "starfall" || skill == "flamerune" || skill == "arrowrain") {
    const glm::vec3& at = ground;
    if (skill == "starfall") {
      Fx::rune_circle(parent, at, {0.75f, 0.6f, 1.0f}, radius, 1.2f);
      Fx::rising(parent, at, {0.85f, 0.75f, 1.0f}, 0.7f * radius, 40, 1.0f);
      Fx::sparks(parent, at + UP * 0.5f, {0.9f, 0.85f, 1.0f}, 40);
      return;
    }
    const Color c = skill == "flamerune" ? Color(1.0f, 0.45f, 0.1f) : Color(0.95f, 0.9f, 0.6f);
    Fx::rune_circle(parent, at, c, radius, 1.0f);
    Fx::sparks(parent, at + UP * 0.3f, c, 30);
    if (skill == "flamerune") Fx::rising(parent, at, c, 0.7f * radius, 30, 0.8f);
    return;
  }
  if (!caster) return;
  const glm::vec3 at = caster->position();
  if (skill == "earthsplit") {
    Fx::ring(parent, at, {0.85f, 0.6f, 0.3f}, radius, 0.45f);
    Fx::sparks(parent, at + UP * 0.4f, {0.75f, 0.55f, 0.3f}, 36);
    Fx::rune_circle(parent, at, {1.0f, 0.7f, 0.3f}, radius, 0.8f);
  } else if (skill == "whirl") {
    Fx::slash(parent, at + UP * 0.9f, facing(*caster), caster->trail_color(), 330.0f, 2.2f, 0.12f);
    Fx::ring(parent, at, {1.0f, 0.6f, 0.3f}, 3.6f, 0.35f);
    Fx::sparks(parent, at + UP * 1.0f, {1.0f, 0.6f, 0.3f}, 20);
  } else if (skill == "healrune" || skill == "leap") {
    Fx::rune_circle(parent, at, {0.4f, 1.0f, 0.5f}, 1.8f, 1.0f);
    Fx::rising(parent, at, {0.4f, 1.0f, 0.5f}, 0.8f, 20, 1.0f);
  } else if (skill == "shieldwall") {
    Fx::rune_circle(parent, at, {0.4f, 0.7f, 1.0f}, 1.6f, 1.2f);
    Fx::rising(parent, at, {0.5f, 0.75f, 1.0f}, 0.9f, 16, 0.8f);
  } else if ((skill == "charge" || skill == "slash") && target) {
    Fx::slash(parent, at + UP * 0.9f, toward(at, target->position()), caster->trail_color());
    Fx::ring(parent, target->position(), Hud::skill_color(skill).lightened(0.4f), 1.2f, 0.25f);
    Fx::sparks(parent, above(*target, 1.0f), {1.0f, 0.85f, 0.5f}, 12);
  }
}

// A hit that did no damage shows nothing. The hero's figure is required, but the monster's is not:
// without it the sparks still fly and only the blow is left out.
void FxReactions::on_mhit(const EventOf<EventType::mhit>& e) {
  Node* parent = parent_();
  if (!parent || e.integer(k::amt) <= 0) return;
  Avatar* hero = view_.hero_figure(e.integer(k::pid));
  Avatar* mob = view_.monster_figure(e.integer(k::mob));
  if (!hero || !(seen(hero) || seen(mob))) return;
  Fx::sparks(*parent, above(*hero, 1.1f), BLOW_SPARKS, 8);
  if (mob) monster_blow(*parent, *mob, *hero);
}

// A boss style wins over the body's look, and a monster without either falls through to a plain
// slash. An unknown type counts as a humanoid of scale 1.
void FxReactions::monster_blow(Node& parent, const Avatar& mob, const Avatar& hero) {
  const GameData::MobType* type = GameData::find_mob(mob.type_key);
  const float s = type ? float(type->scale) : 1.0f;
  const glm::vec3 from = mob.position(), to = hero.position();
  // Points from monster to hero. Slashes start at the monster and follow it, while claws sit at
  // the hero and face back along it.
  const glm::vec3 d = toward(from, to);
  // Claws tear at the hero from the monster's side.
  auto claw = [&](const Color& c) { Fx::claw(parent, above(hero, 1.0f) - d * 0.3f, -d, c); };
  if (const GameData::BossHitFx* fx = type ? GameData::boss_hit_fx(type->key) : nullptr) {
    const Color c = rules_color(fx->color);
    switch (fx->style) {
      case GameData::HitStyle::slash: {
        // Scale 2 gives 2.2; scale 1 is raised from 1.1 to 1.2 and scale 3 cut from 3.3 to 3.0.
        // The second slash has 0.85 of that radius and the opposite tilt, so the two cross.
        const float r = std::clamp(1.1f * s, 1.2f, 3.0f);
        Fx::slash(parent, from + UP * (1.0f * s), d, c, 140.0f, r, 0.55f);
        Fx::slash(parent, from + UP * (0.8f * s), d, c.lightened(0.2f), 120.0f, 0.85f * r, -0.55f);
        return;
      }
      case GameData::HitStyle::claw:
        return claw(c);
      case GameData::HitStyle::smash:
        Fx::ring(parent, to, c, 1.6f, 0.35f);
        Fx::sparks(parent, to + UP * 0.3f, c, 22);
        return;
      case GameData::HitStyle::burst:
        Fx::sparks(parent, above(hero, 1.0f), c, 20);
        Fx::rising(parent, to, c, 0.7f, 16, 0.8f);
        return;
    }
  }
  const GameData::MobBody body = type ? type->body : GameData::MobBody::humanoid;
  if (body == GameData::MobBody::beast) return claw({1.0f, 0.4f, 0.3f});
  if (body == GameData::MobBody::crystal) {
    const Color c = type ? rules_color(type->color) : Color(0.6f, 0.8f, 1.0f);
    Fx::sparks(parent, above(hero, 1.0f), c.lightened(0.3f), 16);
    return;
  }
  Fx::slash(parent, from + UP * (0.9f * s), d, {1.0f, 0.45f, 0.3f}, 120.0f,
            std::clamp(1.1f * s, 1.0f, 2.6f), 0.5f);
}

void FxReactions::on_levelup(const EventOf<EventType::levelup>& e) {
  Node* parent = parent_();
  Avatar* hero = seen(view_.hero_figure(e.integer(k::pid)), COLUMN_REACH);
  if (!parent || !hero) return;
  const glm::vec3 at = hero->position();
  Fx::light_column(*parent, at, LEVEL_GOLD);
  Fx::rune_circle(*parent, at, LEVEL_GOLD, 2.6f, 1.8f);
  Fx::rising(*parent, at, LEVEL_GOLD, 1.2f, 36, 1.6f);
}

// There is no view test, unlike for the brief bursts: the zone stays for its whole duration and
// may come into view before it ends.
void FxReactions::on_warn(const EventOf<EventType::warn>& e) {
  Node* parent = parent_();
  const float r = float(e.real(k::r)), dur = float(e.real(k::dur));
  if (!parent || r <= 0.0f || dur <= 0.0f) return;
  Fx::warn_zone(*parent, ground_of(e), r, dur);
}

void FxReactions::on_burn(const EventOf<EventType::burn>& e) {
  Node* parent = parent_();
  const float r = float(e.real(k::r)), dur = float(e.real(k::dur));
  if (!parent || r <= 0.0f || dur <= 0.0f) return;
  Fx::burn_zone(*parent, ground_of(e), r, dur);
}

void FxReactions::on_phase(const EventOf<EventType::phase>& e) {
  Node* parent = parent_();
  Avatar* boss = seen(view_.monster_figure(e.integer(k::mob)), COLUMN_REACH);
  if (!parent || !boss) return;
  Fx::light_column(*parent, boss->position(), PHASE_VIOLET);
  Fx::rising(*parent, boss->position(), PHASE_VIOLET, 2.0f, 40, 2.0f);
}

// The stomp's radius serves as both view reach and ring size, so the ring shows even when only its
// edge is in view.
void FxReactions::on_stomp(const EventOf<EventType::stomp>& e) {
  Node* parent = parent_();
  Avatar* boss = seen(view_.monster_figure(e.integer(k::mob)), float(GameData::BOSS_STOMP_RADIUS));
  if (!parent || !boss) return;
  const glm::vec3 at = boss->position();
  const float r = float(GameData::BOSS_STOMP_RADIUS);
  Fx::ring(*parent, at, STOMP_RING, r, 0.6f);
  Fx::rune_circle(*parent, at, STOMP_CIRCLE, r, 0.9f);
  Fx::sparks(*parent, at + UP * 0.3f, STOMP_DUST, 24);
}

void FxReactions::on_shield(const EventOf<EventType::shield>& e) {
  Node* parent = parent_();
  if (Avatar* boss = seen(view_.monster_figure(e.integer(k::mob))); parent && boss)
    Fx::sparks(*parent, above(*boss, 1.5f), ICE_SPARKS, 30);
}

// The mark hangs on the hero's figure rather than the scene parent, so neither the parent nor the
// view is checked; it may come into view as the hero moves.
void FxReactions::on_veilmark(const EventOf<EventType::veilmark>& e) {
  const float r = float(e.real(k::r)), dur = float(e.real(k::dur));
  Avatar* hero = view_.hero_figure(e.integer(k::pid));
  if (!hero || r <= 0.0f || dur <= 0.0f) return;
  Fx::veil_mark(*hero, r, dur);
}

void FxReactions::on_veilburst(const EventOf<EventType::veilburst>& e) {
  Node* parent = parent_();
  const float r = float(e.real(k::r));
  const glm::vec3 at = ground_of(e);
  if (!parent || r <= 0.0f || !seen_at(at, r)) return;
  Fx::rune_circle(*parent, at, VEIL_CIRCLE, r, 0.9f);
  Fx::sparks(*parent, at + UP * 0.6f, VEIL_SPARKS, 36);
}

// Only the sleep circle spreads to the full song radius, so the state must be read before the view
// test. Unknown states draw nothing.
void FxReactions::on_song(const EventOf<EventType::song>& e) {
  Node* parent = parent_();
  const std::string state = e.text(k::state);
  const float reach = state == "sleep" ? float(GameData::SONG_RADIUS) : 2.0f;
  Avatar* boss = seen(view_.monster_figure(e.integer(k::mob)), reach);
  if (!parent || !boss) return;
  const glm::vec3 at = boss->position();
  if (state == "start") {
    const float dur = float(e.real(k::dur, SONG_CAST));
    Fx::rising(*parent, at, SONG_VIOLET, 2.0f, 30, dur > 0.0f ? dur : SONG_CAST);
  } else if (state == "broken") {
    Fx::sparks(*parent, at + UP * 2.0f, SONG_BROKEN, 30);
  } else if (state == "sleep") {
    Fx::rune_circle(*parent, at, SONG_VIOLET, reach, 1.2f);
  }
}

// The event names no hero; the effect belongs to the player's own figure.
void FxReactions::on_rune(const EventOf<EventType::rune>& e) {
  Node* parent = parent_();
  Avatar* me = seen(view_.hero_figure(view_.my_id()), 1.6f);
  if (!parent || !me) return;
  const Color c = color_of(e.list(k::color));
  Fx::rune_circle(*parent, me->position(), c, 1.6f, 1.0f);
  Fx::rising(*parent, me->position(), c, 0.7f, 18, 0.9f);
}

void FxReactions::on_card(const EventOf<EventType::card>& e) {
  Node* parent = parent_();
  Avatar* me = seen(view_.hero_figure(view_.my_id()));
  // A duplicate is only gold: no glow.
  if (!parent || !me || !e.boolean(k::is_new)) return;
  Fx::rising(*parent, me->position(), CARD_GOLD, 0.8f, 20, 1.0f);
}

void FxReactions::on_learned(const EventOf<EventType::learned>&) {
  Node* parent = parent_();
  if (Avatar* me = seen(view_.hero_figure(view_.my_id()), 2.2f); parent && me)
    Fx::rune_circle(*parent, me->position(), LEARNED_GOLD, 2.2f, 1.4f);
}

// Only the hero's id is read, so every mount event raises the same dust.
void FxReactions::on_mount(const EventOf<EventType::mount>& e) {
  Node* parent = parent_();
  if (Avatar* hero = seen(view_.hero_figure(e.integer(k::pid))); parent && hero)
    Fx::sparks(*parent, above(*hero, 0.8f), MOUNT_DUST, 18);
}

void FxReactions::on_look(const EventOf<EventType::look>&) {
  Node* parent = parent_();
  if (Avatar* me = seen(view_.hero_figure(view_.my_id())); parent && me)
    Fx::sparks(*parent, above(*me, 1.4f), LOOK_SPARKS, 24);
}

// The motes take their colour from the herb material, and without that entry in the game data
// nothing is drawn.
void FxReactions::on_potion(const EventOf<EventType::potion>& e) {
  Node* parent = parent_();
  Avatar* hero = seen(view_.hero_figure(e.integer(k::pid)));
  const GameData::Material* herb = GameData::material("herb");
  if (!parent || !hero || !herb) return;
  Fx::rising(*parent, hero->position(), rules_color(herb->color), 0.9f, 18, 1.0f);
}

// The spot is an index into the view's list: with 10 spots, 0 to 9 are valid. A missing index
// becomes -1 and fails the range test, which must come before the conversion to size_t.
void FxReactions::on_gather(const EventOf<EventType::gather>& e) {
  Node* parent = parent_();
  const int64_t spot = e.integer(k::spot, -1);
  const auto& spots = view_.gather_spots();
  const Node* node = spot >= 0 && spot < int64_t(spots.size()) ? spots[size_t(spot)] : nullptr;
  const GameData::Material* m = GameData::material(e.text(k::kind));
  if (!parent || !node || !m) return;
  const glm::vec3 at = node->world_position();
  if (seen_at(at)) Fx::sparks(*parent, at + UP * 0.6f, rules_color(m->color), 14);
}

void FxReactions::on_pickup(const EventOf<EventType::pickup>& e) {
  Node* parent = parent_();
  const json& item = e.map(k::item);
  Avatar* me = seen(view_.hero_figure(view_.my_id()));
  if (!parent || !me || !item.is_object()) return;
  Fx::sparks(*parent, above(*me, 1.2f), rules_color(Loot::color(item)), 12);
}

// The sparks burst over the shrine's centre, not the hero. The hero's figure is needed only for
// its height, as the centre gives just x and z.
void FxReactions::on_shrine(const EventOf<EventType::shrine>& e) {
  Node* parent = parent_();
  Avatar* me = view_.hero_figure(view_.my_id());
  if (!parent || !me || !e.boolean(k::done)) return;
  const Vec2 c = GameData::SHRINE_CENTER;
  const glm::vec3 at(float(c.x), me->position().y + 1.5f, float(c.z));
  if (seen_at(at, float(GameData::SHRINE_RING))) Fx::sparks(*parent, at, SHRINE_SPARKS, 40);
}

}  // namespace wz
