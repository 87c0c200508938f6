// The developer switches that entering the world reads (WZ_SPAWN and WZ_TEST_*): with none of
// them set, entering is exactly the game's ordinary entry.
#include <algorithm>
#include <cmath>

#include "core/args.h"
#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/loot.h"
#include "server/server_world.h"

namespace wz {

namespace {

bool bag_has_room(const Hero& p) {
  return item_count(p.bag) < GameData::BAG_SIZE;
}

// Keeps the list free of duplicates, so the switch can run again on every entry without adding a
// card twice.
void add_card(Hero& p, std::string_view type) {
  for (const auto& c : p.cards)
    if (c == type) return;
  p.cards.emplace_back(type);
}

// The first weapon base a class may wear (the order of the base table decides).
const GameData::ItemBase* first_weapon(std::string_view cls) {
  for (const auto& base : GameData::ITEM_BASES)
    if (base.slot == GameData::SLOT_WEAPON && base.cls == cls) return &base;
  return nullptr;
}

json plain_item(int64_t id, std::string_view base, int r, int lvl, std::string_view suffix, int atk,
                int hp) {
  return json{{"id", id},   {"base", base},     {"r", r},
              {"lvl", lvl}, {"suffix", suffix}, {"runes", json::array()},
              {"atk", atk}, {"hp", hp},         {"mp", 0}};
}

void fill_sockets(json& item, std::string_view kind, int tier) {
  json rune = Loot::make_rune(kind, tier, 0);
  // Puts the same rune into every free socket. The break matters: a refused rune leaves the socket
  // free, and the loop would never end.
  while (Loot::free_sockets(item) > 0)
    if (!Loot::socket(item, rune)) break;
}

}  // namespace

// The order matters: the position is set before items are dropped around it, and gear is put on
// before the set and weapon switches alter it. Apart from the mount and home switches, these apply
// on every entry, so gold, materials and bag items add up each time.
void ServerWorld::_apply_entry_switches(Hero& p, bool first_entry) {
  if (std::string spawn = env("WZ_SPAWN"); !spawn.empty()) {
    size_t comma = spawn.find(',');
    // "120,-40" puts the hero at x 120, y -40; a value without a comma is ignored.
    if (comma != std::string::npos)
      p.pos = {parse_real(spawn.substr(0, comma)), parse_real(spawn.substr(comma + 1))};
  }
  if (std::string gold = env("WZ_TEST_GOLD"); !gold.empty())
    p.gold = std::max<int64_t>(0, p.gold + parse_int(gold));
  if (env("WZ_TEST_CARDS") == "most")
    for (const auto& set : GameData::CARD_SETS)
      for (std::string_view type : set.cards)
        if (type != "rime_keeper" && type != "frostwolf") add_card(p, type);
  if (std::string mats = env("WZ_TEST_MATS"); !mats.empty()) {
    int64_t n = parse_int(mats);
    for (const auto& m : GameData::MATERIALS) {
      int64_t& have = p.mats[std::string(m.key)];
      have = std::max<int64_t>(0, have + n);
    }
  }
  // This belongs to the world, not the hero, and is set again from the environment at each entry.
  switches.boss_test = env("WZ_TEST_BOSS") == "1";

  // A weapon already worn is kept, so this switch fills only an empty slot.
  if (env("WZ_TEST_GLOW") == "1" && !p.equip.contains("weapon")) {
    if (const GameData::ItemBase* base = first_weapon(p.cls)) {
      json weapon = plain_item(p.next_item++, base->key, 3, 5, " der Sternenglut", 20, 0);
      for (int i = 0; i < 3; ++i)
        weapon["runes"].push_back({{"base", "rune"}, {"rune", "might"}, {"tier", 2}});
      p.equip["weapon"] = std::move(weapon);
    }
  }
  if (env("WZ_TEST_LEARN") == "1") {
    p.learned.clear();
    for (const auto& offer : GameData::trainer_offers(p.cls)) p.learned.emplace_back(offer.skill);
  }
  if (std::string gear = env("WZ_TEST_GEAR"); !gear.empty()) {
    // The last letter picks the mode: "3" gives a plain weapon and armor of rarity 3, "3r" adds
    // might runes to the weapon and life runes to the armor, and "3b" fills every slot with might
    // runes throughout.
    char mode = gear.back();
    if (mode == 'r' || mode == 'b') gear.pop_back();
    int rarity = int(std::clamp<long long>(parse_int(gear), 0, GameData::RARITY_COUNT - 1));
    for (const auto& slot : GameData::SLOTS) {
      bool main = slot.key == "weapon" || slot.key == "armor";
      if (!main && mode != 'b') continue;
      GameData::Offer offer{"gear"};
      offer.slot = slot.key;
      offer.r = rarity;
      offer.lvl = 10;
      // The id is only offered here and is used up below once an item was really made.
      json item = Loot::shop_item(offer, p.cls, p.next_item);
      if (item.empty()) continue;
      ++p.next_item;
      if (mode == 'b') fill_sockets(item, "might", 1);
      if (mode == 'r') fill_sockets(item, slot.key == "weapon" ? "might" : "life", 1);
      p.equip[std::string(slot.key)] = std::move(item);
    }
  }
  if (env("WZ_TEST_JUNK") == "1" && bag_has_room(p))
    p.bag.push_back(plain_item(p.next_item++, "ring", 0, 2, "", 0, 5));
  // Marks every piece worn at this point, including those just put on by the gear switch.
  if (std::string set = env("WZ_TEST_SET"); !set.empty())
    for (auto it = p.equip.begin(); it != p.equip.end(); ++it) it.value()["set"] = set;
  if (std::string base = env("WZ_TEST_WEAPON"); !base.empty() && p.equip.contains("weapon"))
    p.equip["weapon"]["base"] = base;
  if (std::string runes = env("WZ_TEST_RUNES"); !runes.empty()) {
    static constexpr std::string_view KINDS[] = {"might", "might", "might", "life"};
    // The kinds repeat in fours, so 8 runes are six might and two life. Room is checked before
    // each one, and a full bag ends the loop early.
    for (long long i = 0, n = parse_int(runes); i < n && bag_has_room(p); ++i)
      p.bag.push_back(Loot::make_rune(KINDS[i % 4], 0, p.next_item++));
  }
  if (env("WZ_TEST_GROUND") == "1") {
    static constexpr std::string_view BASES[] = {"sword", "plate", "staff", "bow", "ring"};
    // BASES is indexed by rarity and needs an entry for each. Rarity 0 lies 3 to the left and 6
    // north, rarity 4 lies 3 to the right and 7.5 north.
    for (int r = 0; r < GameData::RARITY_COUNT; ++r) {
      const auto& suffixes = GameData::RARITIES[size_t(r)].suffixes;
      std::string_view suffix = suffixes.empty() ? std::string_view() : suffixes[0];
      // A row across the hero's view, from 6 to 7.5 metres north.
      Vec2 at = p.pos + Vec2{(r - 2) * 1.5, -(6.0 + 0.375 * r)};
      _drop_item(p, plain_item(p.next_item++, BASES[r], r, 5, suffix, 5, 0), at, false);
    }
    _drop_item(p, Loot::make_rune("might", 1, p.next_item++), p.pos + Vec2{0.0, -3.5}, false);
  }
  if (std::string loot = env("WZ_TEST_LOOT"); !loot.empty()) {
    static constexpr std::string_view TYPES[] = {"wolf", "boar", "kobold", "troll"};
    // n counts attempts, not items: a roll that yields nothing still uses one up, but takes no id.
    for (long long i = 0, n = parse_int(loot); i < n && bag_has_room(p); ++i) {
      std::string_view type = TYPES[global_rng().range_int(0, 3)];
      json item = Loot::roll(type, p.cls, p.next_item);
      if (item.empty()) continue;
      ++p.next_item;
      p.bag.push_back(std::move(item));
    }
  }
  if (first_entry && env("WZ_TEST_MOUNT") == "own") p.mount = true;
  if (first_entry && env("WZ_TEST_HOME") == "own") p.home = true;
}

}  // namespace wz
