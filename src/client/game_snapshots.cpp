// Snapshots: the own position is taken over only on a new sequence number, the own numbers go
// to the HUD, the figures of other heroes and of monsters are created on first sight, glide to
// each new row and go when their rows stop coming (a monster tilts over and sinks first), the
// own ground loot is kept in step and used-up gather spots are hidden.
#include <algorithm>
#include <set>

#include "client/avatar.h"
#include "client/game.h"
#include "client/loot_marker.h"
#include "client/loot_marker_gather.h"
#include "client/rules_color.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

// Hands out a shared empty value when the row is no array or too short, so the caller's conversion
// falls back to its default. Otherwise the reference points into the row and lasts only as long as
// it does.
const json& cell(const json& row, size_t i) {
  static const json none;
  return row.is_array() && i < row.size() ? row[i] : none;
}

// Tells a column that was not sent from one that holds a default; gear and helm are left as they
// are when theirs is absent.
bool has(const json& row, size_t i) {
  return row.is_array() && i < row.size();
}

// A row needs its id and a finite place; the rest falls back to defaults.
bool usable(const json& row, size_t id, size_t x, size_t z) {
  // A missing id reads as 0 and is refused along with negative ones. Callers may index the id, x
  // and z columns directly once this has passed.
  return row.is_array() && to_int(cell(row, id), 0) > 0 && cell(row, x).is_number() &&
         cell(row, z).is_number();
}

// Levels handed to play_sound: a legendary drop at +2 is 6 above a rare one at -4, with a death in
// between at -3.
constexpr float DEATH_DB = -3.0f;
constexpr float LEGENDARY_DB = 2.0f;
constexpr float RARE_DB = -4.0f;

}  // namespace

// Each list is taken as the complete current state, not as a change to the last one. One that is
// no array counts as empty, so its figures or loot go and all gather spots become ready again.
void Game::on_snapshot(const json& snapshot) {
  if (!playing || !snapshot.is_object()) return;
  const json& own = get_field(snapshot, SnapKey::own);
  if (own.is_object()) apply_own(own);
  apply_heroes(get_field(snapshot, SnapKey::heroes));
  apply_monsters(get_field(snapshot, SnapKey::monsters));
  sync_loot(get_field(snapshot, SnapKey::ground));
  apply_spots(get_field(snapshot, SnapKey::gone_spots));
}

void Game::apply_own(const json& own) {
  const int64_t server_seq = get_int(own, OwnKey::seq, seq);
  // Compared for inequality, not for order: at 7, a record with 7 leaves me_pos alone, while 8 and
  // 3 both replace it. A record without a number falls back to the current one and so counts as
  // unchanged.
  if (server_seq != seq) {
    seq = server_seq;
    me_pos = {get_real(own, OwnKey::x, me_pos.x), get_real(own, OwnKey::z, me_pos.z)};
  }
  last_me = own;
  const bool flying = get_bool(own, OwnKey::flying);
  if (me) {
    me->set_mounted(get_bool(own, OwnKey::mounted), flying ? "dragon" : "horse");
    me->dead = get_bool(own, OwnKey::dead);
  }
  const bool may_fly = get_bool(own, OwnKey::dragon);
  const std::string label = flying ? "Landen" : "Fliegen";
  if (hud_) {
    hud_->set_flying(flying);
    // Drawn again only when it changes (a hero reaching the dragon's level gets it shown).
    if (label != fly_label || may_fly != fly_shown) hud_->set_fly_button(may_fly, label);
  }
  fly_shown = may_fly;
  fly_label = label;
  if (!hud_) return;
  std::vector<int> costs;
  costs.reserve(skill_bar.size());
  // One cost per bar slot, in the same order; an unknown skill adds 0 rather than being skipped,
  // which would shift the costs behind it.
  for (std::string_view key : skill_bar) {
    const GameData::Skill* s = GameData::find_skill(key);
    costs.push_back(s ? s->mp : 0);
  }
  hud_->update_self(own, my_name, costs);
  hud_->update_character(own, get_field(inventory, "cards"), me ? me->gear() : json());
}

