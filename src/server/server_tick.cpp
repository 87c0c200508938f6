// The fixed tick with its cadences, hero regeneration and the interest grid.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/log.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "server/events.h"
#include "server/save_writer.h"
#include "server/server_status.h"
#include "server/server_world.h"
#include "server/world_transport.h"

namespace wz {

namespace {

// What the answers of a tick may take before the rest wait for the next one: a thousand heroes
// logging in at once made 3 ms of some ticks.
constexpr std::chrono::microseconds ANSWER_BUDGET{1500};

}  // namespace

void ServerWorld::tick(double dt) {
  const double t = now();
  const double cpu_at_start = ServerStatus::thread_cpu_seconds();
  // The answers of the password, store and save threads continue logins and entries here. Each
  // costs the tick something (a hero placed in the world is announced to everyone), so a storm
  // of them is spread over ticks: one by one while ANSWER_BUDGET lasts, the rest next tick.
  // The three in turn, the clock read after each answer, so the budget is passed by one at most.
  const auto answers_until = std::chrono::steady_clock::now() + ANSWER_BUDGET;
  for (bool more = true; more;) {
    more = false;
    for (int source = 0; source < 3; ++source) {
      const size_t ran = source == 0   ? workers_->poll(1)
                         : source == 1 ? readers_->poll(1)
                                       : saves_->poll(1);
      if (ran == 0) continue;
      more = std::chrono::steady_clock::now() < answers_until;
      if (!more) break;
    }
  }
  const double cpu_after_answers = ServerStatus::thread_cpu_seconds();
  double snapshots = 0.0;
  if (t - guard_pruned_ > 60.0) {
    guard_.forget_old(t);
    guard_pruned_ = t;
  }
  for (auto& [id, p] : players) _update_player(p, dt, t);

  // Ids first: a monster update may summon others or end a fight that removes some.
  std::vector<int64_t> ids;
  ids.reserve(mobs.size());
  for (const auto& [id, m] : mobs) ids.push_back(id);
  int awake = 0;
  // No hero moves, enters or leaves while the monsters update: one index of them serves all.
  seekers_kept_ = true;
  seekers_valid_ = false;
  seeker_looks_ = 0;
  for (int64_t mid : ids) {
    Monster* m = mob(mid);
    if (!m) continue;
    if (_idle(*m) && !_awake.count(_cell_of(m->pos))) continue;
    ++awake;
    _update_mob(*m, dt, t);
  }
  seekers_kept_ = seekers_valid_ = false;
  awake_last_tick = awake;

  ++_tick;
  if (_tick % GameData::TICK_RATE == 0) {
    _tick_instances(t);
    _check_saves();
  }
  _admin_tick();
  if (_tick % GameData::SNAPSHOT_EVERY == 0) {
    _tick_ground_loot(t);
    const double cpu_at_round = ServerStatus::thread_cpu_seconds();
    _snapshot_round(t);
    snapshots = ServerStatus::thread_cpu_seconds() - cpu_at_round;
  }

  _save_slice(dt);
  _save_timer += dt;
  // The tolerance keeps 600 steps of 0.05 (not exact in binary) at one save per 30 seconds.
  if (_save_timer >= _save_every - 1e-9) {
    _save_timer = 0.0;
    if (!players.empty())
      log_line("[server] %d heroes online, %d of %d monsters awake", int(players.size()), awake,
               int(mobs.size()));
    if (size_t failing = saves_->failing(); failing > 0)
      log_warning("[server] %zu files not saved yet (%llu failed writes so far), retrying", failing,
                  (unsigned long long)saves_->failures());
  }
  last_tick_cost.answers = cpu_after_answers - cpu_at_start;
  last_tick_cost.snapshots = snapshots;
  last_tick_cost.world =
      std::max(0.0, ServerStatus::thread_cpu_seconds() - cpu_after_answers - snapshots);
}

void ServerWorld::_check_saves() {
  if (!saves_->threaded() && saves_->failing() > 0) saves_->retry_failed();
  saves_->renew_leases_if_due();
  SaveWriter::News news = saves_->take_news();
  if (news.failed.empty() && news.recovered.empty() && news.lost.empty()) return;
  auto hero_at = [&](const std::string& path) -> Hero* {
    for (auto& [id, p] : players)
      if (_hero_path(p.name) == path) return &p;
    return nullptr;
  };
  for (const auto& path : news.failed) {
    Hero* p = hero_at(path);
    if (!p || p->save_warned) continue;
    p->save_warned = true;
    _send(p->id, Events::error(TEXT_SAVE_FAILED));
  }
  for (const auto& path : news.recovered)
    if (Hero* p = hero_at(path)) p->save_warned = false;
  // The database was away longer than a lease and another world took the hero: he is that
  // world's now, and nothing of him is written from here any more.
  for (const auto& path : news.lost) {
    Hero* p = hero_at(path);
    if (!p) continue;
    const PeerId id = p->id;
    log_warning(
        "[server] %s was taken by another world while the leases could not be renewed: "
        "out of this world, unsaved",
        p->name.c_str());
    _send(id, Events::error(TEXT_HERO_TAKEN_ELSEWHERE));
    on_leave(id);
    if (transport_.online()) transport_.disconnect(id);
  }
}

void ServerWorld::save_all() {
  for (const auto& [id, p] : players) _save(p);
}

// Saving every hero in one tick stalled it for seconds with a thousand heroes (one fsync'ed file
// each); a few per tick keep every hero saved once per SAVE_EVERY all the same.
void ServerWorld::_save_slice(double dt) {
  if (players.empty()) {
    _save_budget = 0.0;
    return;
  }
  const double n = double(players.size());
  _save_budget = std::min(n, _save_budget + n * dt / _save_every);
  // The same tolerance as the 30-second timer: one hero alone is saved on the 600th tick.
  while (_save_budget >= 1.0 - 1e-9) {
    _save_budget -= 1.0;
    auto it = players.upper_bound(_save_cursor);
    if (it == players.end()) it = players.begin();
    _save_cursor = it->first;
    _save(it->second);
  }
  _save_budget = std::max(0.0, _save_budget);
}

void ServerWorld::_update_player(Hero& p, double dt, double t) {
  if (p.dead) return;
  const double wis = p.ex[GameData::ATTR_WIS];
  p.mp = std::min(p.maxmp, p.mp + (0.025 * p.maxmp + wis * GameData::ATTR_MPR_PER_WIS / 5.0) * dt);
  if (t - p.last_hit > REGEN_DELAY) p.hp = std::min(p.maxhp, p.hp + 0.04 * p.maxhp * dt);
}

// ---- interest grid ----------------------------------------------------------------------------

ServerWorld::CellKey ServerWorld::_cell_of(Vec2 pos) {
  return cell_key(int64_t(std::floor(pos.x / GameData::VIEW_RADIUS)),
                  int64_t(std::floor(pos.z / GameData::VIEW_RADIUS)));
}

std::array<ServerWorld::CellKey, 9> ServerWorld::_cells_around(Vec2 pos) {
  const int64_t cx = int64_t(std::floor(pos.x / GameData::VIEW_RADIUS));
  const int64_t cz = int64_t(std::floor(pos.z / GameData::VIEW_RADIUS));
  std::array<CellKey, 9> out;
  size_t n = 0;
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dz = -1; dz <= 1; ++dz) out[n++] = cell_key(cx + dx, cz + dz);
  return out;
}

