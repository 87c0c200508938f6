#pragma once
// The bag: the thirty bag places with the improvement mark, the gold, materials and equipment
// bonus, the selected item's detail with its comparison against the worn piece, and the
// buttons to equip or take off, socket, fuse and sell. Like every panel it only shows what the
// last `inv` event said; each request leaves as a signal the game view turns into its remote
// call, and the server's answer comes back as a new `inv` event.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "engine/color.h"
#include "client/panels/panel_window.h"
#include "engine/ui_style.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Label;
}  // namespace ui

class InventoryPanel : public PanelWindow {
 public:
  static constexpr int PLACES = 30;
  static constexpr int COLUMNS = 6;
  static constexpr float WIDTH = 860.0f;
  static constexpr float PLACE_WIDTH = 130.0f;
  static constexpr Color UP_MARK{0.35f, 0.95f, 0.4f};

  InventoryPanel();

  // ---- signals (the game view connects them to its requests) ----
  std::function<void(int64_t item)> equip, sell, fuse;
  std::function<void(const std::string& slot)> unequip;
  std::function<void(int64_t target, int64_t rune)> socket;
  std::function<void()> character;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  void set_class(const std::string& cls);
  // The last `inv` event: bag, equip, gold, mats, gskill.
  void set_inventory(const json& inv);
  // The first bag item, else the worn weapon.
  void select_first();
  void select(int64_t id);
  void set_socket_target(int64_t id) { socket_target_ = id; }

  // What the panel holds, for logs: "gold %d bag id,id,... equip slot:id,...".
  std::string describe() const;

  int64_t selected() const { return selected_; }
  ui::Button* place(int i) const { return places_[size_t(i)]; }
  ui::Label* mark(int i) const { return marks_[size_t(i)]; }
  ui::Button* action_button() const { return action_; }
  ui::Button* fuse_button() const { return fuse_; }
  ui::Button* sell_button() const { return sell_; }
  ui::Button* close_button() const { return close_; }
  ui::Label* detail_title() const { return name_; }
  ui::Label* detail_text() const { return text_; }

  // ---- pure rules, shared with the tests ----
  // The item name, then for an item with sockets a blank and one "●" per rune, "○" per free one.
  static std::string label(const json& item);
  // The place style: the item's colour, a muted frame for an empty place, gold when chosen.
  static ui::StyleBox place_style(const json& item, bool chosen);
  // What the detail shows and allows for one item (bag or worn) of this hero.
  struct Detail {
    std::string title;
    Color color;
    std::string text;
    std::string action;  // "Anlegen", "Ablegen" or "Einsetzen"
    bool action_on = false;
    bool fuse_shown = false, fuse_on = false;
    std::string fuse;
    bool sell_on = false;
  };
  struct Hero {
    std::string cls = "warrior";
    json bag = json::array();
    json equip = json::object();
  };
  // `worn_slot` is the slot key when the item is worn, else empty; `target` the socket target
  // for a rune (null for none).
  static Detail detail(const json* item, const std::string& worn_slot, const Hero& hero,
                       const json* target);
  // The socket target of a rune: the remembered item while it has a free socket, else the
  // first worn piece with one, in the order that suits the rune's kind.
  static const json* socket_target(const json& rune, int64_t remembered, const Hero& hero);
  static std::string bonus_line(const json& equip, const std::string& cls);

 private:
  void refresh() override;
  // The selected record and, when worn, its slot key.
  const json* find(int64_t id, std::string* slot) const;

  Hero hero_;
  int64_t gold_ = 0, gskill_ = 0;  // gathering points
  json mats_ = json::object();
  int64_t selected_ = -1;
  int64_t socket_target_ = -1;
  ui::Label *gold_label_ = nullptr, *mats_label_ = nullptr, *bonus_label_ = nullptr;
  std::vector<ui::Button*> places_;
  std::vector<ui::Label*> marks_;
  ui::Label *name_ = nullptr, *text_ = nullptr;
  ui::Button *action_ = nullptr, *fuse_ = nullptr, *sell_ = nullptr, *char_ = nullptr,
             *close_ = nullptr;
};

}  // namespace wz
