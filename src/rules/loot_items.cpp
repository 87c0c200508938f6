// Reading item records: kind, name, colour, slot, class, effective stats and their texts.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;

namespace detail {

namespace {

// The view borrows the string inside v, so it is valid only while that value lives unchanged.
// Anything but a string reads as empty text.
std::string_view as_text(const json& v) {
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}

// A key compared against a literal of known length: a fixed-size compare the compiler inlines.
template <size_t N>
bool is_key(const std::string& key, const char (&lit)[N]) {
  // N counts the literal's closing zero, so "hp" has N = 3 and two characters are compared.
  return key.size() == N - 1 && std::memcmp(key.data(), lit, N - 1) == 0;
}

struct SocketedRune {
  int kind = -1;
  int tier = 0;
};

// Junk that is not an object keeps kind -1. rune_sums still counts it as filling a socket.
SocketedRune socketed_rune(const json& r) {
  SocketedRune out;
  if (!r.is_object()) return out;
  for (auto it = r.begin(); it != r.end(); ++it) {
    const std::string& key = it.key();
    if (is_key(key, "rune"))
      out.kind = rune_index(as_text(it.value()));
    else if (is_key(key, "tier"))
      out.tier = int(std::clamp<int64_t>(to_int(it.value()), 0, RUNE_MAX_TIER));
  }
  return out;
}

// What the socketed runes add, plain and resonating, found in one pass.
struct RuneSums {
  StatBonus plain, resonant;
  int kind = -1;  // the one kind of all runes, -1 when mixed, unknown or none
  int count = 0;
};

// Both sums are built together because resonance is known only after the last rune. The caller
// then picks one of them through resonance_from.
RuneSums rune_sums(const ItemView& v) {
  RuneSums out;
  if (!v.runes) return out;
  bool same = true;
  for (const json& r : *v.runes) {
    ++out.count;
    SocketedRune sr = socketed_rune(r);
    // An unknown rune adds no stats but rules out resonance for the whole item.
    if (sr.kind < 0) {
      same = false;
      continue;
    }
    // One mismatch is remembered to the end, so a later run of equal runes can't restore the
    // match.
    if (out.kind >= 0 && sr.kind != out.kind) same = false;
    out.kind = sr.kind;
    const RuneKind& kind = RUNES[size_t(sr.kind)];
    const int value = kind.values[size_t(sr.tier)];
    // Rounded per rune, not on the total. With a bonus of 0.5, two runes of value 3 give 5 each,
    // so 10 and not 9.
    const int boosted = int(std::llround(value * (1.0 + RESONANCE_BONUS)));
    if (kind.stat == STAT_ATK) out.plain.atk += value, out.resonant.atk += boosted;
    if (kind.stat == STAT_HP) out.plain.hp += value, out.resonant.hp += boosted;
    if (kind.stat == STAT_MP) out.plain.mp += value, out.resonant.mp += boosted;
  }
  if (!same) out.kind = -1;
  return out;
}

// Resonance needs the minimum number of runes, all of one known kind, and no socket left empty.
// Two equal runes in an item with three sockets give none.
int resonance_from(const ItemView& v, const RuneSums& sums) {
  if (!v.gear() || sums.kind < 0) return -1;
  if (sums.count < RESONANCE_MIN || sums.count < sockets_of(v)) return -1;
  return sums.kind;
}

}  // namespace

// Reads the whole record in one pass. The texts and the "ex" and "runes" pointers in the view
// borrow from item, so item must outlive the view and stay unchanged while it is used.
ItemView view_of(const json& item) {
  ItemView v;
  if (!item.is_object() || item.empty()) return v;
  v.item = true;
  for (auto it = item.begin(); it != item.end(); ++it) {
    const std::string& key = it.key();
    const json& value = it.value();
    // Sorting by key length first leaves only a few compares per key. A new field must go under
    // the case of its own length or it is never read.
    switch (key.size()) {
      case 1:
        if (key[0] == 'r') v.r = to_int(value);
        break;
      case 2:
        if (is_key(key, "hp"))
          v.hp = to_int(value);
        else if (is_key(key, "mp"))
          v.mp = to_int(value);
        else if (is_key(key, "up"))
          v.up = to_int(value);
        else if (is_key(key, "xs"))
          v.xs = to_int(value);
        else if (is_key(key, "ex") && value.is_object())
          v.ex = &value;
        break;
      case 3:
        if (is_key(key, "atk"))
          v.atk = to_int(value);
        else if (is_key(key, "set"))
          v.set = as_text(value);
        break;
      case 4:
        if (is_key(key, "base"))
          v.base = as_text(value);
        else if (is_key(key, "rune"))
          v.kind = as_text(value);
        else if (is_key(key, "tier"))
          v.tier = to_int(value);
        break;
      case 5:
        // A "runes" value that is not an array leaves the pointer unset, and rune_sums then treats
        // the item as having no runes.
        if (is_key(key, "runes") && value.is_array()) v.runes = &value;
        break;
    }
  }
  return v;
}

// Clamped in 64 bits before the cast, so a huge stored number can't wrap into a valid rarity.
int rarity_of(const ItemView& v) {
  return int(std::clamp<int64_t>(v.r, 0, RARITY_COUNT - 1));
}

int upgrade_level(const ItemView& v) {
  return int(std::clamp<int64_t>(v.up, 0, UPGRADE_MAX));
}

// Sockets from the rarity plus the added ones in "xs", up to MAX_SOCKETS. Clamping "xs" first
// keeps the sum small even for junk values.
int sockets_of(const ItemView& v) {
  if (!v.gear()) return 0;
  return std::min<int>(MAX_SOCKETS, RARITIES[size_t(rarity_of(v))].sockets +
                                        int(std::clamp<int64_t>(v.xs, 0, MAX_SOCKETS)));
}

int resonance_of(const ItemView& v) {
  return v.gear() ? resonance_from(v, rune_sums(v)) : -1;
}

int slot_of(const ItemView& v) {
  if (!v.gear()) return -1;
  const ItemBase* base = item_base(v.base);
  return base ? base->slot : -1;
}

// The set counts only if its key is known and the piece's base sits in a slot that sets may use;
// otherwise -1.
int set_index_of(const ItemView& v) {
  if (!v.gear() || v.set.empty()) return -1;
  int set = gear_set_index(v.set);
  return set >= 0 && is_set_slot(slot_of(v)) ? set : -1;
}

// A rune returns early with just its one stat. For other items the upgrade factor is applied to
// the stored values first and rune values are added after, so upgrades don't raise what runes
// give.
ItemFacts facts_of(const ItemView& v) {
  ItemFacts f;
  if (!v.item) return f;
  if (v.rune()) {
    int k = rune_index(v.kind);
    if (k < 0) return f;
    const RuneKind& kind = RUNES[size_t(k)];
    int value = kind.values[size_t(std::clamp<int64_t>(v.tier, 0, RUNE_MAX_TIER))];
    (kind.stat == STAT_ATK ? f.stats.atk : kind.stat == STAT_HP ? f.stats.hp : f.stats.mp) = value;
    return f;
  }
  // With an UPGRADE_STAT of 0.1, level 3 gives 1.3 and a stored 20 becomes 26.
  const double m = 1.0 + UPGRADE_STAT * upgrade_level(v);
  // Stored values are trusted to be small; the clamp only keeps junk from overflowing an int.
  auto own = [m](int64_t stored) {
    return int(std::llround(double(std::clamp<int64_t>(stored, -1000000, 1000000)) * m));
  };
  f.stats = {own(v.atk), own(v.hp), own(v.mp)};
  const RuneSums sums = rune_sums(v);
  f.resonance = resonance_from(v, sums);
  // The resonant sum already contains the plain values, so one replaces the other and they are
  // never added together.
  f.stats += f.resonance >= 0 ? sums.resonant : sums.plain;
  f.attrs = attributes_of(v);
  f.set = set_index_of(v);
  return f;
}

StatBonus stats_of(const ItemView& v) {
  return facts_of(v).stats;
}

// Unknown keys and values of zero or less are skipped, and each entry is capped before it is
// narrowed to int.
Attributes attributes_of(const ItemView& v) {
  Attributes a{};
  if (!v.ex) return a;
  for (auto it = v.ex->begin(); it != v.ex->end(); ++it) {
    int i = extra_stat_index(it.key());
    int64_t points = to_int(it.value());
    if (i >= 0 && points > 0) a[size_t(i)] += int(std::min<int64_t>(points, 1000000));
  }
  return a;
}

// Reads the one field straight from the record with the same clamp as the view version, without
// building a view.
int rarity_of(const json& item) {
  return int(std::clamp<int64_t>(get_int(item, "r"), 0, RARITY_COUNT - 1));
}

int tier_of(const json& rune) {
  return int(std::clamp<int64_t>(get_int(rune, "tier"), 0, RUNE_MAX_TIER));
}

int upgrade_level(const json& item) {
  return int(std::clamp<int64_t>(get_int(item, "up"), 0, UPGRADE_MAX));
}

// The result borrows from obj; copy it into a string before obj is changed or destroyed.
std::string_view text_of(const json& obj, std::string_view key) {
  return as_text(get_field(obj, key));
}

int rune_kind_of(const json& rune) {
  return rune_index(text_of(rune, "rune"));
}

int resonance_index(const json& item) {
  return resonance_of(view_of(item));
}

Attributes item_attributes(const json& item) {
  return attributes_of(view_of(item));
}

// Only positive values appear: atk 5 and mp 3 give "+5 % Schaden, +3 Mana".
std::string bonus_text(const StatBonus& b) {
  std::string out;
  auto add = [&out](const std::string& part) {
    if (!out.empty()) out += ", ";
    out += part;
  };
  if (b.atk > 0) add(format("+%d %% Schaden", b.atk));
  if (b.hp > 0) add(format("+%d Leben", b.hp));
  if (b.mp > 0) add(format("+%d Mana", b.mp));
  return out;
}

// Tries a stack buffer first. vsnprintf returns the full length even when the text was cut, so a
// longer text gets a string of the right size and a second pass.
std::string format(const char* fmt, ...) {
  char small[256];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) return {};
  // Strictly less, because the buffer must also hold the closing zero; 256 characters already need
  // the second pass.
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::string out(size_t(n) + 1, '\0');
  // The first pass used up the argument list, so it has to be started again.
  va_start(args, fmt);
  std::vsnprintf(out.data(), out.size(), fmt, args);
  va_end(args);
  out.resize(size_t(n));
  return out;
}

}  // namespace detail

