// The trainer: his offer, learning the next trainer skill, and placing a learned skill on the bar.
#include <algorithm>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

// Offer, learning and bar changes all hang on the hero's position at the moment of the call;
// _learn_skill and _swap_skill test it again themselves rather than rely on an earlier offer.
bool ServerWorld::_at_trainer(const Hero& p) const {
  return GameData::npc_at(p.pos, GameData::SERVICE_RANGE) == "trainer";
}

// With nothing left to learn, the event still goes out with an empty skill, level 0 and price 0.
void ServerWorld::_offer_skill(Hero& p) {
  const GameData::TrainerOffer* next = GameData::next_trainer_skill(p.cls, p.learned);
  _send(p.id, next ? Events::trainer(next->skill, next->lvl, next->price, p.level, p.gold, p)
                   : Events::trainer("", 0, 0, p.level, p.gold, p));
}

// Takes no skill from the caller: the next offer is worked out anew from the class and the learned
// list, so skills are bought in the trainer's order.
void ServerWorld::_learn_skill(Hero& p) {
  if (p.dead || !_at_trainer(p)) return;
  const GameData::TrainerOffer* next = GameData::next_trainer_skill(p.cls, p.learned);
  if (!next) return;
  if (p.level < next->lvl)
    return _tell(p.id, strf("Komm wieder, wenn du Stufe %d erreicht hast.", next->lvl));
  if (p.gold < next->price) return _tell(p.id, strf("Das kostet %d Gold.", next->price));
  // Gold equal to the price passes the check above and leaves 0.
  p.gold -= next->price;
  p.learned.emplace_back(next->skill);
  _send(p.id, Events::learned(next->skill, p));
  const GameData::Skill* skill = GameData::find_skill(next->skill);
  const std::string name(skill ? skill->name : next->skill);
  _broadcast_all(Events::chat("", strf("%s hat %s erlernt.", p.name.c_str(), name.c_str())));
  _send_inv(p);
  _save(p);
  _offer_skill(p);
}

void ServerWorld::_swap_skill(Hero& p, const std::string& skill, int64_t slot) {
  if (p.dead || !_at_trainer(p)) return;
  const int64_t base_len = int64_t(GameData::skill_bar(p.cls, p.sec).size());
  // Index 0 cannot be swapped; a bar of 5 skills accepts 1 to 4.
  if (slot < 1 || slot >= base_len) return;
  // Edited as a copy, so a refusal below leaves the hero's bar untouched.
  std::map<std::string, std::string> swaps = p.swaps;
  const std::string key = std::to_string(slot);
  if (skill.empty()) {
    swaps.erase(key);
  } else {
    const bool learned = std::find(p.learned.begin(), p.learned.end(), skill) != p.learned.end();
    if (!learned || !GameData::is_trainer_skill(p.cls, skill))
      return _tell(p.id, "Das hast du bei mir noch nicht gelernt.");
    // A skill holds one slot at most: moving it from 2 to 4 first drops the entry "2".
    std::erase_if(swaps, [&](const auto& entry) { return entry.second == skill; });
    swaps[key] = skill;
  }
  p.swaps = std::move(swaps);
  _send(p.id, Events::skills(p));
  _save(p);
  _offer_skill(p);
}

}  // namespace wz
