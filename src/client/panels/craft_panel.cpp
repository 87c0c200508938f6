/*
 * Builds the smith's recipe list and keeps it in step with one stored stock. An inventory event, a
 * class change or a new selection updates that state and then runs refresh, which rewrites labels,
 * colours and detail from it. The static rules at the end work on their arguments and the game
 * tables, and the recipe colours and the craft button both depend on the same can_make check.
 * Pressing craft only passes on the recipe's index; the stock shown stays as it is until the next
 * inventory event.
 */
#include "client/panels/craft_panel.h"

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "client/rules_color.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_scroll.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::DIM;
using PanelKit::format;
using PanelKit::TEXT;
using PanelKit::text_label;

constexpr const char* SMITH_LINE =
    "\u201eBring mir, was du draußen sammelst. Aus Erz, Holz und Silberblatt wird hier etwas "
    "Ordentliches.\u201c";

Color herb_color() {
  const GameData::Material* herb = GameData::material("herb");
  return herb ? rules_color(herb->color) : Hud::LIGHT_GREEN;
}

ui::StyleBox recipe_style(bool selected) {
  ui::StyleBox st;
  st.bg = Color(0.1f, 0.09f, 0.08f, 0.92f);
  st.border = selected ? Hud::GOLD : Color(0.35f, 0.31f, 0.26f);
  st.border_width = selected ? 3.0f : 1.0f;
  st.margins(8.0f, 6.0f);
  return st;
}

}  // namespace

CraftPanel::CraftPanel() : PanelWindow("craft_panel", WIDTH, 10.0f) {
  ui::VBox* box = content();

  auto* title = text_label(*box, "Handwerk", 22.0f, Hud::GOLD);
  title->wrap = false;
  stock_ = text_label(*box, "", 15.0f, TEXT);
  text_label(*box, SMITH_LINE, 14.0f, DIM);

  // The grid gets the address of craft_ because that button is only created further down. Button i
  // belongs to recipe i, which select and refresh both rely on.
  recipe_buttons_ = choice_grid("craft_recipes", COLUMNS, GameData::RECIPES.size(), 250.0f,
                                [this](int i) { select(i); }, {&craft_});

  detail_title_ = text_label(*box, "", 18.0f, Hud::GOLD);
  detail_text_ = text_label(*box, "", 15.0f, TEXT);
  auto* row = box->add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  craft_ = row->add<ui::Button>("Herstellen", "craft_make");
  craft_->set_min_size({220.0f, 40.0f});
  craft_->on_pressed = [this] {
    if (craft) craft(selected_);
  };
  close_ = row->add<ui::Button>("Schließen", "craft_close");
  close_->set_min_size({180.0f, 40.0f});
  close_->on_pressed = [this] { close(); };

  on_visibility_changed = [this] {
    if (visible()) {
      refresh();
      recipe_buttons_.front()->grab_focus();
    }
  };
  hide();
  // The first refresh has to come last: it writes to the labels, the recipe buttons and the craft
  // button made above.
  refresh();
}

void CraftPanel::subscribe(EventBus& bus) {
  bus.on(EventType::inv, [this](const json& e) { set_inventory(e); });
}

void CraftPanel::connect(Game& game) {
  craft = [&game](int64_t index) { game.craft_requested(index); };
}

void CraftPanel::set_class(const std::string& cls) {
  stock_state_.cls = cls;
  refresh();
}

void CraftPanel::set_inventory(const json& inv) {
  // The class is carried over from the old stock, since stock_of builds a new one and the event's
  // fields read there do not include it.
  stock_state_ = stock_of(inv, stock_state_.cls);
  refresh();
}

void CraftPanel::select(int index) {
  // Rejecting an index outside the table here is what lets refresh use selected_ without a check
  // of its own.
  if (index < 0 || index >= int(GameData::RECIPES.size()) || index == selected_) return;
  selected_ = index;
  refresh();
}

void CraftPanel::refresh() {
  const Stock& s = stock_state_;
  stock_->set_text(format("Vorrat: %s    %lld Gold", material_list(s.mats).c_str(),
                          static_cast<long long>(s.gold)));
  for (size_t i = 0; i < GameData::RECIPES.size(); ++i) {
    const GameData::Offer& recipe = GameData::RECIPES[i];
    ui::Button* b = recipe_buttons_[i];
    b->set_text(button_text(recipe, s.cls));
    const Color c = recipe_color(recipe, s.cls);
    // A recipe that cannot be made keeps its own hue but darker, so its colour can still be
    // recognised; the hover colour follows so that pointing at it does not brighten it.
    b->text_color = can_make(recipe, s) ? c : c.darkened(DARKEN);
    b->text_hover_color = b->text_color;
    b->style_normal = recipe_style(int(i) == selected_);
  }
  const GameData::Offer& recipe = GameData::RECIPES[size_t(selected_)];
  std::string name = recipe_name(recipe, s.cls);
  if (recipe.lvl > 0) name += format(" (Stufe %d)", recipe.lvl);
  detail_title_->set_text(name);
  detail_title_->color = recipe_color(recipe, s.cls);
  detail_text_->set_text(detail_text(recipe, s));
  craft_->set_text(craft_text(recipe, s));
  craft_->set_disabled(!can_make(recipe, s));
}