using detail::format;
using detail::rarity_of;
using detail::text_of;
using detail::tier_of;

namespace {

// Empty parts are skipped and the separator is written only between parts, so callers can join
// without checking.
void join_into(std::string& out, std::string_view part, std::string_view sep = ", ") {
  if (part.empty()) return;
  if (!out.empty()) out += sep;
  out += part;
}

}  // namespace

bool is_rune(const json& item) {
  return text_of(item, "base") == "rune";
}

bool is_item(const json& item) {
  return item.is_object() && !item.empty();
}

// An unknown kind is shown as plain "Rune", still followed by the name of its clamped tier.
std::string rune_name(std::string_view kind, int tier) {
  int k = rune_index(kind);
  std::string name(k < 0 ? std::string_view("Rune") : RUNES[size_t(k)].name);
  name += RUNE_TIER_NAMES[size_t(std::clamp(tier, 0, RUNE_MAX_TIER))];
  return name;
}

// Base name, suffix and upgrade level are joined in this order, and level 0 is not shown. The
// suffix is added as stored, with no space put in between.
std::string item_name(const json& item) {
  if (!is_item(item)) return {};
  if (is_rune(item)) return rune_name(text_of(item, "rune"), tier_of(item));
  const ItemBase* base = item_base(text_of(item, "base"));
  std::string name(base ? base->name : std::string_view("Unbekannter Gegenstand"));
  name += text_of(item, "suffix");
  int up = detail::upgrade_level(item);
  if (up > 0) name += format(" +%d", up);
  return name;
}

