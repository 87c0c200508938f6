#pragma once
// The smith: the hero's worn gear, bag gear and runes, the selected piece's upgrade chance,
// sockets and runes, and the four services - upgrading, taking the runes out, adding a socket
// and shifting a rune's kind - plus the way to crafting. It only shows what the last `inv`
// event said; every service leaves as a signal the game view turns into its remote call or chat
// command, and the server's answer comes back as a notice and a new `inv` event.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/panels/panel_window.h"
#include "core/record.h"
#include "engine/color.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Label;
}  // namespace ui

class SmithPanel : public PanelWindow {
 public:
  static constexpr int COLUMNS = 4;
  // Every worn slot and every bag place.
  static constexpr int MAX_ITEMS = 39;
  static constexpr float WIDTH = 760.0f;

  SmithPanel();

  // ---- signals (the game view connects them to its requests) ----
  std::function<void(int64_t item)> upgrade, unsocket, add_socket, shift;
  // "Handwerk": the panel has closed itself; the crafting panel should open.
  std::function<void()> crafting;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  // Opens titled with the smith's name, the first item selected and focused.
  void open_at(const std::string& smith_name);
  // The last `inv` event: bag, equip, gold.
  void set_inventory(const json& inv);
  void select(int64_t id);

  int64_t selected() const { return selected_; }
  const std::vector<int64_t>& shown_ids() const { return ids_; }
  ui::Button* item_button(int i) const { return item_buttons_[size_t(i)]; }
  ui::Button* upgrade_button() const { return upgrade_; }
  ui::Button* unsocket_button() const { return unsocket_; }
  ui::Button* socket_button() const { return socket_; }
  ui::Button* shift_button() const { return shift_; }
  ui::Button* craft_button() const { return craft_; }
  ui::Button* close_button() const { return close_; }
  ui::Label* title() const { return title_; }
  ui::Label* detail_title() const { return name_; }
  ui::Label* detail_text() const { return text_; }

  // ---- pure rules, shared with the tests ----
  // What the smith lists: the worn items in slot order, then the bag's gear, then its runes.
  static std::vector<const json*> items(const json& bag, const json& equip);
  // The third line of a piece's detail: the next level's chance, ember and loss warning.
  static std::string upgrade_line(const json& item);
  struct Detail {
    std::string title, text;
    Color color;
    bool rune = false;  // only the shift button shows
    std::string upgrade = "Veredeln", unsocket = "Runen lösen", socket = "Sockel schlagen",
                shift = "Wandeln";
    bool upgrade_on = false, unsocket_on = false, socket_on = false, shift_on = false;
  };
  static Detail detail(const json* item, int64_t gold);

 private:
  void refresh() override;
  const json* find(int64_t id) const;

  json bag_ = json::array(), equip_ = json::object();
  int64_t gold_ = 0;
  int64_t selected_ = -1;
  std::vector<int64_t> ids_;  // the item of each shown button
  ui::Label *title_ = nullptr, *gold_label_ = nullptr;
  std::vector<ui::Button*> item_buttons_;
  ui::Label *name_ = nullptr, *text_ = nullptr;
  ui::Button *upgrade_ = nullptr, *unsocket_ = nullptr, *socket_ = nullptr, *shift_ = nullptr,
             *craft_ = nullptr, *close_ = nullptr;
};

}  // namespace wz
