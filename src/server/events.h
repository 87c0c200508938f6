#pragma once
// Every event the server sends is built here, one function per type, with its fixed fields; the
// handlers only choose the audience. An event is a text-keyed record whose `t` names its type.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record.h"
#include "core/vec2.h"
#include "net/net_types.h"

namespace wz {

struct Hero;
struct Look;

// [id, damage] pairs of a cast.
using HitList = std::vector<std::pair<int64_t, int64_t>>;

namespace Events {

// ---- the welcome (s_welcome data) ----
json welcome(const Hero& hero, std::string_view token);

// ---- account, messages and dialogs ----
json heroes(std::string_view account, std::string_view token, json list, int max);
json error(std::string_view text);
// `party` marks a party line; it is written only when true.
json chat(std::string_view from, std::string_view text, bool party = false);
json invite(std::string_view from);
json dialog(std::string_view title, std::string_view text);
json daily(std::string_view text);

// ---- combat and progress ----
// `centre` is given for the area kinds only; `phits` is written only when not empty.
json cast(int64_t src, std::string_view skill, int64_t target, const HitList& hits,
          const HitList& phits, const std::optional<Vec2>& centre);
json mhit(int64_t mob, int64_t pid, int64_t amt);
json dot(int64_t mob, int64_t amt);
json xp(int64_t amt);
json levelup(int64_t pid, int level);
json loot(int64_t gold);
json pickup(const json& item);
// `set` names a collection this new card completed, "" for none.
json card(std::string_view mob, bool is_new, std::string_view set = {});

// ---- boss mechanics ----
json warn(int64_t mob, Vec2 at, double r, double dur);
json stomp(int64_t mob);
json phase(int64_t mob);
json shield(int64_t mob, bool on);
json veilmark(int64_t pid, double r, double dur);
json veilburst(Vec2 at, double r);
json song_start(int64_t mob, double dur);
json song_broken(int64_t mob);
json song_sleep(int64_t mob, double dur, const std::vector<int64_t>& pids);
json burn(Vec2 at, double r, double dur);

// ---- services, inventory and looks ----
// The full inventory state; `daily` and `weekly` are the task summaries.
json inv(const Hero& hero, json daily_row, json weekly_row);
// `upgrade` is "ok", "fail" or "drop" after an upgrade attempt, else "".
json rune(std::string_view text, Colour color, std::string_view upgrade = {});
json smith(std::string_view name);
json shop();
json stable(bool owned, int64_t price, int64_t gold, bool level_ok);
json house(bool owned, int64_t price, int64_t gold, bool level_ok);
json tailor(const Look& look, int64_t gold);
json look(const Look& look);
json stash(const json& items, int size);
json trainer(std::string_view skill, int lvl, int64_t price, int level, int64_t gold,
             const Hero& hero);
json skills(const Hero& hero);
json learned(std::string_view skill, const Hero& hero);
json potion(int64_t pid, int64_t amt);
json gather(int64_t spot, std::string_view kind, int64_t amt);
json shrine(const std::vector<int>& lit, bool done);

// ---- travel and places ----
json zone(int zone);
json dungeon(int slot);
json chest(int slot, bool open, std::optional<int64_t> gold = std::nullopt);
// `dragon` adds `kind` = "dragon" (take-off and landing).
json mount(int64_t pid, bool on, bool dragon = false);

}  // namespace Events

// Colour as the wire carries it: four reals.
json color_json(Colour c);
json swaps_json(const Hero& hero);
json texts_json(const std::vector<std::string>& list);

}  // namespace wz
