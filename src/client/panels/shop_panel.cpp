/*
 * Shows the trader's offers and turns button presses into the `buy` and `sell_junk` signals. One
 * index runs through everything: offer i of the static shop table, its preview item and its button
 * share position i, so offers that are off sale are hidden rather than removed. Each `inv` event
 * is condensed into a Stock and each class change rebuilds the preview items; both then redraw the
 * whole panel through refresh(). The static rules below decide texts and permissions from an offer
 * or item and that Stock alone.
 */
#include "client/panels/shop_panel.h"

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/inventory_panel.h"
#include "client/panels/panel_kit.h"
#include "client/rules_color.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_scroll.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::choice_style;
using PanelKit::DIM;
using PanelKit::format;
using PanelKit::TEXT;
using PanelKit::text_label;

constexpr const char* TRADER_LINE =
    "\u201eFrische Runen aus dem Steinbruch und solide Ware für den Weg. Gold gegen "
    "Glück!\u201c";

}  // namespace

ShopPanel::ShopPanel() : PanelWindow("shop_panel", WIDTH, 10.0f) {
  ui::VBox* box = content();

  gold_ = title_row("Händlerwagen \u2013 " + std::string(GameData::TRADER_NAME));
  text_label(*box, TRADER_LINE, 14.0f, DIM);

  // buy_ is still null here; the grid keeps its address and reads it when an offer is pressed.
  offer_buttons_ = choice_grid("shop_offers", COLUMNS, GameData::SHOP.size(), 200.0f,
                               [this](int i) { select(i); }, {&buy_});

  detail_title_ = text_label(*box, "", 18.0f, Hud::GOLD);
  detail_text_ = text_label(*box, "", 15.0f, TEXT);
  auto* row = box->add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  buy_ = row->add<ui::Button>("Kaufen", "shop_buy");
  buy_->set_min_size({200.0f, 40.0f});
  buy_->on_pressed = [this] {
    // The signal is looked up at the press, so connect() may run after construction.
    if (buy && selected_ >= 0) buy(selected_);
  };
  junk_ = row->add<ui::Button>("Nichts Gewöhnliches", "shop_junk");
  junk_->set_min_size({260.0f, 40.0f});
  junk_->on_pressed = [this] {
    if (sell_junk) sell_junk();
  };
  close_ = row->add<ui::Button>("Schließen", "shop_close");
  close_->set_min_size({160.0f, 40.0f});
  close_->on_pressed = [this] { close(); };

  on_visibility_changed = [this] {
    if (!visible()) return;
    // The remembered offer may be off sale, so the selection moves on to the next one available.
    // This must precede refresh() and the focus call, which both use the index.
    selected_ = on_sale(selected_);
    refresh();
    if (selected_ >= 0)
      offer_buttons_[size_t(selected_)]->grab_focus();
    else
      close_->grab_focus();
  };
  // Fills the preview items and runs the first refresh, which touches the widgets, so it has to
  // come after they are all created.
  set_class("warrior");
  hide();
}

void ShopPanel::subscribe(EventBus& bus) {
  // Runs for a hidden panel as well, so the stock is already current when the `shop` event opens
  // it.
  bus.on(EventType::inv, [this](const json& e) { set_inventory(e); });
  bus.on(EventType::shop, [this](const json&) { open(); });
}

void ShopPanel::connect(Game& game) {
  buy = [&game](int64_t index) { game.buy_requested(index); };
  sell_junk = [&game] { game.sell_junk_requested(); };
}

void ShopPanel::set_class(const std::string& cls) {
  stock_.cls = cls;
  // refresh() reads items_ at every shop index, so exactly one item is added per offer, including
  // those off sale.
  items_.clear();
  for (const GameData::Offer& offer : GameData::SHOP)
    items_.push_back(Loot::shop_item(offer, cls, -1));
  refresh();
}

void ShopPanel::set_inventory(const json& inv) {
  // The event's class is not read, so the known one is carried over; everything else is replaced,
  // and a field missing from the event falls back to its default.
  stock_ = stock_of(inv, stock_.cls);
  refresh();
}

void ShopPanel::select(int index) {
  // Focusing and then pressing an offer both arrive here; the second call ends at the equality
  // test and saves a redraw.
  if (index < 0 || index >= int(GameData::SHOP.size()) || GameData::SHOP[size_t(index)].off ||
      index == selected_)
    return;
  selected_ = index;
  refresh();
}

