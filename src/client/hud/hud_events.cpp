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
  if (!v.is_array() || v.size() < 3) return Hud::NOTICE;
  return {float(to_real(v[0])), float(to_real(v[1])), float(to_real(v[2])),
          v.size() > 3 ? float(to_real(v[3], 1.0)) : 1.0f};
}

std::string mob_name(const std::string& key) {
  const GameData::MobType* m = GameData::find_mob(key);
  return m ? std::string(m->name) : key;
}

std::string number(int64_t n) {
  return std::to_string(n);
}

}  // namespace

void Hud::subscribe(EventBus& bus) {
  using Reaction = void (Hud::*)(const json&);
  static constexpr std::pair<EventType, Reaction> REACTIONS[] = {
      {EventType::chat, &Hud::on_chat},       {EventType::invite, &Hud::on_invite},
      {EventType::dialog, &Hud::on_dialog},   {EventType::xp, &Hud::on_xp},
      {EventType::levelup, &Hud::on_levelup}, {EventType::rune, &Hud::on_rune},
      {EventType::card, &Hud::on_card},       {EventType::daily, &Hud::on_daily},
      {EventType::pickup, &Hud::on_pickup},   {EventType::song, &Hud::on_song},
      {EventType::loot, &Hud::on_loot},       {EventType::potion, &Hud::on_potion},
      {EventType::gather, &Hud::on_gather},   {EventType::mhit, &Hud::on_mhit},
      {EventType::dot, &Hud::on_dot},         {EventType::cast, &Hud::on_cast}};
  for (const auto& [type, fn] : REACTIONS)
    bus.on(type, [this, fn](const json& e) { (this->*fn)(e); });
}

void Hud::on_chat(const json& e) {
  add_chat(get_text(e, "from"), get_text(e, "text"), get_bool(e, "party"));
}

void Hud::on_invite(const json& e) {
  show_invite(get_text(e, "from"));
}

void Hud::on_dialog(const json& e) {
  show_dialog(get_text(e, "title"), get_text(e, "text"));
}

void Hud::on_xp(const json& e) {
  // A kill above the level cap grants nothing; "+0 EP" would only be noise.
  const int64_t amt = get_int(e, "amt");
  if (amt <= 0 || !game_.me) return;
  float_text(game_.me->position() + glm::vec3(0.0f, 2.6f, 0.0f), "+" + number(amt) + " EP",
             XP_FLOAT);
}

void Hud::on_levelup(const json& e) {
  if (get_int(e, "pid") != game_.my_id) return;
  toast("Stufe " + number(get_int(e, "level")) + " erreicht!", LEVEL_TOAST);
}

void Hud::on_rune(const json& e) {
  toast(get_text(e, "text"), color_of(get_field(e, "color")));
}

void Hud::on_card(const json& e) {
  const std::string name = mob_name(get_text(e, "mob"));
  if (!get_bool(e, "new")) {
    char text[160];
    std::snprintf(text, sizeof text, "Doppelte Karte %s: +%d Gold", name.c_str(),
                  GameData::CARD_DUP_GOLD);
    toast(text, CARD_DUP);
    return;
  }
  toast("Bestiarium: Karte " + name + "!", CARD_TOAST);
  const std::string set = get_text(e, "set");
  if (!set.empty()) toast("Sammlung " + set + " vollendet!", GOLD);
}

void Hud::on_daily(const json& e) {
  const std::string text = get_text(e, "text");
  toast(text, DAILY_TOAST);
  add_chat("", text);
}

void Hud::on_pickup(const json& e) {
  const json& item = get_field(e, "item");
  const std::string name = Loot::item_name(item);
  const Color c = rules_color(Loot::color(item));
  if (Loot::is_rune(item)) {
    toast("Rune aufgehoben: " + name, c);
    return;
  }
  toast("Aufgehoben: " + name, c);
  add_chat("", "Beute: " + name + " (" + Loot::stats_text(item) + ")");
}

void Hud::on_song(const json& e) {
  const std::string state = get_text(e, "state");
  if (state == "start") {
    toast("Morwen singt ein Schlummerlied! Raus aus dem Kreis oder unterbrich sie!", SONG_VIOLET);
  } else if (state == "broken") {
    toast("Das Schlummerlied bricht ab!", SONG_BROKEN);
  } else if (state == "sleep") {
    const json& pids = get_field(e, "pids");
    if (!pids.is_array()) return;
    for (const json& p : pids)
      if (const Avatar* a = hero_figure(to_int(p)))
        float_text(a->position() + glm::vec3(0.0f, 2.6f, 0.0f), "Zzz", SONG_VIOLET);
  }
}

void Hud::on_loot(const json& e) {
  const int64_t gold = get_int(e, "gold");
  if (gold <= 0 || !game_.me) return;
  float_text(game_.me->position() + glm::vec3(0.0f, 3.0f, 0.0f), "+" + number(gold) + " Gold",
             GOLD_FLOAT);
}

void Hud::on_potion(const json& e) {
  if (const Avatar* a = hero_figure(get_int(e, "pid")))
    float_text(a->position() + glm::vec3(0.0f, 2.6f, 0.0f), "+" + number(get_int(e, "amt")),
               HEAL_FLOAT);
}

void Hud::on_gather(const json& e) {
  if (!game_.me) return;
  const GameData::Material* m = GameData::material(get_text(e, "kind"));
  const std::string name = m ? std::string(m->name) : get_text(e, "kind");
  float_text(game_.me->position() + glm::vec3(0.0f, 2.8f, 0.0f),
             "+" + number(get_int(e, "amt")) + " " + name, m ? rules_color(m->color) : NOTICE);
}

void Hud::on_mhit(const json& e) {
  const int64_t pid = get_int(e, "pid");
  const Avatar* a = hero_figure(pid);
  if (!a) return;
  const bool own = pid == game_.my_id;
  float_text(a->position() + glm::vec3(0.0f, 2.4f, 0.0f), number(get_int(e, "amt")),
             own ? Color(1.0f, 0.3f, 0.25f) : Color(1.0f, 0.6f, 0.5f));
}

void Hud::on_dot(const json& e) {
  if (const Avatar* a = mob_figure(get_int(e, "mob")))
    float_text(a->position() + glm::vec3(0.0f, 2.0f, 0.0f), number(get_int(e, "amt")), DOT_FLOAT);
}

void Hud::on_cast(const json& e) {
  const bool mine = get_int(e, "src") == game_.my_id;
  // Each pair is [id, damage]; a shielded or already dead target took 0 and shows nothing.
  auto each_hit = [&](const char* key, auto&& show) {
    const json& list = get_field(e, key);
    if (!list.is_array()) return;
    for (const json& h : list)
      if (h.is_array() && h.size() >= 2 && to_int(h[1]) > 0) show(to_int(h[0]), to_int(h[1]));
  };
  each_hit("phits", [&](int64_t pid, int64_t dmg) {
    if (const Avatar* a = hero_figure(pid))
      float_text(a->position() + glm::vec3(0.0f, 2.2f, 0.0f), number(dmg),
                 pid == game_.my_id ? Color(1.0f, 0.45f, 0.35f) : Color(1.0f, 0.9f, 0.3f));
  });
  each_hit("hits", [&](int64_t id, int64_t dmg) {
    if (const Avatar* a = mob_figure(id))
      float_text(a->position() + glm::vec3(0.0f, 2.2f, 0.0f), number(dmg),
                 mine ? Color(1.0f, 0.9f, 0.3f) : Color(0.9f, 0.9f, 0.9f));
  });
}

}  // namespace wz
