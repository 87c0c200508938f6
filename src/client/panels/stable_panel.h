#pragma once
// The general offer window: a title, a text and a purchase button, or - in its choices form - a
// grid of choice buttons. It serves the stable master's horse, the house for sale at the door
// and the trainer's dialog of learning and placing his skill. Every button leaves as the chat
// command it carries (the `send` signal, which the game view sends); pressing one sends and then
// closes the window. The server answers with a notice, a new `inv` event and, at the trainer, a
// fresh `trainer` event that opens the dialog again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "client/panels/panel_window.h"

namespace wz {

class EventBus;
class Game;
namespace ui {
class Button;
class Grid;
class Label;
}  // namespace ui

class StablePanel : public PanelWindow {
 public:
  static constexpr float WIDTH = 560.0f;
  static constexpr int CHOICE_COLUMNS = 2;
  static constexpr float CHOICE_WIDTH = 250.0f;

  struct Choice {
    std::string label, command;
    bool enabled = true;
    bool operator==(const Choice&) const = default;
  };
  // What one opening shows: the main button is left out when its label is empty.
  struct Offer {
    std::string title, text, label, command;
    bool enabled = false;
    std::vector<Choice> choices;
  };

  StablePanel();

  std::function<void(const std::string& command)> send;

  void subscribe(EventBus& bus);
  void connect(Game& game);

  void open_horse(bool owned, int64_t price, int64_t gold, bool level_ok);
  void open_house(int64_t price, int64_t gold, bool level_ok);
  void open_offer(const std::string& title, const std::string& text, const std::string& label,
                  const std::string& command, bool enabled);
  void open_choices(const std::string& title, const std::string& text,
                    const std::vector<Choice>& choices);
  // The trainer's event for a hero of this class and secondary class.
  void open_trainer(const json& e, std::string_view cls, std::string_view sec);

  ui::Label* title_label() const { return title_; }
  ui::Label* text_label() const { return text_; }
  ui::Button* main_button() const { return main_; }
  ui::Button* close_button() const { return close_; }
  const std::vector<ui::Button*>& choice_buttons() const { return choice_buttons_; }
  const std::string& command() const { return offer_.command; }

  // ---- pure rules, shared with the tests ----
  static Offer horse_offer(bool owned, int64_t price, int64_t gold, bool level_ok);
  static Offer house_offer(int64_t price, int64_t gold, bool level_ok);
  // The trainer's paragraphs and choices for his event (skill, lvl, price, level, gold,
  // learned, swaps).
  static Offer trainer_offer(const json& e, std::string_view cls, std::string_view sec);

 private:
  void show_offer(Offer offer);
  void pick(const std::string& command);
  void refresh() override {}

  Offer offer_;
  ui::Label *title_ = nullptr, *text_ = nullptr;
  ui::Grid* grid_ = nullptr;
  std::vector<ui::Button*> choice_buttons_;
  ui::Button *main_ = nullptr, *close_ = nullptr;
  const Game* game_ = nullptr;
};

}  // namespace wz
