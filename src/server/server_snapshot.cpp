// The snapshot: ten times a second each hero gets the heroes and monsters within view, its own
// state, its own ground loot and the exhausted gathering spots nearby, written straight into the
// wire encoding. Hero and monster rows are the same for every receiver, so each is encoded once
// per round and copied into every snapshot that lists it. A client that asked for the delta form
// (`c_snap_ack`) gets `s_delta` instead: only what changed against the snapshot it acknowledged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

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

// Rows that follow each other in the round's store are kept as one stretch: the piece builder
// would join them too, but a short list is 18 % faster for the whole round, and a delta copies
// a stretch at once.
template <typename Ref>
[[gnu::always_inline]] inline void take(std::vector<Ref>& list, Ref r) {
  if (!list.empty() && list.back().off + list.back().len == r.off)
    list.back().len += r.len;
  else
    list.push_back(r);
}

// Matches the rows a delta receiver lists now against the state it holds (its base) and keeps
// them as the new state. A cell's rows come by ascending id (the grid is filled from the
// id-ordered records), so each cell's rows are matched against the base's rows of the same cell
// in one walk; a figure that changed cells is named gone and comes again as a new row, which the
// client reads as the same thing.
template <typename Row, typename Ref>
class RowMatch {
 public:
  using Runs = std::vector<std::pair<int64_t, uint32_t>>;
  struct Out {
    std::vector<Ref>& changed;  // stretches of the round's store
    std::vector<int64_t>& gone;
    std::vector<char>& matched;  // by row of the base
  };

  RowMatch(const std::vector<SnapHistory::Seen>* had, const Runs* had_runs,
           std::vector<SnapHistory::Seen>& keep, Runs& keep_runs, Out out)
      : had_(had), had_runs_(had_runs), keep_(keep), keep_runs_(keep_runs), out_(out) {
    out_.changed.clear();
    out_.gone.clear();
    out_.matched.assign(had ? had->size() : 0, 0);
  }
  void cell(int64_t key) {
    keep_runs_.push_back({key, uint32_t(keep_.size())});
    j_ = end_ = 0;
    if (!had_runs_) return;
    const Runs& runs = *had_runs_;
    for (size_t q = 0; q < runs.size(); ++q)
      if (runs[q].first == key) {
        j_ = runs[q].second;
        end_ = q + 1 < runs.size() ? runs[q + 1].second : had_->size();
      }
  }
  // Inlined: it runs for every row in view of every receiver.
  [[gnu::always_inline]] void row(const Row& r) {
    keep_.push_back({r.id, r.ver});
    const SnapHistory::Seen* had = had_ ? had_->data() : nullptr;
    while (j_ < end_ && had[j_].id < r.id) ++j_;
    if (j_ < end_ && had[j_].id == r.id) {
      out_.matched[j_] = 1;
      const uint32_t seen = had[j_++].ver;
      if (seen == r.ver) return;
      take(out_.changed, seen < r.fixed_at ? r.full : seen < r.tail_at ? r.brief : r.motion);
    } else {
      take(out_.changed, r.full);
    }
    ++count_;
  }
  // Names what the base listed and this state does not; returns the rows changed.
  uint32_t finish() {
    for (size_t j = 0; j < out_.matched.size(); ++j)
      if (!out_.matched[j]) out_.gone.push_back((*had_)[j].id);
    return count_;
  }

 private:
  const std::vector<SnapHistory::Seen>* had_;
  const Runs* had_runs_;
  std::vector<SnapHistory::Seen>& keep_;
  Runs& keep_runs_;
  Out out_;
  size_t j_ = 0, end_ = 0;
  uint32_t count_ = 0;
};

// A real as the short rows carry it: float32 when that holds it exactly (positions the client
// sent arrive as float32), so the client rebuilds the very float64 a complete row carries.
void short_real(WireWriter& w, double v) {
  const float f = float(v);
  if (double(f) == v)
    w.float32(f);
  else
    w.real(v);
}

}  // namespace

