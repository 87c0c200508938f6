// Classes, skills, the trainer's offers, levelling and the attribute conversion.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/record.h"
#include "rules/game_data.h"

namespace wz::GameData {

namespace {

// clang-format off
constexpr HeroClass CLASS_ROWS[] = {
    // key     name           color               hp   mp   skills (bar 0-3)                                   secondary     desc
    {"warrior", "Krieger",     {0.72, 0.18, 0.14}, 150,  60, {"slash", "whirl", "charge", "shieldwall"},        "shieldwall", "Nahkampf, hält viel aus."},
    {"mage",    "Runenmagier", {0.22, 0.34, 0.88}, 100, 130, {"runebolt", "flamerune", "frostbind", "healrune"}, "healrune",   "Fernkampf mit Runen, Flächenschaden."},
    {"ranger",  "Waldläufer",  {0.2, 0.55, 0.22},  115,  95, {"shot", "arrowrain", "poison", "leap"},            "poison",     "Schnelle Schüsse, Gift, beweglich."},
};

using K = SkillKind;
// Each row names only the fields its skill uses; the optional ones left out stay empty, and
// skill_json then leaves them out of its object too. Designated initialisers must follow the order
// in which Skill declares its members, so a new field goes in at its declared place. The three
// rows with trainer set are in no class's own four skills and reach a bar only through a swap.
constexpr Skill SKILL_ROWS[] = {
    {.key = "slash",      .name = "Hieb",         .kind = K::target,     .range = 2.6,                 .dmg = 13, .cd = 0.9,  .mp = 0},
    {.key = "whirl",      .name = "Wirbel",       .kind = K::aoe_self,                 .radius = 3.6,  .dmg = 20, .cd = 6.0,  .mp = 15},
    {.key = "charge",     .name = "Ansturm",      .kind = K::dash_to,    .range = 14.0,                .dmg = 18, .cd = 10.0, .mp = 12, .stun = 1.5},
    {.key = "shieldwall", .name = "Schildwall",   .kind = K::buff,                                                .cd = 16.0, .mp = 10, .buff = "shield", .dur = 6.0},
    {.key = "runebolt",   .name = "Runenpfeil",   .kind = K::target,     .range = 15.0,                .dmg = 12, .cd = 1.0,  .mp = 3},
    {.key = "flamerune",  .name = "Flammenrune",  .kind = K::aoe_target, .range = 15.0, .radius = 3.8, .dmg = 24, .cd = 7.0,  .mp = 22},
    {.key = "frostbind",  .name = "Frostbann",    .kind = K::target,     .range = 15.0,                .dmg = 14, .cd = 9.0,  .mp = 14, .root = 3.0},
    {.key = "healrune",   .name = "Heilrune",     .kind = K::heal,                                                .cd = 14.0, .mp = 25, .heal = 0.35},
    {.key = "shot",       .name = "Schuss",       .kind = K::target,     .range = 16.0,                .dmg = 10, .cd = 0.75, .mp = 0},
    {.key = "arrowrain",  .name = "Pfeilhagel",   .kind = K::aoe_target, .range = 16.0, .radius = 4.2, .dmg = 17, .cd = 8.0,  .mp = 18},
    {.key = "poison",     .name = "Giftpfeil",    .kind = K::target,     .range = 16.0,                .dmg = 6,  .cd = 8.0,  .mp = 12, .dot = 30.0, .dot_dur = 6.0},
    {.key = "earthsplit", .name = "Erdspalter",   .kind = K::aoe_self,                 .radius = 5.0,  .dmg = 55, .cd = 14.0, .mp = 30, .trainer = true},
    {.key = "starfall",   .name = "Sternenfall",  .kind = K::aoe_target, .range = 18.0, .radius = 5.0, .dmg = 60, .cd = 14.0, .mp = 45, .trainer = true},
    {.key = "piercer",    .name = "Durchschlag",  .kind = K::target,     .range = 20.0,                .dmg = 70, .cd = 12.0, .mp = 25, .trainer = true},
    {.key = "leap",       .name = "Rückensprung", .kind = K::leap_back,                                               .cd = 10.0, .mp = 10, .heal = 0.1, .dist = 7.0},
};
// clang-format on

constexpr TrainerOffer WARRIOR_OFFERS[] = {{"earthsplit", 20, 800}};
constexpr TrainerOffer MAGE_OFFERS[] = {{"starfall", 20, 800}};
constexpr TrainerOffer RANGER_OFFERS[] = {{"piercer", 20, 800}};
// The spans point at the static offer arrays above, so what trainer_offers returns stays valid for
// the whole run. A class key here must equal the one in CLASS_ROWS, or the class has no offers and
// its swaps are ignored.
constexpr ClassTrainer TRAINER_ROWS[] = {
    {"warrior", WARRIOR_OFFERS}, {"mage", MAGE_OFFERS}, {"ranger", RANGER_OFFERS}};

// Levels of zero or below count as 1. This keeps the base of the power in xp_needed at 1 or more
// and the result of stat_mult at 1.0 or more.
int64_t clamp_level(int64_t level) {
  return std::clamp<int64_t>(level, 1, MAX_LEVEL);
}

// A swap's key is a bar index written as a decimal number; anything else is no index.
std::optional<int> parse_index(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars accepts a minus sign but no plus sign and no leading blanks. "2x" stops before the
  // x and fails the ptr test, and a number too big for int sets ec. "-1" does parse, so the caller
  // has to check the range itself.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

constinit const std::span<const HeroClass> CLASSES{CLASS_ROWS};
constinit const std::span<const Skill> SKILLS{SKILL_ROWS};
constinit const std::span<const ClassTrainer> TRAINER_SKILLS{TRAINER_ROWS};

// The switch has no default, which lets the compiler warn when a new SkillKind has no text here.
// skill_json writes this text under "kind".
std::string_view skill_kind_key(SkillKind kind) {
  switch (kind) {
    case SkillKind::target:
      return "target";
    case SkillKind::aoe_self:
      return "aoe_self";
    case SkillKind::aoe_target:
      return "aoe_target";
    case SkillKind::dash_to:
      return "dash_to";
    case SkillKind::buff:
      return "buff";
    case SkillKind::heal:
      return "heal";
    case SkillKind::leap_back:
      return "leap_back";
  }
  // Reached only by a value that is none of the enumerators above.
  return "";
}

// The pointer leads into the static table, so it stays valid and nobody frees it. An unknown key
// gives nullptr, which callers must test.
const HeroClass* find_class(std::string_view key) {
  for (const HeroClass& c : CLASSES)
    if (c.key == key) return &c;
  return nullptr;
}

const Skill* find_skill(std::string_view key) {
  for (const Skill& s : SKILLS)
    if (s.key == key) return &s;
  return nullptr;
}

// Grows with level^1.6 and is truncated to a whole number: level 10 gives 100 x 39.81 = 3981,
// provided XP_LATE_FROM is not below 10.
int64_t xp_needed(int64_t level) {
  const double l = double(clamp_level(level));
  // Zero up to XP_LATE_FROM, where the growth factor is therefore 1; the steeper part of the curve
  // joins on without a jump.
  const double late = std::max(0.0, l - XP_LATE_FROM);
  return int64_t(100.0 * std::pow(l, 1.6) * std::pow(XP_LATE_GROWTH, late));
}

// Linear, 12 points of a hundred per level above the first: level 1 gives 1.0 and level 6 gives
// 1.6, unless MAX_LEVEL is lower.
double stat_mult(int64_t level) {
  return 1.0 + 0.12 * double(clamp_level(level) - 1);
}

// Indices 0 to 3 are the class's own skills and index 4, if present, is the one lent by the second
// class. A warrior with mage gets slash, whirl, charge, shieldwall, healrune. An unknown class
// gives an empty bar. The views point at table text, not at the arguments.
std::vector<std::string_view> skill_bar(std::string_view cls, std::string_view secondary) {
  std::vector<std::string_view> bar;
  const HeroClass* own = find_class(cls);
  if (!own) return bar;
  bar.assign(own->skills.begin(), own->skills.end());
  // A class's lent skill is already among its own four, so naming the same class twice would put
  // it on the bar two times. An unknown second class simply adds nothing.
  if (secondary != cls) {
    if (const HeroClass* lent = find_class(secondary)) bar.push_back(lent->secondary);
  }
  return bar;
}

// Builds the plain bar first and then replaces single places, so a swap never changes its length.
// For a warrior, {"1": "earthsplit"} gives slash, earthsplit, charge, shieldwall. An entry that
// does not fit is skipped and the others still apply.
std::vector<std::string_view> skill_bar(std::string_view cls, std::string_view secondary,
                                        const json& swaps) {
  std::vector<std::string_view> bar = skill_bar(cls, secondary);
  if (!swaps.is_object()) return bar;
  for (auto it = swaps.begin(); it != swaps.end(); ++it) {
    std::optional<int> index = parse_index(it.key());
    // Index 0 can't be swapped, and index 4 counts only when a lent skill fills it. The string
    // test must come before get_ref, which throws on another type.
    if (!index || *index < 1 || *index >= int(bar.size()) || !it.value().is_string()) continue;
    const std::string& want = it.value().get_ref<const std::string&>();
    // Only offers of the hero's own class match: a warrior with mage as second class can't place
    // starfall.
    for (const TrainerOffer& offer : trainer_offers(cls)) {
      // Take the table's key, not the record's text, so the bar's views outlive the record.
      if (offer.skill == want) bar[size_t(*index)] = offer.skill;
    }
  }
  return bar;
}

// An unknown class yields an empty span, so callers can loop over the result without a test.
std::span<const TrainerOffer> trainer_offers(std::string_view cls) {
  for (const ClassTrainer& t : TRAINER_SKILLS)
    if (t.cls == cls) return t.offers;
  return {};
}

bool is_trainer_skill(std::string_view cls, std::string_view key) {
  for (const TrainerOffer& offer : trainer_offers(cls))
    if (offer.skill == key) return true;
  return false;
}

// The order of the offers is the order of learning: the first one not in the list is next. nullptr
// means that all are learned or that the class has none. Level and price are not compared here;
// the caller reads them from the offer.
const TrainerOffer* next_trainer_skill(std::string_view cls, const json& learned) {
  for (const TrainerOffer& offer : trainer_offers(cls)) {
    bool have = false;
    // Anything but an array, such as null, counts as nothing learned, so the first offer is
    // returned.
    if (learned.is_array()) {
      for (const json& k : learned)
        have |= k.is_string() && k.get_ref<const std::string&>() == offer.skill;
    }
    if (!have) return &offer;
  }
  return nullptr;
}

// Same rule as the JSON overload, for a list already held as strings.
const TrainerOffer* next_trainer_skill(std::string_view cls,
                                       const std::vector<std::string>& learned) {
  for (const TrainerOffer& offer : trainer_offers(cls)) {
    if (std::find(learned.begin(), learned.end(), offer.skill) == learned.end()) return &offer;
  }
  return nullptr;
}

// Five fields are present for each known skill; the rest appear only when the row sets them, so a
// reader must treat a missing key as not applicable. An unknown key gives an empty object rather
// than null.
json skill_json(std::string_view key) {
  const Skill* s = find_skill(key);
  if (!s) return json::object();
  json j = {{"key", s->key},
            {"name", s->name},
            {"kind", skill_kind_key(s->kind)},
            {"cd", s->cd},
            {"mp", s->mp}};
  auto put = [&j](const char* field, const std::optional<double>& v) {
    if (v) j[field] = *v;
  };
  put("range", s->range);
  put("radius", s->radius);
  // Written apart from put, which takes optional doubles, so that damage stays an integer in the
  // JSON.
  if (s->dmg) j["dmg"] = *s->dmg;
  put("stun", s->stun);
  put("root", s->root);
  put("heal", s->heal);
  put("dot", s->dot);
  put("dot_dur", s->dot_dur);
  if (!s->buff.empty()) j["buff"] = s->buff;
  put("dur", s->dur);
  put("dist", s->dist);
  if (s->trainer) j["trainer"] = true;
  return j;
}

json trainer_offer_json(const TrainerOffer* offer) {
  // Accepts the nullptr of next_trainer_skill and keeps the same three keys, so the reader sees
  // one shape in both cases.
  if (!offer) return {{"skill", ""}, {"lvl", 0}, {"price", 0}};
  return {{"skill", offer->skill}, {"lvl", offer->lvl}, {"price", offer->price}};
}

std::string skill_desc(std::string_view key) {
  const Skill* s = find_skill(key);
  if (!s) return "";
  // Stays in place for the kinds without a sentence of their own: dash, buff, heal and leap.
  std::string_view what = "Fähigkeit";
  if (s->kind == SkillKind::aoe_self) what = "Trifft alle Feinde um dich herum";
  if (s->kind == SkillKind::aoe_target) what = "Trifft alle Feinde im Zielgebiet";
  if (s->kind == SkillKind::target) what = "Trifft dein Ziel";
  char buf[160];
  // A string_view need not end in a zero byte, hence the explicit length. For earthsplit the
  // result is "Trifft alle Feinde um dich herum: 55 Schaden, Abklingzeit 14 s, 30 Mana."
  std::snprintf(buf, sizeof buf, "%.*s: %d Schaden, Abklingzeit %d s, %d Mana.", int(what.size()),
                what.data(), s->dmg.value_or(0), int(s->cd), s->mp);
  return buf;
}

std::string_view main_attr(std::string_view cls) {
  for (const ClassAttr& a : CLASS_MAIN_ATTR)
    if (a.cls == cls) return a.attr;
  return "";
}

// A class without a main attribute leaves dmg_pct at its default, while life and mana still count.
// Damage is rounded to the nearest whole percent; mpr5 keeps its fraction.
AttrStats attr_stats(std::string_view cls, const json& attrs) {
  AttrStats out;
  std::string_view main = main_attr(cls);
  if (!main.empty()) {
    out.dmg_pct = int(std::lround(double(get_int(attrs, main)) * ATTR_DMG_PER_MAIN));
  }
  const int64_t sta = get_int(attrs, "sta");
  const int64_t wis = get_int(attrs, "wis");
  out.hp = int(sta * ATTR_HP_PER_STA);
  out.mp = int(wis * ATTR_MP_PER_WIS);
  out.mpr5 = double(wis) * ATTR_MPR_PER_WIS;
  return out;
}

}  // namespace wz::GameData
