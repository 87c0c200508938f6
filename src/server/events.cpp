/*
 * Turns game state and combat results into the JSON messages of the server. The builders in Events
 * return a fresh object and send nothing; apart from welcome, each one puts the event's name under
 * EVENT_TYPE_KEY and the payload under EventKey names. Small helpers give hit lists, colours,
 * swaps and text lists one shape wherever they occur. No state is kept between calls and heroes
 * are only read, so a message is a snapshot of the moment it was built.
 */
#include "server/events.h"

#include "net/wire_schema.h"
#include "server/hero.h"

namespace wz {

namespace {

// An event that carries nothing but its type.
json bare(EventType type) {
  return json{{EVENT_TYPE_KEY, event_name(type)}};
}

// Each hit becomes a two-element array, id first: hits of 30 on 7 and 12 on 9 give
// [[7,30],[9,12]]. Readers depend on the position, as there are no keys.
json hits_json(const HitList& hits) {
  json out = json::array();
  for (const auto& [id, dmg] : hits) out.push_back(json::array({id, dmg}));
  return out;
}

}  // namespace

// Channels are told apart by position alone, so the order r, g, b, a is part of the format.
json color_json(Colour c) {
  return json::array({c.r, c.g, c.b, c.a});
}

json swaps_json(const Hero& hero) {
  // Starts as an explicit object so that a hero without swaps yields {} and not null.
  json out = json::object();
  for (const auto& [slot, skill] : hero.swaps) out[slot] = skill;
  return out;
}

json texts_json(const std::vector<std::string>& list) {
  // Starts as an explicit array so that an empty list is sent as [] and not null.
  json out = json::array();
  for (const auto& s : list) out.push_back(s);
  return out;
}

namespace Events {

namespace k = EventKey;

// The one builder here that sets no EVENT_TYPE_KEY, and its keys are written out instead of taken
// from EventKey. Renaming a key in EventKey therefore does not change this message.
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

// Takes `list` by value and moves it into the message, so a caller that moves its own list in
// avoids a copy. `max` is passed on as given and not compared with the list's length.
json heroes(std::string_view account, std::string_view token, json list, int max) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::heroes)},
              {k::account, account},
              {k::token, token},
              {k::list, std::move(list)},
              {k::max, max}};
}

json error(std::string_view text) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::error)}, {k::text, text}};
}

json chat(std::string_view from, std::string_view text, bool party) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::chat)}, {k::from, from}, {k::text, text}};
  // The key is present only for party chat; a reader must take its absence as false.
  if (party) e[k::party] = true;
  return e;
}

json invite(std::string_view from) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::invite)}, {k::from, from}};
}

json dialog(std::string_view title, std::string_view text) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::dialog)}, {k::title, title}, {k::text, text}};
}

json daily(std::string_view text) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::daily)}, {k::text, text}};
}

// `hits` is sent even when empty, as [], whereas `phits` is left out when empty. x and z appear
// together or not at all, so testing for one of them is enough; a centre at (0, 0) is still sent,
// because the test is on the optional and not on its value.
json cast(int64_t src, std::string_view skill, int64_t target, const HitList& hits,
          const HitList& phits, const std::optional<Vec2>& centre) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::cast)},
         {k::src, src},
         {k::skill, skill},
         {k::target, target},
         {k::hits, hits_json(hits)}};
  if (!phits.empty()) e[k::phits] = hits_json(phits);
  if (centre) {
    e[k::x] = centre->x;
    e[k::z] = centre->z;
  }
  return e;
}

json mhit(int64_t mob, int64_t pid, int64_t amt) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::mhit)}, {k::mob, mob}, {k::pid, pid}, {k::amt, amt}};
}

json dot(int64_t mob, int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::dot)}, {k::mob, mob}, {k::amt, amt}};
}

json xp(int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::xp)}, {k::amt, amt}};
}

json levelup(int64_t pid, int level) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::levelup)}, {k::pid, pid}, {k::level, level}};
}

json loot(int64_t gold) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::loot)}, {k::gold, gold}};
}

json pickup(const json& item) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::pickup)}, {k::item, item}};
}

json card(std::string_view mob, bool is_new, std::string_view set) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::card)}, {k::mob, mob}, {k::is_new, is_new}};
  if (!set.empty()) e[k::set] = set;
  return e;
}

// Carries a fixed point, so the marked area does not depend on where the mob is later. veilmark
// below names a pid and gives no position, while veilburst again gives a point.
json warn(int64_t mob, Vec2 at, double r, double dur) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::warn)},
              {k::mob, mob},
              {k::x, at.x},
              {k::z, at.z},
              {k::r, r},
              {k::dur, dur}};
}

json stomp(int64_t mob) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::stomp)}, {k::mob, mob}};
}

json phase(int64_t mob) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::phase)}, {k::mob, mob}};
}

json shield(int64_t mob, bool on) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::shield)}, {k::mob, mob}, {k::on, on}};
}

json veilmark(int64_t pid, double r, double dur) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::veilmark)}, {k::pid, pid}, {k::r, r}, {k::dur, dur}};
}

json veilburst(Vec2 at, double r) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::veilburst)}, {k::x, at.x}, {k::z, at.z}, {k::r, r}};
}

// The three song builders share one event type and differ by `state`, so a reader must branch on
// that before it looks for other keys: start has `dur`, broken has neither `dur` nor `pids`, and
// sleep has both.
json song_start(int64_t mob, double dur) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::song)},
              {k::mob, mob},
              {k::state, SongState::start},
              {k::dur, dur}};
}