uint32_t ServerWorld::_next_wire_ver() {
  if (++wire_clock_ == 0) {
    // After four billion changes the versions start again: every client gets a complete
    // snapshot next, so no old version can be taken for a new one.
    wire_clock_ = 1;
    for (auto& [id, h] : players) h.snaps.clear();
    for (auto& [id, h] : players) h.wire.ver = 0;
    for (auto& [id, m] : mobs) m.wire.ver = 0;
  }
  return wire_clock_;
}

void ServerWorld::on_snap_ack(PeerId id, int64_t number) {
  if (Hero* h = hero(id)) h->snaps.ack(number);
}

void ServerWorld::begin_snapshot_round() {
  _follow_heroes();
  if (round_.use_count() > 1) {
    auto fresh = std::make_shared<PieceStore>();
    fresh->bytes.reserve(round_->bytes.size());
    fresh->pieces.reserve(round_->pieces.size());
    round_ = std::move(fresh);
  } else {
    round_->clear();
  }
  for (auto& [key, b] : _cells) {
    std::fill(b.hero_rows.begin(), b.hero_rows.end(), EncodedRow{});
    std::fill(b.mob_rows.begin(), b.mob_rows.end(), EncodedRow{});
  }
}

// One encoder for every row of both forms. The full row goes into the round's store as it is;
// the short rows of the delta form, [id, x, z, yaw] (`motion`) and the same followed by life
// and the flags (`brief`), wait beside it until the whole cell is encoded (_encode_cell).
template <typename Full, typename Tail>
ServerWorld::EncodedRow ServerWorld::_encode_row(int64_t id, Vec2 pos, double yaw,
                                                 RowVersions& wire, uint32_t short_count,
                                                 WireWriter& w, Full&& full, Tail&& tail) {
  std::string& fixed = row_scratch_;
  fixed.clear();
  w.clear();
  full(w, fixed);
  EncodedRow r;
  r.full = {round_->add(w.bytes()), uint32_t(w.size())};

  w.clear();
  w.begin_array(4);
  w.integer(id);
  const size_t motion_at = w.size();
  short_real(w, pos.x);
  short_real(w, pos.z);
  short_real(w, yaw);
  const size_t tail_at = w.size();
  r.motion = {uint32_t(motion_side_.size()), uint32_t(tail_at)};
  motion_side_.append(w.bytes());
  tail(w);
  const std::string_view parts = w.bytes();
  wire.note(fixed, parts.substr(tail_at), parts.substr(motion_at, tail_at - motion_at),
            [this] { return _next_wire_ver(); });
  // The brief row: its own one-byte array head, then the values after the motion row's head.
  r.brief = {uint32_t(brief_side_.size()), uint32_t(w.size())};
  brief_side_.push_back(char(0x90 | short_count));
  brief_side_.append(parts.substr(1));
  r.id = int32_t(id);
  r.ver = wire.ver;
  r.fixed_at = wire.fixed_at;
  r.tail_at = wire.tail_at;
  return r;
}

// A cell's rows of one kind, all at once: the full rows lie side by side in the store, then the
// motion rows, then the brief rows, so that what a receiver lists of a cell is mostly one
// stretch of each kind (one piece of a complete snapshot, one copy into a delta).
template <typename Encode>
void ServerWorld::_encode_cell(std::vector<EncodedRow>& rows, Encode&& encode) {
  motion_side_.clear();
  brief_side_.clear();
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = encode(k);
  const uint32_t motion_at = round_->add(motion_side_);
  const uint32_t brief_at = round_->add(brief_side_);
  for (EncodedRow& r : rows) {
    r.motion.off += motion_at;
    r.brief.off += brief_at;
  }
}

