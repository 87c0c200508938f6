/*
 * Shows the bag as a fixed grid with one selected item and the actions it allows. Each inventory
 * event replaces the stored bag, equipment, gold and materials, drops a selection whose item is
 * gone, and redraws through refresh. The selection is kept as an item id, so it survives a changed
 * order in the bag, and find looks it up again whenever it is needed. The action buttons only call
 * signals and leave the stored items untouched. A second id remembers the last selected item with
 * sockets, which socket_target prefers when a rune is to be set.
 */
#include "client/panels/inventory_panel.h"

#include <algorithm>
#include <array>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/craft_panel.h"
#include "client/panels/panel_kit.h"
#include "client/rules_color.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/game_data_services.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::format;
using PanelKit::TEXT;
using PanelKit::text_label;

constexpr const char* NO_SOCKET =
    "Kein freier Sockel: Ausrüstung mit Sockel anlegen (grün 1, blau 2, lila 3) oder bei der "
    "Schmiedin Sockel schlagen.";

std::string text(std::string_view v) {
  return std::string(v);
}

// The worn slots searched for a rune's socket, by the rune's kind.
std::array<std::string_view, 3> kind_order(std::string_view kind) {
  // A kind other than life or mind, including an empty one, starts with the weapon. Slots beyond
  // these three are tried later by socket_target.
  if (kind == "life") return {"armor", "trinket", "weapon"};
  if (kind == "mind") return {"trinket", "armor", "weapon"};
  return {"weapon", "trinket", "armor"};
}

// Searches either a bag array or an equipment object keyed by slot. Negative ids are refused up
// front because an item without an id reads as -1 and would otherwise match. The result points
// into the list, so it must not be kept once the list is replaced.
const json* by_id(const json& list, int64_t id) {
  if (id < 0) return nullptr;
  if (list.is_array()) {
    for (const json& it : list)
      if (it.is_object() && get_int(it, "id", -1) == id) return &it;
  } else if (list.is_object()) {
    for (const auto& [slot, it] : list.items())
      if (it.is_object() && get_int(it, "id", -1) == id) return &it;
  }
  return nullptr;
}

}  // namespace

InventoryPanel::InventoryPanel() : PanelWindow("inventory_panel", WIDTH, 8.0f) {
  ui::VBox* box = content();

  gold_label_ = title_row("Tasche");
  mats_label_ = text_label(*box, "", 14.0f, TEXT);
  bonus_label_ = text_label(*box, "", 14.0f, TEXT);

  auto* grid = box->add<ui::Grid>(COLUMNS, 6.0f, 6.0f);
  for (int i = 0; i < PLACES; ++i) {
    auto* b = grid->add<ui::Button>("");
    b->expand_h = true;
    b->wrap = true;
    b->fit_words = true;  // long names ("Schützenhandschuhe") shrink instead of breaking
    b->font_size = 12.0f;
    // A fixed place width keeps the wrapped names from growing the grid.
    b->set_min_size({PLACE_WIDTH, 44.0f});
    // The place captures its index, not an item, and reads the bag when pressed, so it follows
    // every new inventory. A press on a place beyond the bag's end does nothing.
    b->on_pressed = [this, i] {
      const json& bag = hero_.bag;
      if (i < int(bag.size())) select(get_int(bag[size_t(i)], "id", -1));
    };
    // The upgrade arrow is a child of the place's button, pinned to its top right corner; refresh
    // shows it when upgrade_dir is above 0.
    auto* m = b->add<ui::Label>("\u25b2");
    m->font_size = 12.0f;
    m->color = UP_MARK;
    m->wrap = false;
    m->place(ui::Preset::TopRight, {3.0f, 1.0f}, 0.0f);
    m->hide();
    places_.push_back(b);
    marks_.push_back(m);
  }

  name_ = text_label(*box, "", 18.0f, Hud::GOLD);
  text_ = text_label(*box, "", 14.0f, TEXT);
  text_->set_min_size({0.0f, 60.0f});
  auto* row = box->add<ui::HBox>(8.0f);
  row->alignment = ui::Align::Center;
  auto button = [&](const char* label, const char* key, float width) {
    auto* b = row->add<ui::Button>(label, key);
    b->set_min_size({width, 40.0f});
    return b;
  };
  action_ = button("Anlegen", "inv_action", 150.0f);
  fuse_ = button("Verschmelzen", "inv_fuse", 180.0f);
  sell_ = button("Verkaufen", "inv_sell", 130.0f);
  char_ = button("Charakter", "inv_character", 130.0f);
  close_ = button("Schließen", "inv_close", 130.0f);

  // One button serves three actions, chosen in the same order as its caption in detail: a rune is
  // socketed, a worn item is taken off, and anything else is put on. The slot name is only filled
  // in for worn items, so an empty one means the item lies in the bag.
  action_->on_pressed = [this] {
    std::string slot;
    const json* item = find(selected_, &slot);
    if (!item) return;
    if (Loot::is_rune(*item)) {
      // The target is worked out again with the same rule and arguments as in refresh, so the rune
      // goes into the item that the detail text names.
      const json* target = socket_target(*item, socket_target_, hero_);
      if (target && socket) socket(get_int(*target, "id", -1), selected_);
    } else if (!slot.empty()) {
      if (unequip) unequip(slot);
    } else if (equip) {
      equip(selected_);
    }
  };
  fuse_->on_pressed = [this] {
    if (fuse) fuse(selected_);
  };
  sell_->on_pressed = [this] {
    if (sell) sell(selected_);
  };
  char_->on_pressed = [this] {
    close();
    if (character) character();
  };
  close_->on_pressed = [this] { close(); };
  on_visibility_changed = [this] {
    if (!visible()) return;
    // An existing selection is kept when the panel opens again; only without one is the first item
    // chosen. The focus goes to the first place, or to the close button when the bag is empty.
    if (selected_ < 0) select_first();
    refresh();
    if (!hero_.bag.empty())
      places_.front()->grab_focus();
    else
      close_->grab_focus();
  };
  hide();
  refresh();
}

