// Generating gear: the rarity roll, monster drops, chest pieces, base stats and extra attributes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/rng.h"
#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;

namespace {

// Added up on the first call and then kept. roll_rarity relies on this being the exact total of
// the weights it subtracts.
int weight_sum() {
  static const int sum = [] {
    int s = 0;
    for (const Rarity& r : RARITIES) s += r.weight;
    return s;
  }();
  return sum;
}

// An unknown type counts as level 1, so a piece made for it gets no level bonus in make_gear.
int mob_level(std::string_view type) {
  const MobType* mob = find_mob(type);
  return mob ? mob->level : 1;
}

// The bases a piece may take: own class (and the open bases), or every base. Pools are built
// once: one per class in CLASSES order, then the open bases alone for an unknown class.
const std::vector<int>& candidates(std::string_view cls, bool own_class) {
  static const std::vector<int> all = [] {
    std::vector<int> v;
    for (int i = 0; i < ITEM_BASE_COUNT; ++i) v.push_back(i);
    return v;
  }();
  static const std::vector<std::vector<int>> pools = [] {
    std::vector<std::vector<int>> p(CLASSES.size() + 1);
    for (size_t c = 0; c < p.size(); ++c) {
      // The extra last pool gets an empty key, so only bases without a class of their own enter
      // it.
      std::string_view key = c < CLASSES.size() ? CLASSES[c].key : std::string_view();
      for (int i = 0; i < ITEM_BASE_COUNT; ++i) {
        const ItemBase& b = ITEM_BASES[size_t(i)];
        if (b.cls.empty() || b.cls == key) p[c].push_back(i);
      }
    }
    return p;
  }();
  if (!own_class) return all;
  for (size_t c = 0; c < CLASSES.size(); ++c)
    if (CLASSES[c].key == cls) return pools[c];
  return pools.back();
}

}  // namespace

int roll_rarity() {
  // The draw is reduced by each weight in turn until it turns negative. With weights 70, 20 and
  // 10, a draw of 75 leaves 5 after the first and -15 after the second, so index 1 is returned.
  int64_t x = global_rng().range_int(0, weight_sum() - 1);
  for (int i = 0; i < RARITY_COUNT; ++i) {
    x -= RARITIES[size_t(i)].weight;
    if (x < 0) return i;
  }
  return 0;
}

// An empty object means no drop. All draws come from the one global generator, so adding, removing
// or reordering a draw shifts the outcome of the later ones.
json roll(std::string_view type, std::string_view cls, int64_t next_id, int cap) {
  const DropRow* row = drop_row(type);
  if (!row) return json::object();
  SeededRng& rng = global_rng();
  if (rng.randf() > row->chance) return json::object();
  // The row's minimum lifts the rolled rarity and the legendary draw may replace it, but the caps
  // come last and win. A roll of 0 with a minimum of 2 and a cap of 1 ends as 1.
  int r = std::max(roll_rarity(), row->min_rarity);
  if (rng.randf() < row->legendary) r = RARITY_LEGENDARY;
  r = std::clamp(std::min({r, cap, MAX_DROP_RARITY}), 0, RARITY_COUNT - 1);
  bool own = rng.randf() < OWN_CLASS_DROP;
  return make_gear(type, cls, next_id, r, own);
}

// Unlike a drop from roll, a chest piece has no chance test and needs no row. A missing row only
// means a legendary chance of 0.
json chest_item(std::string_view boss, std::string_view cls, int64_t next_id, int cap) {
  const DropRow* row = drop_row(boss);
  SeededRng& rng = global_rng();
  int r = std::max(roll_rarity(), CHEST_MIN_RARITY);
  if (rng.randf() < (row ? row->legendary : 0.0)) r = RARITY_LEGENDARY;
  r = std::clamp(std::min({r, cap, MAX_DROP_RARITY}), 0, RARITY_COUNT - 1);
  return make_gear(boss, cls, next_id, r, true);
}

