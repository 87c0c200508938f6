#pragma once
// The home's stash chest: bag and stash side by side; tapping an item moves it to the other
// side. It shows the bag of the last `inv` event and the stash of the last `stash` event; a
// move leaves as a signal the game view turns into the chat command, and the server answers
// with both events again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/panels/panel_window.h"
#include "core/record.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Label;
}  // namespace ui

class StashPanel : public PanelWindow {
 public:
  static constexpr int COLUMNS = 3;
  static constexpr float WIDTH = 860.0f;
  static constexpr int MAX_PLACES = 30;  // the most a bag or a stash can hold
  static constexpr float COLUMN_WIDTH = 392.0f;

  StashPanel();

  // Moves an item: into the stash (`put`) or out of it.
  std::function<void(int64_t item, bool put)> move;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  // The `stash` event: opens the panel, or only updates it when it is open.
  void open_with(const json& items, int64_t size);
  void set_bag(const json& bag);

  // What the stash holds, for logs: "stash id,id,...".
  std::string describe() const;

  ui::Button* bag_button(int i) const { return bag_.buttons[size_t(i)]; }
  ui::Button* stash_button(int i) const { return stash_.buttons[size_t(i)]; }
  ui::Button* close_button() const { return close_; }
  ui::Label* bag_heading() const { return bag_.heading; }
  ui::Label* stash_heading() const { return stash_.heading; }

  // ---- pure rules, shared with the tests ----
  struct Limits {
    bool put_on, take_on;  // room in the stash for a bag item, room in the bag for a stash item
  };
  static Limits limits(size_t bag, size_t stash, int64_t stash_size);
  // The item's stat text (a rune's name).
  static std::string tooltip(const json& item);

 private:
  struct Column {
    ui::Label *heading = nullptr, *empty = nullptr;
    std::vector<ui::Button*> buttons;
    json items = json::array();
  };
  void refresh() override;
  void build_column(Column& column, ui::Widget& parent, const char* name, bool put);
  // Fills a column; answers whether it held the focus.
  bool fill(Column& column, bool enabled);
  void focus_first();

  Column bag_, stash_;
  int64_t size_ = 30;
  ui::Button* close_ = nullptr;
};

}  // namespace wz