// ---- rules ----

std::string CraftPanel::material_list(const json& mats) {
  std::string out;
  for (const GameData::Material& m : GameData::MATERIALS) {
    const int64_t n = mats.is_object() ? get_int(mats, m.key, 0) : 0;
    // A material with a skill above 1 is left out while the hero has none, whereas the basic ones
    // are listed even at 0.
    if (m.skill > 1 && n <= 0) continue;
    if (!out.empty()) out += "  \u00b7  ";
    out += format("%s %lld", std::string(m.name).c_str(), static_cast<long long>(n));
  }
  return out;
}

CraftPanel::Stock CraftPanel::stock_of(const json& inv, const std::string& cls) {
  Stock s;
  s.cls = cls;
  // Fields of the wrong type leave the defaults of Stock in place, so a missing mats or equip
  // counts as an empty object and a missing bag as not full.
  const json& mats = get_field(inv, EventKey::mats);
  if (mats.is_object()) s.mats = mats;
  const json& equip = get_field(inv, EventKey::equip);
  if (equip.is_object()) s.equip = equip;
  s.gold = get_int(inv, EventKey::gold, 0);
  s.potions = int(get_int(inv, EventKey::potions, 0));
  const json& bag = get_field(inv, EventKey::bag);
  s.bag_full = bag.is_array() && int(bag.size()) >= GameData::BAG_SIZE;
  return s;
}

bool CraftPanel::can_make(const GameData::Offer& recipe, const Stock& stock) {
  for (const GameData::MatCount& need : recipe.mats)
    if (get_int(stock.mats, need.mat, 0) < need.count) return false;
  if (stock.gold < recipe.price) return false;
  // Potions do not take a bag place, so a full bag does not block them; the whole batch has to fit
  // instead. With 4 potions and a recipe for 3, the limit must be at least 7.
  if (recipe.kind == "potion") return stock.potions + recipe.count <= GameData::POTION_MAX;
  return !stock.bag_full;
}

std::string CraftPanel::recipe_name(const GameData::Offer& recipe, const std::string& cls) {
  if (recipe.kind == "potion")
    return format("%d\u00d7 %s", recipe.count, std::string(GameData::POTION_NAME).c_str());
  const json item = Loot::craft_item(recipe, cls, -1);
  return item.empty() ? std::string("?") : Loot::item_name(item);
}

std::string CraftPanel::button_text(const GameData::Offer& recipe, const std::string& cls) {
  std::string out = recipe_name(recipe, cls) + "\n";
  if (recipe.lvl > 0) out += format("St. %d \u00b7 ", recipe.lvl);
  return out + Loot::mats_text(recipe.mats);
}

Color CraftPanel::recipe_color(const GameData::Offer& recipe, const std::string& cls) {
  if (recipe.kind == "potion") return herb_color();
  const json item = Loot::craft_item(recipe, cls, -1);
  return item.empty() ? TEXT : rules_color(Loot::color(item));
}

std::string CraftPanel::detail_text(const GameData::Offer& recipe, const Stock& stock) {
  std::string out;
  if (recipe.kind == "potion") {
    // Adding 0.5 before the cast rounds to the nearest percent. A double of 0.29 times 100 comes
    // out just below 29, and the bare cast would show 28.
    out = format("Heilt %d %% Leben, Abklingzeit %d s. Vorrat: %d/%d",
                 int(GameData::POTION_HEAL * 100.0 + 0.5), int(GameData::POTION_COOLDOWN),
                 stock.potions, GameData::POTION_MAX);
  } else {
    const json item = Loot::craft_item(recipe, stock.cls, -1);
    out = Loot::preview_text(item);
    if (Loot::sockets(item) > 0) out += "\n" + Loot::sockets_text(item);
    // The comparison with the worn gear is only added for something this class can put on; runes
    // have no slot of their own to compare with.
    if (!Loot::is_rune(item) && Loot::can_equip(item, stock.cls)) {
      const std::string cmp = Loot::compare_base_text(item, stock.equip);
      if (!cmp.empty()) out += "\n" + cmp;
    }
  }
  return out +
         format("\nBenötigt: %s, %d Gold", Loot::mats_text(recipe.mats).c_str(), recipe.price);
}

std::string CraftPanel::craft_text(const GameData::Offer& recipe, const Stock& stock) {
  // Only a full bag changes the caption. Missing materials, missing gold or too many potions
  // disable the button in refresh but leave its text, and the detail lists what is needed.
  return stock.bag_full && recipe.kind != "potion" ? "Tasche voll" : "Herstellen";
}

}  // namespace wz
