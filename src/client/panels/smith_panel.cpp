/*
 * Lists the hero's worn and carried equipment and runes, and offers the smith's services for the
 * selected one as signals carrying its id. An `inv` event replaces the stored bag, equipment and
 * gold, repairs the selection if its item is gone and redraws. The selection is kept as an item
 * id, because list positions shift with each change of inventory; refresh() rebuilds ids_, which
 * translates a grid button back into an id. What each service costs and whether it is allowed is
 * worked out in detail(), and refresh() copies the result onto the widgets.
 */
#include "client/panels/smith_panel.h"

#include <cmath>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/inventory_panel.h"
#include "client/panels/panel_kit.h"
#include "client/rules_color.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::choice_style;
using PanelKit::DIM;
using PanelKit::format;
using PanelKit::TEXT;
using PanelKit::text_label;

constexpr const char* SMITH_LINE =
    "\u201eZeig her. Runen löse ich heraus oder wandle sie, in gutes Metall schlage ich Sockel, "
    "und mit Glück und Glut veredle ich es.\u201c";

// Both a missing item and an item without an id give -1, the value selected_ uses for no
// selection.
int64_t id_of(const json* item) {
  return item ? get_int(*item, "id", -1) : -1;
}

}  // namespace

SmithPanel::SmithPanel() : PanelWindow("smith_panel", WIDTH, 10.0f) {
  ui::VBox* box = content();

  gold_label_ = title_row("Schmiede", &title_);
  text_label(*box, SMITH_LINE, 14.0f, DIM);

  item_buttons_ = choice_grid("smith_items", COLUMNS, MAX_ITEMS, 200.0f,
                              [this](int i) {
                                // ids_ has one entry per filled button, so an index beyond it
                                // belongs to a hidden button and is ignored.
                                if (i < int(ids_.size())) select(ids_[size_t(i)]);
                              },
                              {&upgrade_, &unsocket_, &socket_, &shift_});

  name_ = text_label(*box, "", 18.0f, Hud::GOLD);
  text_ = text_label(*box, "", 15.0f, TEXT);
  // The minimum height keeps the buttons below from jumping when texts of different length are
  // selected.
  text_->set_min_size({0.0f, 66.0f});
  auto button = [](ui::HBox& row, const char* label, const char* key, float width) {
    auto* b = row.add<ui::Button>(label, key);
    b->set_min_size({width, 40.0f});
    return b;
  };
  auto* services = box->add<ui::HBox>(10.0f);
  services->alignment = ui::Align::Center;
  upgrade_ = button(*services, "Veredeln", "smith_upgrade", 200.0f);
  unsocket_ = button(*services, "Runen lösen", "smith_unsocket", 200.0f);
  socket_ = button(*services, "Sockel schlagen", "smith_socket", 220.0f);
  shift_ = button(*services, "Wandeln", "smith_shift", 280.0f);
  auto* row = box->add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  craft_ = button(*row, "Handwerk", "smith_craft", 180.0f);
  close_ = button(*row, "Schließen", "smith_close", 180.0f);

  // Each handler refers to the signal member itself, not to a copy, so functions assigned later by
  // connect() are the ones called. The id is likewise read at the press, not when the handler is
  // made.
  auto request = [this](std::function<void(int64_t)>& signal) {
    return [this, &signal] {
      if (signal && selected_ >= 0) signal(selected_);
    };
  };
  upgrade_->on_pressed = request(upgrade);
  unsocket_->on_pressed = request(unsocket);
  socket_->on_pressed = request(add_socket);
  shift_->on_pressed = request(shift);
  // Closing first releases this panel's focus before the signal runs. connect() does not set
  // `crafting`, so until someone else assigns it the button only closes the panel.
  craft_->on_pressed = [this] {
    close();
    if (crafting) crafting();
  };
  close_->on_pressed = [this] { close(); };

  on_visibility_changed = [this] {
    if (!visible()) return;
    // Each opening from hidden starts at the first item; calling open() while the panel shows only
    // refreshes and keeps the selection.
    const std::vector<const json*> list = items(bag_, equip_);
    selected_ = list.empty() ? -1 : id_of(list.front());
    // Must run before the test below, because it fills ids_. Focusing the first button then calls
    // select() with the id already selected, which does nothing.
    refresh();
    if (ids_.empty())
      close_->grab_focus();
    else
      item_buttons_.front()->grab_focus();
  };
  title_->set_text("Schmiede \u2013 " + std::string(GameData::SMITH_NAME));
  hide();
  refresh();
}

