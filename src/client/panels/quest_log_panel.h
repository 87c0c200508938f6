#pragma once
// The quest book: in one scrolling text the current quest of the chain, the day's and the week's
// tasks from the notice boards, and the quests done. It is rebuilt when it opens and when new
// task rows arrive while it shows (every `inv` event), not on every snapshot, and sends nothing.
#include <functional>
#include <string>
#include <vector>

#include "core/record.h"
#include "client/hud/hud.h"
#include "client/panels/panel_window.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class RichText;
class Scroll;
}  // namespace ui

class QuestLogPanel : public PanelWindow {
 public:
  static constexpr float WIDTH = 620.0f;
  static constexpr float TEXT_HEIGHT = 420.0f;
  static constexpr Color DONE{0.6f, 1.0f, 0.6f};
  static constexpr Color NOTE{0.7f, 0.7f, 0.7f};
  static constexpr Color FINISHED{0.62f, 0.8f, 0.62f};

  QuestLogPanel();

  // The own record of the latest snapshot, read when the text is rebuilt.
  std::function<json()> own;

  void subscribe(EventBus& bus);
  void connect(Game& game);
  void set_daily(const json& daily, const json& weekly);

  ui::RichText* text() const { return text_; }
  ui::Scroll* scroll() const { return scroll_; }
  ui::Button* close_button() const { return close_; }

  // ---- pure rules, shared with the tests ----
  // The text's lines; an empty line separates two sections.
  static std::vector<Hud::Line> lines(const json& me, const json& daily, const json& weekly);

 private:
  void refresh() override;

  json daily_ = json::object(), weekly_ = json::object();
  ui::Scroll* scroll_ = nullptr;
  ui::RichText* text_ = nullptr;
  ui::Button* close_ = nullptr;
};

}  // namespace wz
