/*
 * Turns a decoded gear look into a list of what a figure should wear, using constant tables and no
 * state of its own. GearLook::parse reads the array by position, and GearStyle::plan then asks the
 * table lookups and paint functions one question per kind of gear: weapon, shield, armour, slot
 * pieces, class pieces, bond and set. Rarity is the number that drives most choices, with -1
 * standing for nothing worn, and the colour functions take their values from GameData. Plans hold
 * pointers into the tables here, so those rows must stay in static storage.
 */
#include "client/figures/gear_style.h"

#include <algorithm>

#include "client/rules_color.h"
#include "rules/game_data_items.h"

namespace wz {

namespace {

// One row of a string-to-string table. Both views point at string literals, so a value handed out
// by lookup stays valid for the whole run.
struct Named {
  std::string_view key, value;
};

constexpr Named WEAPON_MESH[] = {
    {"sword", "1H_Sword"},       {"axe", "1H_Axe"},      {"staff", "2H_Staff"}, {"wand", "1H_Wand"},
    {"crossbow", "2H_Crossbow"}, {"bow", "1H_Crossbow"}, {"mace", "Mace"},      {"orb", "Orb"},
    {"longbow", "Longbow"},
};
// Every base listed in WEAPON_MESH has a row here as well, and crossbow, bow and longbow share a
// single ornate mesh.
constexpr Named EPIC_WEAPONS[] = {
    {"sword", "EpicSword"}, {"staff", "EpicStaff"}, {"crossbow", "EpicBow"},
    {"bow", "EpicBow"},     {"longbow", "EpicBow"}, {"axe", "EpicAxe"},
    {"wand", "EpicWand"},   {"mace", "EpicMace"},   {"orb", "EpicOrb"},
};
// Keyed by mesh name, not by weapon base: "Mace" finds a file, "mace" does not.
constexpr Named OWN_WEAPONS[] = {
    {"Mace", "weapon_mace.glb"},
    {"Orb", "weapon_orb.glb"},
    {"Longbow", "weapon_longbow.glb"},
    {"EpicSword", "weapon_epic_sword.glb"},
    {"EpicStaff", "weapon_epic_staff.glb"},
    {"EpicBow", "weapon_epic_bow.glb"},
    {"EpicAxe", "weapon_epic_axe.glb"},
    {"EpicWand", "weapon_epic_wand.glb"},
    {"EpicMace", "weapon_epic_mace.glb"},
    {"EpicOrb", "weapon_epic_orb.glb"},
};
// Holds every mesh name the two base tables can produce, so a mesh added to either of them belongs
// here too.
constexpr std::string_view ALL_WEAPONS[] = {
    "1H_Sword", "1H_Axe",  "2H_Staff", "1H_Wand",  "2H_Crossbow", "1H_Crossbow",
    "2H_Axe",   "Mace",    "Orb",      "Longbow",  "EpicSword",   "EpicStaff",
    "EpicBow",  "EpicAxe", "EpicWand", "EpicMace", "EpicOrb",
};

// Linear search where the first match wins; an unknown key gives an empty view, which callers read
// as "no entry".
std::string_view lookup(std::span<const Named> table, std::string_view key) {
  for (const Named& n : table)
    if (n.key == key) return n.value;
  return {};
}

using GS = GearStyle;
// The x of a left piece is positive and that of its right twin is the same value negated. plan()
// picks rows by exact class name, so a class without rows simply gets no class pieces.
constexpr GS::Part PARTS[] = {
    {"warrior",
     "warrior_leg_pauldron_l.glb",
     "upperarm.l",
     {0.46f, 1.14f, 0.0f},
     1.35f,
     false,
     false},
    {"warrior",
     "warrior_leg_pauldron_r.glb",
     "upperarm.r",
     {-0.46f, 1.14f, 0.0f},
     1.35f,
     false,
     false},
    {"warrior", "warrior_leg_crest.glb", "head", {0.0f, 2.3f, 0.02f}, 1.0f, true, true},
    {"mage", "mage_leg_pauldron_l.glb", "upperarm.l", {0.46f, 1.15f, 0.0f}, 1.45f, false, false},
    {"mage", "mage_leg_pauldron_r.glb", "upperarm.r", {-0.46f, 1.15f, 0.0f}, 1.45f, false, false},
    {"mage", "mage_leg_halo.glb", "head", {0.0f, 2.5f, -0.55f}, 1.35f, false, true},
    {"ranger",
     "ranger_leg_pauldron_l.glb",
     "upperarm.l",
     {0.46f, 1.15f, 0.0f},
     1.55f,
     false,
     false},
    {"ranger",
     "ranger_leg_pauldron_r.glb",
     "upperarm.r",
     {-0.46f, 1.15f, 0.0f},
     1.55f,
     false,
     false},
    {"ranger", "ranger_leg_circlet.glb", "head", {0.0f, 1.98f, 0.06f}, 1.2f, false, true},
};

// Look slot indices: head 0, shoulders 1, hands 2, waist 3, legs 4, feet 5.
constexpr GS::SlotPart SLOT_PARTS[] = {
    {2, "cuff", "lowerarm.l", {0.62f, 1.11f, 0.0f}, true},
    {2, "cuff", "lowerarm.r", {-0.62f, 1.11f, 0.0f}, true},
    {3, "belt", "hips", {0.0f, 0.43f, -0.01f}, false},
    {4, "knee", "lowerleg.l", {0.17f, 0.3f, 0.13f}, false},
    {4, "knee", "lowerleg.r", {-0.17f, 0.3f, 0.13f}, false},
    {5, "boot", "foot.l", {0.17f, 0.09f, 0.03f}, false},
    {5, "boot", "foot.r", {-0.17f, 0.09f, 0.03f}, false},
};
constexpr std::string_view SLOT_MODEL_CLASSES[] = {"mage", "ranger"};

// Row 0 is tier 2 and row 1 is tier 3; tier() and plan() both rely on this order.
constexpr GS::Tier TIERS[] = {
    {0.78f, false, {0.58f, 0.64f, 0.74f}, {0.35f, 0.62f, 1.0f}},
    {0.9f, true, {0.8f, 0.82f, 0.9f}, {0.75f, 0.4f, 1.0f}},
};

// Indexed by rarity minus ARMOR_FROM, so the three entries serve rarities 2, 3 and 4; ARMOR_RIM
// runs parallel to it.
constexpr Color ARMOR_TINT[] = {{0.62f, 0.78f, 1.0f}, {0.8f, 0.58f, 1.0f}, {1.0f, 0.76f, 0.3f}};
constexpr float ARMOR_RIM[] = {0.6f, 0.85f, 1.2f};

// Indexed by rarity minus 1, in step with SLOT_TRIM, for rarities 1 to 4.
constexpr Color SLOT_METAL[] = {
    {0.46f, 0.33f, 0.22f}, {0.58f, 0.64f, 0.74f}, {0.8f, 0.82f, 0.9f}, {0.95f, 0.74f, 0.3f}};
constexpr Color SLOT_TRIM[] = {
    {0.42f, 0.62f, 0.3f}, {0.35f, 0.62f, 1.0f}, {0.75f, 0.4f, 1.0f}, {1.0f, 0.62f, 0.2f}};

}  // namespace

GearLook GearLook::parse(const json& look) {
  GearLook g;
  if (!look.is_array()) return g;
  auto at = [&](size_t i) -> const json& {
    static const json none;
    return i < look.size() ? look[i] : none;
  };
  g.weapon = to_text(at(0));
  g.weapon_rarity = int(to_int(at(1), -1));
  g.chest = int(to_int(at(2), -1));
  g.bond = to_text(at(3));
  if (at(4).is_array()) {
    g.has_slots = true;
    const json& slots = at(4);
    // Entries missing from a short slot array become -1, and entries beyond LOOK_SLOTS are
    // ignored.
    for (size_t i = 0; i < g.slots.size(); ++i)
      g.slots[i] = i < slots.size() ? int(to_int(slots[i], -1)) : -1;
  }
  g.set = to_text(at(5));
  return g;
}

int GearLook::slot(int index) const {
  if (index < 0 || index >= LOOK_SLOTS) return -1;
  return has_slots ? slots[size_t(index)] : chest;
}

std::string_view GearStyle::weapon_mesh(std::string_view base) {
  return lookup(WEAPON_MESH, base);
}

std::string_view GearStyle::epic_weapon(std::string_view base) {
  return lookup(EPIC_WEAPONS, base);
}

std::string_view GearStyle::own_weapon_file(std::string_view mesh) {
  return lookup(OWN_WEAPONS, mesh);
}

std::span<const std::string_view> GearStyle::weapon_meshes() {
  return ALL_WEAPONS;
}

std::string_view GearStyle::shield(int chest_rarity) {
  // Clamping lets the -1 of an empty chest pick the first shield and a rarity above 4 pick the
  // last.
  return SHIELDS[size_t(std::clamp(chest_rarity, 0, int(SHIELDS.size()) - 1))];
}

std::optional<GearStyle::ArmorPaint> GearStyle::armor(int rarity) {
  if (rarity < ARMOR_FROM) return std::nullopt;
  const int r = std::min(rarity, 4);
  const size_t i = size_t(r - ARMOR_FROM);
  Color rim = rarity_color(r);
  rim.a = ARMOR_RIM[i];
  // Higher rarity is more metallic and smoother: rarity 3 gives metallic 0.4 and roughness 0.45,
  // rarity 4 gives 0.55 and 0.35.
  return ArmorPaint{ARMOR_TINT[i], 0.25f + 0.15f * float(r - 2), 0.55f - 0.1f * float(r - 2), rim,
                    r >= 4};
}

const GearStyle::Tier* GearStyle::tier(int t) {
  if (t == 2) return &TIERS[0];
  if (t == 3) return &TIERS[1];
  return nullptr;
}

std::span<const GearStyle::Part> GearStyle::parts() {
  return PARTS;
}

std::span<const GearStyle::SlotPart> GearStyle::slot_parts() {
  return SLOT_PARTS;
}

GearStyle::SlotPaint GearStyle::slot_paint(int rarity) {
  const int r = std::clamp(rarity, 1, 4);
  const size_t i = size_t(r - 1);
  const bool matt = r == 1;
  // Rarity 1 is plain matt without trim glow; from 2 on the glow climbs by 0.25 a step: 0.35, 0.6,
  // 0.85.
  return SlotPaint{SLOT_METAL[i], SLOT_TRIM[i], matt ? 0.0f : 0.55f, matt ? 0.85f : 0.4f,
                   r >= 2 ? 0.35f + 0.25f * float(r - 2) : 0.0f};
}

Color GearStyle::rarity_color(int rarity) {
  const int r = std::clamp(rarity, 0, GameData::RARITY_COUNT - 1);
  return rules_color(GameData::RARITIES[size_t(r)].color);
}

std::optional<Color> GearStyle::rune_color(std::string_view kind) {
  const int i = GameData::rune_index(kind);
  if (i < 0) return std::nullopt;
  return rules_color(GameData::RUNES[size_t(i)].color);
}

std::optional<Color> GearStyle::set_color(std::string_view key) {
  const GameData::GearSet* s = key.empty() ? nullptr : GameData::gear_set(key);
  if (!s) return std::nullopt;
  return rules_color(s->color);
}

std::optional<Color> GearStyle::glow_color(int strength, std::string_view kind) {
  if (strength <= 0) return std::nullopt;
  if (kind == "forge") return FORGE_GLOW;
  return rune_color(kind);
}

GearStyle::Plan GearStyle::plan(std::string_view cls, const GearLook& look) {
  Plan p;
  p.weapon = std::string(weapon_mesh(look.weapon));
  if (look.weapon_rarity >= EPIC_WEAPON_FROM) {
    const std::string_view epic = epic_weapon(look.weapon);
    if (!epic.empty()) {
      p.weapon = std::string(epic);
      // In this branch rarity 3 asks for repaint tier 3, while rarity 4 leaves the tier at 0.
      p.weapon_tier = look.weapon_rarity == 2 || look.weapon_rarity == 3 ? look.weapon_rarity : 0;
    }
  }
  if (cls == "warrior") p.shield = std::string(shield(look.chest));
  p.armor = armor(look.chest);

  const bool class_models = std::find(std::begin(SLOT_MODEL_CLASSES), std::end(SLOT_MODEL_CLASSES),
                                      cls) != std::end(SLOT_MODEL_CLASSES);
  // Iterates by reference because the plan stores the address of the row.
  for (const SlotPart& part : SLOT_PARTS) {
    const int rarity = std::min(look.slot(part.slot), 4);
    if (rarity < 1) continue;
    PlannedSlot s{&part, rarity, rarity >= SLOT_MODEL_FROM, {}, {}};
    if (s.modelled) {
      // A mage's cuff at rarity 3 gets gear/mage_slot_cuff.glb with gear/slot_cuff.glb as the
      // second candidate; for a warrior both names are the common file.
      s.common_model = "gear/slot_" + std::string(part.piece) + ".glb";
      s.model = class_models
                    ? "gear/" + std::string(cls) + "_slot_" + std::string(part.piece) + ".glb"
                    : s.common_model;
    }
    p.slots.push_back(std::move(s));
  }
  for (const Part& part : PARTS) {
    if (part.cls != cls) continue;
    const int rarity = look.slot(part.head ? 0 : 1);
    // Full size and own materials from rarity 4 up, smaller repainted copies below. A warrior
    // pauldron at rarity 2 is 1.35 * 0.78 = 1.053; head pieces start at rarity 3.
    if (rarity >= 4) {
      p.parts.push_back({&part, part.scale, 0});
    } else if (rarity == 3) {
      p.parts.push_back({&part, part.scale * TIERS[1].scale, 3});
    } else if (rarity == 2 && !part.head) {
      p.parts.push_back({&part, part.scale * TIERS[0].scale, 2});
    }
  }
  if (!look.bond.empty()) p.bond = rune_color(look.bond);
  p.set = set_color(look.set);
  return p;
}

}  // namespace wz
