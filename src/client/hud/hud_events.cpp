// What the HUD shows of the server's events: chat lines, the invitation and dialog windows,
// notices (level-up, runes, cards, tasks, pick-ups, the sleep song) and the floating numbers of
// experience, gold, healing, gathering and hits. Effects and sounds of the same events belong
// to their own components; an event about a figure out of view shows only its notice.
#include <cstdio>

#include "client/avatar.h"
#include "client/event_bus.h"
#include "client/hud/hud.h"
#include "client/rules_color.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"

namespace wz {

namespace {

constexpr Color XP_FLOAT{0.8f, 0.6f, 1.0f};
constexpr Color LEVEL_TOAST{1.0f, 0.85f, 0.3f};
constexpr Color CARD_TOAST{1.0f, 0.85f, 0.4f};
constexpr Color CARD_DUP{0.9f, 0.8f, 0.5f};
constexpr Color DAILY_TOAST{1.0f, 0.85f, 0.35f};
constexpr Color SONG_VIOLET{0.7f, 0.5f, 1.0f};
constexpr Color SONG_BROKEN{1.0f, 0.85f, 0.4f};
constexpr Color GOLD_FLOAT{1.0f, 0.85f, 0.3f};
constexpr Color HEAL_FLOAT{0.45f, 1.0f, 0.55f};
constexpr Color DOT_FLOAT{0.5f, 1.0f, 0.4f};

// A colour sent as [r, g, b(, a)]; the notice colour for anything else.
Color color_of(const json& v) {
  // The array and length tests come first, so the three reads below stay inside the list. [0.2,
  // 0.4, 1] gives an opaque blue, since alpha defaults to 1, while [0.2, 0.4] falls back to the
  // notice colour.
  if (!v.is_array() || v.size() < 3) return Hud::NOTICE;
  return {float(to_real(v[0])), float(to_real(v[1])), float(to_real(v[2])),
          v.size() > 3 ? float(to_real(v[3], 1.0)) : 1.0f};
}

// A key the table does not know is returned as it stands, so the card notice still names
// something.
std::string mob_name(const std::string& key) {
  const GameData::MobType* m = GameData::find_mob(key);
  return m ? std::string(m->name) : key;
}

namespace k = EventKey;

std::string number(int64_t n) {
  return std::to_string(n);
}

}  // namespace

// The lambdas hold a bare this, so no event may be delivered through them once the Hud is gone. A
// new handler needs its line here, with the same event type as its EventOf parameter.
void Hud::subscribe(EventBus& bus) {
  using E = EventType;
  bus.on<E::chat>([this](auto e) { on_chat(e); });
  bus.on<E::invite>([this](auto e) { on_invite(e); });
  bus.on<E::dialog>([this](auto e) { on_dialog(e); });
  bus.on<E::xp>([this](auto e) { on_xp(e); });
  bus.on<E::levelup>([this](auto e) { on_levelup(e); });
  bus.on<E::rune>([this](auto e) { on_rune(e); });
  bus.on<E::card>([this](auto e) { on_card(e); });
  bus.on<E::daily>([this](auto e) { on_daily(e); });
  bus.on<E::pickup>([this](auto e) { on_pickup(e); });
  bus.on<E::song>([this](auto e) { on_song(e); });
  bus.on<E::loot>([this](auto e) { on_loot(e); });
  bus.on<E::potion>([this](auto e) { on_potion(e); });
  bus.on<E::gather>([this](auto e) { on_gather(e); });
  bus.on<E::mhit>([this](auto e) { on_mhit(e); });
  bus.on<E::dot>([this](auto e) { on_dot(e); });
  bus.on<E::cast>([this](auto e) { on_cast(e); });
}

void Hud::on_chat(const EventOf<EventType::chat>& e) {
  add_chat(e.text(k::from), e.text(k::text), e.boolean(k::party));
}

void Hud::on_invite(const EventOf<EventType::invite>& e) {
  show_invite(e.text(k::from));
}

void Hud::on_dialog(const EventOf<EventType::dialog>& e) {
  show_dialog(e.text(k::title), e.text(k::text));
}

void Hud::on_xp(const EventOf<EventType::xp>& e) {
  // A kill above the level cap grants nothing; "+0 EP" would only be noise.
  const int64_t amt = e.integer(k::amt);
  // There may be no own figure, and then there is no point in the world to raise the number from,
  // so the event passes without a trace.
  const Avatar* me = view_.own_figure();
  if (amt <= 0 || !me) return;
  // Experience starts 2.6 above the figure and gold in on_loot at 3.0, so the two numbers of one
  // kill begin at different heights.
  float_text(me->position() + glm::vec3(0.0f, 2.6f, 0.0f), "+" + number(amt) + " EP", XP_FLOAT);
}

void Hud::on_levelup(const EventOf<EventType::levelup>& e) {
  // Level-ups of other heroes are dropped here; the notice speaks to the player alone.
  if (e.integer(k::pid) != view_.my_id()) return;
  toast("Stufe " + number(e.integer(k::level)) + " erreicht!", LEVEL_TOAST);
}

void Hud::on_rune(const EventOf<EventType::rune>& e) {
  toast(e.text(k::text), color_of(e.list(k::color)));
}

void Hud::on_card(const EventOf<EventType::card>& e) {
  const std::string name = mob_name(e.text(k::mob));
  // A duplicate pays gold instead of filling a slot and returns at once, so the set notice below
  // belongs to new cards only.
  if (!e.boolean(k::is_new)) {
    char text[160];
    // snprintf cuts an overlong name so that the text fits the 160 bytes with its terminator.
    std::snprintf(text, sizeof text, "Doppelte Karte %s: +%d Gold", name.c_str(),
                  GameData::CARD_DUP_GOLD);
    toast(text, CARD_DUP);
    return;
  }
  toast("Bestiarium: Karte " + name + "!", CARD_TOAST);
  const std::string set = e.text(k::set);
  // One new card can raise two notices: its own, then this one when the event names a set.
  if (!set.empty()) toast("Sammlung " + set + " vollendet!", GOLD);
}

void Hud::on_daily(const EventOf<EventType::daily>& e) {
  const std::string text = e.text(k::text);
  toast(text, DAILY_TOAST);
  // The same text also goes to the chat log, with an empty sender because no player said it.
  add_chat("", text);
}

void Hud::on_pickup(const EventOf<EventType::pickup>& e) {
  const json& item = e.map(k::item);
  const std::string name = Loot::item_name(item);
  const Color c = rules_color(Loot::color(item));
  // A rune returns before the chat line, so it gets a notice alone; other items are also logged
  // with their stats.
  if (Loot::is_rune(item)) {
    toast("Rune aufgehoben: " + name, c);
    return;
  }
  toast("Aufgehoben: " + name, c);
  add_chat("", "Beute: " + name + " (" + Loot::stats_text(item) + ")");
}

void Hud::on_song(const EventOf<EventType::song>& e) {
  const std::string state = e.text(k::state);
  // The three states exclude each other, and a state not listed here shows nothing.
  if (state == SongState::start) {
    toast("Morwen singt ein Schlummerlied! Raus aus dem Kreis oder unterbrich sie!", SONG_VIOLET);
  } else if (state == SongState::broken) {
    toast("Das Schlummerlied bricht ab!", SONG_BROKEN);
  } else if (state == SongState::sleep) {
    const json& pids = e.list(k::pids);
    if (!pids.is_array()) return;
    // Each sleeper is looked up separately, so one without a figure is skipped and the others
    // still get their "Zzz".
    for (const json& p : pids)
      if (const Avatar* a = hero_figure(to_int(p)))
        float_text(a->position() + glm::vec3(0.0f, 2.6f, 0.0f), "Zzz", SONG_VIOLET);
  }
}

void Hud::on_loot(const EventOf<EventType::loot>& e) {
  const int64_t gold = e.integer(k::gold);
  const Avatar* me = view_.own_figure();
  if (gold <= 0 || !me) return;
  float_text(me->position() + glm::vec3(0.0f, 3.0f, 0.0f), "+" + number(gold) + " Gold",
             GOLD_FLOAT);
}

void Hud::on_potion(const EventOf<EventType::potion>& e) {
  // Unlike experience and gold, healing is shown over whichever hero drank, found by pid.
  if (const Avatar* a = hero_figure(e.integer(k::pid)))
    float_text(a->position() + glm::vec3(0.0f, 2.6f, 0.0f), "+" + number(e.integer(k::amt)),
               HEAL_FLOAT);
}

void Hud::on_gather(const EventOf<EventType::gather>& e) {
  const Avatar* me = view_.own_figure();
  if (!me) return;
  const GameData::Material* m = GameData::material(e.text(k::kind));
  // An unknown material keeps its raw key as the name and takes the notice colour below, so the
  // gain is still reported.
  const std::string name = m ? std::string(m->name) : e.text(k::kind);
  float_text(me->position() + glm::vec3(0.0f, 2.8f, 0.0f),
             "+" + number(e.integer(k::amt)) + " " + name, m ? rules_color(m->color) : NOTICE);
}

void Hud::on_mhit(const EventOf<EventType::mhit>& e) {
  const int64_t pid = e.integer(k::pid);
  const Avatar* a = hero_figure(pid);
  if (!a) return;
  // The player's own wounds are a strong red, those of other heroes a paler one. The figure is
  // looked up by pid in both cases, so only the colour depends on this test.
  const bool own = pid == view_.my_id();
  float_text(a->position() + glm::vec3(0.0f, 2.4f, 0.0f), number(e.integer(k::amt)),
             own ? Color(1.0f, 0.3f, 0.25f) : Color(1.0f, 0.6f, 0.5f));
}

void Hud::on_dot(const EventOf<EventType::dot>& e) {
  // Here the mob field is the number of one figure in the world, whereas on_card reads a type key
  // as text from the field of that name.
  if (const Avatar* a = mob_figure(e.integer(k::mob)))
    float_text(a->position() + glm::vec3(0.0f, 2.0f, 0.0f), number(e.integer(k::amt)), DOT_FLOAT);
}

void Hud::on_cast(const EventOf<EventType::cast>& e) {
  // Whether the player is the caster matters only for the colour of hits on monsters; hits on
  // heroes are coloured by who was struck.
  const bool mine = e.integer(k::src) == view_.my_id();
  // Each pair is [id, damage]; a shielded or already dead target took 0 and shows nothing.
  auto each_hit = [&](const json& list, auto&& show) {
    // The length test guards the read of h[1], so a malformed entry is skipped instead of ending
    // the loop. [[7, 12], [9, 0], [4]] calls show once, with 7 and 12.
    for (const json& h : list)
      if (h.is_array() && h.size() >= 2 && to_int(h[1]) > 0) show(to_int(h[0]), to_int(h[1]));
  };
  // Hits on heroes: red when the player is the one struck, yellow for another hero, whoever cast
  // the spell.
  each_hit(e.list(k::phits), [&](int64_t pid, int64_t dmg) {
    if (const Avatar* a = hero_figure(pid))
      float_text(a->position() + glm::vec3(0.0f, 2.2f, 0.0f), number(dmg),
                 pid == view_.my_id() ? Color(1.0f, 0.45f, 0.35f) : Color(1.0f, 0.9f, 0.3f));
  });
  // Hits on monsters: yellow for the player's own spell and grey for someone else's, so the player
  // can pick out their own damage in a crowd.
  each_hit(e.list(k::hits), [&](int64_t id, int64_t dmg) {
    if (const Avatar* a = mob_figure(id))
      float_text(a->position() + glm::vec3(0.0f, 2.2f, 0.0f), number(dmg),
                 mine ? Color(1.0f, 0.9f, 0.3f) : Color(0.9f, 0.9f, 0.9f));
  });
}

}  // namespace wz