void ShopPanel::refresh() {
  gold_->set_text(format("%lld Gold", static_cast<long long>(stock_.gold)));
  for (size_t i = 0; i < GameData::SHOP.size(); ++i) {
    const GameData::Offer& offer = GameData::SHOP[i];
    ui::Button* b = offer_buttons_[i];
    // The preview can be something other than an item for this class; such an offer is hidden too.
    b->set_visible(!offer.off && Loot::is_item(items_[i]));
    const Color c = rules_color(Loot::color(items_[i]));
    b->set_text(InventoryPanel::label(items_[i]) + format("\n%d Gold", offer.price));
    b->text_color = c;
    b->text_hover_color = c;
    b->style_normal = choice_style(c, int(i) == selected_);
  }
  junk_->set_text(junk_text(stock_));
  junk_->set_disabled(stock_.junk == 0);
  if (selected_ < 0 || selected_ >= int(GameData::SHOP.size())) {
    detail_title_->set_text("");
    detail_text_->set_text("");
    buy_->set_text("Kaufen");
    buy_->set_disabled(true);
    return;
  }
  const GameData::Offer& offer = GameData::SHOP[size_t(selected_)];
  const json& item = items_[size_t(selected_)];
  detail_title_->set_text(Loot::is_item(item) ? Loot::item_name(item) : "");
  detail_title_->color = rules_color(Loot::color(item));
  detail_text_->set_text(detail_text(item, stock_));
  buy_->set_text(buy_text(offer, stock_));
  buy_->set_disabled(!can_buy(offer, stock_));
}

// ---- rules ----

ShopPanel::Stock ShopPanel::stock_of(const json& inv, const std::string& cls) {
  Stock s;
  s.cls = cls;
  const json& equip = get_field(inv, EventKey::equip);
  if (equip.is_object()) s.equip = equip;
  s.gold = get_int(inv, EventKey::gold, 0);
  const json& bag = get_field(inv, EventKey::bag);
  // Without a bag array the gold and equipment still count, while the bag is treated as not full
  // and free of common items.
  if (!bag.is_array()) return s;
  s.bag_full = int(bag.size()) >= GameData::BAG_SIZE;
  for (const json& item : bag)
    if (Loot::is_junk(item)) {
      // Two common items selling for 5 and 7 give junk 2 and junk_value 12, which junk_text()
      // shows as "(2 · 12 Gold)".
      ++s.junk;
      s.junk_value += Loot::sell_price(item);
    }
  return s;
}

int ShopPanel::on_sale(int index) {
  const int n = int(GameData::SHOP.size());
  for (int k = 0; k < n; ++k) {
    // A negative index starts at 0. With six offers and index 4 the order is 4, 5, 0, 1, 2, 3; an
    // empty table skips the loop and gives -1.
    const int i = ((index < 0 ? 0 : index) + k) % n;
    if (!GameData::SHOP[size_t(i)].off) return i;
  }
  return -1;
}

bool ShopPanel::can_buy(const GameData::Offer& offer, const Stock& stock) {
  // Gold equal to the price is enough: 50 gold buys an offer at 50, while 49 disables the button.
  return !offer.off && !stock.bag_full && stock.gold >= offer.price;
}

std::string ShopPanel::buy_text(const GameData::Offer& offer, const Stock& stock) {
  // Only a full bag changes the label; when gold is short the price stays readable on the disabled
  // button.
  return stock.bag_full ? "Tasche voll" : format("Kaufen (%d Gold)", offer.price);
}

std::string ShopPanel::junk_text(const Stock& stock) {
  if (stock.junk == 0) return "Nichts Gewöhnliches";
  return format("Gewöhnliches verkaufen (%d \u00b7 %d Gold)", stock.junk, stock.junk_value);
}

std::string ShopPanel::detail_text(const json& item, const Stock& stock) {
  if (!Loot::is_item(item)) return "";
  std::string out = Loot::preview_text(item);
  // The socket line is for equipment that has sockets; runes are excluded explicitly. The
  // comparison below appears only when this class can wear the item.
  if (!Loot::is_rune(item) && Loot::sockets(item) > 0) out += "\n" + Loot::sockets_text(item);
  if (Loot::can_equip(item, stock.cls)) out += "\n" + Loot::compare_base_text(item, stock.equip);
  return out;
}

}  // namespace wz