void InventoryPanel::subscribe(EventBus& bus) {
  bus.on(EventType::inv, [this](const json& e) { set_inventory(e); });
}

void InventoryPanel::connect(Game& game) {
  equip = [&game](int64_t id) { game.equip_requested(id); };
  unequip = [&game](const std::string& slot) { game.unequip_requested(slot); };
  sell = [&game](int64_t id) { game.sell_requested(id); };
  fuse = [&game](int64_t id) { game.fuse_requested(id); };
  socket = [&game](int64_t target, int64_t rune) { game.socket_requested(target, rune); };
}

void InventoryPanel::set_class(const std::string& cls) {
  hero_.cls = cls;
  refresh();
}

void InventoryPanel::set_inventory(const json& inv) {
  const json& bag = get_field(inv, EventKey::bag);
  // Values of the wrong type become empty containers here, because refresh, find and describe
  // index and iterate bag and equipment without checking their type again.
  hero_.bag = bag.is_array() ? bag : json::array();
  const json& equip = get_field(inv, EventKey::equip);
  hero_.equip = equip.is_object() ? equip : json::object();
  gold_ = get_int(inv, EventKey::gold, 0);
  gskill_ = get_int(inv, "gskill", 0);
  const json& mats = get_field(inv, EventKey::mats);
  mats_ = mats.is_object() ? mats : json::object();
  // The selection follows its item; one that is gone (sold, fused, socketed) leaves none.
  if (!find(selected_, nullptr)) selected_ = -1;
  refresh();
}

// Falls back from the first bag item to the worn weapon and then to no selection. Unlike select,
// it leaves the remembered socket target alone.
void InventoryPanel::select_first() {
  if (!hero_.bag.empty()) {
    selected_ = get_int(hero_.bag[0], "id", -1);
  } else {
    const json& weapon = get_field(hero_.equip, "weapon");
    selected_ = weapon.is_object() ? get_int(weapon, "id", -1) : -1;
  }
  refresh();
}

// An id that is neither in the bag nor worn clears the selection. Selecting gear with sockets also
// remembers it as the target for runes: after item 7 with a socket and then rune 12, the selection
// is 12 while the target is still 7.
void InventoryPanel::select(int64_t id) {
  std::string slot;
  const json* item = find(id, &slot);
  selected_ = item ? id : -1;
  if (item && !Loot::is_rune(*item) && Loot::sockets(*item) > 0) socket_target_ = id;
  refresh();
}

// Writes the state as one line, such as "gold 120 bag 4,9 equip weapon:7". The separator starts as
// a space and turns into a comma after the first entry, and the worn items follow the order of the
// slot table, not that of the event.
std::string InventoryPanel::describe() const {
  std::string out = format("gold %lld bag", static_cast<long long>(gold_));
  const char* sep = " ";
  for (const json& it : hero_.bag) {
    out += sep + std::to_string(get_int(it, "id", -1));
    sep = ",";
  }
  out += " equip";
  sep = " ";
  for (const GameData::Slot& s : GameData::SLOTS) {
    const json& it = get_field(hero_.equip, s.key);
    if (!it.is_object()) continue;
    out += sep + std::string(s.key) + ":" + std::to_string(get_int(it, "id", -1));
    sep = ",";
  }
  return out;
}

