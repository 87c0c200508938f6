/*
 * Keeps a copy of the hero's data in hero_ and turns it into two independent halves of the window.
 * rebuild_values computes the sections of numbers with values() and writes them into labels it
 * makes once; refresh fills the slot buttons and the detail text from the worn items and the
 * selected slot_. The setters store what arrives and call the halves it concerns, while figure_
 * separately holds the look and turn of the preview figure. Actions leave through the callbacks
 * unequip, bag and socket_target, which may be unset and are tested before each call.
 */
#include "client/panels/character_panel.h"

#include <algorithm>
#include <cctype>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/inventory_panel.h"
#include "client/panels/panel_kit.h"
#include "client/rules_color.h"
#include "engine/canvas.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "engine/ui_panel.h"
#include "engine/ui_texture_view.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::DIM;
using PanelKit::format;
using PanelKit::TEXT;
using PanelKit::text_label;

constexpr Color MUTED{0.55f, 0.52f, 0.47f};
constexpr const char* EMPTY_HINT =
    "Ausrüstung legst du in der Tasche an. Ein angetippter Platz mit Sockel ist das Ziel für die "
    "nächste Rune.";

// Prints the three parts even when they are 0: attack 3, life 0 and mana 10 give "+3 % · +0 LP ·
// +10 MP".
std::string bonus_form(const StatBonus& b) {
  return format("+%d %% \u00b7 +%d LP \u00b7 +%d MP", b.atk, b.hp, b.mp);
}

// Upper case for the headings; the umlauts the section names could hold included.
std::string capitals(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // In UTF-8 ä is C3 A4 and Ä is C3 84, so the lead byte stays and the second drops by 0x20.
    // Both bytes are used up here, hence the extra step of i; other letters with this lead byte
    // pass unchanged.
    if (c == 0xC3 && i + 1 < text.size()) {
      const unsigned char n = static_cast<unsigned char>(text[i + 1]);
      out += char(c);
      // ä ö ü -> Ä Ö Ü (0xA4/0xB6/0xBC -> 0x84/0x96/0x9C); ß stays.
      out += char(n == 0xA4 || n == 0xB6 || n == 0xBC ? n - 0x20 : n);
      ++i;
    } else {
      // std::toupper needs a value in the unsigned char range; a plain char could be negative for
      // bytes above 0x7F, which is undefined behaviour.
      out += char(std::toupper(c));
    }
  }
  return out;
}

// Gives the item in a slot, or one shared empty object when there is none. NONE is static so that
// the returned reference outlives the call; a reference to an item must not be kept past a change
// of equip.
const json& worn(const json& equip, std::string_view slot) {
  static const json NONE = json::object();
  const json& it = get_field(equip, slot);
  return Loot::is_item(it) ? it : NONE;
}

// A key that is not in the slot table is shown as it is, since its index of -1 must not reach
// SLOTS.
std::string slot_label(std::string_view slot) {
  const int i = GameData::slot_index(slot);
  return i < 0 ? std::string(slot) : std::string(GameData::SLOTS[size_t(i)].label);
}

ui::StyleBox section_style() {
  ui::StyleBox st;
  st.bg = Color(0.07f, 0.06f, 0.05f, 0.85f);
  st.border = Hud::GOLD.darkened(0.55f);
  st.border_width = 1.0f;
  st.radius = 4.0f;
  st.margins(10.0f, 6.0f);
  return st;
}

}  // namespace

