// The tailor: what a change costs and when it may be applied, the swatches' text colours, and
// the window in the interface: opened on the hero's look without counting it as a change, the
// choice leaving as the tailor's chat command.
#include <gtest/gtest.h>

#include "client/panel_fixture.h"
#include "client/panels/tailor_panel.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "engine/ui_toggle.h"

namespace wz {
namespace {

TEST(TailorPanelRules, CostInfoLineAndApplyingByChangeAndGold) {
  struct Case {
    const char* what;
    int cape;
    bool helm;
    int64_t gold;
    bool applies;
    std::string info;
  };
  // The look at opening: cape 2 with the helm on.
  const Case cases[] = {
      {"nothing changed", 2, true, 500, false,
       "Wähle eine Farbe oder schalte den Helm um. Helm umschalten kostet nichts."},
      {"only the helm, no gold", 2, false, 0, true, "Kosten: nichts"},
      {"a new colour with 30 gold", 5, true, 30, false,
       "Umfärben kostet 40 Gold – du hast nur 30."},
      {"a new colour with exactly 40", 5, true, 40, true, "Kosten: 40 Gold"},
      {"colour and helm", 0, false, 100, true, "Kosten: 40 Gold"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TailorPanel::can_apply(c.cape, c.helm, 2, true, c.gold), c.applies) << c.what;
    EXPECT_EQ(TailorPanel::info_text(c.cape, c.helm, 2, true, c.gold), c.info) << c.what;
  }
  // White on the dark colours and the class's own cape, near-black on gold and snow white.
  for (int i : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(TailorPanel::swatch_text_color(i), colors::WHITE) << i;
  for (int i : {5, 7}) EXPECT_LT(TailorPanel::swatch_text_color(i).luminance(), 0.2f) << i;
  EXPECT_EQ(TailorPanel::swatch_color(0), TailorPanel::OWN_CAPE);
}

struct TailorPanelFixture : client_test::PanelFixture<TailorPanel> {
  TailorPanelFixture() : PanelFixture("tailor") {}
};

TEST_F(TailorPanelFixture, OpensOnTheLookAndSendsTheChosenCapeAndHelm) {
  bus.dispatch({{"t", "tailor"}, {"cape", 2}, {"helm", true}, {"gold", 120}});
  ui.layout();
  ASSERT_TRUE(panel->visible());
  EXPECT_TRUE(hud.dialog_open());
  EXPECT_EQ(panel->cape(), 2);
  EXPECT_TRUE(panel->helm_switch()->pressed);
  EXPECT_EQ(ui.focus(), panel->swatch(2));
  EXPECT_TRUE(panel->apply_button()->disabled());

  // The D-pad moves over the swatches; A chooses one.
  EXPECT_TRUE(key("Right"));
  EXPECT_EQ(ui.focus(), panel->swatch(3));
  EXPECT_TRUE(key("Return"));
  EXPECT_EQ(panel->cape(), 3);
  EXPECT_EQ(panel->info_label()->text(), "Kosten: 40 Gold");
  panel->helm_switch()->press();
  EXPECT_FALSE(panel->helm());
  // An `inv` with less gold than the colour costs takes the button away again.
  bus.dispatch({{"t", "inv"}, {"gold", 10}});
  EXPECT_TRUE(panel->apply_button()->disabled());
  bus.dispatch({{"t", "inv"}, {"gold", 120}});
  ASSERT_FALSE(panel->apply_button()->disabled());
  panel->apply_button()->press();
  EXPECT_EQ(net.calls.back(), json::array({"c_chat", "/schneider 3 0"}));
  EXPECT_FALSE(panel->visible());

  // A stored index beyond the table opens on the last colour.
  bus.dispatch({{"t", "tailor"}, {"cape", 12}, {"helm", false}, {"gold", 0}});
  EXPECT_EQ(panel->cape(), 7);
  EXPECT_TRUE(key("Escape"));
  EXPECT_FALSE(panel->visible());
}

}  // namespace
}  // namespace wz