json make_gear(std::string_view type, std::string_view cls, int64_t next_id, int rarity,
               bool own_class) {
  SeededRng& rng = global_rng();
  // Clamped because r indexes both RARITIES and STAT_MULT below.
  const int r = std::clamp(rarity, 0, RARITY_COUNT - 1);
  const std::vector<int>& pool = candidates(cls, own_class);
  // The pool must hold at least one base, or there is no valid index to draw.
  const ItemBase& base =
      ITEM_BASES[size_t(pool[size_t(rng.range_int(0, int64_t(pool.size()) - 1))])];
  const int lvl = mob_level(type);
  const Rarity& rar = RARITIES[size_t(r)];

  json item = json::object();
  item["id"] = next_id;
  item["base"] = base.key;
  item["r"] = r;
  item["lvl"] = lvl;
  item["suffix"] = rar.suffixes[size_t(rng.range_int(0, int64_t(rar.suffixes.size()) - 1))];
  item["runes"] = json::array();
  const RealRange band = STAT_MULT[size_t(r)];
  // Level 1 gives a factor of 1.0 and level 5 gives 1.6.
  const double level_factor = 1.0 + 0.15 * (lvl - 1);
  // Each stat takes its own draw from the band, so the three vary independently. A base value of
  // 10 with a draw of 1.2 at level 5 is 19.2, stored as 19.
  auto stat = [&](int value) {
    return std::llround(value * rng.range(band.min, band.max) * level_factor);
  };
  item["atk"] = stat(base.atk);
  item["hp"] = stat(base.hp);
  item["mp"] = stat(base.mp);
  // Must come after "r" and "lvl" are set, because add_extras reads both from the record.
  add_extras(item, cls);
  return item;
}

int extra_budget(int rarity, int level) {
  const RealRange band = EXTRA_BUDGET[size_t(std::clamp(rarity, 0, RARITY_COUNT - 1))];
  // A rarity with an empty band gets no points and uses no draw; any other gets at least 1.
  if (band.max <= 0.0) return 0;
  double factor = global_rng().range(band.min, band.max);
  double points = EXTRA_BASE_BUDGET * factor * (1.0 + EXTRA_PER_LEVEL * (level - 1));
  return int(std::max<int64_t>(1, std::llround(points)));
}

// Rolls the extras anew: the old "ex" is dropped first, so an item without a budget ends up with
// no "ex" at all.
void add_extras(json& item, std::string_view cls) {
  if (!item.is_object()) return;
  item.erase("ex");
  const int r = detail::rarity_of(item);
  const int lvl = int(std::clamp<int64_t>(get_int(item, "lvl", 1), -1000, 1000));
  const int total = extra_budget(r, lvl);
  SeededRng& rng = global_rng();
  const IntRange range = EXTRA_COUNT[size_t(r)];
  int count = int(rng.range_int(range.min, range.max));
  // No more attributes than points, so that each gets at least one, and no more than exist, so
  // that the free list below can't run empty. A count of 3 with 2 points becomes 2.
  count = std::min({count, EXTRA_STAT_COUNT, total});
  if (count <= 0) return;

  std::span<const int> pref = class_pref(cls);
  std::array<bool, EXTRA_STAT_COUNT> taken{};
  std::array<std::string_view, EXTRA_STAT_COUNT> chosen{};
  std::array<int, EXTRA_STAT_COUNT> free_list{};
  for (int k = 0; k < count; ++k) {
    int n = 0;
    for (int a : pref)
      if (!taken[size_t(a)]) free_list[size_t(n++)] = a;
    // The chance is drawn only while a preferred attribute is still free.
    if (n == 0 || !rng.chance(EXTRA_PREF_CHANCE)) {
      // Starts the list over with every attribute not yet taken, preferred ones included.
      n = 0;
      for (int a = 0; a < EXTRA_STAT_COUNT; ++a)
        if (!taken[size_t(a)]) free_list[size_t(n++)] = a;
    }
    int pick = free_list[size_t(rng.range_int(0, n - 1))];
    taken[size_t(pick)] = true;
    chosen[size_t(k)] = EXTRA_STATS[size_t(pick)].key;
  }
  item["ex"] = split_points(total, std::span<const std::string_view>(chosen.data(), size_t(count)));
}

// Each key gets one point, then the rest is shared by random weight. For 10 points on two keys
// with weights 0.5 and 1.5, the remaining 8 split into 2 and 6, giving 3 and 7.
json split_points(int total, std::span<const std::string_view> keys) {
  json out = json::object();
  const size_t n = keys.size();
  if (n == 0) return out;
  SeededRng& rng = global_rng();
  std::vector<int> points(n, 1);
  std::vector<double> weights(n);
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += weights[i] = rng.range(0.4, 1.6);
  // With fewer points than keys every key still gets its one point.
  const int remaining = std::max(0, total - int(n));
  int given = 0;
  for (size_t i = 0; i < n; ++i) {
    // Rounding down may leave a few points over; the loop after this hands them out one by one at
    // random, so the total is kept.
    int add = int(std::floor(remaining * weights[i] / sum));
    points[i] += add;
    given += add;
  }
  for (int left = remaining - given; left > 0; --left)
    ++points[size_t(rng.range_int(0, int64_t(n) - 1))];
  for (size_t i = 0; i < n; ++i) {
    json& slot = out[std::string(keys[i])];
    slot = to_int(slot) + points[i];
  }
  return out;
}

}  // namespace wz::Loot