CharacterPanel::CharacterPanel() : PanelWindow("character_panel", WIDTH, 10.0f) {
  ui::VBox* box = content();
  hero_name_ = title_row("Charakter");

  auto* body = box->add<ui::HBox>(12.0f);
  // Adds one column of slot buttons and enters each in slots_ under its key, which slot_button and
  // refresh go by.
  auto slot_column = [&](std::span<const char* const> keys) {
    auto* col = body->add<ui::VBox>(8.0f);
    col->alignment = ui::Align::Center;
    for (const char* key : keys) {
      auto* b = col->add<ui::Button>("", std::string("char_") + key);
      b->wrap = true;
      b->fit_words = true;
      b->font_size = 13.0f;
      b->set_min_size({150.0f, 56.0f});
      // The handler captures its own copy of the key, so it depends on neither the loop variable
      // nor the array.
      const std::string slot = key;
      b->on_pressed = [this, slot] { pick(slot); };
      slots_.emplace_back(slot, b);
    }
  };
  slot_column(LEFT_SLOTS);
  preview_ = body->add<ui::TextureView>("char_preview");
  preview_->set_min_size(
      {float(CharacterPreview::WIDTH) * 0.8f, float(CharacterPreview::HEIGHT) * 0.8f});
  // OpenGL puts the first row of a texture at the bottom, so the picture is flipped to stand
  // upright.
  preview_->flip_v = true;
  preview_->mouse_filter = ui::MouseFilter::Stop;
  // Button 1 starts a drag, and a cancelled press ends it just like a release. While dragging_ is
  // set, horizontal movement turns the figure and update() leaves it alone. The result is false
  // for the wheel only.
  preview_->on_pointer_event = [this](const ui::PointerEvent& e) {
    using T = ui::PointerEvent::Type;
    if (e.type == T::Press && e.button == 1) dragging_ = true;
    if (e.type == T::Release || e.type == T::Cancel) dragging_ = false;
    if (e.type == T::Move && dragging_) figure_.yaw += e.delta.x * DRAG_TURN;
    return e.type != T::Wheel;
  };
  slot_column(RIGHT_SLOTS);

  values_ = body->add<ui::VBox>(8.0f);
  values_->expand_h = true;
  // The class line must stay the first child of values_ and the only one added here:
  // rebuild_values takes a single child as the sign that the sections are still to be made, and
  // skips it when it counts sections.
  class_line_ = text_label(*values_, "", 16.0f, Hud::GOLD);

  name_ = text_label(*box, "", 18.0f, Hud::GOLD);
  text_ = text_label(*box, "", 14.0f, TEXT);
  text_->set_min_size({0.0f, 40.0f});
  auto* row = box->add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  auto button = [&](const char* label, const char* key) {
    auto* b = row->add<ui::Button>(label, key);
    b->set_min_size({170.0f, 40.0f});
    return b;
  };
  unequip_ = button("Ablegen", "char_unequip");
  bag_ = button("Tasche", "char_bag");
  close_ = button("Schließen", "char_close");
  // The slot is tested again at the moment of the press, so an empty one never sends a request.
  unequip_->on_pressed = [this] {
    if (unequip && Loot::is_item(worn(hero_.equip, slot_))) unequip(slot_);
  };
  // This window closes before the bag callback runs.
  bag_->on_pressed = [this] {
    close();
    if (bag) bag();
  };
  close_->on_pressed = [this] { close(); };

  on_visibility_changed = [this] {
    // A drag ends with the window, since the release may come when the preview no longer gets it;
    // a dragging_ left set would stop the figure's turning.
    if (!visible()) {
      dragging_ = false;
      return;
    }
    figure_.yaw = 0.0f;  // facing the player
    // Without a selection the first slot in table order that holds an item is taken. A slot chosen
    // earlier stays selected from one opening to the next.
    if (slot_.empty())
      for (const GameData::Slot& s : GameData::SLOTS)
        if (Loot::is_item(worn(hero_.equip, s.key))) {
          slot_ = std::string(s.key);
          break;
        }
    // set_state skips the rebuild while level, maximum life and card count stay the same, so
    // opening the window brings in what else changed in the meantime, such as maxmp.
    rebuild_values();
    refresh();
    // The focus goes to the selected slot if something is worn there, else to the close button, so
    // it has a target even with no equipment.
    ui::Button* b = slot_button(slot_);
    if (b && Loot::is_item(worn(hero_.equip, slot_)))
      b->grab_focus();
    else
      close_->grab_focus();
  };
  figure_.cls = hero_.cls;
  rebuild_values();
  hide();
  refresh();
}

// The inv event is passed on whole, because set_inventory picks both equip and cards from it. A
// look event without its fields means cape 0 and the helmet shown.
void CharacterPanel::subscribe(EventBus& bus) {
  bus.on(EventType::inv, [this](const json& e) { set_inventory(e); });
  bus.on<EventType::look>([this](auto e) {
    set_look(int(e.integer(EventKey::cape, 0)), e.boolean(EventKey::helm, true));
  });
}

// The callback holds a reference to the game, which must therefore outlive any press of the
// button.
void CharacterPanel::connect(Game& game) {
  unequip = [&game](const std::string& slot) { game.unequip_requested(slot); };
}

