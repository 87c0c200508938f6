#pragma once
// The tailor's window: eight cape colours as swatches, the helm switch, what the change costs
// and "Übernehmen". Opening takes the hero's look from the `tailor` event without counting it
// as a change; the choice leaves as the `apply` signal, which the game view sends as the tailor's
// chat command. The server answers with the `look` event, a notice and a new `inv` event.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "engine/color.h"
#include "client/panels/panel_window.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Label;
class Toggle;
}  // namespace ui

class TailorPanel : public PanelWindow {
 public:
  static constexpr float WIDTH = 580.0f;
  static constexpr int COLUMNS = 4;
  // Swatch 0 keeps the class's own cape: a neutral brown stands for it.
  static constexpr Color OWN_CAPE{0.42f, 0.3f, 0.2f};

  TailorPanel();

  std::function<void(int cape, bool helm)> apply;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  void open_look(int cape, bool helm, int64_t gold);
  void choose(int cape);
  void set_helm(bool on);
  void set_gold(int64_t gold);

  int cape() const { return cape_; }
  bool helm() const { return helm_; }
  ui::Button* swatch(int index) const { return swatches_[size_t(index)]; }
  ui::Toggle* helm_switch() const { return helm_switch_; }
  ui::Button* apply_button() const { return apply_; }
  ui::Button* close_button() const { return close_; }
  ui::Label* info_label() const { return info_; }

  // ---- pure rules, shared with the tests ----
  static int cost(int cape, int cape_at_open);
  static bool can_apply(int cape, bool helm, int cape_at_open, bool helm_at_open, int64_t gold);
  static std::string info_text(int cape, bool helm, int cape_at_open, bool helm_at_open,
                               int64_t gold);
  static Color swatch_color(int index);
  // White on dark swatches (and the class's own), near-black on light ones.
  static Color swatch_text_color(int index);

 private:
  void refresh() override;

  int cape_ = 0, cape_open_ = 0;
  bool helm_ = true, helm_open_ = true;
  int64_t gold_ = 0;
  ui::Label* gold_label_ = nullptr;
  std::vector<ui::Button*> swatches_;
  ui::Toggle* helm_switch_ = nullptr;
  ui::Label* info_ = nullptr;
  ui::Button *apply_ = nullptr, *close_ = nullptr;
};

}  // namespace wz
