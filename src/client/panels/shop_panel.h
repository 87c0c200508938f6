#pragma once
// The trader's wagon: one button per offer still on sale with its price, the selected offer's
// detail and comparison, buying it, and selling every common item at once. It shows only what
// the last `inv` event said; both requests leave as signals the game view turns into its remote
// call or chat command.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "client/panels/panel_window.h"
#include "rules/game_data_items.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Label;
class Scroll;
}  // namespace ui

class ShopPanel : public PanelWindow {
 public:
  static constexpr int COLUMNS = 3;
  static constexpr float WIDTH = 760.0f;

  struct Stock {
    std::string cls = "warrior";
    json equip = json::object();
    int64_t gold = 0;
    bool bag_full = false;
    int junk = 0, junk_value = 0;  // common items in the bag and their sell price
  };

  ShopPanel();

  std::function<void(int64_t index)> buy;
  std::function<void()> sell_junk;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  void set_class(const std::string& cls);
  void set_inventory(const json& inv);
  void select(int index);

  int selected() const { return selected_; }
  ui::Button* offer_button(int index) const { return offer_buttons_[size_t(index)]; }
  ui::Button* buy_button() const { return buy_; }
  ui::Button* junk_button() const { return junk_; }
  ui::Button* close_button() const { return close_; }
  ui::Label* detail_title() const { return detail_title_; }
  ui::Label* detail_text() const { return detail_text_; }

  // ---- pure rules, shared with the tests ----
  static Stock stock_of(const json& inv, const std::string& cls);
  // The first offer at or after `index` still on sale (wrapping), -1 when none is.
  static int on_sale(int index);
  static std::string buy_text(const GameData::Offer& offer, const Stock& stock);
  static bool can_buy(const GameData::Offer& offer, const Stock& stock);
  static std::string junk_text(const Stock& stock);
  static std::string detail_text(const json& item, const Stock& stock);

 private:
  void refresh() override;

  Stock stock_;
  int selected_ = 0;
  std::vector<json> items_;  // the preview item of each offer for the hero's class
  std::vector<ui::Button*> offer_buttons_;
  ui::Label* gold_ = nullptr;
  ui::Label *detail_title_ = nullptr, *detail_text_ = nullptr;
  ui::Button *buy_ = nullptr, *junk_ = nullptr, *close_ = nullptr;
};

}  // namespace wz
