#pragma once
// The bestiary: one box per monster type that has a card, found or not, ordered by level, and
// the progress of the collections. It shows the card list of the last `inv` event (at once when
// open) and sends nothing.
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
class Panel;
class Scroll;
}  // namespace ui

class BestiaryPanel : public PanelWindow {
 public:
  static constexpr float WIDTH = 620.0f;
  static constexpr int COLUMNS = 2;
  static constexpr float GRID_HEIGHT = 360.0f;

  BestiaryPanel();

  void subscribe(EventBus& bus);
  void connect(Game&) {}
  void set_cards(const json& cards);

  ui::Label* total_label() const { return total_; }
  ui::Label* collections_label() const { return collections_; }
  ui::Label* box_text(int index) const { return box_texts_[size_t(index)]; }
  ui::Scroll* scroll() const { return scroll_; }
  ui::Button* close_button() const { return close_; }

  // ---- pure rules, shared with the tests ----
  // The card table's types by monster level, lowest first (table order among equal levels).
  static std::vector<std::string_view> card_order();
  static bool has_card(const json& cards, std::string_view type);
  // "+%d%% Schaden", "+%d Leben", "+%d Mana" for the parts above 0, joined by ", ".
  static std::string bonus_text(const StatBonus& bonus);
  static std::string box_text(std::string_view type, const json& cards, bool stat_bonus);
  static std::string total_text(const json& cards, bool stat_bonus);
  static std::string collections_text(const json& cards, bool stat_bonus);

 private:
  void refresh() override;

  json cards_ = json::array();
  std::vector<std::string_view> order_;
  ui::Label *total_ = nullptr, *collections_ = nullptr;
  ui::Scroll* scroll_ = nullptr;
  std::vector<ui::Panel*> boxes_;
  std::vector<ui::Label*> box_texts_;
  ui::Button* close_ = nullptr;
};

}  // namespace wz
