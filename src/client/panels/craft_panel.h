#pragma once
// The crafting panel at a smith: one button per recipe with its materials, the stock of
// materials and gold, the selected recipe's detail and the craft button. It only shows what
// the last `inv` event said and asks: a craft leaves as the `craft` signal, which the game view
// turns into its remote call; the server's answer arrives as a notice and a new `inv` event.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "engine/color.h"
#include "client/panels/panel_window.h"
#include "rules/game_data_items.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Grid;
class Label;
class Scroll;
}  // namespace ui

class CraftPanel : public PanelWindow {
 public:
  static constexpr int COLUMNS = 3;
  static constexpr float WIDTH = 760.0f;
  static constexpr float DARKEN = 0.45f;

  // What a recipe is checked against: the hero's stock from the last `inv` event.
  struct Stock {
    json mats = json::object();
    int64_t gold = 0;
    int potions = 0;
    bool bag_full = false;
    std::string cls = "warrior";
    json equip = json::object();
  };

  CraftPanel();

  // Craft the recipe of this index (the game view sends `x_craft`).
  std::function<void(int64_t index)> craft;

  // Wires the inventory event and the craft signal to the game view.
  void subscribe(EventBus& bus);
  void connect(Game& game);

  void set_class(const std::string& cls);
  // The last `inv` event (bag, equip, gold, mats, potions).
  void set_inventory(const json& inv);

  int selected() const { return selected_; }
  void select(int index);
  ui::Button* recipe_button(int index) const { return recipe_buttons_[size_t(index)]; }
  ui::Button* craft_button() const { return craft_; }
  ui::Button* close_button() const { return close_; }
  ui::Label* stock_label() const { return stock_; }
  ui::Label* detail_title() const { return detail_title_; }
  ui::Label* detail_text() const { return detail_text_; }
  const Stock& stock() const { return stock_state_; }

  // ---- pure rules, shared with the tests ----
  // The hero's materials in table order: the basic ones always, the others once owned.
  static std::string material_list(const json& mats);
  static Stock stock_of(const json& inv, const std::string& cls);
  // Every material suffices, the gold covers the price, and the result has room (potions stay
  // within the carrying limit, anything else needs a free bag place).
  static bool can_make(const GameData::Offer& recipe, const Stock& stock);
  static std::string recipe_name(const GameData::Offer& recipe, const std::string& cls);
  static std::string button_text(const GameData::Offer& recipe, const std::string& cls);
  static Color recipe_color(const GameData::Offer& recipe, const std::string& cls);
  static std::string detail_text(const GameData::Offer& recipe, const Stock& stock);
  static std::string craft_text(const GameData::Offer& recipe, const Stock& stock);

 private:
  void refresh() override;

  Stock stock_state_;
  int selected_ = 0;
  ui::Label* stock_ = nullptr;
  std::vector<ui::Button*> recipe_buttons_;
  ui::Label *detail_title_ = nullptr, *detail_text_ = nullptr;
  ui::Button *craft_ = nullptr, *close_ = nullptr;
};

}  // namespace wz
