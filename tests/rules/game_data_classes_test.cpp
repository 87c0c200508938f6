/*
 * Pins down the rules for hero classes: the class and skill tables, experience and level
 * multipliers, the skill bar, trainer offers, skill records and attribute conversion. The first
 * test checks that the tables agree with each other, and the later ones compare single results
 * with fixed numbers and texts. Many inputs are JSON values shaped like stored records, often
 * damaged on purpose, and the wanted result is then a plain default instead of an error. The tests
 * share no state and can run in any order; only the small helper that copies a skill bar into
 * strings stands outside them.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/record.h"
#include "rules/game_data.h"

namespace gd = wz::GameData;
using wz::json;

namespace {

// Copies the returned views into owning strings, so a whole bar can be compared with a
// std::vector<std::string> in one EXPECT_EQ.
std::vector<std::string> bar_of(std::string_view cls, std::string_view sec, const json& swaps) {
  std::vector<std::string> out;
  for (std::string_view k : gd::skill_bar(cls, sec, swaps)) out.emplace_back(k);
  return out;
}

}  // namespace

TEST(GameDataClasses, EverySkillAClassOrTrainerNamesExistsAndFitsItsKind) {
  ASSERT_EQ(gd::CLASSES.size(), 3u);
  EXPECT_EQ(gd::CLASSES[0].key, "warrior");
  EXPECT_EQ(gd::CLASSES[1].key, "mage");
  EXPECT_EQ(gd::CLASSES[2].key, "ranger");
  EXPECT_EQ(gd::SKILLS.size(), 15u);

  // insert().second is false when the key was already in the set, which is how a duplicate skill
  // key shows up.
  std::set<std::string_view> keys;
  for (const gd::Skill& s : gd::SKILLS) {
    EXPECT_TRUE(keys.insert(s.key).second) << "duplicate skill " << s.key;
    EXPECT_FALSE(s.name.empty());
    const bool area = s.kind == gd::SkillKind::aoe_self || s.kind == gd::SkillKind::aoe_target;
    const bool heals = s.kind == gd::SkillKind::heal || s.kind == gd::SkillKind::leap_back;
    // The checks down to the heal line are implications written as "not A, or B": a skill that
    // needs a target must have a range, an area skill a radius, a buff its name and duration, a
    // healing one its amount. A skill outside the group passes without having the field.
    EXPECT_TRUE(!gd::needs_target(s.kind) || s.range.has_value()) << s.key;
    EXPECT_TRUE(!area || s.radius.has_value()) << s.key;
    EXPECT_TRUE(s.kind != gd::SkillKind::buff || (!s.buff.empty() && s.dur)) << s.key;
    EXPECT_TRUE(!heals || s.heal.has_value()) << s.key;
    // Damage over time needs both its amount and its duration, so the two optionals are either
    // both set or both empty.
    EXPECT_EQ(s.dot.has_value(), s.dot_dur.has_value()) << s.key;
    // The trainer flag is stored on the skill, while the offers are kept per class. Comparing both
    // catches a flagged skill that no class offers as well as an offered skill without the flag.
    EXPECT_EQ(s.trainer, gd::is_trainer_skill("warrior", s.key) ||
                             gd::is_trainer_skill("mage", s.key) ||
                             gd::is_trainer_skill("ranger", s.key))
        << s.key;
  }
  for (const gd::HeroClass& c : gd::CLASSES) {
    for (std::string_view k : c.skills) {
      // ASSERT rather than EXPECT, because the next line dereferences the pointer.
      ASSERT_NE(gd::find_skill(k), nullptr) << c.key << " names " << k;
      EXPECT_FALSE(gd::find_skill(k)->trainer);
    }
    // The skill a class lends as a secondary must be one of its own, as with the mage's healrune
    // and the ranger's poison in the skill bar test.
    EXPECT_NE(std::find(c.skills.begin(), c.skills.end(), c.secondary), c.skills.end());
    // The size has to be asserted before element 0 is bound to a reference.
    ASSERT_EQ(gd::trainer_offers(c.key).size(), 1u);
    const gd::TrainerOffer& o = gd::trainer_offers(c.key)[0];
    ASSERT_NE(gd::find_skill(o.skill), nullptr);
    EXPECT_EQ(o.lvl, 20);
    EXPECT_EQ(o.price, 800);
    EXPECT_FALSE(gd::main_attr(c.key).empty());
  }
  EXPECT_EQ(gd::find_class("druid"), nullptr);
  EXPECT_EQ(gd::find_skill(""), nullptr);
}

TEST(GameDataClasses, ClassAndSkillNumbers) {
  const gd::HeroClass* w = gd::find_class("warrior");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->name, "Krieger");
  EXPECT_EQ(w->hp, 150);
  EXPECT_EQ(w->mp, 60);
  EXPECT_EQ(gd::find_class("mage")->mp, 130);
  EXPECT_EQ(gd::find_class("ranger")->desc, "Schnelle Schüsse, Gift, beweglich.");

  const gd::Skill* poison = gd::find_skill("poison");
  ASSERT_NE(poison, nullptr);
  EXPECT_EQ(poison->dmg, 6);
  EXPECT_DOUBLE_EQ(*poison->dot, 30.0);
  EXPECT_DOUBLE_EQ(*poison->dot_dur, 6.0);
  const gd::Skill* leap = gd::find_skill("leap");
  EXPECT_EQ(leap->kind, gd::SkillKind::leap_back);
  EXPECT_DOUBLE_EQ(*leap->dist, 7.0);
  EXPECT_FALSE(leap->dmg.has_value());
  EXPECT_DOUBLE_EQ(gd::find_skill("shot")->cd, 0.75);
  EXPECT_EQ(gd::find_skill("piercer")->dmg, 70);
}

TEST(GameDataClasses, ExperienceCurveAndLevelMultiplier) {
  // The values follow 100 x level^1.6 cut to a whole number: level 8 gives 2785.8 and so 2785.
  // Past level 8 a factor of 1.15 per further level comes on top: level 10 is 3981.07 x 1.15 x
  // 1.15 = 5264.97, cut to 5264.
  const int64_t needed[20] = {100,  303,  579,   918,   1313,  1758,  2249,  2785,  3867,  5264,
                              7052, 9321, 12184, 15775, 20259, 25832, 32733, 41249, 51722, 64568};
  for (int level = 1; level <= 20; ++level)
    EXPECT_EQ(gd::xp_needed(level), needed[level - 1]) << "level " << level;
  // Levels outside 1..20 (a damaged record) count as the nearest end instead of 0 or NaN.
  EXPECT_EQ(gd::xp_needed(0), 100);
  EXPECT_EQ(gd::xp_needed(-7), 100);
  EXPECT_EQ(gd::xp_needed(21), 64568);

  // Each level adds 0.12 to a start of 1.0, so level 20 gives 1 + 19 x 0.12 = 3.28. Levels outside
  // the range are clamped like those of the experience curve: 0 counts as 1, and 99 as 20.
  EXPECT_DOUBLE_EQ(gd::stat_mult(1), 1.0);
  EXPECT_DOUBLE_EQ(gd::stat_mult(2), 1.12);
  EXPECT_DOUBLE_EQ(gd::stat_mult(20), 3.28);
  EXPECT_DOUBLE_EQ(gd::stat_mult(0), 1.0);
  EXPECT_DOUBLE_EQ(gd::stat_mult(99), 3.28);
}

TEST(GameDataClasses, SkillBarWithSecondaryClassAndSwaps) {
  const std::vector<std::string> warrior = {"slash", "whirl", "charge", "shieldwall"};
  // Both helpers take the vector by value and return the changed copy, so the shared warrior bar
  // stays intact for the cases that follow.
  auto plus = [](std::vector<std::string> v, std::string k) {
    v.push_back(std::move(k));
    return v;
  };
  auto with = [](std::vector<std::string> v, size_t i, std::string k) {
    v[i] = std::move(k);
    return v;
  };
  struct Case {
    const char* what;
    std::string cls, sec;
    json swaps;
    std::vector<std::string> want;
  };
  // Swaps map a bar index, written as text, to a trainer skill of the hero's own class. The lent
  // skill is appended before swaps apply: index 4 is past the end of the warrior's four skills,
  // but with the mage as secondary it holds healrune and can be replaced. An entry that breaks a
  // rule is ignored and leaves the rest of the bar as it was.
  const std::vector<Case> cases = {
      {"no secondary", "warrior", "", json::object(), warrior},
      {"mage lends healrune", "warrior", "mage", json::object(), plus(warrior, "healrune")},
      {"ranger lends poison",
       "mage",
       "ranger",
       json::object(),
       {"runebolt", "flamerune", "frostbind", "healrune", "poison"}},
      {"own class as secondary", "warrior", "warrior", json::object(), warrior},
      {"unknown secondary", "warrior", "druid", json::object(), warrior},
      {"unknown class", "druid", "mage", json::object(), {}},
      {"swap on index 2", "warrior", "", {{"2", "earthsplit"}}, with(warrior, 2, "earthsplit")},
      {"index 0 is never replaced", "warrior", "", {{"0", "earthsplit"}}, warrior},
      {"index past a four-skill bar", "warrior", "", {{"4", "earthsplit"}}, warrior},
      {"lent skill can be replaced",
       "warrior",
       "mage",
       {{"4", "earthsplit"}},
       plus(warrior, "earthsplit")},
      {"another class's trainer skill", "warrior", "", {{"2", "starfall"}}, warrior},
      {"not a trainer skill", "warrior", "", {{"2", "healrune"}}, warrior},
      {"negative index", "warrior", "", {{"-1", "earthsplit"}}, warrior},
      {"key that is no number",
       "warrior",
       "",
       {{"2a", "earthsplit"}, {"x", "earthsplit"}},
       warrior},
      {"value that is no text", "warrior", "", {{"2", 7}}, warrior},
      {"swaps that are no map", "warrior", "", json::array({"earthsplit"}), warrior},
      {"swaps absent", "ranger", "", json(), {"shot", "arrowrain", "poison", "leap"}},
  };
  for (const Case& c : cases) EXPECT_EQ(bar_of(c.cls, c.sec, c.swaps), c.want) << c.what;

  // The bar's keys point into the table, not into the record they were read from.
  std::vector<std::string_view> bar;
  {
    // The inner block destroys this record before the bar is read. A view into its text would
    // dangle by then.
    json swaps = {{"1", "piercer"}};
    bar = gd::skill_bar("ranger", "", swaps);
  }
  EXPECT_EQ(bar[1], "piercer");
  // Equal text would not prove where the view points, so the addresses are compared as well.
  EXPECT_EQ(bar[1].data(), gd::find_skill("piercer")->key.data());
}

TEST(GameDataClasses, TrainerOffers) {
  const gd::TrainerOffer* next = gd::next_trainer_skill("warrior", json::array());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->skill, "earthsplit");
  EXPECT_EQ(gd::next_trainer_skill("warrior", json::array({"earthsplit"})), nullptr);
  // Another class's skill and an entry that is no text do not count as learned, so the mage is
  // still offered starfall. The next line does the same with a bare string in place of the list.
  EXPECT_EQ(gd::next_trainer_skill("mage", json::array({"earthsplit", 3}))->skill, "starfall");
  EXPECT_EQ(gd::next_trainer_skill("mage", json("starfall"))->skill, "starfall");
  EXPECT_EQ(gd::next_trainer_skill("druid", json::array()), nullptr);
  const std::vector<std::string> learned = {"piercer"};
  EXPECT_EQ(gd::next_trainer_skill("ranger", learned), nullptr);
  EXPECT_EQ(gd::next_trainer_skill("ranger", std::vector<std::string>{})->skill, "piercer");

  EXPECT_TRUE(gd::is_trainer_skill("mage", "starfall"));
  EXPECT_FALSE(gd::is_trainer_skill("warrior", "starfall"));
  EXPECT_FALSE(gd::is_trainer_skill("warrior", "slash"));

  EXPECT_EQ(gd::trainer_offer_json(next),
            (json{{"skill", "earthsplit"}, {"lvl", 20}, {"price", 800}}));
  // With no offer left the record keeps the same three keys with empty values, so a reader need
  // not handle missing fields.
  EXPECT_EQ(gd::trainer_offer_json(nullptr), (json{{"skill", ""}, {"lvl", 0}, {"price", 0}}));
}

TEST(GameDataClasses, SkillRecordsAndDescriptions) {
  json poison = gd::skill_json("poison");
  EXPECT_EQ(poison["name"], "Giftpfeil");
  EXPECT_EQ(poison["kind"], "target");
  EXPECT_EQ(poison["dmg"], 6);
  EXPECT_DOUBLE_EQ(poison["dot"].get<double>(), 30.0);
  // Absence is tested with contains(), because operator[] on a non-const json object would insert
  // a null under the missing key.
  EXPECT_FALSE(poison.contains("radius"));
  json wall = gd::skill_json("shieldwall");
  EXPECT_EQ(wall["buff"], "shield");
  EXPECT_FALSE(wall.contains("dmg"));
  EXPECT_TRUE(gd::skill_json("starfall")["trainer"].get<bool>());
  EXPECT_TRUE(gd::skill_json("nothing").empty());

  EXPECT_EQ(gd::skill_desc("runebolt"), "Trifft dein Ziel: 12 Schaden, Abklingzeit 1 s, 3 Mana.");
  EXPECT_EQ(gd::skill_desc("earthsplit"),
            "Trifft alle Feinde um dich herum: 55 Schaden, Abklingzeit 14 s, 30 Mana.");
  EXPECT_EQ(gd::skill_desc("starfall"),
            "Trifft alle Feinde im Zielgebiet: 60 Schaden, Abklingzeit 14 s, 45 Mana.");
  EXPECT_EQ(gd::skill_desc("healrune"), "Fähigkeit: 0 Schaden, Abklingzeit 14 s, 25 Mana.");
  // The cooldown of 0.75 s is cut to a whole number, not rounded, and so reads as 0 s.
  EXPECT_EQ(gd::skill_desc("shot"), "Trifft dein Ziel: 10 Schaden, Abklingzeit 0 s, 0 Mana.");
  EXPECT_EQ(gd::skill_desc("nothing"), "");
}

TEST(GameDataClasses, AttributeConversion) {
  struct Case {
    const char* cls;
    json attrs;
    int dmg_pct, hp, mp;
    double mpr5;
  };
  // Half a percent of damage per point of the class's main attribute, 5 health per "sta", 4 mana
  // and 0.2 mana regeneration per "wis". The mage's 7 x 0.5 = 3.5 becomes 4, and 5 "wis" give 20
  // mana and 1.0. An unknown class has no main attribute, so its "str" counts for nothing while
  // its "sta" still does.
  const std::vector<Case> cases = {
      {"warrior", {{"str", 3}}, 2, 0, 0, 0.0},  // 1.5 rounds away from zero
      {"warrior", {{"str", 1}}, 1, 0, 0, 0.0},
      {"warrior", {{"str", 4}, {"dex", 9}, {"int", 9}}, 2, 0, 0, 0.0},
      {"ranger", {{"dex", 5}, {"str", 8}}, 3, 0, 0, 0.0},
      {"mage", {{"int", 7.0}, {"sta", 4}, {"wis", 5}}, 4, 20, 20, 1.0},
      {"druid", {{"str", 10}, {"sta", 2}}, 0, 10, 0, 0.0},
      {"mage", json("junk"), 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    gd::AttrStats s = gd::attr_stats(c.cls, c.attrs);
    EXPECT_EQ(s.dmg_pct, c.dmg_pct) << c.cls << " " << c.attrs.dump();
    EXPECT_EQ(s.hp, c.hp) << c.attrs.dump();
    EXPECT_EQ(s.mp, c.mp) << c.attrs.dump();
    EXPECT_DOUBLE_EQ(s.mpr5, c.mpr5) << c.attrs.dump();
  }
  // mpr5 is the amount per five seconds: 5 x 0.2 = 1.0, divided by 5, is 0.2 per second.
  EXPECT_DOUBLE_EQ(gd::attr_stats("mage", {{"wis", 5}}).mpr_per_second(), 0.2);
}