ServerWorld::EncodedRow ServerWorld::encode_hero_row(const Hero& p, double t, WireWriter& w) {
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
  const int64_t hp = cut(p.hp);
  const bool shield = p.buff_until("shield") > t;
  auto full = [&](WireWriter& w, std::string& fixed) {
    w.begin_array(HeroCol::COUNT);
    w.integer(p.id);
    size_t from = w.size();
    auto keep = [&] { fixed.append(std::string_view(w.bytes()).substr(from)); };
    w.text(p.name);
    w.text(p.cls);
    keep();
    w.real(p.pos.x);
    w.real(p.pos.z);
    w.real(p.yaw);
    w.integer(hp);
    from = w.size();
    w.integer(cut(p.maxhp));
    w.integer(p.level);
    keep();
    w.boolean(p.dead);
    w.boolean(shield);
    from = w.size();
    w.encoded(p.glow_wire);
    w.integer(p.look.cape);
    w.boolean(p.look.helm);
    w.encoded(p.look_wire);
    keep();
    w.boolean(p.mounted);
    w.boolean(p.flying);
  };
  auto tail = [&](WireWriter& w) {
    w.integer(hp);
    w.boolean(p.dead);
    w.boolean(shield);
    w.boolean(p.mounted);
    w.boolean(p.flying);
  };
  return _encode_row(p.id, p.pos, p.yaw, p.wire, HeroShortCol::COUNT, w, full, tail);
}

ServerWorld::EncodedRow ServerWorld::encode_mob_row(const Monster& m, WireWriter& w) {
  const int64_t hp = std::isfinite(m.hp) ? int64_t(std::ceil(m.hp)) : 0;
  auto full = [&](WireWriter& w, std::string& fixed) {
    w.begin_array(MobCol::COUNT);
    w.integer(m.id);
    size_t from = w.size();
    auto keep = [&] { fixed.append(std::string_view(w.bytes()).substr(from)); };
    w.text(m.type);
    keep();
    w.real(m.pos.x);
    w.real(m.pos.z);
    w.real(m.yaw);
    w.integer(hp);
    from = w.size();
    w.integer(cut(m.maxhp));
    keep();
    w.boolean(m.target != 0);
    w.boolean(m.shielded);
  };
  auto tail = [&](WireWriter& w) {
    w.integer(hp);
    w.boolean(m.target != 0);
    w.boolean(m.shielded);
  };
  EncodedRow r = _encode_row(m.id, m.pos, m.yaw, m.wire, MobShortCol::COUNT, w, full, tail);
  r.listed = !m.dead;
  return r;
}

