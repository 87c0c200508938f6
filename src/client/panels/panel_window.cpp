/*
 * Builds the frame that concrete panels fill: a styled window with one vertical column, to which
 * the helpers append a title row, a choice grid and a button row in the order they are called.
 * Opening a visible panel calls the derived refresh(), while opening a hidden one only shows it
 * and leaves the filling to the derived panel, for instance in on_visibility_changed. The cancel
 * handler and the close button both end in close(), which releases the focus before hiding.
 */
#include "client/panels/panel_window.h"

#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_scroll.h"

namespace wz {

PanelWindow::PanelWindow(std::string name, float width, float spacing)
    : ui::Panel(std::move(name)) {
  ui::StyleBox st = Hud::panel_style(0.94f);
  st.margins(18.0f, 14.0f);
  style = st;
  set_min_size({width, 0.0f});
  mouse_filter = ui::MouseFilter::Stop;
  content_ = add<ui::VBox>(spacing);
  content_->alignment = ui::Align::Begin;
  on_cancel = [this] {
    close();
    return true;
  };
}

ui::Label* PanelWindow::title_row(const std::string& title, ui::Label** title_label) {
  auto* head = content_->add<ui::HBox>(12.0f);
  auto* t = PanelKit::text_label(*head, title, 22.0f, Hud::GOLD);
  t->wrap = false;
  t->expand_h = true;
  if (title_label) *title_label = t;
  auto* gold = PanelKit::text_label(*head, "0 Gold", 18.0f, Hud::GOLD);
  gold->wrap = false;
  return gold;
}

// `actions` holds the addresses of the caller's button members, because those buttons are usually
// created after the grid and are still null here. They are read at press time, so the members must
// live as long as the grid.
std::vector<ui::Button*> PanelWindow::choice_grid(const char* name, int columns, size_t count,
                                                  float height, std::function<void(int)> chosen,
                                                  std::vector<ui::Button**> actions) {
  auto* scroll = content_->add<ui::Scroll>(name);
  scroll->set_min_size({0.0f, height});
  auto* grid = scroll->add<ui::Grid>(columns, 8.0f, 8.0f);
  std::vector<ui::Button*> out;
  for (size_t i = 0; i < count; ++i) {
    auto* b = grid->add<ui::Button>("");
    b->expand_h = true;
    b->font_size = 14.0f;
    b->wrap = true;
    b->fit_words = true;
    b->set_min_size({0.0f, 52.0f});
    const int index = int(i);
    b->on_pressed = [this, chosen, index, actions] {
      // Runs before the search below, because choosing refreshes which actions are visible and
      // enabled.
      chosen(index);
      Ui* ui = this->ui();
      if (!ui) return;
      for (ui::Button** a : actions)
        if (*a && (*a)->visible() && !(*a)->disabled()) {
          // Shown as a keyboard or pad focus only when it came from one.
          ui->set_focus(*a, ui->focus_visible());
          return;
        }
    };
    // A button that gains focus and is then pressed calls `chosen` twice with the same index, so
    // the callback must tolerate repeats.
    b->on_focus_entered = [chosen, index] { chosen(index); };
    out.push_back(b);
  }
  return out;
}

ui::HBox* PanelWindow::button_row() {
  auto* row = content_->add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  return row;
}

ui::Button* PanelWindow::close_button_in(ui::HBox& row, const char* name) {
  auto* b = row.add<ui::Button>("Schließen", name);
  b->set_min_size({160.0f, 40.0f});
  b->on_pressed = [this] { close(); };
  return b;
}

void PanelWindow::open() {
  if (visible())
    refresh();
  else
    show();
}

void PanelWindow::close() {
  if (!visible()) return;
  Ui* ui = this->ui();
  // Focus held elsewhere is left alone; only a widget inside this panel loses it.
  if (ui && is_ancestor_of(ui->focus())) ui->clear_focus();
  hide();
}

}  // namespace wz
