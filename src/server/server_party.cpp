// Parties: invitations, joining, declining and leaving, and the party mates near a place.
// Leaving itself (also on leaving the world) is in server_enter.cpp.
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_services.h"
#include "server/events.h"
#include "server/server_world.h"
#include "server/text_format.h"

namespace wz {

namespace {

// Cuts spaces, tabs and line ends at both ends: "  Ana " gives first index 2 and last 4, so three
// characters from 2. Text of whitespace alone comes back empty.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

// The id must belong to a hero in the world, since players.at throws for an unknown one. A command
// that matches none of the four is ignored without an answer.
void ServerWorld::on_party(PeerId id, const std::string& cmd, const std::string& arg) {
  Hero& p = players.at(id);
  if (cmd == "invite") return _party_invite(p, arg);
  if (cmd == "accept") return _party_accept(p);
  if (cmd == "decline") return _party_decline(p);
  if (cmd == "leave") {
    if (p.party == 0) return _tell(id, "Du bist in keiner Gruppe.");
    return _party_leave(p);
  }
}

void ServerWorld::_party_invite(Hero& p, const std::string& name) {
  Hero* other = _player_by_name(name);
  if (!other || other->id == p.id)
    return _tell(p.id, strf("Kein Held namens \"%s\" ist online.", trimmed(name).c_str()));
  if (other->party != 0)
    return _tell(p.id, strf("%s ist schon in einer Gruppe.", other->name.c_str()));
  // No party is founded here: a host without one gets it when the first guest accepts, so inviting
  // alone changes no membership.
  if (p.party != 0) {
    auto it = parties.find(p.party);
    if (it != parties.end() && int(it->second.size()) >= GameData::PARTY_MAX)
      return _tell(p.id, "Deine Gruppe ist voll.");
  }
  // A hero holds one invitation at a time, so a later one overwrites the earlier host and
  // deadline.
  other->invite_from = p.id;
  other->invite_until = now() + GameData::INVITE_SECONDS;
  _send(other->id, Events::invite(p.name));
  _send(p.id, Events::chat("", strf("Einladung an %s gesendet.", other->name.c_str())));
}

void ServerWorld::_party_accept(Hero& p) {
  const PeerId from = p.invite_from;
  const double until = p.invite_until;
  // Cleared before the checks, so any attempt uses the invitation up, even one refused as expired
  // or because the group is full.
  p.invite_from = 0;
  Hero* host = from != 0 ? hero(from) : nullptr;
  if (!host || now() >= until || p.party != 0)
    return _tell(p.id, "Die Einladung ist nicht mehr gültig.");
  if (host->party == 0 || !parties.count(host->party)) {
    // A party keeps its founder's id after he left it; a founder who starts another party
    // while the old one lives on takes the next free id, so two parties never share one.
    int64_t pid = host->id;
    while (parties.count(pid)) ++pid;
    parties[pid] = {host->id};
    host->party = pid;
  }
  // The size is checked again because the host may have invited several heroes while one place was
  // free; the first to accept gets it.
  auto& members = parties[host->party];
  if (int(members.size()) >= GameData::PARTY_MAX) return _tell(p.id, "Die Gruppe ist voll.");
  members.push_back(p.id);
  p.party = host->party;
  _party_note(p.party, strf("%s ist der Gruppe beigetreten.", p.name.c_str()));
}

// The deadline is not looked at, so the host hears of a refusal even after the invitation ran out.
void ServerWorld::_party_decline(Hero& p) {
  const PeerId from = p.invite_from;
  p.invite_from = 0;
  if (Hero* host = from != 0 ? hero(from) : nullptr)
    _send(host->id, Events::chat("", strf("%s lehnt die Einladung ab.", p.name.c_str())));
}

// Distance is measured from the given place, not from the hero, who is left out of the result
// himself, as are dead mates.
std::vector<Hero*> ServerWorld::_party_near(const Hero& p, Vec2 pos) {
  std::vector<Hero*> out;
  if (p.party == 0) return out;
  auto it = parties.find(p.party);
  if (it == parties.end()) return out;
  const double r2 = GameData::PARTY_RANGE * GameData::PARTY_RANGE;
  for (PeerId member : it->second) {
    if (member == p.id) continue;
    Hero* h = hero(member);
    if (h && !h->dead && h->pos.distance_squared_to(pos) <= r2) out.push_back(h);
  }
  return out;
}

}  // namespace wz
