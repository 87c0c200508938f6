#pragma once
// The hero: the nine equipment slots around a turning figure, the class line, the base values,
// the attributes and the active bonuses, and the selected slot's detail. It shows the
// equipment of the last `inv` event, the own record and gear look of the snapshots and the
// `look` event; taking a piece off leaves as a signal the game view turns into its remote call,
// and a tapped slot with sockets becomes the bag's target for the next rune.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/panels/character_preview.h"
#include "client/panels/panel_window.h"
#include "core/record.h"
#include "engine/color.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Label;
class TextureView;
class VBox;
}  // namespace ui

class CharacterPanel : public PanelWindow {
 public:
  static constexpr float WIDTH = 940.0f;
  static constexpr float TURN_SPEED = 0.35f;  // radians per second while nobody drags
  static constexpr float DRAG_TURN = 0.012f;  // radians per dragged pixel
  // The slot keys of the two columns around the figure.
  static constexpr const char* LEFT_SLOTS[] = {"head", "shoulders", "armor", "hands"};
  static constexpr const char* RIGHT_SLOTS[] = {"weapon", "trinket", "waist", "legs", "feet"};

  CharacterPanel();

  // ---- signals (the game view connects them) ----
  std::function<void(const std::string& slot)> unequip;
  std::function<void(int64_t item)> socket_target;
  // "Tasche": the panel has closed itself; the bag should open.
  std::function<void()> bag;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  void set_hero(const std::string& name, const std::string& cls, const std::string& sec, int cape,
                bool helm);
  void set_inventory(const json& inv);
  // The own record of a snapshot and the cards of the last inventory; the values are rebuilt
  // only when the level, the maximum life or the number of cards changed.
  void set_state(const json& me, const json& cards);
  void set_gear(const json& gear_look);
  void set_look(int cape, bool helm);
  void select_slot(const std::string& slot);

  // What the preview should show now (the game view renders it into `preview_view`).
  const CharacterPreview::Figure& figure() const { return figure_; }
  void set_preview_texture(unsigned texture, int width, int height);
  bool dragging() const { return dragging_; }
  void update(float dt) override;

  const std::string& selected_slot() const { return slot_; }
  ui::Button* slot_button(const std::string& slot) const;
  ui::Button* unequip_button() const { return unequip_; }
  ui::Button* bag_button() const { return bag_; }
  ui::Button* close_button() const { return close_; }
  ui::Label* class_line() const { return class_line_; }
  ui::Label* detail_title() const { return name_; }
  ui::Label* detail_text() const { return text_; }
  ui::TextureView* preview_view() const { return preview_; }
  int value_rebuilds() const { return rebuilds_; }
  // The value shown in a row of a section ("Leben", "Runenbund", ...), "" when there is none.
  std::string value_of(const std::string& row) const;

  // ---- pure rules, shared with the tests ----
  struct Hero {
    std::string name, cls = "warrior", sec;
    json equip = json::object();
    json me = json::object();
    json cards = json::array();
  };
  struct Row {
    std::string name, note, value;
    Color value_color, note_color;
  };
  struct Section {
    std::string heading;
    std::vector<Row> rows;
  };
  static std::vector<Section> values(const Hero& hero);
  static std::string class_text(const Hero& hero);
  // The slot button's text: "slot label\nitem label" ("leer" for an empty slot).
  static std::string slot_text(const std::string& slot, const json& equip);
  struct Detail {
    std::string title, text;
    Color color;
    bool unequip_on = false;
  };
  static Detail detail(const std::string& slot, const json& equip);

 private:
  void refresh() override;
  void rebuild_values();
  void pick(const std::string& slot);

  Hero hero_;
  CharacterPreview::Figure figure_;
  std::string slot_;
  int level_ = -1, maxhp_ = -1, card_count_ = -1;
  int rebuilds_ = 0;
  bool dragging_ = false;
  ui::Label* hero_name_ = nullptr;
  ui::Label* class_line_ = nullptr;
  std::vector<std::pair<std::string, ui::Button*>> slots_;
  ui::TextureView* preview_ = nullptr;
  ui::VBox* values_ = nullptr;
  std::vector<Section> shown_;
  ui::Label *name_ = nullptr, *text_ = nullptr;
  ui::Button *unequip_ = nullptr, *bag_ = nullptr, *close_ = nullptr;
};

}  // namespace wz
