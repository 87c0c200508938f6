// Runes and sockets: making and dropping runes, socketing, resonance, unsocketing, added
// sockets, shifting a rune's kind and fusing three runes into one of the next tier.
#include <algorithm>
#include <cmath>

#include "core/rng.h"
#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;
using detail::format;
using detail::rune_kind_of;
using detail::text_of;
using detail::tier_of;

namespace {

// Counts every entry, junk included, since each one takes up a socket.
int socketed_count(const json& item) {
  const json& runes = get_field(item, "runes");
  return runes.is_array() ? int(runes.size()) : 0;
}

// The caller passes kind and text read from the same rune; the text matters only when kind is
// negative.
bool same_rune(const json& a, int kind, std::string_view kind_text, int tier) {
  if (!is_rune(a) || tier_of(a) != tier) return false;
  // Unknown kinds only match the very same text, so junk never fuses with real runes.
  return kind >= 0 ? rune_kind_of(a) == kind : text_of(a, "rune") == kind_text;
}

}  // namespace

json make_rune(std::string_view kind, int tier, int64_t id) {
  json rune = json::object();
  rune["id"] = id;
  rune["base"] = "rune";
  rune["rune"] = kind;
  rune["tier"] = std::clamp(tier, 0, RUNE_MAX_TIER);
  return rune;
}

json roll_rune(std::string_view type, int64_t next_id) {
  // A type without a row never drops, not even on a draw of exactly 0.
  const RuneDrop* row = rune_drop(type);
  if (!row) return json::object();
  SeededRng& rng = global_rng();
  // The chance is drawn before the kind, so a miss uses one draw. On a hit every kind is equally
  // likely.
  if (rng.randf() > row->chance) return json::object();
  std::string_view kind = RUNES[size_t(rng.range_int(0, int64_t(RUNES.size()) - 1))].key;
  return make_rune(kind, row->tier, next_id);
}

int sockets(const json& item) {
  return detail::sockets_of(detail::view_of(item));
}

// Never negative, even if a record holds more runes than its sockets allow.
int free_sockets(const json& item) {
  return std::max(0, sockets(item) - socketed_count(item));
}

// Returns false before touching the item if the rune is unknown, the target is a rune or no socket
// is free. The caller still has to take the rune out of the bag.
bool socket(json& item, const json& rune) {
  if (!is_rune(rune) || !is_item(item) || is_rune(item)) return false;
  const int kind = rune_kind_of(rune);
  if (kind < 0 || free_sockets(item) <= 0) return false;
  json& runes = item["runes"];
  if (!runes.is_array()) runes = json::array();
  // The rune's id is not stored, which is why unsocket has to be given new ones.
  runes.push_back({{"base", "rune"}, {"rune", RUNES[size_t(kind)].key}, {"tier", tier_of(rune)}});
  return true;
}

std::string_view resonance(const json& item) {
  int k = detail::resonance_index(item);
  return k < 0 ? std::string_view() : RUNES[size_t(k)].key;
}

StatBonus rune_stats(const json& rune) {
  StatBonus s;
  int k = rune_kind_of(rune);
  if (k < 0) return s;
  const RuneKind& kind = RUNES[size_t(k)];
  int value = kind.values[size_t(tier_of(rune))];
  if (kind.stat == STAT_ATK) s.atk = value;
  if (kind.stat == STAT_HP) s.hp = value;
  if (kind.stat == STAT_MP) s.mp = value;
  return s;
}

// Filled sockets come first, then the free ones: two sockets with one rune give one name and one
// "[frei]". The hint on equal runes appears only from two sockets on and while there is no
// resonance.
std::string sockets_text(const json& item) {
  const int total = sockets(item);
  if (total == 0) return {};
  std::string out = "Sockel:";
  const json& runes = get_field(item, "runes");
  if (runes.is_array())
    for (const json& r : runes) out += " [" + rune_name(text_of(r, "rune"), tier_of(r)) + "]";
  for (int i = free_sockets(item); i > 0; --i) out += " [frei]";
  int k = detail::resonance_index(item);
  if (k >= 0) {
    std::string name(RUNES[size_t(k)].name);
    out +=
        format("\nRunenklang: %s +%d %%", name.c_str(), int(std::lround(RESONANCE_BONUS * 100.0)));
  } else if (total >= 2) {
    out += "\nGleiche Runen in allen Sockeln wecken den Runenklang.";
  }
  return out;
}