ServerWorld::Bucket& ServerWorld::_bucket(Vec2 pos) {
  return _cells[_cell_of(pos)];
}

bool ServerWorld::_idle(const Monster& m) const {
  return !m.dead && m.target == 0 && !m.returning && m.dots.empty() && m.embers.empty() &&
         !m.shielded && m.stomp_at == 0.0;
}

void ServerWorld::_rebuild_grid() {
  for (auto& [key, b] : _cells) {
    b.heroes.clear();
    b.mobs.clear();
    b.hero_refs.clear();
    b.mob_refs.clear();
    b.hero_pos.clear();
    b.mob_pos.clear();
  }
  _awake.clear();
  for (auto& [id, p] : players) {
    Bucket& b = _bucket(p.pos);
    b.heroes.push_back(id);
    b.hero_refs.push_back(&p);
    b.hero_pos.push_back(p.pos);
  }
  for (const auto& [id, m] : mobs)
    if (!m.dead) {
      Bucket& b = _bucket(m.pos);
      b.mobs.push_back(id);
      b.mob_refs.push_back(&m);
      b.mob_pos.push_back(m.pos);
    }
  for (auto& [key, b] : _cells) {
    b.hero_rows.assign(b.hero_refs.size(), EncodedRow{});
    b.mob_rows.assign(b.mob_refs.size(), EncodedRow{});
  }
  grid_refs_valid_ = true;
  ++grid_number_;
  // Buckets left empty keep no memory of cells nobody stands in any more.
  std::erase_if(_cells,
                [](const auto& kv) { return kv.second.heroes.empty() && kv.second.mobs.empty(); });
  // The cells around each cell with heroes: the same set as around each hero, for nine lookups
  // per such cell instead of nine per hero (a thousand heroes stand in a few dozen cells).
  for (const auto& [key, b] : _cells)
    if (!b.hero_pos.empty())
      for (CellKey near : _cells_around(b.hero_pos.front())) _awake.insert(near);
}

std::vector<int64_t> ServerWorld::_near(Vec2 pos, int kind) const {
  std::vector<int64_t> out;
  for (CellKey key : _cells_around(pos)) {
    auto it = _cells.find(key);
    if (it == _cells.end()) continue;
    if (kind == 0) {
      for (PeerId id : it->second.heroes)
        if (players.count(id)) out.push_back(id);
    } else {
      for (int64_t id : it->second.mobs) {
        auto m = mobs.find(id);
        if (m != mobs.end() && !m->second.dead) out.push_back(id);
      }
    }
  }
  return out;
}

}  // namespace wz