// A rune takes the colour of its kind, and one of unknown kind that of the first rarity. Gear goes
// by rarity.
Rgb color(const json& item) {
  if (is_rune(item)) {
    int k = detail::rune_kind_of(item);
    return k < 0 ? RARITIES[0].color : RUNES[size_t(k)].color;
  }
  return RARITIES[size_t(rarity_of(item))].color;
}

int slot_of(const json& item) {
  return detail::slot_of(detail::view_of(item));
}

// Runes are answered first because they have no entry in SLOTS. Gear with an unknown base gives an
// empty key.
std::string_view slot(const json& item) {
  if (is_rune(item)) return "rune";
  int s = slot_of(item);
  return s < 0 ? std::string_view() : SLOTS[size_t(s)].key;
}

// A base without a class fits everyone; an unknown base fits no one.
bool can_equip(const json& item, std::string_view cls) {
  if (!is_item(item) || is_rune(item)) return false;
  const ItemBase* base = item_base(text_of(item, "base"));
  return base && (base->cls.empty() || base->cls == cls);
}

StatBonus item_stats(const json& item) {
  return detail::stats_of(detail::view_of(item));
}

namespace detail {

// The stat text with or without the item's extras (previews hide them).
std::string stats_text_of(const json& item, bool with_extras) {
  // These are the effective stats, with upgrades and runes already included.
  StatBonus s = item_stats(item);
  std::string out;
  if (s.atk > 0) join_into(out, format("+%d%% Schaden", s.atk));
  if (s.hp > 0) join_into(out, format("+%d Leben", s.hp));
  if (s.mp > 0) join_into(out, format("+%d Mana", s.mp));
  if (with_extras) join_into(out, extras_text(get_field(item, "ex")));
  std::string_view set = set_key(item);
  if (!set.empty()) {
    std::string label(SET_LABEL);
    label += ' ';
    label += gear_set(set)->name;
    join_into(out, label);
  }
  return out;
}

}  // namespace detail

