// The arena: which heroes may fight each other, a hero's hit on another hero with the victory
// count, and the board of fame.
#include <algorithm>
#include <cmath>

#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_services.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/service_notes.h"
#include "server/text_format.h"

namespace wz {

// The life check is kept apart from _pvp_place because on_skill asks for the place alone to
// recognise a fallen foe in the arena.
bool ServerWorld::_pvp_ok(const Hero& a, const Hero& b) const {
  return !a.dead && !b.dead && _pvp_place(a, b);
}

bool ServerWorld::_pvp_place(const Hero& a, const Hero& b) const {
  if (a.id == b.id) return false;
  // Party 0 means no party, so two heroes without one may fight each other.
  if (a.party != 0 && a.party == b.party) return false;
  return WorldLayout::in_arena(a.pos) && WorldLayout::in_arena(b.pos);
}

// Returns the target's id and the rounded damage for the cast event. The damage is taken after the
// multipliers and is not capped by the health left: 12.4 against 5 health reports 12. A dead
// target returns 0 at once, so one death cannot count as two victories.
std::pair<int64_t, int64_t> ServerWorld::_hit_hero(Hero& q, double amount, Hero& src) {
  if (q.dead) return {q.id, 0};
  const double t = now();
  _dismount(q);
  q.fight_at = t;
  amount *= GameData::PVP_DMG_MULT;
  if (q.buff_until("shield") > t) amount *= GameData::PVP_SHIELD_MULT;
  q.hp -= amount;
  q.last_hit = t;
  if (q.hp <= 0.0) {
    q.hp = 0.0;
    q.dead = true;
    // on_respawn reads and clears this flag to choose the arena's respawn point with full health
    // and mana.
    q.arena_death = true;
    _release_monsters(q);
    ++src.pk;
    // The board reads this table, so it must follow every change of src.pk made here.
    pk_table[src.name] = src.pk;
    const char* arena = GameData::ARENA_NAME.data();
    _broadcast(q.pos, Events::chat("", strf("%s hat %s im %s besiegt.", src.name.c_str(),
                                            q.name.c_str(), arena)));
    _send(src.id,
          Events::rune(strf("Sieg! (%lld im %s)", (long long)src.pk, arena), notes::VICTORY));
  }
  return {q.id, std::llround(amount)};
}

void ServerWorld::_release_monsters(const Hero& p) {
  for (auto& [mid, m] : mobs) {
    // Only monsters now aiming at the hero forget him; his threat must go before _top_threat runs,
    // or he could still count there.
    if (m.target != p.id) continue;
    m.drop_threat(p.id);
    _top_threat(m);
  }
}

void ServerWorld::_show_arena_board(Hero& p) {
  std::vector<std::pair<std::string, int64_t>> rows(pk_table.begin(), pk_table.end());
  // Most victories first, equal counts by name: Anna with 5 stands before Bert with 5.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::string text;
  const char* arena = GameData::ARENA_NAME.data();
  if (rows.empty()) text = strf("Noch hat niemand im %s gesiegt. Sei der Erste!", arena);
  for (size_t i = 0; i < rows.size() && i < size_t(GameData::ARENA_TOP); ++i) {
    if (i > 0) text += '\n';
    const auto& [name, wins] = rows[i];
    text += strf("%d. %s \u2013 %lld %s", int(i) + 1, name.c_str(), (long long)wins,
                 wins == 1 ? "Sieg" : "Siege");
  }
  text += strf("\n\nDeine Siege: %lld", (long long)p.pk);
  _send(p.id, Events::dialog(GameData::ARENA_BOARD_NAME, text));
}

}  // namespace wz
