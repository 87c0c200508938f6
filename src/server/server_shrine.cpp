// The rune shrine: the tablet's verse of the day, and waking its three stones in the day's order
// for gold and a rune, once per UTC day and hero.
#include <algorithm>

#include "core/rng.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_services.h"
#include "rules/loot.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/service_notes.h"
#include "server/text_format.h"

namespace wz {

void ServerWorld::_shrine_read(Hero& p) {
  const std::string today = _today();
  std::string text = GameData::shrine_riddle(GameData::shrine_order(today));
  if (p.shrine_day == today) text += "\n\nDie Steine ruhen bis morgen.";
  _send(p.id, Events::dialog(GameData::SHRINE_NAME, text));
}

void ServerWorld::_shrine_touch(Hero& p, int stone) {
  if (stone < 0 || stone >= int(GameData::SHRINE_KINDS.size())) return;
  const std::string today = _today();
  if (p.shrine_day == today) return _tell(p.id, "Die Runensteine ruhen bis morgen.");
  if (std::find(p.shrine_seq.begin(), p.shrine_seq.end(), stone) != p.shrine_seq.end()) return;

  const GameData::ShrineOrder order = GameData::shrine_order(today);
  // An attempt begun yesterday may not fit today's order; it is checked stone by stone anyway.
  if (p.shrine_seq.size() >= order.size() || order[p.shrine_seq.size()] != stone) {
    p.shrine_seq.clear();
    _send(p.id, Events::shrine({}, false));
    return _tell(p.id, "Die Steine verstummen. Lies den Vers auf der Tafel noch einmal.");
  }
  p.shrine_seq.push_back(stone);
  if (p.shrine_seq.size() < order.size()) {
    _send(p.id, Events::shrine(p.shrine_seq, false));
    return;
  }

  const std::vector<int> lit = p.shrine_seq;
  p.shrine_seq.clear();
  p.shrine_day = today;
  p.gold += GameData::SHRINE_GOLD;
  const auto& kind = GameData::SHRINE_KINDS[size_t(global_rng().range_int(0, 2))];
  const int tier = p.level >= GameData::SHRINE_TIER2_LEVEL ? 1 : 0;
  json rune = Loot::make_rune(kind, tier, p.next_item++);
  const std::string name = Loot::item_name(rune);
  if (item_count(p.bag) < GameData::BAG_SIZE) {
    if (!p.bag.is_array()) p.bag = json::array();
    p.bag.push_back(std::move(rune));
  } else {
    _drop_item(p, std::move(rune), GameData::SHRINE_CENTER, false);
  }
  _send(p.id, Events::shrine(lit, true));
  _send(p.id, Events::rune(strf("Der Runenschrein erwacht! %s und %d Gold", name.c_str(),
                                GameData::SHRINE_GOLD),
                           notes::PURCHASE));
  _send_inv(p);
  _save(p);
}

}  // namespace wz