void SmithPanel::subscribe(EventBus& bus) {
  bus.on(EventType::inv, [this](const json& e) { set_inventory(e); });
  bus.on<EventType::smith>([this](auto e) {
    const std::string name = e.text(EventKey::name);
    // An event without a name falls back to the default smith, so the title does not keep the name
    // of one visited earlier.
    open_at(name.empty() ? std::string(GameData::SMITH_NAME) : name);
  });
}

void SmithPanel::connect(Game& game) {
  upgrade = [&game](int64_t id) { game.upgrade_requested(id); };
  unsocket = [&game](int64_t id) { game.unsocket_requested(id); };
  add_socket = [&game](int64_t id) { game.add_socket_requested(id); };
  shift = [&game](int64_t id) { game.shift_requested(id); };
}

void SmithPanel::open_at(const std::string& smith_name) {
  title_->set_text("Schmiede \u2013 " + smith_name);
  open();
}

void SmithPanel::set_inventory(const json& inv) {
  const json& bag = get_field(inv, EventKey::bag);
  // These assignments replace the records that items() points into, so pointers obtained earlier
  // must not be used after them.
  bag_ = bag.is_array() ? bag : json::array();
  const json& equip = get_field(inv, EventKey::equip);
  equip_ = equip.is_object() ? equip : json::object();
  gold_ = get_int(inv, EventKey::gold, 0);
  // The selection follows its item across upgrades; when it is gone (socketed, sold) the first
  // item takes its place.
  if (!find(selected_)) {
    const std::vector<const json*> list = items(bag_, equip_);
    selected_ = list.empty() ? -1 : id_of(list.front());
  }
  refresh();
}

void SmithPanel::select(int64_t id) {
  if (id == selected_ || !find(id)) return;
  selected_ = id;
  refresh();
}

const json* SmithPanel::find(int64_t id) const {
  // Rejecting negative ids keeps -1 from matching an item that has no id.
  if (id < 0) return nullptr;
  for (const json* it : items(bag_, equip_))
    if (id_of(it) == id) return it;
  return nullptr;
}

void SmithPanel::refresh() {
  gold_label_->set_text(format("%lld Gold", static_cast<long long>(gold_)));
  const std::vector<const json*> list = items(bag_, equip_);
  ids_.clear();
  for (size_t i = 0; i < item_buttons_.size(); ++i) {
    ui::Button* b = item_buttons_[i];
    // Buttons past the end of the list are hidden and add nothing to ids_, so position i in ids_
    // stays the item on button i.
    if (i >= list.size()) {
      b->hide();
      continue;
    }
    const json& item = *list[i];
    ids_.push_back(id_of(&item));
    const Color c = rules_color(Loot::color(item));
    b->show();
    b->set_text(InventoryPanel::label(item));
    b->text_color = c;
    b->text_hover_color = c;
    // The id was pushed just above, so back() is this button's item; its frame turns gold when it
    // is the selected one.
    b->style_normal = choice_style(c, ids_.back() == selected_);
  }
  const Detail d = detail(find(selected_), gold_);
  name_->set_text(d.title);
  name_->color = d.color;
  text_->set_text(d.text);
  const bool any = !list.empty();
  // Runes and equipment use different services: a rune shows only shift_, equipment shows the
  // other three.
  upgrade_->set_visible(!d.rune);
  unsocket_->set_visible(!d.rune);
  socket_->set_visible(!d.rune);
  shift_->set_visible(d.rune && any);
  upgrade_->set_text(d.upgrade);
  unsocket_->set_text(d.unsocket);
  socket_->set_text(d.socket);
  shift_->set_text(d.shift);
  upgrade_->set_disabled(!d.upgrade_on);
  unsocket_->set_disabled(!d.unsocket_on);
  socket_->set_disabled(!d.socket_on);
  shift_->set_disabled(!d.shift_on);
}

// ---- rules ----

std::vector<const json*> SmithPanel::items(const json& bag, const json& equip) {
  // The order is worn pieces by slot, then carried equipment, then runes, which takes two passes
  // over the bag. The first entry is also the default selection. The results point into `bag` and
  // `equip`, so neither may be a temporary or change while the list is in use.
  std::vector<const json*> out;
  if (equip.is_object())
    for (const GameData::Slot& s : GameData::SLOTS) {
      const json& it = get_field(equip, s.key);
      if (Loot::is_item(it) && !Loot::is_rune(it)) out.push_back(&it);
    }
  if (!bag.is_array()) return out;
  for (const json& it : bag)
    if (Loot::is_item(it) && !Loot::is_rune(it)) out.push_back(&it);
  for (const json& it : bag)
    if (Loot::is_rune(it)) out.push_back(&it);
  return out;
}