// The bag is searched before the equipment, and slot is written only on a worn match. Callers
// therefore pass in an empty string and read it as "not worn" if it is still empty afterwards. The
// pointer is into hero_ and is only good until the next inventory event.
const json* InventoryPanel::find(int64_t id, std::string* slot) const {
  if (const json* it = by_id(hero_.bag, id)) return it;
  for (const auto& [key, it] : hero_.equip.items())
    if (it.is_object() && get_int(it, "id", -1) == id && id >= 0) {
      if (slot) *slot = key;
      return &it;
    }
  return nullptr;
}

void InventoryPanel::refresh() {
  gold_label_->set_text(format("%lld Gold", static_cast<long long>(gold_)));
  mats_label_->set_text(format("Sammeln St. %d  \u00b7  %s", GameData::gather_level(gskill_),
                               CraftPanel::material_list(mats_).c_str()));
  bonus_label_->set_text(bonus_line(hero_.equip, hero_.cls));
  // Places past the bag's end use this shared empty object, so they run through the same calls as
  // filled ones and lose the text, border and arrow of an item that was there before.
  static const json EMPTY = json::object();
  for (int i = 0; i < PLACES; ++i) {
    const json& item = i < int(hero_.bag.size()) ? hero_.bag[size_t(i)] : EMPTY;
    ui::Button* b = places_[size_t(i)];
    const bool chosen = selected_ >= 0 && get_int(item, "id", -2) == selected_;
    b->set_text(label(item));
    b->style_normal = place_style(item, chosen);
    b->text_color = Loot::is_item(item) ? rules_color(Loot::color(item)) : Hud::LIGHT_GREY;
    marks_[size_t(i)]->set_visible(Loot::upgrade_dir(item, hero_.equip, hero_.cls) > 0);
  }
  std::string slot;
  const json* item = find(selected_, &slot);
  // For anything but a rune socket_target gives null, so the target only matters to the rune
  // branch of detail.
  const json* target = item ? socket_target(*item, socket_target_, hero_) : nullptr;
  const Detail d = detail(item, slot, hero_, target);
  name_->set_text(d.title);
  name_->color = d.color;
  text_->set_text(d.text);
  action_->set_text(d.action);
  action_->set_disabled(!d.action_on);
  fuse_->set_visible(d.fuse_shown);
  fuse_->set_text(d.fuse);
  fuse_->set_disabled(!d.fuse_on);
  sell_->set_disabled(!d.sell_on);
}

// ---- rules ----

std::string InventoryPanel::label(const json& item) {
  if (!Loot::is_item(item)) return "";
  std::string out = Loot::item_name(item);
  // Filled circles stand for used sockets and come before the hollow free ones: 3 sockets with 1
  // free add two filled and one hollow. Runes get no circles.
  const int total = Loot::is_rune(item) ? 0 : Loot::sockets(item);
  if (total <= 0) return out;
  const int free = Loot::free_sockets(item);
  out += " ";
  for (int i = 0; i < total - free; ++i) out += "\u25cf";
  for (int i = 0; i < free; ++i) out += "\u25cb";
  return out;
}

ui::StyleBox InventoryPanel::place_style(const json& item, bool chosen) {
  ui::StyleBox st;
  st.bg = Color(0.09f, 0.08f, 0.07f, 0.92f);
  const bool empty = !Loot::is_item(item);
  // The gold border of the chosen place takes precedence over the item's own colour, also when the
  // place is empty.
  st.border =
      chosen ? Hud::GOLD : (empty ? Color(0.3f, 0.28f, 0.25f) : rules_color(Loot::color(item)));
  st.border_width = chosen ? 3.0f : 1.5f;
  st.margins(6.0f, 4.0f);
  return st;
}

std::string InventoryPanel::bonus_line(const json& equip, const std::string& cls) {
  const StatBonus b = Loot::bonuses(equip, cls);
  std::string out =
      format("Bonus durch Ausrüstung: +%d%% Schaden, +%d Leben, +%d Mana", b.atk, b.hp, b.mp);
  if (!Loot::rune_bond(equip).empty()) out += "  \u00b7  " + Loot::bond_text(equip);
  const std::string sets = Loot::sets_line(equip);
  if (!sets.empty()) out += "  \u00b7  " + sets;
  return out;
}

