// The snapshot: ten times a second each hero gets the heroes and monsters within view, its own
// state, its own ground loot and the exhausted gathering spots nearby, written straight into the
// wire encoding. Hero and monster rows are the same for every receiver, so each is encoded once
// per round and copied into every snapshot that lists it.
#include <cmath>

#include "net/wire_schema.h"
#include "net/wire_writer.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"
#include "server/server_world.h"
#include "server/world_transport.h"

namespace wz {

namespace {

constexpr double VIEW2 = GameData::VIEW_RADIUS * GameData::VIEW_RADIUS;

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

}  // namespace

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
  }
}

ServerWorld::RowRef ServerWorld::encode_hero_row(const Hero& p, double t, WireWriter& w) {
  w.clear();
  w.begin_array(HeroCol::COUNT);
  w.integer(p.id);
  w.text(p.name);
  w.text(p.cls);
  w.real(p.pos.x);
  w.real(p.pos.z);
  w.real(p.yaw);
  w.integer(cut(p.hp));
  w.integer(cut(p.maxhp));
  w.integer(p.level);
  w.boolean(p.dead);
  w.boolean(p.buff_until("shield") > t);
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
  w.encoded(p.glow_wire);
  w.integer(p.look.cape);
  w.boolean(p.look.helm);
  w.encoded(p.look_wire);
  w.boolean(p.mounted);
  w.boolean(p.flying);
  return RowRef{round_->add(w.bytes()), uint32_t(w.size())};
}

ServerWorld::RowRef ServerWorld::encode_mob_row(const Monster& m, WireWriter& w) {
  w.clear();
  w.begin_array(MobCol::COUNT);
  w.integer(m.id);
  w.text(m.type);
  w.real(m.pos.x);
  w.real(m.pos.z);
  w.real(m.yaw);
  w.integer(std::isfinite(m.hp) ? int64_t(std::ceil(m.hp)) : 0);
  w.integer(cut(m.maxhp));
  w.boolean(m.target != 0);
  w.boolean(m.shielded);
  return RowRef{round_->add(w.bytes()), uint32_t(w.size())};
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
  uint32_t heroes_seen = 0, mobs_seen = 0;
  for (CellKey key : _cells_around(p.pos)) {
    auto it = _cells.find(key);
    if (it == _cells.end()) continue;
    Bucket& b = it->second;
    // Positions and sizes in locals: the loop's writes could otherwise alias them.
    const Vec2 me = p.pos;
    const Vec2* hero_pos = b.hero_pos.data();
    const size_t hero_count = b.hero_pos.size();
    for (size_t i = 0; i < hero_count; ++i) {
      if (hero_pos[i].distance_squared_to(me) > VIEW2) continue;
      if (b.hero_rows[i].len == 0)
        for (size_t k = 0; k < b.hero_refs.size(); ++k)
          if (b.hero_rows[k].len == 0) b.hero_rows[k] = encode_hero_row(*b.hero_refs[k], t, w);
      take(heroes_in_view, b.hero_rows[i]);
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
          if (b.mob_rows[k].len == 0) b.mob_rows[k] = encode_mob_row(*b.mob_refs[k], w);
      take(mobs_in_view, b.mob_rows[i]);
      ++mobs_seen;
    }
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
  w.text(OwnKey::hp);
  w.integer(cut(p.hp));
  w.text(OwnKey::maxhp);
  w.integer(cut(p.maxhp));
  w.text(OwnKey::mp);
  w.integer(cut(p.mp));
  w.text(OwnKey::maxmp);
  w.integer(cut(p.maxmp));
  w.text(OwnKey::level);
  w.integer(p.level);
  w.text(OwnKey::xp);
  w.integer(p.xp);
  w.text(OwnKey::xp_needed);
  w.integer(GameData::xp_needed(p.level));
  w.text(OwnKey::cooldowns);
  {
    const std::vector<std::string_view> bar = p.skill_bar();
    w.begin_array(uint32_t(bar.size()));
    for (std::string_view key : bar) w.real(std::max(0.0, p.cooldown_until(std::string(key)) - t));
  }
  w.text(OwnKey::seq);
  w.integer(p.seq);
  w.text(OwnKey::x);
  w.real(p.pos.x);
  w.text(OwnKey::z);
  w.real(p.pos.z);
  w.text(OwnKey::dead);
  w.boolean(p.dead);
  w.text(OwnKey::mounted);
  w.boolean(p.mounted);
  w.text(OwnKey::flying);
  w.boolean(p.flying);
  w.text(OwnKey::dragon);
  w.boolean(dragon_allowed(p));
  w.text(OwnKey::quest_index);
  w.integer(p.quest);
  w.text(OwnKey::potions);
  w.integer(p.potions);
  w.text(OwnKey::potion_cooldown);
  w.real(std::max(0.0, p.pot_at - t));
  const GameData::Quest* q = GameData::find_quest(p.quest);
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
  w.text(OwnKey::quest_ready);
  w.boolean(q && !p.active_quest());
  w.text(OwnKey::party);
  _party_rows(p, w);
  w.text(OwnKey::quest_giver);
  const GameData::QuestGiver* giver = q ? GameData::find_quest_giver(q->giver) : nullptr;
  w.text(giver ? giver->name : std::string_view());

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