// Receivers go cell by cell: those of one cell list rows of the same nine cells, which then stay
// in the cache from one receiver to the next (in the order of the hero map, a thousand heroes
// over four regions, each receiver found them evicted by the last one's region).
void ServerWorld::_snapshot_round(double t) {
  _rebuild_grid();
  begin_snapshot_round();
  for (auto& [key, b] : _cells)
    for (Hero* h : b.hero_refs) _send_snapshot(*h, t);
  grid_refs_valid_ = false;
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
  // A delta receiver's rows are matched against its base while they are listed.
  const bool delta = p.snaps.delta();
  SnapHistory::State* next = nullptr;
  const SnapHistory::State* base = nullptr;
  if (delta) {
    next = &p.snaps.start_next(transport_.snapshot_waiting(p.id));
    base = p.snaps.base();
  }
  // The places within view among a cell's, found without a branch per candidate (about two
  // in three of them are out of view, at random, which a branch guessed wrong).
  auto in_view = [this](const std::vector<Vec2>& pos, Vec2 me) {
    in_view_.resize(pos.size());
    uint32_t* out = in_view_.data();
    size_t n = 0;
    for (size_t i = 0; i < pos.size(); ++i) {
      out[n] = uint32_t(i);
      n += pos[i].distance_squared_to(me) > VIEW2 ? 0 : 1;
    }
    return std::span<const uint32_t>(out, n);
  };
  using Match = RowMatch<EncodedRow, RowRef>;
  std::optional<Match> hero_match, mob_match;
  if (delta) {
    hero_match.emplace(base ? &base->heroes : nullptr, base ? &base->hero_runs : nullptr,
                       next->heroes, next->hero_runs,
                       Match::Out{delta_changed_[0], delta_gone_[0], delta_matched_[0]});
    mob_match.emplace(base ? &base->mobs : nullptr, base ? &base->mob_runs : nullptr, next->mobs,
                      next->mob_runs,
                      Match::Out{delta_changed_[1], delta_gone_[1], delta_matched_[1]});
  }
  uint32_t heroes_seen = 0, mobs_seen = 0;
  // The nine cells around the receiver: looked up once per grid for everyone in his cell (the
  // receiver is in a cell the grid has, unless a test moved him since it was built).
  std::array<std::pair<CellKey, Bucket*>, 9> found;
  auto home = _cells.find(_cell_of(p.pos));
  auto& around = home != _cells.end() ? home->second.around : found;
  if (home == _cells.end() || home->second.around_of != grid_number_) {
    const std::array<CellKey, 9> keys = _cells_around(p.pos);
    for (size_t i = 0; i < keys.size(); ++i) {
      auto it = _cells.find(keys[i]);
      around[i] = {keys[i], it == _cells.end() ? nullptr : &it->second};
    }
    if (home != _cells.end()) home->second.around_of = grid_number_;
  }
  for (const auto& [key, cell] : around) {
    if (!cell) continue;
    Bucket& b = *cell;
    if (delta) {
      hero_match->cell(key);
      mob_match->cell(key);
    }
    // Only the bucket's arrays are read here: a record read for every receiver missed the
    // cache.
    const Vec2 me = p.pos;
    for (uint32_t i : in_view(b.hero_pos, me)) {
      if (b.hero_rows[i].full.len == 0)
        _encode_cell(b.hero_rows, [&](size_t k) { return encode_hero_row(*b.hero_refs[k], t, w); });
      const EncodedRow& r = b.hero_rows[i];
      if (delta)
        hero_match->row(r);
      else
        take(heroes_in_view, r.full);
      ++heroes_seen;
    }
    for (uint32_t i : in_view(b.mob_pos, me)) {
      if (b.mob_rows[i].full.len == 0)
        _encode_cell(b.mob_rows, [&](size_t k) { return encode_mob_row(*b.mob_refs[k], w); });
      const EncodedRow& r = b.mob_rows[i];
      if (!r.listed) continue;
      if (delta)
        mob_match->row(r);
      else
        take(mobs_in_view, r.full);
      ++mobs_seen;
    }
  }
  if (delta) {
    const uint32_t heroes_changed = hero_match->finish();
    const uint32_t mobs_changed = mob_match->finish();
    _send_delta(p, t, *next, base, heroes_changed, mobs_changed);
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
// everything, as a complete snapshot does. The rows were matched by the caller (delta_changed_,
// delta_gone_); everything is copied into the one message, small as it is.
void ServerWorld::_send_delta(Hero& p, double t, SnapHistory::State& next,
                              const SnapHistory::State* base, uint32_t heroes_changed,
                              uint32_t mobs_changed) {
  WireWriter& w = *snap_writer_;
  const std::string_view store = round_->bytes;
  struct Rows {
    const std::vector<RowRef>& changed;
    const std::vector<int64_t>& gone;
    uint32_t count;
  };
  const Rows heroes{delta_changed_[0], delta_gone_[0], heroes_changed};
  const Rows mobs{delta_changed_[1], delta_gone_[1], mobs_changed};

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
  auto rows = [&](std::string_view key, const Rows& list) {
    if (list.changed.empty()) return;
    w.text(key);
    w.begin_array(list.count);
    for (RowRef r : list.changed) w.encoded(store.substr(r.off, r.len));
  };
  auto ids = [&](std::string_view key, const std::vector<int64_t>& list) {
    if (list.empty()) return;
    w.text(key);
    w.begin_array(uint32_t(list.size()));
    for (int64_t id : list) w.integer(id);
  };
  rows(DeltaKey::heroes, heroes);
  ids(DeltaKey::heroes_gone, heroes.gone);
  rows(DeltaKey::monsters, mobs);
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
  // The writer's buffer goes with the message instead of a copy of it; the next message starts
  // with room for about as much.
  const size_t size = w.size();
  transport_.send_snapshot(p.id, w.take());
  w.reserve(size + size / 4);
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