std::string SmithPanel::upgrade_line(const json& item) {
  // A negative cost is the sign that no further upgrade exists; there is no chance to show then.
  if (Loot::upgrade_cost(item) < 0) return "Höchste Veredelung erreicht.";
  // Rounding rather than truncating matters: 0.29 times 100 lands just below 29 in floating point
  // and would be shown as 28.
  const int chance = int(std::lround(Loot::upgrade_chance(item) * 100.0));
  const int64_t ember = get_int(item, "ember", 0);
  // Each point of `ember` is shown as ten percent, so 2 gives "+20%"; at zero the bracket is left
  // out.
  const std::string glow =
      ember > 0 ? format(" (Schmiedeglut +%lld%%)", static_cast<long long>(ember * 10)) : "";
  // The warning starts exactly at UPGRADE_SAFE_BELOW; one level lower it is still absent.
  const bool risky = get_int(item, "up", 0) >= GameData::UPGRADE_SAFE_BELOW;
  return format("Nächste Stufe: %d%% Erfolg%s%s", chance, glow.c_str(),
                risky ? ", Fehlschlag kostet eine Stufe" : "");
}

SmithPanel::Detail SmithPanel::detail(const json* item, int64_t gold) {
  Detail d;
  d.color = Hud::GOLD;
  // Returns with the service fields untouched at their defaults, so only the title, colour and
  // hint are set here.
  if (!item || !Loot::is_item(*item)) {
    d.title = "Keine Ausrüstung.";
    d.text = "Bring Waffen, Rüstung, Schmuck oder Runen mit.";
    return d;
  }
  d.title = Loot::item_name(*item);
  d.color = rules_color(Loot::color(*item));
  if (Loot::is_rune(*item)) {
    // Tells refresh() which set of buttons to show. The rune branch returns early and fills only
    // the shift service.
    d.rune = true;
    const std::string_view next = Loot::shift_kind(get_text(*item, "rune"));
    const int tier = int(get_int(*item, "tier", 0));
    const int k = GameData::rune_index(next);
    // A kind missing from the rune table is shown by its raw key, which also avoids indexing with
    // -1.
    const std::string next_name(k < 0 ? next : GameData::RUNES[size_t(k)].name);
    d.text = Loot::stats_text(*item) +
             format(
                 "\nWandeln ergibt: %s (gleiche Stufe). Gleiche Runen in allen Teilen wecken "
                 "Runenklang und Runenbund.",
                 Loot::rune_name(next, tier).c_str());
    const int cost = Loot::shift_cost(*item);
    d.shift = format("Wandeln zu %s (%d Gold)", next_name.c_str(), cost);
    // A negative cost disables the button however much gold there is; otherwise gold equal to the
    // cost is enough.
    d.shift_on = cost >= 0 && gold >= cost;
    return d;
  }
  const int sockets = Loot::sockets(*item);
  d.text = Loot::stats_text(*item) + "\n" +
           (sockets > 0 ? Loot::sockets_text(*item) : std::string("Noch keine Sockel.")) + "\n" +
           upgrade_line(*item);
  const int up = Loot::upgrade_cost(*item);
  // With a cost of 80, the label reads "Veredeln (80 Gold)" and 80 gold enables it, while 79
  // leaves it disabled. A negative cost gives the maximum label and stays disabled.
  d.upgrade = up < 0 ? "Veredeln: Maximum" : format("Veredeln (%d Gold)", up);
  d.upgrade_on = up >= 0 && gold >= up;
  // More sockets than free ones means at least one rune is set: 3 sockets with 1 free hold 2
  // runes. Without runes the label drops the price and the button is disabled regardless of gold.
  const bool runes = sockets > Loot::free_sockets(*item);
  const int out = Loot::unsocket_cost(*item);
  d.unsocket = runes ? format("Runen lösen (%d Gold)", out) : "Runen lösen";
  d.unsocket_on = runes && gold >= out;
  const int extra = Loot::extra_socket_cost(*item);
  // Uses the same convention as upgrading: a negative cost means no socket can be added.
  d.socket = extra < 0 ? "Sockel: Maximum" : format("Sockel schlagen (%d Gold)", extra);
  d.socket_on = extra >= 0 && gold >= extra;
  return d;
}

}  // namespace wz
