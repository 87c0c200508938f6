// What the events sound like: each skill's sound at its caster, the blade's hit on a near
// target, a monster's blow on the own hero or another, the bosses' mechanics, progress and
// loot, gathering by material, the shrine's three answers, and silence for figures out of view.
#include <gtest/gtest.h>

#include "client/sound/sound_reactions.h"
#include "game_fixture.h"

namespace wz::client_test {
namespace {

class SoundReactionsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    start(0.0, 20.0);
    // Another hero 3 m away and two monsters, one about 2 m and one 12 m from the own hero.
    snapshot(json::object(), json::array({hero_row(50, "Brynja", 3.0, 20.0)}),
             json::array({mob_row(90, "wolf", 1.0, 22.0), mob_row(91, "wolf", 0.0, 32.0)}));
    frames(2);
    sounds.clear();
  }
  std::vector<std::string> heard(const json& event) {
    sounds.clear();
    game->on_event(event);
    return sounds;
  }
  using Heard = std::vector<std::string>;
};

TEST_F(SoundReactionsTest, ASkillSoundsByItsKindAtItsCaster) {
  struct Case {
    int64_t src;
    const char* skill;
    int64_t target;
    Heard expected;
  };
  const Case cases[] = {
      {7, "runebolt", 91, {"bolt 0"}},
      {7, "frostbind", 91, {"bolt 0"}},
      {50, "flamerune", 91, {"cast -6"}},
      {7, "arrowrain", 0, {"cast 0"}},
      {7, "shieldwall", 0, {"cast 0"}},
      {50, "healrune", 0, {"heal -6"}},
      {7, "leap", 0, {"heal 0"}},
      {7, "slash", 90, {"swing 0", "hit -2"}},  // the target within 4 m is struck audibly
      {7, "slash", 91, {"swing 0"}},            // 12 m away: only the swing
      {50, "whirl", 90, {"swing -6", "hit -2"}},
      {123, "runebolt", 90, {}},  // a caster out of view makes no sound
  };
  for (const Case& c : cases) {
    const json e = {{"t", "cast"},
                    {"src", c.src},
                    {"skill", c.skill},
                    {"target", c.target},
                    {"hits", json::array()}};
    EXPECT_EQ(heard(e), c.expected) << c.skill << " by " << c.src;
  }
}

TEST_F(SoundReactionsTest, EventsSoundAsTheyShould) {
  struct Case {
    json event;
    Heard expected;
  };
  const Case cases[] = {
      {{{"t", "mhit"}, {"mob", 90}, {"pid", 7}, {"amt", 5}}, {"hurt 0"}},
      {{{"t", "mhit"}, {"mob", 90}, {"pid", 50}, {"amt", 5}}, {"hit -6"}},
      {{{"t", "mhit"}, {"mob", 90}, {"pid", 444}, {"amt", 5}}, {}},
      {{{"t", "levelup"}, {"pid", 50}, {"level", 4}}, {"levelup 0"}},
      {{{"t", "potion"}, {"pid", 7}, {"amt", 30}}, {"heal 0"}},
      {{{"t", "potion"}, {"pid", 50}, {"amt", 30}}, {"heal -6"}},
      {{{"t", "gather"}, {"spot", 9999}, {"kind", "herb"}, {"amt", 1}}, {"loot -4"}},
      {{{"t", "gather"}, {"spot", 9999}, {"kind", "ore"}, {"amt", 1}}, {"hit -4"}},
      {{{"t", "gather"}, {"spot", 9999}, {"kind", "frostherb"}, {"amt", 1}}, {"hit -4"}},
      {{{"t", "card"}, {"mob", "wolf"}, {"new", true}}, {"levelup 0"}},
      {{{"t", "card"}, {"mob", "wolf"}, {"new", false}}, {}},
      {{{"t", "loot"}, {"gold", 12}}, {"loot 0"}},
      {{{"t", "rune"}, {"text", "Rune"}, {"color", {1, 1, 1}}}, {"heal 0"}},
      {{{"t", "daily"}, {"text", "Aufgabe erfüllt"}}, {"levelup -6"}},
      {{{"t", "mount"}, {"pid", 50}, {"on", true}}, {"step_grass 0"}},
      {{{"t", "warn"}, {"mob", 90}, {"x", 1.0}, {"z", 22.0}, {"r", 4.0}, {"dur", 1.5}}, {"warn 0"}},
      {{{"t", "stomp"}, {"mob", 90}}, {"stomp 4"}},
      {{{"t", "stomp"}, {"mob", 555}}, {}},
      {{{"t", "phase"}, {"mob", 91}}, {"portal 4"}},
      {{{"t", "shield"}, {"mob", 90}, {"on", true}}, {"warn 0"}},
      {{{"t", "shield"}, {"mob", 90}, {"on", false}}, {"portal 0"}},
      {{{"t", "veilmark"}, {"pid", 7}, {"r", 3.0}, {"dur", 4.0}}, {"warn 0"}},
      {{{"t", "veilburst"}, {"x", 1.0}, {"z", 22.0}, {"r", 3.0}}, {"stomp 2"}},
      {{{"t", "shrine"}, {"lit", json::array()}, {"done", true}}, {"portal 0"}},
      {{{"t", "shrine"}, {"lit", {0, 2}}, {"done", false}}, {"cast 0"}},
      {{{"t", "shrine"}, {"lit", json::array()}, {"done", false}}, {"hurt 0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(heard(c.event), c.expected) << c.event.dump();
}

}  // namespace
}  // namespace wz::client_test
