// A hero's derived stats, experience and levels, the inventory message and the hero's own
// ground loot (its lifetime and automatic pick-up).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <unordered_map>

#include "core/log.h"
#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

// Recomputes everything from level, class, equipment and cards instead of adjusting old values, so
// repeated calls do not add up. With refill life and mana are filled; without it they are only cut
// down to the new maximum.
void ServerWorld::_apply_stats(Hero& p, bool refill) {
  const double mult = GameData::stat_mult(p.level);
  StatBonus bonus = Loot::bonuses(p.equip, p.cls);
  bonus += Loot::card_bonus(texts_json(p.cards));
  // An unknown class counts as zero base life and mana, leaving just the bonuses.
  const GameData::HeroClass* def = GameData::find_class(p.cls);
  const double base_hp = def ? def->hp : 0.0;
  const double base_mp = def ? def->mp : 0.0;
  p.maxhp = base_hp * mult + bonus.hp;
  p.maxmp = base_mp * mult + bonus.mp;
  // The attack bonus is in percent: 25 gives a factor of 1.25.
  p.atk_mult = 1.0 + bonus.atk / 100.0;
  p.ex = Loot::extras(p.equip);
  // Both cached row parts go together: encode_hero_row tests only glow_wire and then rebuilds the
  // two of them.
  p.glow_wire.clear();
  p.look_wire.clear();
  if (refill) {
    p.hp = p.maxhp;
    p.mp = p.maxmp;
  } else {
    p.hp = std::min(p.hp, p.maxhp);
    p.mp = std::min(p.mp, p.maxmp);
  }
}

void ServerWorld::_give_xp(Hero& p, int64_t amount) {
  p.xp += amount;
  _send(p.id, Events::xp(amount));
  // One gift can raise several levels. If two levels cost 100 and 150, 270 points from zero pass
  // both and leave 20. The cost is taken off before the level rises, because it depends on the
  // level being left.
  while (p.level < GameData::MAX_LEVEL && p.xp >= GameData::xp_needed(p.level)) {
    p.xp -= GameData::xp_needed(p.level);
    ++p.level;
    _apply_stats(p, true);
    _broadcast(p.pos, Events::levelup(p.id, p.level));
  }
  if (p.level >= GameData::MAX_LEVEL) p.xp = 0;
}

void ServerWorld::_send_inv(Hero& p) {
  _send(p.id, Events::inv(p, _daily_row(p), _weekly_row(p)));
}

// ---- ground loot ------------------------------------------------------------------------------

void ServerWorld::_drop_item(Hero& p, json item, Vec2 at, bool scatter) {
  if (scatter) {
    SeededRng& rng = global_rng();
    const double a = rng.range(0.0, 2.0 * std::numbers::pi);
    const double d = rng.range(GameData::LOOT_SCATTER_MIN, GameData::LOOT_SCATTER);
    at += Vec2{std::cos(a), std::sin(a)} * d;
  }
  GroundItem g;
  g.gid = _next_gid++;
  g.set_item(item);
  g.pos = WorldLayout::resolve(at, 0.3);
  g.expire = now() + GameData::LOOT_GROUND_TIME;
  // Keyed by the hero's name, not his peer id; _tick_ground_loot finds the owner by the same name.
  auto& list = ground_loot[p.name];
  list.push_back(std::move(g));
  // New items are appended, so the front is the one dropped longest ago and gives way.
  if (int(list.size()) > GameData::LOOT_GROUND_MAX) list.erase(list.begin());
}

void ServerWorld::_tick_ground_loot(double t) {
  if (ground_loot.empty()) return;
  // Heroes by name, sorted once per round into a list that keeps its memory between rounds
  // (a map built anew took a thousand allocations); among equal names the lowest id counts,
  // as the first one inserted did.
  auto& by_name = loot_owners_;
  // The entries point into players and are rebuilt on each call that gets this far; they must not
  // be used after it.
  by_name.clear();
  for (auto& [id, p] : players) by_name.emplace_back(p.name, &p);
  std::sort(by_name.begin(), by_name.end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && a.second->id < b.second->id);
  });
  const double reach2 = GameData::LOOT_PICKUP_RADIUS * GameData::LOOT_PICKUP_RADIUS;

  for (auto it = ground_loot.begin(); it != ground_loot.end();) {
    auto& list = it->second;
    // Expiry comes before pick-up and regardless of whether the owner is online. An item whose
    // time equals t still counts.
    std::erase_if(list, [t](const GroundItem& g) { return g.expire < t; });
    // The search stops at the first name not below the wanted one, which may be another hero's,
    // hence the comparison that follows.
    auto owner_it = std::lower_bound(
        by_name.begin(), by_name.end(), std::string_view(it->first),
        [](const auto& entry, std::string_view name) { return entry.first < name; });
    Hero* owner =
        owner_it == by_name.end() || owner_it->first != it->first ? nullptr : owner_it->second;
    bool picked = false;
    if (owner && !owner->dead) {
      for (auto g = list.begin(); g != list.end();) {
        if (g->pos.distance_squared_to(owner->pos) > reach2) {
          ++g;
          continue;
        }
        // With a full bag the item stays on the ground and is tried again next time; its warned
        // flag limits the message to one per item.
        if (item_count(owner->bag) >= GameData::BAG_SIZE) {
          if (!g->warned) {
            g->warned = true;
            _tell(owner->id, "Tasche voll! Verkaufe etwas.");
          }
          ++g;
          continue;
        }
        json item = g->item();
        // Removed rather than skipped, or it would be decoded and logged again on every call while
        // the owner stands near.
        if (item.is_null()) {
          log_warning("[server] ground item %lld of %s cannot be read, removed", (long long)g->gid,
                      owner->name.c_str());
          g = list.erase(g);
          continue;
        }
        if (!owner->bag.is_array()) owner->bag = json::array();
        // The messages are made before the item is moved into the bag, as they still read it.
        _send(owner->id, Events::pickup(item));
        if (!Loot::is_rune(item) && get_int(item, "r", 0) >= 2)
          _broadcast_all(Events::chat(
              "", strf("%s erbeutet %s.", owner->name.c_str(), Loot::item_name(item).c_str())));
        owner->bag.push_back(std::move(item));
        g = list.erase(g);
        picked = true;
      }
    }
    // One inventory message covers everything picked up in this pass.
    if (picked) _send_inv(*owner);
    // Emptied lists are dropped from the map, which lets the early return above take effect once
    // no loot is left.
    it = list.empty() ? ground_loot.erase(it) : std::next(it);
  }
}

}  // namespace wz
