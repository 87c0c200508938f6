/*
 * Rebuilds a complete snapshot message from a delta and an earlier state held here. merge() splits
 * the message into its parts, finds the base by number, builds the hero, monster and ground rows
 * with one shared routine, lays the own values over the base's and writes it all in the complete
 * form. The result is kept as a state that later deltas can name as their base. A state's number
 * is 0 while it is unused or unfinished, and out is written only when the merge succeeds.
 */
#include "net/snapshot_merger.h"

#include <algorithm>
#include <span>

#include "net/calls.h"
#include "net/msg_reader.h"
#include "net/wire_schema.h"
#include "net/wire_writer.h"

namespace wz {

namespace {

// The parts of one s_delta message, each a whole value (empty when the key is absent).
struct DeltaParts {
  // Views into the message being merged, valid only as long as its bytes are.
  std::string_view heroes, heroes_gone, mobs, mobs_gone, own, ground, ground_gone, spots;
};

bool read_ids(std::string_view array, std::vector<int64_t>& out) {
  out.clear();
  if (array.empty()) return true;
  MsgReader r(array);
  uint32_t n = 0;
  if (!r.array(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    int64_t id = 0;
    if (!r.integer(id)) return false;
    out.push_back(id);
  }
  // merge_rows looks ids up by binary search, which needs them sorted.
  std::sort(out.begin(), out.end());
  return true;
}

// A full row with the values of a short row written over its columns (a short row may end
// early: the rest keep the full row's values). Reals of the short row may be float32; the full
// row's are float64, as the complete form writes them.
bool patch_row(std::string_view full, std::string_view brief, size_t full_count,
               std::span<const size_t> columns, WireWriter& w) {
  MsgReader f(full), b(brief);
  uint32_t n = 0;
  if (!f.array(n) || n != full_count) return false;
  uint32_t given = 0;
  if (!b.array(given) || given < 2 || given > columns.size()) return false;
  // Only the columns given take part. With columns 0, 2 and 5, a short row of two values sets
  // column 2, while column 5 keeps the full row's value.
  columns = columns.first(given);
  std::array<std::string_view, HeroCol::COUNT> cols{};
  // Both arrays here are sized by the hero row, so a wider row is refused before it could run past
  // them.
  if (full_count > cols.size()) return false;
  for (size_t i = 0; i < full_count; ++i)
    if (!f.value(cols[i])) return false;
  std::array<std::string_view, HeroCol::COUNT> news{};
  for (size_t i = 0; i < columns.size(); ++i)
    if (!b.value(news[i])) return false;
  // The id must be the same row's.
  if (news[0] != cols[columns[0]]) return false;
  w.begin_array(uint32_t(full_count));
  for (size_t c = 0; c < full_count; ++c) {
    size_t k = 0;  // the short column that fills column c; 0 (the id) for none
    for (size_t i = 1; i < columns.size(); ++i)
      if (columns[i] == c) k = i;
    if (k == 0) {
      w.encoded(cols[c]);
      continue;
    }
    const std::string_view v = news[k];
    if (!v.empty() && uint8_t(v[0]) == 0xCA) {
      double real = 0.0;
      MsgReader rv(v);
      if (!rv.real(real)) return false;
      w.real(real);
    } else {
      w.encoded(v);
    }
  }
  return true;
}

}  // namespace

void SnapshotMerger::reset() {
  // Number 0 is enough to free a state; its old contents are cleared when merge() reuses it.
  for (State& s : states_) s.number = 0;
}

size_t SnapshotMerger::states_held() const {
  return size_t(
      std::count_if(states_.begin(), states_.end(), [](const State& s) { return s.number != 0; }));
}

SnapshotMerger::Outcome SnapshotMerger::merge(std::string_view message, std::string& out,
                                              int64_t& number) {
  MsgReader r(message);
  uint32_t n = 0;
  std::string_view name;
  int64_t base = 0;
  // The number must be above 0, because 0 marks an unused state and, as a base, a delta that
  // builds on nothing.
  if (!r.array(n) || n != 4 || !r.text(name) || name != call_name(CallId::s_delta) ||
      !r.integer(number) || !r.integer(base) || number <= 0 || !r.map(n))
    return Outcome::malformed;
  DeltaParts parts;
  for (uint32_t i = 0; i < n; ++i) {
    std::string_view key, value;
    if (!r.text(key) || !r.value(value)) return Outcome::malformed;
    // Keys this client does not know are left for later versions of the form.
    if (key == DeltaKey::heroes)
      parts.heroes = value;
    else if (key == DeltaKey::heroes_gone)
      parts.heroes_gone = value;
    else if (key == DeltaKey::monsters)
      parts.mobs = value;
    else if (key == DeltaKey::monsters_gone)
      parts.mobs_gone = value;
    else if (key == DeltaKey::own)
      parts.own = value;
    else if (key == DeltaKey::ground)
      parts.ground = value;
    else if (key == DeltaKey::ground_gone)
      parts.ground_gone = value;
    else if (key == DeltaKey::gone_spots)
      parts.spots = value;
  }

  const State* had = nullptr;
  if (base != 0) {
    for (const State& s : states_)
      if (s.number == base) had = &s;
    if (!had) return Outcome::no_base;
  }
  // The new state takes the place of the oldest one that is not its base.
  State* slot = nullptr;
  // An unused state is taken at once, otherwise the one with the lowest age. The base is passed
  // over because its rows are read while the new state is filled: with ages 5, 6 and 7 and the
  // base aged 5, the state aged 6 goes.
  for (State& s : states_) {
    if (&s == had) continue;
    if (s.number == 0) {
      slot = &s;
      break;
    }
    if (!slot || s.age < slot->age) slot = &s;
  }
  State& now = *slot;
  now.number = 0;  // not usable until it is complete
  now.heroes.clear();
  now.mobs.clear();
  now.ground.clear();
  now.own.clear();
  now.spots.clear();

  WireWriter w;
  std::vector<int64_t> gone;
  struct Change {
    int64_t id;
    std::string_view bytes;
    bool brief;
    bool used;
  };
  std::vector<Change> changes;
  std::vector<uint32_t> order;  // changes by id
  // The base's rows come first in their old order, each kept, dropped, replaced or patched by id;
  // rows new to the state follow in message order. Without a base, every change must be a full
  // row.
  auto merge_rows = [&](const Rows* before, std::string_view changed, std::string_view gone_ids,
                        size_t full_count, std::span<const size_t> columns, Rows& into) {
    if (!read_ids(gone_ids, gone)) return false;
    changes.clear();
    if (!changed.empty()) {
      MsgReader c(changed);
      uint32_t rows = 0;
      if (!c.array(rows)) return false;
      for (uint32_t i = 0; i < rows; ++i) {
        std::string_view row;
        if (!c.value(row)) return false;
        MsgReader head(row);
        uint32_t count = 0;
        int64_t id = 0;
        if (!head.array(count) || !head.integer(id)) return false;
        // A count that is not the full one must fit the short columns. Ground rows pass no short
        // columns, so a short one is refused.
        if (count != full_count && (count < 2 || count > columns.size())) return false;
        changes.push_back({id, row, count != full_count, false});
      }
    }
    // Sorting indexes instead of the changes themselves keeps the message order for the rows added
    // at the end.
    order.resize(changes.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return changes[a].id < changes[b].id; });
    auto add = [&](int64_t id, std::string_view bytes) {
      into.index.push_back({id, uint32_t(into.bytes.size()), uint32_t(bytes.size())});
      into.bytes.append(bytes);
    };
    if (before) {
      for (const Row& row : before->index) {
        // A row both gone and changed is dropped here with its change left unused, so a full
        // change adds it again at the end and a short one fails the merge.
        if (std::binary_search(gone.begin(), gone.end(), row.id)) continue;
        const std::string_view bytes = std::string_view(before->bytes).substr(row.off, row.len);
        auto it = std::lower_bound(order.begin(), order.end(), row.id,
                                   [&](uint32_t i, int64_t id) { return changes[i].id < id; });
        if (it == order.end() || changes[*it].id != row.id) {
          add(row.id, bytes);
          continue;
        }
        Change& ch = changes[*it];
        ch.used = true;
        if (!ch.brief) {
          add(row.id, ch.bytes);
          continue;
        }
        w.clear();
        if (!patch_row(bytes, ch.bytes, full_count, columns, w)) return false;
        add(row.id, w.bytes());
      }
    }
    for (const Change& ch : changes) {
      if (ch.used) continue;
      if (ch.brief) return false;  // a short row for a row this state never had
      add(ch.id, ch.bytes);
    }
    return true;
  };