void CharacterPanel::set_hero(const std::string& name, const std::string& cls,
                              const std::string& sec, int cape, bool helm) {
  hero_.name = name;
  hero_.cls = cls;
  hero_.sec = sec;
  figure_.cls = cls;
  figure_.sec = sec;
  // The gear look is emptied so that the preview doesn't dress the new hero in the former one's;
  // set_gear supplies the next. Equipment, cards and state in hero_ stay until their own setters
  // replace them.
  figure_.gear = json();
  set_look(cape, helm);
  rebuild_values();
  refresh();
}

// The two fields differ when missing: without an equip object nothing is worn, while without a
// card array the known cards are kept.
void CharacterPanel::set_inventory(const json& inv) {
  const json& equip = get_field(inv, EventKey::equip);
  hero_.equip = equip.is_object() ? equip : json::object();
  const json& cards = get_field(inv, EventKey::cards);
  if (cards.is_array()) hero_.cards = cards;
  rebuild_values();
  refresh();
}

// Stores the new state first, so a later rebuild sees it even if this call returns early. The
// comparison is with the values noted by the last rebuild_values. The slot buttons need no
// refresh, as they depend on the equipment and not on this state.
void CharacterPanel::set_state(const json& me, const json& cards) {
  if (!me.is_object()) return;
  hero_.me = me;
  if (cards.is_array()) hero_.cards = cards;
  const int level = int(get_int(me, "level", 1)), maxhp = int(get_int(me, "maxhp", 0));
  const int count = int(hero_.cards.size());
  if (level == level_ && maxhp == maxhp_ && count == card_count_) return;
  rebuild_values();
}

// Anything but an array leaves the current gear look in place.
void CharacterPanel::set_gear(const json& gear_look) {
  if (gear_look.is_array()) figure_.gear = gear_look;
}

void CharacterPanel::set_look(int cape, bool helm) {
  figure_.cape = cape;
  figure_.helm = helm;
}

// A key without a button is ignored and the old selection stays. The refresh moves the highlight
// and changes the detail text.
void CharacterPanel::select_slot(const std::string& slot) {
  if (!slot_button(slot)) return;
  slot_ = slot;
  refresh();
}

// Selecting works for any slot with a button, but only a worn item with sockets becomes the rune
// target. An item without an id is passed as -1.
void CharacterPanel::pick(const std::string& slot) {
  select_slot(slot);
  const json& item = worn(hero_.equip, slot);
  if (Loot::is_item(item) && Loot::sockets(item) > 0 && socket_target)
    socket_target(get_int(item, "id", -1));
}

void CharacterPanel::set_preview_texture(unsigned texture, int width, int height) {
  preview_->set_texture(CanvasTexture::gl(texture), width, height);
}

// The turn is scaled by the elapsed time, so its speed doesn't depend on the frame rate: half a
// second adds half of TURN_SPEED. It pauses while the player holds the figure.
void CharacterPanel::update(float dt) {
  if (!dragging_) figure_.yaw += TURN_SPEED * dt;
}

ui::Button* CharacterPanel::slot_button(const std::string& slot) const {
  for (const auto& [key, b] : slots_)
    if (key == slot) return b;
  return nullptr;
}

// Reads the sections last computed, not the labels. The first row of that name wins, and an
// unknown name gives an empty text.
std::string CharacterPanel::value_of(const std::string& row) const {
  for (const Section& s : shown_)
    for (const Row& r : s.rows)
      if (r.name == row) return r.value;
  return "";
}

