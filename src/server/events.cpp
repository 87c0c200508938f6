#include "server/events.h"

#include "net/wire_schema.h"
#include "server/hero.h"

namespace wz {

namespace {

// An event that carries nothing but its type.
json bare(EventType type) {
  return json{{EVENT_TYPE_KEY, event_name(type)}};
}

json hits_json(const HitList& hits) {
  json out = json::array();
  for (const auto& [id, dmg] : hits) out.push_back(json::array({id, dmg}));
  return out;
}

}  // namespace

json color_json(Colour c) {
  return json::array({c.r, c.g, c.b, c.a});
}

json swaps_json(const Hero& hero) {
  json out = json::object();
  for (const auto& [slot, skill] : hero.swaps) out[slot] = skill;
  return out;
}

json texts_json(const std::vector<std::string>& list) {
  json out = json::array();
  for (const auto& s : list) out.push_back(s);
  return out;
}

namespace Events {

json welcome(const Hero& hero, std::string_view token) {
  return json{{"name", hero.name},
              {"cls", hero.cls},
              {"sec", hero.sec},
              {"learned", texts_json(hero.learned)},
              {"swaps", swaps_json(hero)},
              {"x", hero.pos.x},
              {"z", hero.pos.z},
              {"token", token},
              {"look", look_json(hero.look)}};
}

json heroes(std::string_view account, std::string_view token, json list, int max) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::heroes)},
              {"account", account},
              {"token", token},
              {"list", std::move(list)},
              {"max", max}};
}

json error(std::string_view text) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::error)}, {"text", text}};
}

json chat(std::string_view from, std::string_view text, bool party) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::chat)}, {"from", from}, {"text", text}};
  if (party) e["party"] = true;
  return e;
}

json invite(std::string_view from) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::invite)}, {"from", from}};
}

json dialog(std::string_view title, std::string_view text) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::dialog)}, {"title", title}, {"text", text}};
}

json daily(std::string_view text) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::daily)}, {"text", text}};
}

json cast(int64_t src, std::string_view skill, int64_t target, const HitList& hits,
          const HitList& phits, const std::optional<Vec2>& centre) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::cast)},
         {"src", src},
         {"skill", skill},
         {"target", target},
         {"hits", hits_json(hits)}};
  if (!phits.empty()) e["phits"] = hits_json(phits);
  if (centre) {
    e["x"] = centre->x;
    e["z"] = centre->z;
  }
  return e;
}

json mhit(int64_t mob, int64_t pid, int64_t amt) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::mhit)}, {"mob", mob}, {"pid", pid}, {"amt", amt}};
}

json dot(int64_t mob, int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::dot)}, {"mob", mob}, {"amt", amt}};
}

json xp(int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::xp)}, {"amt", amt}};
}

json levelup(int64_t pid, int level) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::levelup)}, {"pid", pid}, {"level", level}};
}

json loot(int64_t gold) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::loot)}, {"gold", gold}};
}

json pickup(const json& item) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::pickup)}, {"item", item}};
}

json card(std::string_view mob, bool is_new, std::string_view set) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::card)}, {"mob", mob}, {"new", is_new}};
  if (!set.empty()) e["set"] = set;
  return e;
}

json warn(int64_t mob, Vec2 at, double r, double dur) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::warn)},
              {"mob", mob},
              {"x", at.x},
              {"z", at.z},
              {"r", r},
              {"dur", dur}};
}

json stomp(int64_t mob) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::stomp)}, {"mob", mob}};
}

json phase(int64_t mob) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::phase)}, {"mob", mob}};
}

json shield(int64_t mob, bool on) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::shield)}, {"mob", mob}, {"on", on}};
}

json veilmark(int64_t pid, double r, double dur) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::veilmark)}, {"pid", pid}, {"r", r}, {"dur", dur}};
}

json veilburst(Vec2 at, double r) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::veilburst)}, {"x", at.x}, {"z", at.z}, {"r", r}};
}

