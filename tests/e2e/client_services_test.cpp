// The services of the village end to end: the real client against the real server, driven only
// by its input script. A hero with gold buys the horse in the stable master's offer window and
// has the tailor dye the cape; the hero file then holds the horse, the new look and the gold the
// windows showed.
#include <gtest/gtest.h>

#include "e2e/client_support.h"
#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

TEST(ClientServices, TheStableSellsTheHorseAndTheTailorDyesTheCape) {
  WZ_REQUIRE_CLIENT();
  PanelSession s;
  ASSERT_FALSE(s.dir.empty());

  // 1. Beside the stable master, rich enough and the level lifted: his window opens with the
  // purchase focused; A buys and closes it.
  json hero;
  ClientRun run =
      s.play({{"WZ_SPAWN", "19,-3.5"}, {"WZ_TEST_MOUNT", "1"}, {"WZ_TEST_GOLD", "6000"}},
             "Reiterin", "interact wait:1.5 ui_accept wait:1.5", &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(hero.is_object()) << run.output;
  EXPECT_EQ(hero.value("mount", false), true) << run.output;
  EXPECT_EQ(hero.value("gold", int64_t(-1)), 1000) << run.output;
  const size_t last = run.output.rfind("[shot] hud windows");
  ASSERT_NE(last, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("stable_panel", last), std::string::npos) << "closed after buying";

  // 2. At the tailor: the window opens on the class's own cape; right to "Karmesin", chosen,
  // then down past the second row and the helm switch to "Übernehmen".
  run = s.play({{"WZ_SPAWN", "-4.5,12"}}, "Reiterin",
               "interact wait:1.5 ui_right ui_accept ui_down ui_down ui_down ui_accept wait:1.5",
               &hero);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(hero.contains("look")) << hero.dump();
  EXPECT_EQ(hero["look"].value("cape", -1), 1) << run.output;
  EXPECT_EQ(hero["look"].value("helm", false), true);
  EXPECT_EQ(hero.value("gold", int64_t(-1)), 1000 - 40) << run.output;
  EXPECT_NE(run.output.find("Umhang Karmesin"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace wz::e2e