// Marks the ids that came, then drops the figures whose id is not marked.
void Game::apply_heroes(const json& rows) {
  std::set<int64_t> seen;
  if (rows.is_array()) {
    for (const json& row : rows) {
      if (!usable(row, HeroCol::id, HeroCol::x, HeroCol::z)) continue;
      const int64_t id = to_int(row[HeroCol::id]);
      const bool shield = to_bool(cell(row, HeroCol::shield));
      const int glow = int(to_int(cell(row, HeroCol::glow)));
      const std::string glow_kind = to_text(cell(row, HeroCol::glow_kind));
      // The own hero lives in me and never enters players. Only shield, gear and glow are taken
      // from this row; place and mount come through apply_own.
      if (id == my_id) {
        if (!me) continue;
        me->set_shield(shield);
        if (has(row, HeroCol::gear)) me->set_gear(row[HeroCol::gear]);
        me->set_rune_glow(glow, glow_kind);
        continue;
      }
      seen.insert(id);
      const double x = to_real(row[HeroCol::x]), z = to_real(row[HeroCol::z]);
      // The lookup inserts a null entry for a new id, which is filled right below; the reference
      // writes the new figure straight into the map.
      Avatar*& a = players[id];
      if (!a) {
        a = make_hero(to_text(cell(row, HeroCol::cls), "warrior"), "");
        a->set_name("hero_" + std::to_string(id));
        // A new figure is put on its spot at once; after that only the target moves. A hero first
        // seen in flight therefore starts on the ground and heads up to the raised target.
        a->place(ground(x, z), float(to_real(cell(row, HeroCol::yaw))));
      }
      // Each snapshot: a cape dyed or a helm taken off at the tailor shows at once.
      if (has(row, HeroCol::helm))
        a->set_look(int(to_int(row[HeroCol::cape])), to_bool(row[HeroCol::helm], true));
      const bool flying = to_bool(cell(row, HeroCol::flying));
      a->set_mounted(to_bool(cell(row, HeroCol::mounted)), flying ? "dragon" : "horse");
      a->display_name = to_text(cell(row, HeroCol::name));
      glm::vec3 to = ground(x, z);
      if (flying) to.y += float(WorldLayout::fly_extra(Vec2{x, z}));
      a->target_pos = to;
      a->target_yaw = float(to_real(cell(row, HeroCol::yaw)));
      a->hp = int(to_int(cell(row, HeroCol::hp)));
      a->max_hp = int(to_int(cell(row, HeroCol::maxhp)));
      a->level = int(to_int(cell(row, HeroCol::level), 1));
      a->dead = to_bool(cell(row, HeroCol::dead));
      a->set_shield(shield);
      if (has(row, HeroCol::gear)) a->set_gear(row[HeroCol::gear]);
      a->set_rune_glow(glow, glow_kind);
    }
  }
  for (auto it = players.begin(); it != players.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    // The figure leaves the scene first because the pointer is read from the entry about to be
    // erased.
    figures_->remove_child(it->second);
    it = players.erase(it);
  }
}

void Game::apply_monsters(const json& rows) {
  std::set<int64_t> seen;
  if (rows.is_array()) {
    for (const json& row : rows) {
      if (!usable(row, MobCol::id, MobCol::x, MobCol::z)) continue;
      const GameData::MobType* type = GameData::find_mob(to_text(cell(row, MobCol::type)));
      // Skipped before the id is marked, so a row of unknown type does not keep an existing figure
      // alive.
      if (!type) continue;
      const int64_t id = to_int(row[MobCol::id]);
      seen.insert(id);
      const double x = to_real(row[MobCol::x]), z = to_real(row[MobCol::z]);
      auto it = mobs.find(id);
      // A row for an id whose figure is already dead means a new monster: the old figure goes to
      // the dying list, and the iterator, no longer valid, is reset so that a fresh one is created
      // below.
      if (it != mobs.end() && it->second->dead) {
        remove_monster(it);
        it = mobs.end();
      }
      if (it == mobs.end()) {
        auto* a = figures_->add<Avatar>();
        a->set_name("mob_" + std::to_string(id));
        const Color c = rules_color(type->color);
        a->setup("mob", type->key, c);
        a->display_name = std::string(type->name);
        a->level = type->level;
        a->place(ground(x, z), float(to_real(cell(row, MobCol::yaw))));
        it = mobs.emplace(id, a).first;
      }
      Avatar* a = it->second;
      a->target_pos = ground(x, z);
      a->target_yaw = float(to_real(cell(row, MobCol::yaw)));
      // The last value stored here decides in remove_monster whether a vanished monster counts as
      // killed.
      a->hp = int(to_int(cell(row, MobCol::hp)));
      a->max_hp = int(to_int(cell(row, MobCol::maxhp)));
      a->in_combat = to_bool(cell(row, MobCol::has_target));
      a->set_ice_shield(to_bool(cell(row, MobCol::shielded)));
    }
  }
  for (auto it = mobs.begin(); it != mobs.end();) {
    // Taken beforehand because remove_monster erases the current entry; a map keeps its other
    // iterators valid.
    auto next = std::next(it);
    if (!seen.count(it->first)) remove_monster(it);
    it = next;
  }
}

