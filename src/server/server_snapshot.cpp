// The snapshot: ten times a second each hero gets the heroes and monsters within view, its own
// state, its own ground loot and the exhausted gathering spots nearby, written straight into the
// wire encoding. Hero and monster rows are the same for every receiver, so each is encoded once
// per round and copied into every snapshot that lists it. A client that asked for the delta form
// (`c_snap_ack`) gets `s_delta` instead: only what changed against the snapshot it acknowledged.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "net/net_server.h"
#include "net/wire_schema.h"
#include "net/wire_writer.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/server_world.h"
#include "server/snap_history.h"
#include "server/world_transport.h"

namespace wz {

namespace {

constexpr double VIEW2 = GameData::VIEW_RADIUS * GameData::VIEW_RADIUS;
// The delta form keeps ids in 32 bits (SnapHistory::Seen).
static_assert(PEER_ID_MAX <= INT32_MAX);

int64_t cut(double v) {
  return std::isfinite(v) ? int64_t(v) : 0;
}

// Gathering spots by interest-grid cell, built once (the spots never move).
const std::unordered_map<int64_t, std::vector<int>>& spots_by_cell() {
  static const auto table = [] {
    std::unordered_map<int64_t, std::vector<int>> out;
    for (const auto& s : WorldLayout::gather_spots())
      out[ServerWorld::_cell_of(s.pos)].push_back(s.id);
    return out;
  }();
  return table;
}

// A real as the short rows carry it: float32 when that holds it exactly (positions the client
// sent arrive as float32), so the client rebuilds the very float64 a complete row carries.
void short_real(WireWriter& w, double v) {
  const float f = float(v);
  if (double(f) == v)
    w.float32(f);
  else
    w.real(v);
}

// Records what a row looks like now: a change of the values other than the moving ones
// (`fixed`), of life and the flags (`tail`) or of the position and yaw (`motion`) gets a new
// version from the world's clock, and the first two kinds remember it.
struct RowParts {
  std::string_view fixed, tail, motion;
};
template <typename Clock>
void note_row(const RowParts& now, std::string& fixed, std::string& tail, std::string& motion,
              uint32_t& ver, uint32_t& fixed_at, uint32_t& tail_at, Clock&& clock) {
  if (ver == 0 || fixed != now.fixed) {
    fixed.assign(now.fixed);
    tail.assign(now.tail);
    motion.assign(now.motion);
    ver = fixed_at = tail_at = clock();
  } else if (tail != now.tail) {
    tail.assign(now.tail);
    motion.assign(now.motion);
    ver = tail_at = clock();
  } else if (motion != now.motion) {
    motion.assign(now.motion);
    ver = clock();
  }
}

}  // namespace

uint32_t ServerWorld::_next_wire_ver() {
  if (++wire_clock_ == 0) {
    // After four billion changes the versions start again: every client gets a complete
    // snapshot next, so no old version can be taken for a new one.
    wire_clock_ = 1;
    for (auto& [id, h] : players) h.snaps.clear();
    for (auto& [id, h] : players) h.wire_ver = 0;
    for (auto& [id, m] : mobs) m.wire_ver = 0;
  }
  return wire_clock_;
}

void ServerWorld::on_snap_ack(PeerId id, int64_t number) {
  if (Hero* h = hero(id)) h->snaps.ack(number);
}

void ServerWorld::begin_snapshot_round() {
  if (round_.use_count() > 1) {
    auto fresh = std::make_shared<PieceStore>();
    fresh->bytes.reserve(round_->bytes.size());
    fresh->pieces.reserve(round_->pieces.size());
    round_ = std::move(fresh);
  } else {
    round_->clear();
  }
  for (auto& [key, b] : _cells) {
    std::fill(b.hero_rows.begin(), b.hero_rows.end(), RowRef{});
    std::fill(b.mob_rows.begin(), b.mob_rows.end(), RowRef{});
    std::fill(b.hero_short.begin(), b.hero_short.end(), RowRef{});
    std::fill(b.mob_short.begin(), b.mob_short.end(), RowRef{});
    std::fill(b.hero_motion.begin(), b.hero_motion.end(), RowRef{});
    std::fill(b.mob_motion.begin(), b.mob_motion.end(), RowRef{});
  }
}

ServerWorld::RowSet ServerWorld::encode_hero_row(const Hero& p, double t, WireWriter& w) {
  w.clear();
  w.begin_array(HeroCol::COUNT);
  w.integer(p.id);
  const size_t name_at = w.size();
  w.text(p.name);
  w.text(p.cls);
  const size_t x_at = w.size();
  w.real(p.pos.x);
  w.real(p.pos.z);
  w.real(p.yaw);
  const int64_t hp = cut(p.hp);
  w.integer(hp);
  const size_t maxhp_at = w.size();
  w.integer(cut(p.maxhp));
  w.integer(p.level);
  const size_t dead_at = w.size();
  const bool shield = p.buff_until("shield") > t;
  w.boolean(p.dead);
  w.boolean(shield);
  if (p.glow_wire.empty()) {
    WireWriter part;
    Loot::WeaponGlow glow = Loot::weapon_glow(p.equip);
    part.integer(glow.strength);
    part.text(glow.kind);
    p.glow_wire = part.take();
    part.clear();
    part.value(Loot::gear_look(p.equip));
    p.look_wire = part.take();
  }
  const size_t glow_at = w.size();
  w.encoded(p.glow_wire);
  w.integer(p.look.cape);
  w.boolean(p.look.helm);
  w.encoded(p.look_wire);
  const size_t mounted_at = w.size();
  w.boolean(p.mounted);
  w.boolean(p.flying);
  const RowRef full{round_->add(w.bytes()), uint32_t(w.size())};

  const std::string_view row = w.bytes();
  std::string& fixed = row_scratch_;
  fixed.assign(row.substr(name_at, x_at - name_at));
  fixed.append(row.substr(maxhp_at, dead_at - maxhp_at));
  fixed.append(row.substr(glow_at, mounted_at - glow_at));
  w.clear();
  w.begin_array(4);
  w.integer(p.id);
  const size_t motion_at = w.size();
  short_real(w, p.pos.x);
  short_real(w, p.pos.z);
  short_real(w, p.yaw);
  const RowRef motion{round_->add(w.bytes()), uint32_t(w.size())};
  const size_t tail_at = w.size();
  w.integer(hp);
  w.boolean(p.dead);
  w.boolean(shield);
  w.boolean(p.mounted);
  w.boolean(p.flying);
  const std::string_view parts = w.bytes();
  note_row({fixed, parts.substr(tail_at), parts.substr(motion_at, tail_at - motion_at)},
           p.wire_fixed, p.wire_tail, p.wire_motion, p.wire_ver, p.wire_fixed_at, p.wire_tail_at,
           [this] { return _next_wire_ver(); });
  return RowSet{full, _brief_row(w, HeroShortCol::COUNT), motion};
}

ServerWorld::RowSet ServerWorld::encode_mob_row(const Monster& m, WireWriter& w) {
  const int64_t hp = std::isfinite(m.hp) ? int64_t(std::ceil(m.hp)) : 0;
  w.clear();
  w.begin_array(MobCol::COUNT);
  w.integer(m.id);
  const size_t type_at = w.size();
  w.text(m.type);
  const size_t x_at = w.size();
  w.real(m.pos.x);
  w.real(m.pos.z);
  w.real(m.yaw);
  w.integer(hp);
  const size_t maxhp_at = w.size();
  w.integer(cut(m.maxhp));
  const size_t target_at = w.size();
  w.boolean(m.target != 0);
  w.boolean(m.shielded);
  const RowRef full{round_->add(w.bytes()), uint32_t(w.size())};

  const std::string_view row = w.bytes();
  std::string& fixed = row_scratch_;
  fixed.assign(row.substr(type_at, x_at - type_at));
  fixed.append(row.substr(maxhp_at, target_at - maxhp_at));
  w.clear();
  w.begin_array(4);
  w.integer(m.id);
  const size_t motion_at = w.size();
  short_real(w, m.pos.x);
  short_real(w, m.pos.z);
  short_real(w, m.yaw);
  const RowRef motion{round_->add(w.bytes()), uint32_t(w.size())};
  const size_t tail_at = w.size();
  w.integer(hp);
  w.boolean(m.target != 0);
  w.boolean(m.shielded);
  const std::string_view parts = w.bytes();
  note_row({fixed, parts.substr(tail_at), parts.substr(motion_at, tail_at - motion_at)},
           m.wire_fixed, m.wire_tail, m.wire_motion, m.wire_ver, m.wire_fixed_at, m.wire_tail_at,
           [this] { return _next_wire_ver(); });
  return RowSet{full, _brief_row(w, MobShortCol::COUNT), motion};
}

// The short row with every value: w holds the short row that ends after the yaw (a one-byte
// array head first) and the rest of the values after it.
ServerWorld::RowRef ServerWorld::_brief_row(const WireWriter& w, uint32_t count) {
  const char head = char(0x90 | count);
  const uint32_t off = round_->add(std::string_view(&head, 1));
  round_->add(std::string_view(w.bytes()).substr(1));
  return RowRef{off, uint32_t(w.size())};
}

// Called right after the grid was rebuilt (the tick's snapshot round), so the grid's record
// addresses are valid. The first receiver that lists a row of a cell encodes the rows of the
// whole cell one after the other, so the rows a receiver lists mostly lie side by side and its
// message needs few pieces.
void ServerWorld::_send_snapshot(Hero& p, double t) {
  const bool own_round = !grid_refs_valid_;
  if (own_round) {
    _rebuild_grid();
    begin_snapshot_round();
  }
  if (!snap_writer_) snap_writer_ = std::make_unique<WireWriter>();
  WireWriter& w = *snap_writer_;
  std::vector<RowRef>& heroes_in_view = heroes_in_view_;
  std::vector<RowRef>& mobs_in_view = mobs_in_view_;
  heroes_in_view.clear();
  mobs_in_view.clear();
  // Rows that follow each other in the round's store are kept as one stretch here already: the
  // piece builder would join them too, but a short list is 18 % faster for the whole round.
  auto take = [](std::vector<RowRef>& list, RowRef r) {
    if (!list.empty() && list.back().off + list.back().len == r.off)
      list.back().len += r.len;
    else
      list.push_back(r);
  };
  const bool delta = p.snaps.delta();
  delta_heroes_.clear();
  delta_mobs_.clear();
  delta_hero_runs_.clear();
  delta_mob_runs_.clear();
  uint32_t heroes_seen = 0, mobs_seen = 0;
  for (CellKey key : _cells_around(p.pos)) {
    auto it = _cells.find(key);
    if (it == _cells.end()) continue;
    Bucket& b = it->second;
    if (delta) {
      delta_hero_runs_.push_back({key, uint32_t(delta_heroes_.size())});
      delta_mob_runs_.push_back({key, uint32_t(delta_mobs_.size())});
    }
    // Positions and sizes in locals: the loop's writes could otherwise alias them.
    const Vec2 me = p.pos;
    const Vec2* hero_pos = b.hero_pos.data();
    const size_t hero_count = b.hero_pos.size();
    for (size_t i = 0; i < hero_count; ++i) {
      if (hero_pos[i].distance_squared_to(me) > VIEW2) continue;
      if (b.hero_rows[i].len == 0)
        for (size_t k = 0; k < b.hero_refs.size(); ++k)
          if (b.hero_rows[k].len == 0) {
            const RowSet rows = encode_hero_row(*b.hero_refs[k], t, w);
            b.hero_rows[k] = rows.full;
            b.hero_short[k] = rows.brief;
            b.hero_motion[k] = rows.motion;
          }
      if (delta) {
        const Hero& h = *b.hero_refs[i];
        delta_heroes_.push_back({h.id, h.wire_ver, h.wire_fixed_at, h.wire_tail_at, b.hero_rows[i],
                                 b.hero_short[i], b.hero_motion[i]});
      } else {
        take(heroes_in_view, b.hero_rows[i]);
      }
      ++heroes_seen;
    }
    const Vec2* mob_pos = b.mob_pos.data();
    const size_t mob_count = b.mob_pos.size();
    for (size_t i = 0; i < mob_count; ++i) {
      if (mob_pos[i].distance_squared_to(me) > VIEW2) continue;
      const Monster& m = *b.mob_refs[i];
      if (m.dead) continue;
      if (b.mob_rows[i].len == 0)
        for (size_t k = 0; k < b.mob_refs.size(); ++k)
          if (b.mob_rows[k].len == 0) {
            const RowSet rows = encode_mob_row(*b.mob_refs[k], w);
            b.mob_rows[k] = rows.full;
            b.mob_short[k] = rows.brief;
            b.mob_motion[k] = rows.motion;
          }
      if (delta)
        delta_mobs_.push_back({m.id, m.wire_ver, m.wire_fixed_at, m.wire_tail_at, b.mob_rows[i],
                               b.mob_short[i], b.mob_motion[i]});
      else
        take(mobs_in_view, b.mob_rows[i]);
      ++mobs_seen;
    }
  }
  if (delta) {
    _send_delta(p, t);
    if (own_round) grid_refs_valid_ = false;
    return;
  }

  // The parts of the message's own go into w one after the other: the head, the head of the
  // monster rows, and everything after them.
  w.clear();
  w.begin_call(CallId::s_snapshot);
  w.begin_map(SnapKey::COUNT);
  w.text(SnapKey::heroes);
  w.begin_array(heroes_seen);
  const uint32_t heroes_head = uint32_t(w.size());
  w.text(SnapKey::monsters);
  w.begin_array(mobs_seen);
  const uint32_t mobs_head = uint32_t(w.size());

  w.text(SnapKey::own);
  w.begin_map(OwnKey::COUNT);
  _own_pairs(p, t, w, nullptr);

  w.text(SnapKey::ground);
  _ground_rows(p, w);
  w.text(SnapKey::gone_spots);
  std::vector<int> gone = _gone_spots(p, t);
  w.begin_array(uint32_t(gone.size()));
  for (int id : gone) w.integer(id);

  // The receiver's own bytes join the round's store too: a thousand messages wait for the
  // flush at once, and one buffer for all of them leaves no holes in the heap.
  const uint32_t own = round_->add(w.bytes());
  PieceBuilder out(round_);
  out.add(own, heroes_head);
  for (RowRef r : heroes_in_view) out.add(r.off, r.len);
  out.add(own + heroes_head, mobs_head - heroes_head);
  for (RowRef r : mobs_in_view) out.add(r.off, r.len);
  out.add(own + mobs_head, uint32_t(w.size()) - mobs_head);

  transport_.send_snapshot_pieces(p.id, out.finish());
  if (own_round) grid_refs_valid_ = false;
}

// The delta form for a client that acknowledges its snapshots: against the state it holds
// (its base), a row that did not change is left out, one whose moving values alone changed goes
// as a short row, any other change or a newcomer as a full row, and what left view is named by
// id; the own record carries only its changed values. Without a base the same message holds
// everything, as a complete snapshot does. The rows were listed by the caller (delta_heroes_,
// delta_mobs_); everything is copied into the one message, small as it is.
void ServerWorld::_send_delta(Hero& p, double t) {
  SnapHistory::State& next = p.snaps.start_next(transport_.snapshot_waiting(p.id));
  const SnapHistory::State* base = p.snaps.base();
  WireWriter& w = *snap_writer_;
  const std::string_view store = round_->bytes;
  // Rows: the changed ones (as references into the round's store) and the ids gone. A cell's
  // rows are listed by ascending id (the grid is filled from the id-ordered records), so the
  // rows of each cell are matched against the base's rows of the same cell in one walk; a
  // figure that changed cells is named gone and comes again as a new row, which the client
  // reads as the same thing.
  struct Rows {
    std::vector<RowRef>& changed;
    std::vector<int64_t>& gone;
  };
  using Runs = std::vector<std::pair<CellKey, uint32_t>>;
  auto compare = [&](const std::vector<DeltaRow>& now, const Runs& now_runs,
                     const std::vector<SnapHistory::Seen>* had, const Runs* had_runs,
                     std::vector<SnapHistory::Seen>& keep, Runs& keep_runs, Rows out) {
    out.changed.clear();
    out.gone.clear();
    keep.reserve(now.size());
    keep_runs = now_runs;
    const size_t n_had = had ? had->size() : 0;
    std::vector<char>& matched = delta_matched_;
    matched.assign(n_had, 0);
    for (size_t k = 0; k < now_runs.size(); ++k) {
      const size_t begin = now_runs[k].second;
      const size_t end = k + 1 < now_runs.size() ? now_runs[k + 1].second : now.size();
      size_t j = 0, j_end = 0;
      if (had_runs)
        for (size_t q = 0; q < had_runs->size(); ++q)
          if ((*had_runs)[q].first == now_runs[k].first) {
            j = (*had_runs)[q].second;
            j_end = q + 1 < had_runs->size() ? (*had_runs)[q + 1].second : n_had;
          }
      for (size_t i = begin; i < end; ++i) {
        const DeltaRow& r = now[i];
        keep.push_back({int32_t(r.id), r.ver});
        while (j < j_end && (*had)[j].id < r.id) ++j;
        if (j < j_end && (*had)[j].id == r.id) {
          matched[j] = 1;
          const uint32_t seen = (*had)[j++].ver;
          if (seen == r.ver) continue;
          out.changed.push_back(seen < r.fixed_at ? r.full : seen < r.tail_at ? r.brief : r.motion);
        } else {
          out.changed.push_back(r.full);
        }
      }
    }
    for (size_t j = 0; j < n_had; ++j)
      if (!matched[j]) out.gone.push_back((*had)[j].id);
  };
  Rows heroes{delta_changed_[0], delta_gone_[0]}, mobs{delta_changed_[1], delta_gone_[1]};
  compare(delta_heroes_, delta_hero_runs_, base ? &base->heroes : nullptr,
          base ? &base->hero_runs : nullptr, next.heroes, next.hero_runs, heroes);
  compare(delta_mobs_, delta_mob_runs_, base ? &base->mobs : nullptr,
          base ? &base->mob_runs : nullptr, next.mobs, next.mob_runs, mobs);

  // Ground rows: an item on the ground never changes, so only newcomers and the gone count.
  std::vector<const GroundItem*>& lying = delta_ground_;
  lying.clear();
  if (auto it = ground_loot.find(p.name); it != ground_loot.end())
    for (const GroundItem& g : it->second)
      if (g.pos.distance_squared_to(p.pos) <= VIEW2) lying.push_back(&g);
  std::sort(lying.begin(), lying.end(),
            [](const GroundItem* a, const GroundItem* b) { return a->gid < b->gid; });
  std::vector<const GroundItem*> new_ground;
  std::vector<int64_t> gone_ground;
  {
    const std::vector<int64_t> none;
    const std::vector<int64_t>& had = base ? base->ground : none;
    size_t j = 0;
    for (const GroundItem* g : lying) {
      next.ground.push_back(g->gid);
      while (j < had.size() && had[j] < g->gid) gone_ground.push_back(had[j++]);
      if (j < had.size() && had[j] == g->gid) {
        ++j;
        continue;
      }
      new_ground.push_back(g);
    }
    while (j < had.size()) gone_ground.push_back(had[j++]);
  }

  // The own record, kept pair by pair for the next comparison.
  {
    if (!own_writer_) own_writer_ = std::make_unique<WireWriter>();
    WireWriter& own = *own_writer_;
    own.clear();
    _own_pairs(p, t, own, &next.own_at);
    next.own = own.bytes();
  }
  auto pair_at = [](const SnapHistory::State& s, size_t i) {
    return std::string_view(s.own).substr(s.own_at[i], s.own_at[i + 1] - s.own_at[i]);
  };
  const size_t pairs = next.own_at.size() - 1;
  const bool same_keys = base && base->own_at.size() == next.own_at.size();
  std::vector<uint32_t>& changed_pairs = delta_pairs_;
  changed_pairs.clear();
  for (size_t i = 0; i < pairs; ++i)
    if (!same_keys || pair_at(*base, i) != pair_at(next, i)) changed_pairs.push_back(uint32_t(i));
  const std::vector<int> spots = _gone_spots(p, t);

  uint32_t keys = 0;
  for (bool present :
       {!heroes.changed.empty(), !heroes.gone.empty(), !mobs.changed.empty(), !mobs.gone.empty(),
        !changed_pairs.empty(), !new_ground.empty(), !gone_ground.empty(), !spots.empty()})
    keys += present ? 1 : 0;

  w.clear();
  w.begin_call(CallId::s_delta);
  w.integer(next.number);
  w.integer(base ? base->number : 0);
  w.begin_map(keys);
  auto rows = [&](std::string_view key, const std::vector<RowRef>& list) {
    if (list.empty()) return;
    w.text(key);
    w.begin_array(uint32_t(list.size()));
    for (RowRef r : list) w.encoded(store.substr(r.off, r.len));
  };
  auto ids = [&](std::string_view key, const std::vector<int64_t>& list) {
    if (list.empty()) return;
    w.text(key);
    w.begin_array(uint32_t(list.size()));
    for (int64_t id : list) w.integer(id);
  };
  rows(DeltaKey::heroes, heroes.changed);
  ids(DeltaKey::heroes_gone, heroes.gone);
  rows(DeltaKey::monsters, mobs.changed);
  ids(DeltaKey::monsters_gone, mobs.gone);
  if (!changed_pairs.empty()) {
    w.text(DeltaKey::own);
    w.begin_map(uint32_t(changed_pairs.size()));
    for (uint32_t i : changed_pairs) w.encoded(pair_at(next, i));
  }
  if (!new_ground.empty()) {
    w.text(DeltaKey::ground);
    w.begin_array(uint32_t(new_ground.size()));
    for (const GroundItem* g : new_ground) {
      w.begin_array(GroundCol::COUNT);
      w.integer(g->gid);
      w.real(g->pos.x);
      w.real(g->pos.z);
      w.encoded(g->wire);
    }
  }
  ids(DeltaKey::ground_gone, gone_ground);
  if (!spots.empty()) {
    w.text(DeltaKey::gone_spots);
    w.begin_array(uint32_t(spots.size()));
    for (int id : spots) w.integer(id);
  }
  // A message of its own rather than a piece of the round's store: a connection that writes
  // slowly then holds its message alone, not the whole round's store with it.
  transport_.send_snapshot(p.id, w.bytes());
}

// The own record's 22 key-value pairs, without the map's head; `at` (when given) gets where each
// pair starts and, last, where they end.
void ServerWorld::_own_pairs(const Hero& p, double t, WireWriter& w,
                             std::vector<uint32_t>* at) const {
  auto mark = [&] {
    if (at) at->push_back(uint32_t(w.size()));
  };
  mark();
  w.text(OwnKey::hp);
  w.integer(cut(p.hp));
  mark();
  w.text(OwnKey::maxhp);
  w.integer(cut(p.maxhp));
  mark();
  w.text(OwnKey::mp);
  w.integer(cut(p.mp));
  mark();
  w.text(OwnKey::maxmp);
  w.integer(cut(p.maxmp));
  mark();
  w.text(OwnKey::level);
  w.integer(p.level);
  mark();
  w.text(OwnKey::xp);
  w.integer(p.xp);
  mark();
  w.text(OwnKey::xp_needed);
  w.integer(GameData::xp_needed(p.level));
  mark();
  w.text(OwnKey::cooldowns);
  {
    const std::vector<std::string_view> bar = p.skill_bar();
    w.begin_array(uint32_t(bar.size()));
    for (std::string_view key : bar) w.real(std::max(0.0, p.cooldown_until(std::string(key)) - t));
  }
  mark();
  w.text(OwnKey::seq);
  w.integer(p.seq);
  mark();
  w.text(OwnKey::x);
  w.real(p.pos.x);
  mark();
  w.text(OwnKey::z);
  w.real(p.pos.z);
  mark();
  w.text(OwnKey::dead);
  w.boolean(p.dead);
  mark();
  w.text(OwnKey::mounted);
  w.boolean(p.mounted);
  mark();
  w.text(OwnKey::flying);
  w.boolean(p.flying);
  mark();
  w.text(OwnKey::dragon);
  w.boolean(dragon_allowed(p));
  mark();
  w.text(OwnKey::quest_index);
  w.integer(p.quest);
  mark();
  w.text(OwnKey::potions);
  w.integer(p.potions);
  mark();
  w.text(OwnKey::potion_cooldown);
  w.real(std::max(0.0, p.pot_at - t));
  const GameData::Quest* q = GameData::find_quest(p.quest);
  mark();
  w.text(OwnKey::quest);
  if (q && p.active_quest()) {
    w.begin_map(QuestKey::COUNT);
    w.text(QuestKey::title);
    w.text(q->title);
    w.text(QuestKey::count);
    w.integer(p.qcount);
    w.text(QuestKey::need);
    w.integer(q->count);
    w.text(QuestKey::type);
    w.text(q->type);
  } else {
    w.begin_map(0);
  }
  mark();
  w.text(OwnKey::quest_ready);
  w.boolean(q && !p.active_quest());
  mark();
  w.text(OwnKey::party);
  _party_rows(p, w);
  mark();
  w.text(OwnKey::quest_giver);
  const GameData::QuestGiver* giver = q ? GameData::find_quest_giver(q->giver) : nullptr;
  w.text(giver ? giver->name : std::string_view());

  mark();
}

void ServerWorld::_party_rows(const Hero& p, WireWriter& w) const {
  auto it = p.party ? parties.find(p.party) : parties.end();
  if (it == parties.end()) {
    w.begin_array(0);
    return;
  }
  std::vector<const Hero*> mates;
  for (PeerId member : it->second) {
    if (member == p.id) continue;
    auto h = players.find(member);
    if (h != players.end()) mates.push_back(&h->second);
  }
  w.begin_array(uint32_t(mates.size()));
  for (const Hero* m : mates) {
    w.begin_array(PartyCol::COUNT);
    w.text(m->name);
    w.text(m->cls);
    w.integer(cut(m->hp));
    w.integer(cut(m->maxhp));
    w.integer(m->level);
    w.boolean(m->dead);
    w.integer(m->id);
  }
}

void ServerWorld::_ground_rows(const Hero& p, WireWriter& w) const {
  auto it = ground_loot.find(p.name);
  if (it == ground_loot.end()) {
    w.begin_array(0);
    return;
  }
  uint32_t n = 0;
  for (const GroundItem& g : it->second)
    if (g.pos.distance_squared_to(p.pos) <= VIEW2) ++n;
  w.begin_array(n);
  for (const GroundItem& g : it->second) {
    if (g.pos.distance_squared_to(p.pos) > VIEW2) continue;
    w.begin_array(GroundCol::COUNT);
    w.integer(g.gid);
    w.real(g.pos.x);
    w.real(g.pos.z);
    w.encoded(g.wire);
  }
}

std::vector<int> ServerWorld::_gone_spots(const Hero& p, double t) const {
  std::vector<int> out;
  const auto& spots = WorldLayout::gather_spots();
  const auto& by_cell = spots_by_cell();
  for (CellKey key : _cells_around(p.pos)) {
    auto it = by_cell.find(key);
    if (it == by_cell.end()) continue;
    for (int id : it->second)
      if (size_t(id) < gather_ready.size() && gather_ready[size_t(id)] > t &&
          spots[size_t(id)].pos.distance_squared_to(p.pos) <= VIEW2)
        out.push_back(id);
  }
  return out;
}

}  // namespace wz