// The sum over all socketed runes, each priced by its tier, since unsocket takes them all out at
// once.
int unsocket_cost(const json& item) {
  if (is_rune(item)) return 0;
  const json& runes = get_field(item, "runes");
  int cost = 0;
  if (runes.is_array())
    for (const json& r : runes) cost += UNSOCKET_COST[size_t(tier_of(r))];
  return cost;
}

// Ids count up from next_id: three runes with next_id 50 get 50, 51 and 52. The caller must move
// its own counter on by the size of the result.
json unsocket(json& item, int64_t next_id) {
  json out = json::array();
  if (!is_item(item) || is_rune(item)) return out;
  json& runes = item["runes"];
  if (runes.is_array())
    for (const json& r : runes) out.push_back(make_rune(text_of(r, "rune"), tier_of(r), next_id++));
  // Emptied only after the loop, which still reads the old entries.
  runes = json::array();
  return out;
}

// The price depends on how many sockets were added before, so the first costs entry 0. -1 means no
// further socket can be added, either at the limit or past the last price.
int extra_socket_cost(const json& item) {
  if (!is_item(item) || is_rune(item)) return -1;
  const int xs = int(std::max<int64_t>(0, get_int(item, "xs")));
  if (sockets(item) >= MAX_SOCKETS || xs >= int(EXTRA_SOCKET_COST.size())) return -1;
  return EXTRA_SOCKET_COST[size_t(xs)];
}

// Steps to the next kind in table order and wraps round: with four kinds, index 3 leads to 0. An
// unknown kind becomes the first.
std::string_view shift_kind(std::string_view kind) {
  int k = rune_index(kind);
  return RUNES[size_t(k < 0 ? 0 : (k + 1) % int(RUNES.size()))].key;
}

int shift_cost(const json& rune) {
  if (!is_rune(rune)) return -1;
  return RUNE_SHIFT_COST[size_t(tier_of(rune))];
}

// The given rune counts too if it lies in the bag, so fuse compares with the full RUNE_FUSE_COUNT.
int fuse_count(const json& bag, const json& rune) {
  if (!bag.is_array() || !is_rune(rune)) return 0;
  const int kind = rune_kind_of(rune), tier = tier_of(rune);
  const std::string_view kind_text = text_of(rune, "rune");
  return int(std::count_if(bag.begin(), bag.end(),
                           [&](const json& b) { return same_rune(b, kind, kind_text, tier); }));
}

// All checks run before the first erase, so a refused fusion returns an empty object and leaves
// the bag as it was.
json fuse(json& bag, int64_t rune_id, int64_t next_id) {
  if (!bag.is_array()) return json::object();
  auto chosen = std::find_if(bag.begin(), bag.end(), [&](const json& b) {
    return is_rune(b) && get_int(b, "id", -1) == rune_id;
  });
  if (chosen == bag.end()) return json::object();
  const int tier = tier_of(*chosen);
  if (tier >= RUNE_MAX_TIER || fuse_count(bag, *chosen) < RUNE_FUSE_COUNT) return json::object();
  const int kind = rune_kind_of(*chosen);
  if (kind < 0) return json::object();
  // A copy, not a view, because the erase below destroys the rune that holds the text.
  const std::string kind_text(text_of(*chosen, "rune"));
  bag.erase(chosen);
  // The companions are taken from the end of the bag first.
  for (int need = RUNE_FUSE_COUNT - 1; need > 0; --need) {
    // Visits the indexes from size - 1 down to 0. The search stops after one erase and starts
    // again with the new size.
    for (size_t i = bag.size(); i-- > 0;) {
      if (same_rune(bag[i], kind, kind_text, tier)) {
        bag.erase(bag.begin() + std::ptrdiff_t(i));
        break;
      }
    }
  }
  // The next tier exists, as runes of the highest tier were turned away above.
  json made = make_rune(RUNES[size_t(kind)].key, tier + 1, next_id);
  bag.push_back(made);
  return made;
}

}  // namespace wz::Loot