void CharacterPanel::rebuild_values() {
  // These three are noted for the early return in set_state; a new value that should trigger a
  // rebuild there has to be noted here as well.
  level_ = int(get_int(hero_.me, "level", 1));
  maxhp_ = int(get_int(hero_.me, "maxhp", 0));
  card_count_ = int(hero_.cards.size());
  ++rebuilds_;
  shown_ = values(hero_);
  class_line_->set_text(class_text(hero_));
  // The rows stay; only their texts change (the first build makes them).
  const auto& kids = values_->children();
  if (kids.size() == 1) {
    for (const Section& s : shown_) {
      auto* panel = values_->add<ui::Panel>();
      panel->style = section_style();
      auto* col = panel->add<ui::VBox>(3.0f);
      auto* head = text_label(*col, capitals(s.heading), 13.0f, Hud::GOLD);
      head->wrap = false;
      for (size_t i = 0; i < s.rows.size(); ++i) {
        auto* line = col->add<ui::HBox>(8.0f);
        auto* names = line->add<ui::VBox>(0.0f);
        names->expand_h = true;
        text_label(*names, "", 14.0f, TEXT)->wrap = false;
        text_label(*names, "", 11.0f, DIM);
        auto* value = text_label(*line, "", 14.0f, TEXT);
        value->wrap = false;
        value->align = TextAlign::Right;
      }
    }
  }
  // The offsets skip what comes before: child 0 of values_ is the class line and child 0 of a
  // section's column its heading. Row 0 of section 1 is therefore lines[1] inside kids[2].
  for (size_t si = 0; si < shown_.size() && si + 1 < kids.size(); ++si) {
    ui::Widget* col = kids[si + 1]->children().front().get();
    const auto& lines = col->children();
    for (size_t ri = 0; ri < shown_[si].rows.size() && ri + 1 < lines.size(); ++ri) {
      const Row& r = shown_[si].rows[ri];
      ui::Widget* line = lines[ri + 1].get();
      // The casts rely on the order in which the first build adds the children: names then value
      // in a line, name then note in names. Changing it there without changing it here would cast
      // to the wrong widget.
      auto* names = line->children()[0].get();
      auto* name = static_cast<ui::Label*>(names->children()[0].get());
      auto* note = static_cast<ui::Label*>(names->children()[1].get());
      auto* value = static_cast<ui::Label*>(line->children()[1].get());
      name->set_text(r.name);
      note->set_text(r.note);
      // An empty note is hidden, not removed, so the child positions used above stay valid.
      note->set_visible(!r.note.empty());
      note->color = r.note_color;
      value->set_text(r.value);
      value->color = r.value_color;
    }
  }
}

void CharacterPanel::refresh() {
  hero_name_->set_text(hero_.name);
  for (const auto& [slot, b] : slots_) {
    const json& item = worn(hero_.equip, slot);
    b->set_text(slot_text(slot, hero_.equip));
    b->style_normal = InventoryPanel::place_style(item, slot == slot_);
    b->text_color = Loot::is_item(item) ? rules_color(Loot::color(item)) : Hud::LIGHT_GREY;
    // The hover colour follows the text colour, so an item keeps its own colour under the pointer.
    b->text_hover_color = b->text_color;
  }
  const Detail d = detail(slot_, hero_.equip);
  name_->set_text(d.title);
  name_->color = d.color;
  text_->set_text(d.text);
  unequip_->set_disabled(!d.unequip_on);
}

// ---- rules ----

std::string CharacterPanel::class_text(const Hero& hero) {
  // A class key not found in the table is shown as it stands, and a missing level counts as 1. The
  // second class is added only if its key is neither empty nor unknown.
  const GameData::HeroClass* cls = GameData::find_class(hero.cls);
  std::string out = format("Stufe %d \u00b7 %s", int(get_int(hero.me, "level", 1)),
                           std::string(cls ? cls->name : std::string_view(hero.cls)).c_str());
  if (const GameData::HeroClass* sec = GameData::find_class(hero.sec); sec && !hero.sec.empty())
    out += " / " + std::string(sec->name);
  return out;
}

std::string CharacterPanel::slot_text(const std::string& slot, const json& equip) {
  const json& item = worn(equip, slot);
  return slot_label(slot) + "\n" + (Loot::is_item(item) ? InventoryPanel::label(item) : "leer");
}