// Takes the monster out of mobs but leaves its figure in the scene, handed to dying_ with its
// delay. The sound depends on the last known health: a monster last seen at 0 is heard dying, one
// last seen at 12 goes silently.
void Game::remove_monster(std::map<int64_t, Avatar*>::iterator it) {
  Avatar* a = it->second;
  mobs.erase(it);
  if (a->hp <= 0) {
    const glm::vec3 at = a->position();
    play_sound("death", &at, DEATH_DB);
  }
  a->dead = true;
  dying_.emplace_back(a, MOB_REMOVE_DELAY);
}

// Rows add drops and missing rows remove them. An id already known is skipped, so its item, place
// and upgrade mark are set only on first sight and the sounds play once.
void Game::sync_loot(const json& rows) {
  std::set<int64_t> seen;
  if (rows.is_array()) {
    for (const json& row : rows) {
      if (!usable(row, GroundCol::id, GroundCol::x, GroundCol::z)) continue;
      const int64_t gid = to_int(row[GroundCol::id]);
      const json& item = cell(row, GroundCol::item);
      if (!Loot::is_item(item)) continue;
      seen.insert(gid);
      if (loot.count(gid)) continue;
      auto* drop = markers_->add<LootMarker>(marker_meshes_);
      drop->set_name("loot_" + std::to_string(gid));
      drop->setup(item);
      drop->set_position(ground(to_real(row[GroundCol::x]), to_real(row[GroundCol::z])));
      // A filtered drop is still created and kept in loot, so switching the filter can show it
      // without waiting for a new row.
      drop->set_visible(LootMarker::shown(item, loot_rare_only_));
      if (Loot::upgrade_dir(item, get_field(inventory, "equip"), my_cls) > 0) drop->mark_upgrade();
      loot[gid] = drop;
      const int rarity = LootMarker::rarity_of(item);
      const glm::vec3 at = drop->position();
      // Tested before the lower bound, so a legendary drop gets its own sound and not the rare one
      // as well.
      if (rarity >= GameData::RARITY_LEGENDARY) {
        play_sound("levelup", &at, LEGENDARY_DB);
      } else if (rarity >= GameData::LOOT_BEAM_FROM) {
        play_sound("portal", &at, RARE_DB);
      }
    }
  }
  for (auto it = loot.begin(); it != loot.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    markers_->remove_child(it->second);
    it = loot.erase(it);
  }
}

// Works from the item kept in each marker, so the switch takes effect without a snapshot.
void Game::apply_loot_filter() {
  for (auto& [gid, drop] : loot) drop->set_visible(LootMarker::shown(drop->item, loot_rare_only_));
}

void Game::set_loot_rare_only(bool on) {
  loot_rare_only_ = on;
  apply_loot_filter();
}

// Spots are never created or removed here, only switched. An id no longer listed makes its spot
// ready again; an unreadable id becomes -1.
void Game::apply_spots(const json& gone) {
  std::set<int64_t> used;
  if (gone.is_array())
    for (const json& id : gone) used.insert(to_int(id, -1));
  for (GatherMarker* g : spots) g->set_ready(!used.count(g->spot_id));
}

}  // namespace wz
