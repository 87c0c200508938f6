#pragma once
// What every panel window shares: the HUD's panel look at a fixed least width, a column of
// content, Escape (B) closing it, and closing giving the focus back to the game.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui_panel.h"

namespace wz {
namespace ui {
class Button;
class HBox;
class Label;
class VBox;
}  // namespace ui

class PanelWindow : public ui::Panel {
 public:
  PanelWindow(std::string name, float width, float spacing);
  // Shows the panel, or refreshes it when it is open already.
  void open();
  void close();

 protected:
  ui::VBox* content() const { return content_; }
  // The title on the left and a gold figure on the right; returns the figure's label (and the
  // title's, when asked).
  ui::Label* title_row(const std::string& title, ui::Label** title_label = nullptr);
  // A scrolling grid of `count` choice buttons of this least height; pressing or focusing one
  // calls `chosen` with its index. Pressing one also hands the focus to the first of `actions`
  // that can be pressed, so that a pad walks from a choice to its action without passing (and
  // choosing) the rows below.
  std::vector<ui::Button*> choice_grid(const char* name, int columns, size_t count, float height,
                                       std::function<void(int)> chosen,
                                       std::vector<ui::Button**> actions = {});
  // A centred row of buttons at the panel's foot.
  ui::HBox* button_row();
  // "Schließen" in such a row: it closes the panel.
  ui::Button* close_button_in(ui::HBox& row, const char* name);
  virtual void refresh() = 0;

 private:
  ui::VBox* content_ = nullptr;
};

}  // namespace wz
