// The panels' share of the client at 1280 x 720: every panel of the client in the interface
// beside the HUD, fed by the event bus as in play, with the fullest inventory the server sends (a
// bag of 30 items with runes and sockets, nine worn pieces, all materials, cards and task rows).
// BM_PanelsRefill measures what one `inv` event costs when every panel is open at once (the
// worst case: in play one is); BM_BagOpenFrame the frame in which the full bag opens with its
// first item's detail, drawn on the machine's GL driver (Mesa's software renderer when headless)
// and waited for.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/bestiary_panel.h"
#include "client/panels/craft_panel.h"
#include "client/panels/inventory_panel.h"
#include "client/panels/quest_log_panel.h"
#include "client/panels/shop_panel.h"
#include "client/panels/smith_panel.h"
#include "client/panels/stable_panel.h"
#include "client/panels/stash_panel.h"
#include "client/panels/tailor_panel.h"
#include "client_bench_support.h"
#include "engine/ui.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace {

using namespace wz;

// The fullest `inv` event: 30 bag items (gear of every rarity, runes), nine worn pieces, every
// material, 12 cards, day's and week's task rows.
json full_inventory() {
  json bag = json::array(), equip = json::object();
  int64_t id = 1;
  for (int i = 0; bag.size() < size_t(GameData::BAG_SIZE); ++i) {
    if (i % 5 == 4)
      bag.push_back(Loot::make_rune(i % 3 == 0 ? "might" : "life", i % 2, id++));
    else
      bag.push_back(Loot::make_gear("frost_lord", i % 2 ? "warrior" : "mage", id++, i % 5, i % 2));
  }
  // One worn piece per slot: own-class gear drawn until every slot is filled.
  for (int tries = 0; tries < 2000 && equip.size() < GameData::SLOTS.size(); ++tries) {
    json g = Loot::make_gear("frost_lord", "warrior", id, 3, true);
    const int slot = Loot::slot_of(g);
    if (slot < 0) continue;
    const std::string key(GameData::SLOTS[size_t(slot)].key);
    if (equip.contains(key)) continue;
    equip[key] = std::move(g);
    ++id;
  }
  json mats = json::object();
  for (const GameData::Material& m : GameData::MATERIALS) mats[std::string(m.key)] = 25;
  json cards = json::array();
  for (size_t i = 0; i < 12; ++i) cards.push_back(std::string(GameData::CARDS[i].type));
  const json rows = json::array({json::array({GameData::daily_text(0, 8), 3, 8, false}),
                                 json::array({GameData::daily_text(1, 6), 6, 6, true}),
                                 json::array({GameData::daily_text(2, 5), 0, 5, false})});
  const json tasks = {{"tasks", rows}, {"gold", 96}, {"xp", 180}, {"bonus", false}};
  return {{"t", "inv"},
          {"bag", bag},
          {"equip", equip},
          {"gold", 98765},
          {"cards", cards},
          {"mats", mats},
          {"potions", 12},
          {"gskill", 900},
          {"daily", tasks},
          {"weekly", tasks},
          {"mount", true},
          {"home", true},
          {"learned", json::array()}};
}

struct Panels : bench::InterfaceScene {
  std::vector<PanelWindow*> panels;
  InventoryPanel* bag = nullptr;
  json inv;

  template <class P>
  P* add(const char* key) {
    P* p = ui->root().add<P>();
    hud->add_panel(key, p);
    p->connect(*game);
    p->subscribe(game->events());
    panels.push_back(p);
    return p;
  }

  Panels() {
    if (!open(json{{"name", "Aldric"}, {"cls", "warrior"}, {"sec", "mage"}})) return;
    add<CraftPanel>("craft")->set_class("warrior");
    bag = add<InventoryPanel>("inventory");
    bag->set_class("warrior");
    add<ShopPanel>("shop")->set_class("warrior");
    add<SmithPanel>("smith");
    add<StashPanel>("stash");
    add<StablePanel>("stable");
    add<TailorPanel>("tailor");
    add<QuestLogPanel>("questlog");
    add<BestiaryPanel>("bestiary");
    inv = full_inventory();
    game->on_event(inv);
  }
};

// One `inv` event through the bus into the panels and the layout after it: with every panel open
// at once (argument 1, the worst case) or with only the bag open (0, as in play).
void BM_PanelsRefill(benchmark::State& state) {
  Panels* pp = bench::need_scene<Panels>(state);
  if (!pp) return;
  Panels& p = *pp;
  if (state.range(0))
    for (PanelWindow* w : p.panels) w->show();
  else
    p.bag->show();
  p.ui->layout();
  int64_t gold = 1000;
  for (auto _ : state) {
    // A different gold each time: every label really changes, as after a sale.
    p.inv["gold"] = ++gold;
    p.game->on_event(p.inv);
    p.ui->layout();
  }
  for (PanelWindow* w : p.panels) w->hide();
  state.counters["panels"] = state.range(0) ? double(p.panels.size()) : 1.0;
}
BENCHMARK(BM_PanelsRefill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The refill alone, without the layout: what the panels' own code costs.
void BM_PanelsRefillNoLayout(benchmark::State& state) {
  Panels* pp = bench::need_scene<Panels>(state);
  if (!pp) return;
  Panels& p = *pp;
  for (PanelWindow* w : p.panels) w->show();
  p.ui->layout();
  int64_t gold = 1000;
  for (auto _ : state) {
    p.inv["gold"] = ++gold;
    p.game->on_event(p.inv);
  }
  for (PanelWindow* w : p.panels) w->hide();
}
BENCHMARK(BM_PanelsRefillNoLayout)->Unit(benchmark::kMillisecond);

// The frame in which the full bag opens with its first item selected: opening, update, layout,
// tessellation, upload and drawing, waiting for the GPU.
void BM_BagOpenFrame(benchmark::State& state) {
  Panels* pp = bench::need_scene<Panels>(state);
  if (!pp) return;
  Panels& p = *pp;
  for (auto _ : state) {
    p.hud->toggle_inventory();
    p.bag->select_first();
    p.build();
    p.render();
    state.PauseTiming();
    p.hud->toggle_inventory();
    p.ui->layout();
    state.ResumeTiming();
  }
  state.counters["triangles"] = double(p.canvas.indices().size() / 3);
}
BENCHMARK(BM_BagOpenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with the bag open already: the floor the opening adds to.
void BM_BagOpenSteady(benchmark::State& state) {
  Panels* pp = bench::need_scene<Panels>(state);
  if (!pp) return;
  Panels& p = *pp;
  p.hud->toggle_inventory();
  p.bag->select_first();
  for (auto _ : state) {
    p.build();
    p.render();
  }
  p.hud->toggle_inventory();
}
BENCHMARK(BM_BagOpenSteady)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