// Returns the same three sections with the same number of rows whatever the hero has: where a
// bonus is absent, a muted row takes its place. rebuild_values makes its labels only once, so a
// row that came and went would have no label of its own to appear in.
std::vector<CharacterPanel::Section> CharacterPanel::values(const Hero& hero) {
  const StatBonus gear = Loot::bonuses(hero.equip, hero.cls);
  const StatBonus cards = Loot::card_bonus(hero.cards);
  std::vector<Section> out;

  // Damage adds gear and cards: 5 from gear and 3 from cards show as "+8 %".
  out.push_back({"Grundwerte",
                 {{"Leben", "", format("%lld", (long long)get_int(hero.me, "maxhp", 0)), TEXT, DIM},
                  {"Mana", "", format("%lld", (long long)get_int(hero.me, "maxmp", 0)), TEXT, DIM},
                  {"Schaden", "", format("+%d %%", gear.atk + cards.atk), TEXT, DIM}}});

  const Attributes attrs = Loot::extras(hero.equip);
  const GameData::AttrStats derived =
      GameData::attr_stats(hero.cls, Loot::attributes_record(attrs));
  const std::string_view main = GameData::main_attr(hero.cls);
  Section attributes{"Attribute", {}};
  for (size_t i = 0; i < GameData::EXTRA_STATS.size(); ++i) {
    const GameData::ExtraStat& stat = GameData::EXTRA_STATS[i];
    Row r{std::string(stat.name), "", format("%d", attrs[i]), TEXT, DIM};
    // The main attribute is tested first, so a class whose main attribute is the one at ATTR_STA
    // or ATTR_WIS gets the damage note there in place of life or mana.
    if (stat.key == main) {
      r.note = format("+%d %% Schaden", derived.dmg_pct);
      r.note_color = Hud::GOLD;
    } else if (int(i) == GameData::ATTR_STA) {
      r.note = format("+%d Leben", derived.hp);
    } else if (int(i) == GameData::ATTR_WIS) {
      r.note = format("+%d Mana, +%.1f/5 s", derived.mp, derived.mpr5);
    }
    attributes.rows.push_back(std::move(r));
  }
  out.push_back(std::move(attributes));

  Section boni{"Boni", {}};
  boni.rows.push_back({"Ausrüstung", "", bonus_form(gear), TEXT, DIM});
  if (GameData::CARD_STAT_BONUS)
    boni.rows.push_back({"Bestiar", "", bonus_form(cards), TEXT, DIM});
  else
    boni.rows.push_back({"Bestiar", "", "nur Sammlung", MUTED, DIM});
  const std::string_view bond = Loot::rune_bond(hero.equip);
  if (!bond.empty()) {
    const std::string text = Loot::bond_text(hero.equip);
    // The row's name already says what it is, so only the part after ": " is shown: "Name: +5 %"
    // becomes "+5 %". A text without that separator is shown whole.
    const size_t colon = text.find(": ");
    const int k = GameData::rune_index(bond);
    boni.rows.push_back({std::string(GameData::RUNE_BOND_NAME), "",
                         colon == std::string::npos ? text : text.substr(colon + 2),
                         k < 0 ? TEXT : rules_color(GameData::RUNES[size_t(k)].color), DIM});
  } else {
    boni.rows.push_back({std::string(GameData::RUNE_BOND_NAME),
                         "Waffe, Brust, Schmuck: Runenklang einer Art", "inaktiv", MUTED, DIM});
  }
  const std::string sets = Loot::sets_line(hero.equip);
  if (!sets.empty()) {
    const Loot::SetCounts counts = Loot::set_counts(hero.equip);
    // Finds the set with the most pieces worn, whose colour the row takes. The strict comparison
    // lets the earlier set win a tie: counts of 2, 4 and 4 give index 1.
    size_t best = 0;
    for (size_t i = 1; i < counts.size(); ++i)
      if (counts[i] > counts[best]) best = i;
    boni.rows.push_back({std::string(GameData::SET_LABEL), "", sets,
                         rules_color(GameData::GEAR_SETS[best].color), DIM});
  } else {
    boni.rows.push_back({std::string(GameData::SET_LABEL), "6 Rüstungsteile aus den Dungeons",
                         "keine", MUTED, DIM});
  }
  out.push_back(std::move(boni));
  return out;
}

// An empty key asks the player to choose a slot, a key without an item names the empty slot. Only
// a worn item reaches the end, where unequip_on is set; refresh enables the button by it.
CharacterPanel::Detail CharacterPanel::detail(const std::string& slot, const json& equip) {
  Detail d;
  d.color = Hud::GOLD;
  const json& item = worn(equip, slot);
  if (!Loot::is_item(item)) {
    d.title = slot.empty() ? "Wähle einen Platz."
                           : format("Platz %s ist leer.", slot_label(slot).c_str());
    d.text = EMPTY_HINT;
    return d;
  }
  d.title = Loot::item_name(item);
  d.color = rules_color(Loot::color(item));
  // The clamp keeps the rarity a valid index: -2 becomes 0, and a number past the table becomes
  // the last rarity.
  const int r = std::clamp(int(get_int(item, "r", 0)), 0, GameData::RARITY_COUNT - 1);
  d.text = format("%s \u00b7 Stufe %d \u00b7 %s",
                  std::string(GameData::RARITIES[size_t(r)].name).c_str(),
                  int(get_int(item, "lvl", 1)), Loot::stats_text(item).c_str());
  // The socket and set lines are added only if the item has them, so a plain item's text stays on
  // one line.
  if (Loot::sockets(item) > 0) d.text += "\n" + Loot::sockets_text(item);
  const std::string set = Loot::set_text(item, equip);
  if (!set.empty()) d.text += "\n" + set;
  d.unequip_on = true;
  return d;
}

}  // namespace wz
