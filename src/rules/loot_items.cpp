// Reading item records: kind, name, colour, slot, class, effective stats and their texts.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;

namespace detail {

int rarity_of(const json& item) {
  return int(std::clamp<int64_t>(get_int(item, "r"), 0, RARITY_COUNT - 1));
}

int tier_of(const json& rune) {
  return int(std::clamp<int64_t>(get_int(rune, "tier"), 0, RUNE_MAX_TIER));
}

int upgrade_level(const json& item) {
  return int(std::clamp<int64_t>(get_int(item, "up"), 0, UPGRADE_MAX));
}

std::string_view text_of(const json& obj, std::string_view key) {
  const json& v = get_field(obj, key);
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}

int rune_kind_of(const json& rune) {
  return rune_index(text_of(rune, "rune"));
}

int resonance_index(const json& item) {
  if (is_rune(item)) return -1;
  const json& runes = get_field(item, "runes");
  if (!runes.is_array()) return -1;
  const int n = int(runes.size());
  if (n < RESONANCE_MIN || n < sockets(item)) return -1;
  const int kind = rune_kind_of(runes[0]);
  if (kind < 0) return -1;
  for (const json& r : runes)
    if (rune_kind_of(r) != kind) return -1;
  return kind;
}

Attributes item_attributes(const json& item) {
  Attributes a{};
  const json& ex = get_field(item, "ex");
  if (!ex.is_object() || ex.empty()) return a;
  for (int i = 0; i < EXTRA_STAT_COUNT; ++i) {
    int64_t points = get_int(ex, EXTRA_STATS[size_t(i)].key);
    if (points > 0) a[size_t(i)] += int(std::min<int64_t>(points, 1000000));
  }
  return a;
}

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

std::string format(const char* fmt, ...) {
  char small[256];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) return {};
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::string out(size_t(n) + 1, '\0');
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

int64_t round_half_away(double v) {
  return std::llround(v);
}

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

std::string rune_name(std::string_view kind, int tier) {
  int k = rune_index(kind);
  std::string name(k < 0 ? std::string_view("Rune") : RUNES[size_t(k)].name);
  name += RUNE_TIER_NAMES[size_t(std::clamp(tier, 0, RUNE_MAX_TIER))];
  return name;
}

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

Rgb color(const json& item) {
  if (is_rune(item)) {
    int k = detail::rune_kind_of(item);
    return k < 0 ? RARITIES[0].color : RUNES[size_t(k)].color;
  }
  return RARITIES[size_t(rarity_of(item))].color;
}

int slot_of(const json& item) {
  if (is_rune(item)) return -1;
  const ItemBase* base = item_base(text_of(item, "base"));
  return base ? base->slot : -1;
}

std::string_view slot(const json& item) {
  if (is_rune(item)) return "rune";
  int s = slot_of(item);
  return s < 0 ? std::string_view() : SLOTS[size_t(s)].key;
}

bool can_equip(const json& item, std::string_view cls) {
  if (!is_item(item) || is_rune(item)) return false;
  const ItemBase* base = item_base(text_of(item, "base"));
  return base && (base->cls.empty() || base->cls == cls);
}

StatBonus item_stats(const json& item) {
  if (!is_item(item)) return {};
  if (is_rune(item)) return rune_stats(item);
  const double m = 1.0 + UPGRADE_STAT * detail::upgrade_level(item);
  // Stored values are trusted to be small; the clamp only keeps junk from overflowing an int.
  auto own = [&](std::string_view key) {
    double v = double(std::clamp<int64_t>(get_int(item, key), -1000000, 1000000));
    return int(round_half_away(v * m));
  };
  StatBonus s{own("atk"), own("hp"), own("mp")};
  const json& runes = get_field(item, "runes");
  if (runes.is_array() && !runes.empty()) {
    const double rune_mult = detail::resonance_index(item) >= 0 ? 1.0 + RESONANCE_BONUS : 1.0;
    for (const json& r : runes) {
      int k = detail::rune_kind_of(r);
      if (k < 0) continue;
      const RuneKind& kind = RUNES[size_t(k)];
      int add = int(round_half_away(kind.values[size_t(tier_of(r))] * rune_mult));
      if (kind.stat == STAT_ATK) s.atk += add;
      if (kind.stat == STAT_HP) s.hp += add;
      if (kind.stat == STAT_MP) s.mp += add;
    }
  }
  return s;
}

namespace detail {

// The stat text with or without the item's extras (previews hide them).
std::string stats_text_of(const json& item, bool with_extras) {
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

std::string extras_text(const json& ex) {
  std::string out;
  if (!ex.is_object()) return out;
  for (const ExtraStat& stat : EXTRA_STATS) {
    int64_t points = get_int(ex, stat.key);
    if (points <= 0) continue;
    std::string part(stat.format);
    size_t at = part.find("%d");
    if (at != std::string::npos) part.replace(at, 2, std::to_string(points));
    join_into(out, part);
  }
  return out;
}

Attributes extras(const json& equip) {
  Attributes total{};
  for (const json* item : detail::worn_items(equip)) {
    if (!item) continue;
    Attributes a = detail::item_attributes(*item);
    for (size_t i = 0; i < total.size(); ++i) total[i] += a[i];
  }
  return total;
}

StatBonus attr_bonus(const Attributes& attrs, std::string_view cls) {
  StatBonus b;
  int main = extra_stat_index(main_attr(cls));
  if (main >= 0) b.atk = int(round_half_away(attrs[size_t(main)] * ATTR_DMG_PER_MAIN));
  b.hp = attrs[ATTR_STA] * ATTR_HP_PER_STA;
  b.mp = attrs[ATTR_WIS] * ATTR_MP_PER_WIS;
  return b;
}

}  // namespace wz::Loot
