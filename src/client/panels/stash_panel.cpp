/*
 * Shows bag and stash as two columns of buttons and turns a tap into a move request. Bag and stash
 * events replace the item lists, and refresh() redraws the headings and a fixed pool of buttons
 * from them. A tap changes nothing locally: the item stays where it is until new events bring new
 * lists. The room left on one side decides whether the buttons of the other side are enabled.
 */
#include "client/panels/stash_panel.h"

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/inventory_panel.h"
#include "client/panels/panel_kit.h"
#include "client/rules_color.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_scroll.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::DIM;
using PanelKit::format;
using PanelKit::text_label;

}  // namespace

StashPanel::StashPanel() : PanelWindow("stash_panel", WIDTH, 10.0f) {
  ui::VBox* box = content();
  auto* title = text_label(*box, "Lagertruhe", 22.0f, Hud::GOLD);
  title->wrap = false;
  text_label(*box,
             "Tippe einen Gegenstand an, um ihn ins Lager zu legen oder wieder herauszunehmen.",
             14.0f, DIM);
  auto* columns = box->add<ui::HBox>(16.0f);
  // The last argument is the direction of a tap: bag items are put in, stash items are taken out.
  build_column(bag_, *columns, "stash_bag", true);
  build_column(stash_, *columns, "stash_items", false);

  auto* row = box->add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  close_ = row->add<ui::Button>("Schließen", "stash_close");
  close_->set_min_size({180.0f, 40.0f});
  close_->on_pressed = [this] { close(); };

  // Redraws and places the focus when the panel becomes visible. The handler is set before hide()
  // below, so it has to return early while the panel is not visible.
  on_visibility_changed = [this] {
    if (!visible()) return;
    refresh();
    focus_first();
  };
  hide();
  refresh();
}

// Creates all MAX_PLACES buttons once; fill() later shows as many as there are items. The column
// is captured by reference in the handlers, so it must be a member such as bag_ or stash_, not a
// temporary.
void StashPanel::build_column(Column& column, ui::Widget& parent, const char* name, bool put) {
  auto* col = parent.add<ui::VBox>(6.0f);
  col->expand_h = true;
  // Both sides equally wide, whatever they hold.
  col->set_min_size({COLUMN_WIDTH, 0.0f});
  column.heading = text_label(*col, "", 17.0f, Hud::GOLD);
  column.heading->wrap = false;
  column.empty = text_label(*col, put ? "Die Tasche ist leer." : "Das Lager ist leer.", 14.0f, DIM);
  auto* scroll = col->add<ui::Scroll>(name);
  scroll->set_min_size({0.0f, 330.0f});
  auto* grid = scroll->add<ui::Grid>(COLUMNS, 6.0f, 6.0f);
  for (int i = 0; i < MAX_PLACES; ++i) {
    auto* b = grid->add<ui::Button>("");
    b->expand_h = true;
    b->wrap = true;
    b->fit_words = true;
    b->font_size = 13.0f;
    b->set_min_size({120.0f, 48.0f});
    // Looks the item up by its place at the time of the press, so the handler stays valid when the
    // list changes. The bounds check covers a place that has no item any more.
    b->on_pressed = [this, &column, i, put] {
      if (i >= int(column.items.size()) || !move) return;
      move(get_int(column.items[size_t(i)], "id", -1), put);
    };
    column.buttons.push_back(b);
  }
}

void StashPanel::subscribe(EventBus& bus) {
  bus.on<EventType::inv>([this](auto e) { set_bag(e.list(EventKey::bag)); });
  bus.on<EventType::stash>([this](auto e) {
    open_with(e.list(EventKey::items), e.integer(EventKey::size, GameData::HOME_STASH_SIZE));
  });
}

void StashPanel::connect(Game& game) {
  move = [&game](int64_t item, bool put) { game.stash_move_requested(item, put); };
}

