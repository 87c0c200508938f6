/*
 * Checks how a hero's equipment array becomes a list of things to draw. GearLook::parse turns the
 * json array into rarities and names, where -1 means nothing worn, and GearStyle::plan combines
 * that with the class into weapon, shield, armour paint, class parts, slot pieces and the bond and
 * set colours. The plan only names model files, so these tests need neither GL nor assets. Rarity
 * steers nearly everything: 3 brings modelled pieces with a repaint tier, 4 uses the pieces' own
 * materials, and higher values count as 4.
 */
#include "client/figures/gear_style.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wz {
namespace {

// Slots and set are appended together, so a set name passed without slots is dropped and the array
// keeps four entries.
json look(std::string weapon, int wr, int chest, std::string bond = "", json slots = nullptr,
          std::string set = "") {
  json l = json::array({weapon, wr, chest, bond});
  if (!slots.is_null()) {
    l.push_back(slots);
    l.push_back(set);
  }
  return l;
}

// Keeps the order of the plan, so comparing the result also checks the order of the parts.
std::vector<std::string> part_files(const GearStyle::Plan& p) {
  std::vector<std::string> out;
  for (const auto& part : p.parts) out.emplace_back(part.part->file);
  return out;
}

// Counts single pieces: a pair such as the two cuffs gives 2, the belt 1.
int slots_of(const GearStyle::Plan& p, std::string_view piece) {
  return int(std::count_if(p.slots.begin(), p.slots.end(),
                           [&](const auto& s) { return s.part->piece == piece; }));
}

TEST(GearLook, ParsesFullShortAndBrokenArrays) {
  GearLook full =
      GearLook::parse(look("sword", 3, 2, "might", json::array({4, 2, 1, 0, -1, 3}), "crypt"));
  EXPECT_EQ(full.weapon, "sword");
  EXPECT_EQ(full.weapon_rarity, 3);
  EXPECT_EQ(full.chest, 2);
  EXPECT_EQ(full.bond, "might");
  EXPECT_EQ(full.slot(0), 4);
  EXPECT_EQ(full.slot(4), -1);
  EXPECT_EQ(full.set, "crypt");
  // Without the slot array every look slot takes the chest rarity.
  GearLook short_look = GearLook::parse(json::array({"staff", 1, 3}));
  // Three entries are a valid look; the missing bond reads as no bond.
  EXPECT_EQ(short_look.bond, "");
  for (int i = 0; i < GearLook::LOOK_SLOTS; ++i) EXPECT_EQ(short_look.slot(i), 3) << i;
  // Junk reads as nothing worn, never as a crash.
  GearLook junk = GearLook::parse(json::array({7, "x", json::object()}));
  // Entries of the wrong type fall back one by one: text where a rarity belongs gives -1, as if
  // nothing were worn.
  EXPECT_EQ(junk.weapon_rarity, -1);
  EXPECT_EQ(junk.chest, -1);
  // Json that is no array at all gives the same look as a default-constructed one.
  EXPECT_EQ(GearLook::parse(json("nonsense")), GearLook());
}

TEST(GearStyle, WeaponsShieldsAndArmourForATableOfEquipment) {
  struct Case {
    const char* cls;
    json look;
    const char* weapon;
    int tier;
    const char* shield;
    int armor_rarity;  // -1: no armour paint
  };
  // The weapon's rarity picks its model: up to 2 the plain one, from 3 the epic one, with tier 3
  // only at exactly 3. The warrior's shield follows the chest instead: round up to 1, then badge,
  // rectangle and spike for 2, 3 and 4. Armour paint starts at chest rarity 2. The chest of 9 is
  // treated as 4, and the trident, which has no model here, leaves the hand empty.
  const Case cases[] = {
      {"warrior", look("", -1, -1), "", 0, "Round_Shield", -1},
      {"warrior", look("sword", 0, 0), "1H_Sword", 0, "Round_Shield", -1},
      {"warrior", look("sword", 2, 1), "1H_Sword", 0, "Round_Shield", -1},
      {"warrior", look("sword", 3, 2), "EpicSword", 3, "Badge_Shield", 2},
      {"warrior", look("axe", 4, 3), "EpicAxe", 0, "Rectangle_Shield", 3},
      {"warrior", look("mace", 1, 4), "Mace", 0, "Spike_Shield", 4},
      {"warrior", look("mace", 3, 9), "EpicMace", 3, "Spike_Shield", 4},
      {"mage", look("orb", 2, 2), "Orb", 0, "", 2},
      {"mage", look("wand", 3, -1), "EpicWand", 3, "", -1},
      {"ranger", look("bow", 1, 1), "1H_Crossbow", 0, "", -1},
      {"ranger", look("longbow", 4, 4), "EpicBow", 0, "", 4},
      {"ranger", look("crossbow", 3, 0), "EpicBow", 3, "", -1},
      {"ranger", look("trident", 4, 0), "", 0, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look.dump() + " " + c.cls);
    const GearStyle::Plan p = GearStyle::plan(c.cls, GearLook::parse(c.look));
    EXPECT_EQ(p.weapon, c.weapon);
    EXPECT_EQ(p.weapon_tier, c.tier);
    EXPECT_EQ(p.shield, c.shield);
    // Fatal, because the lines below dereference the armour; rows that expect none leave the loop
    // early.
    ASSERT_EQ(p.armor.has_value(), c.armor_rarity >= 0);
    if (!p.armor) continue;
    // The wanted values come from the same function the plan is built on, so this loop checks only
    // which rarity was chosen. The numbers themselves are pinned after it.
    const auto want = GearStyle::armor(c.armor_rarity);
    EXPECT_EQ(p.armor->tint, want->tint);
    EXPECT_FLOAT_EQ(p.armor->rim.a, want->rim.a);
  }
  // The armour table itself: tint, metal, roughness, rim strength and pulse per rarity.
  const auto r2 = *GearStyle::armor(2), r3 = *GearStyle::armor(3), r4 = *GearStyle::armor(4);
  EXPECT_EQ(r2.tint, Color(0.62f, 0.78f, 1.0f));
  EXPECT_FLOAT_EQ(r3.metallic, 0.4f);
  EXPECT_FLOAT_EQ(r3.roughness, 0.45f);
  EXPECT_FLOAT_EQ(r4.rim.a, 1.2f);
  EXPECT_TRUE(r4.pulse);
  EXPECT_FALSE(r3.pulse);
  // The rim carries the rarity colour in its three channels and its strength, 1.2, in the alpha.
  EXPECT_EQ(r4.rim, Color(GearStyle::rarity_color(4).r, GearStyle::rarity_color(4).g,
                          GearStyle::rarity_color(4).b, 1.2f));
}

TEST(GearStyle, PiecesFollowTheSlotRarities) {
  // Head 2 adds nothing, shoulders 2 add small repainted pauldrons.
  GearStyle::Plan p = GearStyle::plan(
      "warrior", GearLook::parse(look("sword", 1, 1, "", json::array({2, 2, 0, 0, 0, 0}))));
  // One shoulder rarity gives two parts, left and right; a head piece would make it three.
  ASSERT_EQ(p.parts.size(), 2u);
  for (const auto& part : p.parts) {
    EXPECT_FALSE(part.part->head);
    EXPECT_EQ(part.tier, 2);
    // Small parts have 0.78 of their own scale of 1.35, about 1.05; at rarity 3 below it is 0.9,
    // about 1.22.
    EXPECT_FLOAT_EQ(part.scale, 1.35f * 0.78f);
  }
  EXPECT_TRUE(p.slots.empty()) << "rarity 0 slots show nothing";

  // Rarity 3: the modelled slot pieces, repainted class pieces at 0.9 of their size.
  p = GearStyle::plan("mage",
                      GearLook::parse(look("staff", 3, 3, "", json::array({3, 3, 3, 3, 3, 3}))));
  EXPECT_EQ(part_files(p),
            (std::vector<std::string>{"mage_leg_pauldron_l.glb", "mage_leg_pauldron_r.glb",
                                      "mage_leg_halo.glb"}));
  EXPECT_FLOAT_EQ(p.parts.back().scale, 1.35f * 0.9f);
  EXPECT_EQ(p.parts.back().tier, 3);
  // Seven pieces from four slots: two cuffs, one belt, two knees and two boots. Head and shoulders
  // appear among the parts instead.
  EXPECT_EQ(p.slots.size(), 7u);
  for (const auto& s : p.slots) {
    EXPECT_TRUE(s.modelled);
    // Each piece names a class file and a shared one. For a class without files of its own, like
    // the warrior below, both names are the same.
    EXPECT_EQ(s.model, "gear/mage_slot_" + std::string(s.part->piece) + ".glb");
    EXPECT_EQ(s.common_model, "gear/slot_" + std::string(s.part->piece) + ".glb");
  }

  // Rarity 4 (and beyond) at full size with the pieces' own materials; a short array dresses
  // every slot in the chest rarity; the warrior's crest follows the helm.
  p = GearStyle::plan("warrior", GearLook::parse(json::array({"sword", 4, 7})));
  // Two pauldrons and the crest. The chest rarity of 7 reaches every slot because the array has no
  // slot list.
  ASSERT_EQ(p.parts.size(), 3u);
  for (const auto& part : p.parts) {
    EXPECT_EQ(part.tier, 0);
    EXPECT_FLOAT_EQ(part.scale, part.part->scale);
    // Only the head piece is tied to the helm, so the pauldrons do not depend on it.
    EXPECT_EQ(part.part->follows_helm, part.part->head);
  }
  EXPECT_EQ(slots_of(p, "cuff"), 2);
  EXPECT_EQ(slots_of(p, "belt"), 1);
  EXPECT_EQ(slots_of(p, "knee"), 2);
  EXPECT_EQ(slots_of(p, "boot"), 2);
  for (const auto& s : p.slots) {
    EXPECT_EQ(s.rarity, 4) << "above 4 counts as 4";
    EXPECT_EQ(s.model, s.common_model) << "warriors have no class files";
  }

  // Rarity 1 and 2 slots are primitive pieces; only the worn slots get one.
  p = GearStyle::plan("ranger",
                      GearLook::parse(look("bow", 1, 1, "", json::array({-1, -1, 1, -1, 2, -1}))));
  // Index 2 of the slot array is the cuffs and index 4 the knees, so these two entries give two
  // pairs, four pieces in all.
  EXPECT_EQ(slots_of(p, "cuff"), 2);
  EXPECT_EQ(slots_of(p, "knee"), 2);
  EXPECT_EQ(p.slots.size(), 4u);
  for (const auto& s : p.slots) EXPECT_FALSE(s.modelled);
  EXPECT_TRUE(p.parts.empty());
}

TEST(GearStyle, SlotColoursBondSetAndGlow) {
  const auto leather = GearStyle::slot_paint(1);
  EXPECT_EQ(leather.metal, Color(0.46f, 0.33f, 0.22f));
  EXPECT_FLOAT_EQ(leather.metallic, 0.0f);
  EXPECT_FLOAT_EQ(leather.trim_glow, 0.0f);
  const auto gold = GearStyle::slot_paint(4);
  EXPECT_EQ(gold.trim, Color(1.0f, 0.62f, 0.2f));
  EXPECT_FLOAT_EQ(gold.roughness, 0.4f);
  // Works out to 0.85 for rarity 4, while leather has no glow at all.
  EXPECT_FLOAT_EQ(gold.trim_glow, 0.35f + 0.25f * 2);

  // All slots are at rarity 0 and show nothing, yet the bond and set colours still come through:
  // they depend on their names, not on the slots.
  const GearStyle::Plan p = GearStyle::plan(
      "warrior",
      GearLook::parse(look("sword", 2, 2, "life", json::array({0, 0, 0, 0, 0, 0}), "crypt")));
  ASSERT_TRUE(p.bond && p.set);
  EXPECT_EQ(*p.bond, *GearStyle::rune_color("life"));
  EXPECT_EQ(*p.set, *GearStyle::set_color("crypt"));
  // An unknown bond or set name gives an empty optional, so callers must test it before
  // dereferencing.
  EXPECT_FALSE(GearStyle::plan("warrior", GearLook::parse(look("sword", 2, 2, "nope"))).bond);
  EXPECT_FALSE(GearStyle::set_color("nope"));

  // Forge glow is the warm forge colour whatever runes sit in the weapon; strength 0 is none.
  EXPECT_EQ(*GearStyle::glow_color(6, "forge"), GearStyle::FORGE_GLOW);
  // Other names take the colour of the rune, so a glow needs both a known name and a strength
  // above 0; the two lines below each break one of these conditions.
  EXPECT_EQ(*GearStyle::glow_color(2, "might"), *GearStyle::rune_color("might"));
  EXPECT_FALSE(GearStyle::glow_color(0, "might"));
  EXPECT_FALSE(GearStyle::glow_color(3, "sparkle"));
}

}  // namespace
}  // namespace wz