std::string stats_text(const json& item) {
  return detail::stats_text_of(item, true);
}

// Walks EXTRA_STATS and not the record, so the order of the texts is fixed and unknown keys are
// left out.
std::string extras_text(const json& ex) {
  std::string out;
  if (!ex.is_object()) return out;
  for (const ExtraStat& stat : EXTRA_STATS) {
    int64_t points = get_int(ex, stat.key);
    if (points <= 0) continue;
    std::string part(stat.format);
    size_t at = part.find("%d");
    // The number is put in by text replacement, so the table's format is never passed to printf.
    if (at != std::string::npos) part.replace(at, 2, std::to_string(points));
    join_into(out, part);
  }
  return out;
}

// Entries of worn_items may be null and are skipped.
Attributes extras(const json& equip) {
  Attributes total{};
  for (const json* item : detail::worn_items(equip)) {
    if (!item) continue;
    Attributes a = detail::item_attributes(*item);
    for (size_t i = 0; i < total.size(); ++i) total[i] += a[i];
  }
  return total;
}

// Only the class's main attribute gives damage, and if it is unknown atk stays 0. Stamina and
// wisdom count for every class.
StatBonus attr_bonus(const Attributes& attrs, std::string_view cls) {
  StatBonus b;
  int main = extra_stat_index(main_attr(cls));
  if (main >= 0) b.atk = int(std::llround(attrs[size_t(main)] * ATTR_DMG_PER_MAIN));
  b.hp = attrs[ATTR_STA] * ATTR_HP_PER_STA;
  b.mp = attrs[ATTR_WIS] * ATTR_MP_PER_WIS;
  return b;
}

// Writes every attribute, zeros too, so the record has the same keys each time.
json attributes_record(const Attributes& attrs) {
  json out = json::object();
  for (size_t i = 0; i < EXTRA_STATS.size(); ++i) out[std::string(EXTRA_STATS[i].key)] = attrs[i];
  return out;
}

json stats_record(const StatBonus& stats) {
  return {{"atk", stats.atk}, {"hp", stats.hp}, {"mp", stats.mp}};
}

}  // namespace wz::Loot