json song_broken(int64_t mob) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::song)}, {k::mob, mob}, {k::state, SongState::broken}};
}

json song_sleep(int64_t mob, double dur, const std::vector<int64_t>& pids) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::song)},
              {k::mob, mob},
              {k::state, SongState::sleep},
              {k::dur, dur},
              {k::pids, pids}};
}

json burn(Vec2 at, double r, double dur) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::burn)},
              {k::x, at.x},
              {k::z, at.z},
              {k::r, r},
              {k::dur, dur}};
}

// Sends the full set of fields each time and not just what changed, so a reader can replace its
// copy outright. The two rows are taken by value and moved in. The materials are copied into an
// object that starts as {}, which keeps a hero without any from sending null.
json inv(const Hero& hero, json daily_row, json weekly_row) {
  json mats = json::object();
  for (const auto& [key, n] : hero.mats) mats[key] = n;
  return json{{EVENT_TYPE_KEY, event_name(EventType::inv)},
              {k::bag, hero.bag},
              {k::equip, hero.equip},
              {k::gold, hero.gold},
              {k::cards, texts_json(hero.cards)},
              {k::mats, std::move(mats)},
              {k::potions, hero.potions},
              {k::gskill, hero.gskill},
              {k::daily, std::move(daily_row)},
              {k::weekly, std::move(weekly_row)},
              {k::mount, hero.mount},
              {k::home, hero.home},
              {k::learned, texts_json(hero.learned)}};
}

json rune(std::string_view text, Colour color, std::string_view upgrade) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::rune)},
         {k::text, text},
         {k::color, color_json(color)}};
  // An empty `upgrade` means there is none, and the key is then left out.
  if (!upgrade.empty()) e[k::upgrade] = upgrade;
  return e;
}

json smith(std::string_view name) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::smith)}, {k::name, name}};
}

json shop() {
  return bare(EventType::shop);
}

// Same payload as house below; only the event type tells them apart, so a change to the keys of
// one usually belongs in both. The price and level checks are the caller's: this only reports
// their outcome.
json stable(bool owned, int64_t price, int64_t gold, bool level_ok) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::stable)},
              {k::owned, owned},
              {k::price, price},
              {k::gold, gold},
              {k::level_ok, level_ok}};
}

json house(bool owned, int64_t price, int64_t gold, bool level_ok) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::house)},
              {k::owned, owned},
              {k::price, price},
              {k::gold, gold},
              {k::level_ok, level_ok}};
}

json tailor(const Look& look, int64_t gold) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::tailor)},
              {k::cape, look.cape},
              {k::helm, look.helm},
              {k::gold, gold}};
}

// Sends cape and helm under the same keys as tailor, but without the gold.
json look(const Look& look) {
  return json{
      {EVENT_TYPE_KEY, event_name(EventType::look)}, {k::cape, look.cape}, {k::helm, look.helm}};
}

json stash(const json& items, int size) {
  // Anything that is not an array, null included, is sent as [], so a reader can loop over the
  // items without checking the type first.
  return json{{EVENT_TYPE_KEY, event_name(EventType::stash)},
              {k::items, items.is_array() ? items : json::array()},
              {k::size, size}};
}

// `lvl` and `level` go out under separate keys although both are plain ints, so swapped arguments
// would compile without complaint.
json trainer(std::string_view skill, int lvl, int64_t price, int level, int64_t gold,
             const Hero& hero) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::trainer)},
              {k::skill, skill},
              {k::lvl, lvl},
              {k::price, price},
              {k::level, level},
              {k::gold, gold},
              {k::learned, texts_json(hero.learned)},
              {k::swaps, swaps_json(hero)}};
}

json skills(const Hero& hero) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::skills)}, {k::swaps, swaps_json(hero)}};
}

json learned(std::string_view skill, const Hero& hero) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::learned)},
              {k::skill, skill},
              {k::learned, texts_json(hero.learned)}};
}

json potion(int64_t pid, int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::potion)}, {k::pid, pid}, {k::amt, amt}};
}

json gather(int64_t spot, std::string_view kind, int64_t amt) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::gather)},
              {k::spot, spot},
              {k::kind, kind},
              {k::amt, amt}};
}

// `lit` is sent as an array even when nothing is lit, and `done` is passed in, not worked out from
// it.
json shrine(const std::vector<int>& lit, bool done) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::shrine)}, {k::lit, lit}, {k::done, done}};
}

json zone(int zone) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::zone)}, {k::zone, zone}};
}

json dungeon(int slot) {
  return json{{EVENT_TYPE_KEY, event_name(EventType::dungeon)}, {k::slot, slot}};
}

json chest(int slot, bool open, std::optional<int64_t> gold) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::chest)}, {k::slot, slot}, {k::open, open}};
  // Tests whether a value is present, not whether it is nonzero: a chest holding 0 gold sends 0,
  // while nullopt leaves the key out.
  if (gold) e[k::gold] = *gold;
  return e;
}

json mount(int64_t pid, bool on, bool dragon) {
  json e{{EVENT_TYPE_KEY, event_name(EventType::mount)}, {k::pid, pid}, {k::on, on}};
  // Only a dragon is named; any other mount has no `kind` key. The flag does not depend on `on`,
  // so a dismount can carry the kind too.
  if (dragon) e[k::kind] = "dragon";
  return e;
}

}  // namespace Events
}  // namespace wz