// A value that is not an array counts as an empty stash. The size is limited to the number of
// buttons: 45 becomes 30 and a negative size becomes 0, which leaves no room to put anything in.
void StashPanel::open_with(const json& items, int64_t size) {
  stash_.items = items.is_array() ? items : json::array();
  size_ = std::clamp<int64_t>(size, 0, MAX_PLACES);
  open();
}

// Runs for each inventory event, also while the panel is hidden, so the bag is already current
// when the stash opens.
void StashPanel::set_bag(const json& bag) {
  bag_.items = bag.is_array() ? bag : json::array();
  refresh();
}

// Items beyond the last button are not drawn, and buttons beyond the last item are hidden. The
// focus is noted before a button is hidden, so the caller learns of it even when the focused place
// has just become empty.
bool StashPanel::fill(Column& column, bool enabled) {
  Ui* ui = this->ui();
  bool focused = false;
  column.empty->set_visible(column.items.empty());
  for (size_t i = 0; i < column.buttons.size(); ++i) {
    ui::Button* b = column.buttons[i];
    if (ui && ui->focus() == b) focused = true;
    if (i >= column.items.size()) {
      b->hide();
      continue;
    }
    const json& item = column.items[i];
    const Color c = rules_color(Loot::color(item));
    b->show();
    b->set_text(InventoryPanel::label(item));
    b->tooltip = tooltip(item);
    b->text_color = c;
    b->text_hover_color = c;
    b->style_normal = InventoryPanel::place_style(item, false);
    b->set_disabled(!enabled);
  }
  return focused;
}

// The enabled flags cross over: bag buttons depend on room in the stash, stash buttons on room in
// the bag. Both columns are filled before the focus moves, since the target must already have its
// new disabled state.
void StashPanel::refresh() {
  const Limits l = limits(bag_.items.size(), stash_.items.size(), size_);
  bag_.heading->set_text(format("Tasche %d/%d", int(bag_.items.size()), GameData::BAG_SIZE));
  stash_.heading->set_text(format("Lager %d/%d", int(stash_.items.size()), int(size_)));
  const bool bag_focus = fill(bag_, l.put_on);
  const bool stash_focus = fill(stash_, l.take_on);
  // The focused column's buttons were refilled: its first one (or closing) takes the focus.
  auto refocus = [this](Column& column) {
    // The list is tested as well as the button, because fill() hides an unused button without
    // updating its disabled state.
    if (!column.items.empty() && !column.buttons.front()->disabled())
      column.buttons.front()->grab_focus();
    else
      close_->grab_focus();
  };
  if (!visible()) return;
  if (bag_focus) refocus(bag_);
  if (stash_focus) refocus(stash_);
}

// The separator starts as a space and turns into a comma after the first id: items 4 and 7 give
// "stash 4,7", an empty stash gives just "stash".
std::string StashPanel::describe() const {
  std::string out = "stash";
  const char* sep = " ";
  for (const json& it : stash_.items) {
    out += sep + std::to_string(get_int(it, "id", -1));
    sep = ",";
  }
  return out;
}

// Prefers the bag, then the stash. One look at the front button is enough, as all shown buttons of
// a column share the same enabled state.
void StashPanel::focus_first() {
  for (Column* column : {&bag_, &stash_})
    if (!column->items.empty() && !column->buttons.front()->disabled()) {
      column->buttons.front()->grab_focus();
      return;
    }
  close_->grab_focus();
}

// ---- rules ----

StashPanel::Limits StashPanel::limits(size_t bag, size_t stash, int64_t stash_size) {
  // Both tests are strict: 29 items in a stash of 30 leave room for one more, 30 do not.
  return {int64_t(stash) < stash_size, int(bag) < GameData::BAG_SIZE};
}

std::string StashPanel::tooltip(const json& item) {
  return Loot::is_rune(item) ? Loot::item_name(item) : Loot::stats_text(item);
}

}  // namespace wz