// Picks the item a rune goes into, in three steps: the remembered item, then the worn slots
// preferred for the rune's kind, then all worn slots in table order. A life rune with nothing
// usable remembered tries armor, trinket and weapon before, say, the head. Null means no free
// socket was found; bag items are considered only if remembered.
const json* InventoryPanel::socket_target(const json& rune, int64_t remembered, const Hero& hero) {
  if (!Loot::is_rune(rune)) return nullptr;
  auto usable = [](const json* it) {
    return it && Loot::is_item(*it) && !Loot::is_rune(*it) && Loot::free_sockets(*it) > 0;
  };
  // The remembered id may be stale or its sockets may have filled up since; usable turns down both
  // cases and the search goes on with the worn gear.
  const json* mine = by_id(hero.bag, remembered);
  if (!mine) mine = by_id(hero.equip, remembered);
  if (usable(mine)) return mine;
  auto worn = [&](std::string_view slot) -> const json* {
    const json& it = get_field(hero.equip, slot);
    return it.is_object() ? &it : nullptr;
  };
  for (std::string_view slot : kind_order(get_text(rune, "rune")))
    if (usable(worn(slot))) return worn(slot);
  for (const GameData::Slot& s : GameData::SLOTS)
    if (usable(worn(s.key))) return worn(s.key);
  return nullptr;
}

// Works out all texts and button states for the selection without touching the panel. There are
// three cases, and the first two return early: nothing valid selected, a rune, and gear. A
// non-empty worn_slot marks the gear as worn.
InventoryPanel::Detail InventoryPanel::detail(const json* item, const std::string& worn_slot,
                                              const Hero& hero, const json* target) {
  Detail d;
  d.color = Hud::GOLD;
  if (!item || !Loot::is_item(*item)) {
    d.title = "Wähle einen Gegenstand.";
    d.text =
        "Beute fällt von Monstern. Grün/blau/lila hat 1/2/3 Runensockel, 3 gleiche Runen "
        "verschmelzen.";
    d.action = "Anlegen";
    return d;
  }
  d.title = Loot::item_name(*item);
  d.color = rules_color(Loot::color(*item));
  const int price = Loot::sell_price(*item);
  if (Loot::is_rune(*item)) {
    d.text = format("Rune \u00b7 %s \u00b7 Verkaufswert %d Gold", Loot::stats_text(*item).c_str(),
                    price);
    d.text += "\n";
    d.text += target ? format(
                           "Wird eingesetzt in: %s  (anderes Ziel: im Charakterfenster Platz "
                           "antippen)",
                           Loot::item_name(*target).c_str())
                     : std::string(NO_SOCKET);
    d.action = "Einsetzen";
    d.action_on = target != nullptr;
    // The count is capped so that five equal runes read 3/3 and not 5/3. Three of them are still
    // not enough at the highest tier, where the button shows 3/3 but stays disabled.
    const int equal = std::min(Loot::fuse_count(hero.bag, *item), 3);
    d.fuse_shown = true;
    d.fuse = format("Verschmelzen (%d/%d)", equal, 3);
    d.fuse_on = equal >= 3 && get_int(*item, "tier", 0) < GameData::RUNE_MAX_TIER;
    d.sell_on = true;
    return d;
  }
  // The rarity indexes the table below, so a value outside it is moved to the nearest valid entry.
  const int r = std::clamp(int(get_int(*item, "r", 0)), 0, GameData::RARITY_COUNT - 1);
  const GameData::ItemBase* base = GameData::item_base(get_text(*item, "base"));
  std::string slot_label = "?";
  std::string cls_name = "alle Klassen";
  if (base) {
    if (base->slot >= 0 && base->slot < GameData::SLOT_COUNT)
      slot_label = text(GameData::SLOTS[size_t(base->slot)].label);
    // A base without a class, or with one the table does not know, keeps the text for all classes.
    if (const GameData::HeroClass* c = GameData::find_class(base->cls); c && !base->cls.empty())
      cls_name = text(c->name);
  }
  d.text = format("%s \u00b7 %s \u00b7 Stufe %d \u00b7 %s",
                  text(GameData::RARITIES[size_t(r)].name).c_str(), slot_label.c_str(),
                  int(get_int(*item, "lvl", 1)), cls_name.c_str());
  d.text += format("\n%s \u00b7 Verkaufswert %d Gold", Loot::stats_text(*item).c_str(), price);
  if (Loot::sockets(*item) > 0) d.text += "\n" + Loot::sockets_text(*item);
  const std::string set = Loot::set_text(*item, hero.equip);
  if (!set.empty()) d.text += "\n" + set;
  const bool wearable = Loot::can_equip(*item, hero.cls);
  // The comparison only makes sense for an item from the bag that this class can wear; a worn
  // piece would be compared with itself.
  if (worn_slot.empty() && wearable)
    d.text += "\n" + Loot::compare_text(*item, hero.equip, hero.cls);
  d.action = worn_slot.empty() ? "Anlegen" : "Ablegen";
  // Worn gear can be taken off even if the class could not put it on again, while gear in the bag
  // must be wearable. Selling is the reverse: a worn piece has to come off first.
  d.action_on = !worn_slot.empty() || wearable;
  d.sell_on = worn_slot.empty();
  return d;
}

}  // namespace wz
