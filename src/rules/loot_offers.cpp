// Trader offers and smith recipes turned into item records, with their preview and material texts.
#include <cmath>

#include "rules/loot.h"

namespace wz::Loot {

using namespace GameData;
using detail::format;

namespace {

// A named base wins, even if it belongs to another class. Otherwise the first base in table order
// that fits both slot and class is taken, so the order of ITEM_BASES decides. Null if nothing
// fits.
const ItemBase* offer_base(const Offer& offer, std::string_view cls) {
  if (!offer.base.empty()) return item_base(offer.base);
  for (const ItemBase& b : ITEM_BASES)
    if (SLOTS[size_t(b.slot)].key == offer.slot && (b.cls.empty() || b.cls == cls)) return &b;
  return nullptr;
}

}  // namespace

// Runes are sold at tier 0. An unknown kind or an offer without a fitting base gives an empty
// object, which callers must check for.
json shop_item(const Offer& offer, std::string_view cls, int64_t id) {
  if (offer.kind == "rune") return make_rune(offer.rune, 0, id);
  if (offer.kind != "gear") return json::object();
  const ItemBase* base = offer_base(offer, cls);
  if (!base) return json::object();
  const int r = std::clamp(offer.r, 0, RARITY_COUNT - 1);
  // No random band: every offer of one base, rarity and level has the same base stats.
  const double m = RARITIES[size_t(r)].mult * (1.0 + 0.15 * (offer.lvl - 1));
  json item = json::object();
  item["id"] = id;
  item["base"] = base->key;
  item["r"] = r;
  item["lvl"] = offer.lvl;
  item["suffix"] = offer.suffix.empty() ? OFFER_SUFFIX : offer.suffix;
  item["runes"] = json::array();
  item["atk"] = std::llround(base->atk * m);
  item["hp"] = std::llround(base->hp * m);
  item["mp"] = std::llround(base->mp * m);
  // Only the extras are random here, so two pieces from the same offer can differ in them.
  add_extras(item, cls);
  return item;
}

// Works on a copy because only the suffix changes; everything else follows the rules of shop_item.
// Potions are not item records and give an empty object.
json craft_item(const Offer& recipe, std::string_view cls, int64_t id) {
  if (recipe.kind == "potion") return json::object();
  Offer copy = recipe;
  copy.suffix = CRAFT_SUFFIX;
  return shop_item(copy, cls, id);
}

// Shows how many extras the rarity may roll and hides those already on the item. Runes and
// rarities without extras get just the stat text.
std::string preview_text(const json& item) {
  std::string out = detail::stats_text_of(item, false);
  if (!is_item(item) || is_rune(item)) return out;
  const IntRange count = EXTRA_COUNT[size_t(detail::rarity_of(item))];
  if (count.max <= 0) return out;
  if (!out.empty()) out += ", ";
  out += format("%d–%d zufällige Attribute", count.min, count.max);
  return out;
}

std::string mats_text(std::span<const MatCount> mats) {
  std::string out;
  for (const MatCount& m : mats) {
    const Material* mat = material(m.mat);
    // An unknown material is shown by its key here, while the record version below leaves it out.
    std::string name(mat ? mat->name : m.mat);
    if (!out.empty()) out += ", ";
    out += format("%d %s", m.count, name.c_str());
  }
  return out;
}

std::string mats_text(const json& mats) {
  std::string out;
  if (!mats.is_object()) return out;
  for (auto it = mats.begin(); it != mats.end(); ++it) {
    const Material* mat = material(it.key());
    if (!mat) continue;
    std::string name(mat->name);
    if (!out.empty()) out += ", ";
    out += format("%d %s", int(to_int(it.value())), name.c_str());
  }
  return out;
}

}  // namespace wz::Loot