  if (!merge_rows(had ? &had->heroes : nullptr, parts.heroes, parts.heroes_gone, HeroCol::COUNT,
                  HERO_SHORT_COLUMNS, now.heroes) ||
      !merge_rows(had ? &had->mobs : nullptr, parts.mobs, parts.mobs_gone, MobCol::COUNT,
                  MOB_SHORT_COLUMNS, now.mobs) ||
      !merge_rows(had ? &had->ground : nullptr, parts.ground, parts.ground_gone, GroundCol::COUNT,
                  {}, now.ground))
    return Outcome::malformed;

  // Own values are carried over, then overwritten key by key: a key missing from the message keeps
  // its old value, and a new key is appended.
  if (had) now.own = had->own;
  if (!parts.own.empty()) {
    MsgReader o(parts.own);
    uint32_t pairs = 0;
    if (!o.map(pairs)) return Outcome::malformed;
    for (uint32_t i = 0; i < pairs; ++i) {
      std::string_view key, value;
      if (!o.text(key) || !o.value(value)) return Outcome::malformed;
      auto it = std::find_if(now.own.begin(), now.own.end(),
                             [&](const auto& kv) { return kv.first == key; });
      if (it != now.own.end())
        it->second.assign(value);
      else
        now.own.emplace_back(std::string(key), std::string(value));
    }
  }
  // Spots are not carried over from the base. Without them in the message the state gets a
  // one-byte value, since the complete form is written with this key every time.
  now.spots = parts.spots.empty() ? std::string("\x90", 1) : std::string(parts.spots);

  w.clear();
  w.reserve(now.heroes.bytes.size() + now.mobs.bytes.size() + now.ground.bytes.size() + 512);
  w.begin_call(CallId::s_snapshot);
  w.begin_map(SnapKey::COUNT);
  auto rows = [&](std::string_view key, const Rows& list) {
    w.text(key);
    w.begin_array(uint32_t(list.index.size()));
    // The rows lie encoded one after another, so they can follow the array header as they are,
    // provided its count equals their number.
    w.encoded(list.bytes);
  };
  rows(SnapKey::heroes, now.heroes);
  rows(SnapKey::monsters, now.mobs);
  w.text(SnapKey::own);
  w.begin_map(uint32_t(now.own.size()));
  for (const auto& [key, value] : now.own) {
    w.text(key);
    w.encoded(value);
  }
  rows(SnapKey::ground, now.ground);
  w.text(SnapKey::gone_spots);
  w.encoded(now.spots);
  out = w.take();
  // Set last, so a merge that fails earlier leaves this state unusable as a base. The age counts
  // finished merges, not message numbers, and decides which state is replaced first.
  now.number = number;
  now.age = ++age_;
  return Outcome::merged;
}

}  // namespace wz
