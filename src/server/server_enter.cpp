// Entering the world (the checks, takeover of older sessions, the record, welcome, greeting,
// inventory, save), the one-step entry, leaving, and the arena table read at start-up.
#include <algorithm>

#include "core/log.h"
#include "core/record_store.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"
#include "server/events.h"
#include "server/hero_file.h"
#include "server/names.h"
#include "server/save_writer.h"
#include "server/server_world.h"
#include "server/text_format.h"
#include "server/world_transport.h"

namespace wz {

namespace {

// " from ADDRESS" for the join and leave lines; nothing when the address is unknown.
std::string from_text(const std::string& address) {
  return address.empty() ? std::string() : " from " + address;
}

}  // namespace

void ServerWorld::on_join(PeerId id, const std::string& name, const std::string& cls,
                          const std::string& secondary, const std::string& secret) {
  login(id, name, secret,
        [this, id, name, cls, secondary] { on_play(id, name, cls, secondary, json::object()); });
}

// What entering needs of the store, read off the tick before the world decides.
struct ServerWorld::EntryRead {
  bool down = false;  // the store could not be asked: nothing is known
  json account;       // the account as stored now (empty: the session's stays)
  json file;          // the hero's record (empty: a new hero, or a damaged one)
  bool own = false;   // one of the account's heroes
  std::string refusal;
  bool damaged = false;  // stored, but neither version can be read
  bool asked = false;    // the lease was asked for
  LeaseAnswer lease;
};

void ServerWorld::on_play(PeerId id, const std::string& raw_name, const std::string& cls,
                          const std::string& secondary, const json& look) {
  const std::string name = clean_name(raw_name);
  if (players.count(id) || checking_.count(id)) return;
  auto sit = sessions.find(id);
  if (sit == sessions.end()) return;
  if (name_chars(name) < NAME_MIN_CHARS || !GameData::find_class(cls)) return;
  if (deleting_.count(lower_name(name))) return;  // a moment: the delete is under way

  const std::string account_name = get_text(sit->second.account, "name");
  const json listed = sit->second.account["heroes"];
  _read_off_tick(id, [this, id, name, cls, secondary, look, account_name, listed]() -> StoreAnswer {
    auto r = std::make_shared<EntryRead>();
    // Another connection of the account may have changed the hero list since this login.
    json fresh = _load_account(account_name, &r->down);
    const json* heroes = &listed;
    if (!fresh.empty() && same_name(get_text(fresh, "name"), account_name)) {
      r->account = std::move(fresh);
      heroes = &r->account["heroes"];
    }
    // What the store holds of the hero decides everything below: without an answer, no entry.
    if (!r->down) r->file = _load(name, &r->down);
    const size_t count = heroes->is_array() ? heroes->size() : 0;
    if (heroes->is_array())
      for (const auto& entry : *heroes)
        if (entry.is_string() && same_name(entry.get<std::string>(), name)) r->own = true;
    if (!r->down && !r->own) {
      json other = _load_account(name, &r->down);
      const bool other_account =
          !other.empty() && !same_name(get_text(other, "name"), account_name);
      if (_hero_file_exists(name) || other_account)
        r->refusal = "Dieser Name ist bereits vergeben.";
      else if (int(count) >= GameData::MAX_HEROES)
        r->refusal = strf("Mehr als %d Helden pro Konto gehen nicht.", GameData::MAX_HEROES);
    } else if (!r->down && r->file.empty() && _hero_file_exists(name)) {
      r->damaged = true;
    }
    // Worlds sharing a database: the hero may be in one of them at a time.
    if (!r->down && r->refusal.empty() && !r->damaged) {
      r->asked = true;
      r->lease = saves_->take_lease(_hero_path(name));
    }
    return [this, id, name, cls, secondary, look, r](bool here) {
      if (here && !players.count(id) && sessions.count(id))
        return _enter(id, name, cls, secondary, look, *r);
      // The player went meanwhile.
      if (r->asked && r->lease.kind == LeaseAnswer::granted)
        saves_->release_after(_hero_path(name));
    };
  });
}

void ServerWorld::_enter(PeerId id, const std::string& name, const std::string& cls,
                         const std::string& secondary, const json& look, const EntryRead& r) {
  Session& session = sessions[id];
  if (!r.account.empty()) session.account = r.account;
  if (r.down) return _tell(id, TEXT_STORE_DOWN);
  if (!r.refusal.empty()) return _tell(id, r.refusal);
  const std::string key = _hero_path(name);
  if (r.damaged) {
    // Neither the file nor its backup can be read. Entering would start a fresh hero whose
    // first save overwrites both; the damaged files stay and a copy is kept aside.
    _keep_damaged_aside(key);
    return _tell(id, TEXT_HERO_DAMAGED);
  }
  if (r.lease.kind == LeaseAnswer::unreachable) return _tell(id, TEXT_STORE_DOWN);
  if (r.lease.kind == LeaseAnswer::held) {
    log_line("[server] %s is in another world (%s): entry refused", name.c_str(),
             r.lease.holder.c_str());
    return _tell(id, TEXT_HERO_ELSEWHERE);
  }

  // One account has at most one hero in the world, and a hero is in the world at most once.
  const std::string account_name = get_text(session.account, "name");
  json file = r.file;
  std::vector<PeerId> older;
  for (const auto& [other, p] : players)
    if (same_name(p.account, account_name) || same_name(p.name, name)) older.push_back(other);
  for (PeerId old : older) {
    log_line("[server] %s logs in again: old session %lld taken over", name.c_str(),
             (long long)old);
    // The same hero goes on from where the old session left him, not from his last save,
    // and keeps his lease.
    const bool same = same_name(players[old].name, name);
    json saved = _leave(old, same);
    if (same) file = std::move(saved);
    if (transport_.online()) transport_.disconnect(old);
  }
  // A session of the hero that ended while his record was read may have given the lease
  // back: then it is asked for again.
  if (!saves_->keep_lease(key)) return on_play(id, name, cls, secondary, look);

  Hero p;
  p.id = id;
  p.name = name;
  p.cls = cls;
  p.sec = (GameData::find_class(secondary) && secondary != cls) ? secondary : std::string();
  p.pos = GameData::SPAWN_POINT;

  const json& stored_auth = get_field(file, "auth");
  p.auth = stored_auth.is_object() ? stored_auth : json::object();
  p.account = account_name;
  p.look = clean_look(file.contains("look") ? file["look"] : look);

  const bool first_entry = file.empty();
  if (!first_entry) {
    load_hero_file(p, file);
    p.pos = _entry_position(p.pos);
  }

  _apply_entry_switches(p, first_entry);

  p.last_move = now();
  _apply_stats(p, true);
  if (!r.own) {
    // A new hero enters once its file and its account's are on disk.
    auto fresh_hero = std::make_shared<Hero>(std::move(p));
    _create_hero_files(id, fresh_hero, [this, id, fresh_hero, key] {
      if (!players.count(id) && sessions.count(id))
        _place_hero(std::move(*fresh_hero));
      else
        saves_->release_after(key);  // the player went meanwhile
    });
    return;
  }
  _place_hero(std::move(p));
}

void ServerWorld::_place_hero(Hero p) {
  const PeerId id = p.id;
  Session& session = sessions[id];
  Hero& placed = players[id] = std::move(p);
  session.address = transport_.address(id);
  log_line("[server] join %s (%s/%s) as peer %lld%s, %d online", placed.name.c_str(),
           placed.cls.c_str(), placed.sec.c_str(), (long long)id,
           from_text(session.address).c_str(), int(players.size()));

  _welcome(placed, session.token);
  // In the world the login needs nothing more of the account record: the hero list is read and
  // changed only before entering, and leaving ends the session.
  session.account = json();
  _broadcast_all(Events::chat("", strf("%s hat Lindquell betreten.", placed.name.c_str())));
  _send_inv(placed);
  _save(placed);
}

void ServerWorld::_create_hero_files(PeerId id, const std::shared_ptr<Hero>& hero,
                                     std::function<void()> written) {
  // The hero file first: an account never lists a hero that has none. Both must be on disk
  // before the player is told the hero exists; if the second fails, the first is taken back.
  // The writes finish even when the connection goes meanwhile, so no file is left half made.
  const json base = sessions[id].account;
  json& listed = sessions[id].account["heroes"];
  listed.push_back(hero->name);
  const json account = sessions[id].account;
  const uint64_t hold = _hold(id);
  auto failed = [this, id, hold, hero](bool hero_written) {
    const bool here = _release(id, hold);
    const std::string path = _hero_path(hero->name);
    if (hero_written) {
      // Taken back off the tick (the store may well be why the write failed); the lease goes
      // back after that.
      const std::string suffix = strf(".unfinished-%lld", (long long)unix_clock_());
      readers_->submit([this, path, suffix]() -> WorkerPool::Completion {
        saves_->retire(path, suffix);
        return [this, path] { saves_->release_after(path); };
      });
    } else {
      saves_->release_after(path);
    }
    log_warning("[server] new hero %s of account %s could not be saved", hero->name.c_str(),
                hero->account.c_str());
    if (!here) return;
    if (auto s = sessions.find(id); s != sessions.end()) {
      json& heroes = s->second.account["heroes"];
      if (heroes.is_array() && !heroes.empty()) heroes.erase(heroes.end() - 1);
    }
    _tell(id, "Der Held konnte nicht gespeichert werden. Bitte versuche es später noch einmal.");
  };
  const std::string account_path = _account_path(get_text(account, "name"));
  saves_->write_confirmed(
      _hero_path(hero->name), hero_file_record(*hero),
      [this, id, hold, base, account, account_path, failed, written](bool hero_ok) {
        if (!hero_ok) return failed(false);
        saves_->write_confirmed(
            account_path, account,
            [this, id, hold, failed, written](bool account_ok) {
              if (!account_ok) return failed(true);
              if (_release(id, hold)) written();
            },
            &base);
      });
}

uint64_t ServerWorld::_hold(PeerId id) {
  return checking_[id] = ++checks_;
}

bool ServerWorld::_release(PeerId id, uint64_t hold) {
  auto it = checking_.find(id);
  if (it == checking_.end() || it->second != hold) return false;
  checking_.erase(it);
  return true;
}

void ServerWorld::_keep_damaged_aside(const std::string& path) {
  const std::string suffix = ".corrupt-" + std::to_string(unix_time());
  const std::string shown = saves_->store().name_of(path);
  auto told = [shown, suffix](bool kept) {
    log_warning("[server] hero file %s and its backup cannot be read: entry refused%s",
                shown.c_str(), kept ? (", copies kept as *" + suffix).c_str() : "");
  };
  if (!_damaged_kept.insert(path).second) return told(false);
  // A copy, so the damaged record stays where it is and keeps refusing until it is mended;
  // made off the tick like the reads.
  readers_->submit([this, path, suffix, told]() -> WorkerPool::Completion {
    const bool kept = saves_->store().keep_aside(path, suffix);
    return [told, kept] { told(kept); };
  });
}

Vec2 ServerWorld::_entry_position(Vec2 stored) {
  Vec2 pos = WorldLayout::resolve(stored, GameData::PLAYER_RADIUS);
  // A dungeon visit is not kept across a leave.
  if (WorldLayout::dungeon_slot(pos) >= 0) return _outside_dungeon(pos);
  return pos;
}

Vec2 ServerWorld::_outside_dungeon(Vec2 pos) {
  int slot = WorldLayout::dungeon_slot(pos);
  if (slot < 0) return pos;
  return GameData::dungeon_def(slot).portal + Vec2{0.0, -3.0};
}

void ServerWorld::on_leave(PeerId id) {
  _leave(id, false);
}

json ServerWorld::_leave(PeerId id, bool keep_lease) {
  _fails.erase(id);
  checking_.erase(id);
  auto it = players.find(id);
  if (it == players.end()) {
    sessions.erase(id);
    return json::object();
  }
  Hero& p = it->second;
  if (p.dungeon != 0) {
    auto inst = instances.find(p.dungeon);
    Vec2 at = p.pos;
    if (inst != instances.end()) {
      if (WorldLayout::dungeon_slot(at) < 0) at = WorldLayout::dungeon_origin(inst->second.slot);
      // Back within the closing time, he finds it again with its chest and loot.
      std::vector<std::string>& dropped = inst->second.dropped;
      const std::string me = lower_name(p.name);
      if (std::find(dropped.begin(), dropped.end(), me) == dropped.end()) dropped.push_back(me);
    }
    p.pos = _outside_dungeon(at);
    p.dungeon = 0;
  }
  json saved = hero_file_record(p);
  saves_->write(_hero_path(p.name), saved);
  if (!keep_lease) saves_->release_after(_hero_path(p.name));
  if (p.party != 0) _party_leave(p, false);
  const std::string name = p.name;
  std::string address;
  if (auto s = sessions.find(id); s != sessions.end()) address = s->second.address;
  players.erase(it);
  sessions.erase(id);
  for (auto& [mid, m] : mobs) {
    m.drop_threat(id);
    if (m.target == id) m.target = 0;
  }
  log_line("[server] leave %s%s, %d online", name.c_str(), from_text(address).c_str(),
           int(players.size()));
  return saved;
}

void ServerWorld::_load_pk_table() {
  pk_table.clear();
  saves_->store().each_hero([this](const std::string& key, const json& file) {
    int64_t pk = get_int(file, "pk", 0);
    if (pk <= 0) return;
    pk_table[get_text(file, "name", key.substr(0, key.size() - 5))] = pk;  // without ".json"
  });
}

// ---- parties (the part that leaving needs) ---------------------------------------------------

void ServerWorld::_party_note(int64_t party_id, const std::string& text) {
  _party_send(party_id, Events::chat("", text, true));
}

void ServerWorld::_party_leave(Hero& p, bool tell) {
  const int64_t pid = p.party;
  p.party = 0;
  auto it = parties.find(pid);
  if (it == parties.end()) return;
  auto& members = it->second;
  std::erase(members, p.id);
  if (tell) _send(p.id, Events::chat("", "Du hast die Gruppe verlassen."));
  _party_note(pid, strf("%s hat die Gruppe verlassen.", p.name.c_str()));
  if (members.size() <= 1) {
    for (PeerId last : members)
      if (Hero* h = hero(last)) h->party = 0;
    parties.erase(it);
  }
}

}  // namespace wz