json song_start(int64_t mob, double dur) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::song)},
              {"mob", mob},
              {"state", "start"},
              {"dur", dur}};
}

json song_broken(int64_t mob) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::song)}, {"mob", mob}, {"state", "broken"}};
}

json song_sleep(int64_t mob, double dur, const std::vector<int64_t>& pids) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::song)},
              {"mob", mob},
              {"state", "sleep"},
              {"dur", dur},
              {"pids", pids}};
}

json burn(Vec2 at, double r, double dur) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::burn)},
              {"x", at.x},
              {"z", at.z},
              {"r", r},
              {"dur", dur}};
}

json inv(const Hero& hero, json daily_row, json weekly_row) {
  json mats = json::object();
  for (const auto& [key, n] : hero.mats) mats[key] = n;
  return json{{EVENT_TYPE_KEY, event_name(EventType::inv)},
              {"bag", hero.bag},
              {"equip", hero.equip},
              {"gold", hero.gold},
              {"cards", texts_json(hero.cards)},
              {"mats", std::move(mats)},
              {"potions", hero.potions},
              {"gskill", hero.gskill},
              {"daily", std::move(daily_row)},
              {"weekly", std::move(weekly_row)},
              {"mount", hero.mount},
              {"home", hero.home},
              {"learned", texts_json(hero.learned)}};
}

json rune(std::string_view text, Colour color, std::string_view upgrade) {
  json e{
      {EVENT_TYPE_KEY, event_name(EventType::rune)}, {"text", text}, {"color", color_json(color)}};
  if (!upgrade.empty()) e["upgrade"] = upgrade;
  return e;
}

json smith(std::string_view name) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::smith)}, {"name", name}};
}

json shop() {
  return bare(EventType::shop);
}

json stable(bool owned, int64_t price, int64_t gold, bool level_ok) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::stable)},
              {"owned", owned},
              {"price", price},
              {"gold", gold},
              {"level_ok", level_ok}};
}

json house(bool owned, int64_t price, int64_t gold, bool level_ok) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::house)},
              {"owned", owned},
              {"price", price},
              {"gold", gold},
              {"level_ok", level_ok}};
}

json tailor(const Look& look, int64_t gold) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::tailor)},
              {"cape", look.cape},
              {"helm", look.helm},
              {"gold", gold}};
}

json look(const Look& look) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::look)}, {"cape", look.cape}, {"helm", look.helm}};
}

json stash(const json& items, int size) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::stash)},
              {"items", items.is_array() ? items : json::array()},
              {"size", size}};
}

json trainer(std::string_view skill, int lvl, int64_t price, int level, int64_t gold,
             const Hero& hero) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::trainer)},
              {"skill", skill},
              {"lvl", lvl},
              {"price", price},
              {"level", level},
              {"gold", gold},
              {"learned", texts_json(hero.learned)},
              {"swaps", swaps_json(hero)}};
}

json skills(const Hero& hero) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::skills)}, {"swaps", swaps_json(hero)}};
}

json learned(std::string_view skill, const Hero& hero) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::learned)},
              {"skill", skill},
              {"learned", texts_json(hero.learned)}};
}

json potion(int64_t pid, int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::potion)}, {"pid", pid}, {"amt", amt}};
}

json gather(int64_t spot, std::string_view kind, int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::gather)},
              {"spot", spot},
              {"kind", kind},
              {"amt", amt}};
}

json shrine(const std::vector<int>& lit, bool done) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::shrine)}, {"lit", lit}, {"done", done}};
}

json zone(int zone) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::zone)}, {"zone", zone}};
}

json dungeon(int slot) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::dungeon)}, {"slot", slot}};
}

json chest(int slot, bool open, std::optional<int64_t> gold) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::chest)}, {"slot", slot}, {"open", open}};
  if (gold) e["gold"] = *gold;
  return e;
}

json mount(int64_t pid, bool on, bool dragon) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::mount)}, {"pid", pid}, {"on", on}};
  if (dragon) e["kind"] = "dragon";
  return e;
}

}  // namespace Events
}  // namespace wz
