/*
 * Builds the card boxes once, in a fixed order, and afterwards only rewrites their texts, colours
 * and frames. order_, boxes_ and box_texts_ run in parallel, so one index names the same card in
 * the three. An inv event replaces the stored card list; the widgets follow at once while the
 * window is visible, else when it is next shown. The wording comes from static functions that work
 * from the passed card list and the game tables and touch no widget.
 */
#include "client/panels/bestiary_panel.h"

#include <algorithm>

#include "client/event_bus.h"
#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_panel.h"
#include "engine/ui_scroll.h"
#include "rules/game_data.h"
#include "rules/loot.h"

namespace wz {

namespace {

using PanelKit::format;

constexpr Color MISSING_TEXT{0.55f, 0.53f, 0.5f};

ui::StyleBox box_style(bool found) {
  ui::StyleBox st;
  st.bg = found ? Color(0.14f, 0.11f, 0.07f, 0.95f) : Color(0.06f, 0.05f, 0.04f, 0.95f);
  st.border = found ? Hud::GOLD : Color(0.3f, 0.27f, 0.22f, 0.8f);
  st.border_width = found ? 2.0f : 1.0f;
  st.radius = 6.0f;
  st.margins(10.0f, 8.0f);
  return st;
}

// Goes through the set's own types, not the player's list, so a double or unknown entry in the
// list can't raise the count: a has_card result adds 0 or 1.
int found_in(const GameData::CardSet& set, const json& cards) {
  int n = 0;
  for (std::string_view t : set.cards) n += BestiaryPanel::has_card(cards, t);
  return n;
}

// With 3 of 4 cards found this gives "3/4", with 4 of 4 the check mark.
std::string mark(const GameData::CardSet& set, const json& cards) {
  const int n = found_in(set, cards);
  if (n >= int(set.cards.size())) return "\u2713";
  return format("%d/%d", n, int(set.cards.size()));
}

}  // namespace

BestiaryPanel::BestiaryPanel() : PanelWindow("bestiary_panel", WIDTH, 10.0f) {
  ui::VBox* box = content();
  PanelKit::text_label(*box, "Bestiarium", 22.0f, Hud::GOLD);
  total_ = PanelKit::text_label(*box, "", 15.0f, PanelKit::TEXT);
  collections_ = PanelKit::text_label(*box, "", 14.0f, PanelKit::DIM);
  scroll_ = box->add<ui::Scroll>("bestiary_cards");
  scroll_->set_min_size({0.0f, GRID_HEIGHT});
  auto* grid = scroll_->add<ui::Grid>(COLUMNS, 8.0f, 8.0f);
  order_ = card_order();
  for (size_t i = 0; i < order_.size(); ++i) {
    auto* card = grid->add<ui::Panel>("bestiary_card_" + std::string(order_[i]));
    card->expand_h = true;
    auto* text = PanelKit::text_label(*card, "", 14.0f, PanelKit::TEXT);
    boxes_.push_back(card);
    box_texts_.push_back(text);
  }
  ui::HBox* row = button_row();
  close_ = close_button_in(*row, "bestiary_close");
  // Set before hide() below runs; the visibility test keeps a hidden window from redrawing or
  // taking the focus.
  on_visibility_changed = [this] {
    if (!visible()) return;
    refresh();
    close_->grab_focus();
  };
  refresh();
  hide();
}

// The handler holds this panel's pointer, so the panel must stay alive for as long as the bus can
// call it.
void BestiaryPanel::subscribe(EventBus& bus) {
  bus.on<EventType::inv>([this](auto e) { set_cards(e.list(EventKey::cards)); });
}

// Anything but an array counts as an empty list and turns the boxes back to "not found". A list
// equal to the stored one returns before any redraw.
void BestiaryPanel::set_cards(const json& cards) {
  json list = cards.is_array() ? cards : json::array();
  if (list == cards_) return;
  cards_ = std::move(list);
  if (visible()) refresh();
}

void BestiaryPanel::refresh() {
  total_->set_text(total_text(cards_, GameData::CARD_STAT_BONUS));
  collections_->set_text(collections_text(cards_, GameData::CARD_STAT_BONUS));
  for (size_t i = 0; i < order_.size(); ++i) {
    const bool found = has_card(cards_, order_[i]);
    boxes_[i]->style = box_style(found);
    box_texts_[i]->set_text(box_text(order_[i], cards_, GameData::CARD_STAT_BONUS));
    box_texts_[i]->color = found ? PanelKit::TEXT : MISSING_TEXT;
  }
}

// ---- rules ----

std::vector<std::string_view> BestiaryPanel::card_order() {
  std::vector<std::string_view> out;
  for (const GameData::Card& c : GameData::CARDS) out.push_back(c.type);
  // A type without a monster entry counts as level 0, so it sorts ahead of higher levels; box_text
  // shows the same 0.
  auto level = [](std::string_view t) {
    const GameData::MobType* m = GameData::find_mob(t);
    return m ? m->level : 0;
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](std::string_view a, std::string_view b) { return level(a) < level(b); });
  return out;
}

bool BestiaryPanel::has_card(const json& cards, std::string_view type) {
  if (!cards.is_array()) return false;
  // is_string() comes first, so get is called on strings only and a number in the list is simply
  // no match.
  return std::any_of(cards.begin(), cards.end(),
                     [&](const json& c) { return c.is_string() && c.get<std::string>() == type; });
}

// Attack 2, life 0 and mana 5 give "+2% Schaden, +5 Mana". With nothing above 0 the result is
// empty, which total_text turns into "keiner".
std::string BestiaryPanel::bonus_text(const StatBonus& bonus) {
  std::vector<std::string> parts;
  if (bonus.atk > 0) parts.push_back(format("+%d%% Schaden", bonus.atk));
  if (bonus.hp > 0) parts.push_back(format("+%d Leben", bonus.hp));
  if (bonus.mp > 0) parts.push_back(format("+%d Mana", bonus.mp));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out;
}

// The level and, with stat_bonus, the bonus line show for a card not yet found too; only name and
// lore are held back. A found type without a monster entry shows its key as the name.
std::string BestiaryPanel::box_text(std::string_view type, const json& cards, bool stat_bonus) {
  const GameData::MobType* m = GameData::find_mob(type);
  const GameData::Card* c = GameData::card(type);
  const int level = m ? m->level : 0;
  std::string out;
  if (has_card(cards, type))
    out = format("%s  (Stufe %d)\n", std::string(m ? m->name : type).c_str(), level) +
          std::string(c ? c->lore : "");
  else
    out = format("???  (Stufe %d)\nNoch keine Karte gefunden.", level);
  if (stat_bonus && c) out += "\nBonus: " + bonus_text(c->bonus);
  return out;
}

std::string BestiaryPanel::total_text(const json& cards, bool stat_bonus) {
  int found = 0;
  // Counting over the card table keeps found at or below total, whatever else the list holds.
  for (const GameData::Card& c : GameData::CARDS) found += has_card(cards, c.type);
  const int total = int(GameData::CARDS.size());
  if (stat_bonus) {
    const StatBonus sum = Loot::detail::card_totals(cards);
    const std::string b = found > 0 ? bonus_text(sum) : "";
    return format("%d von %d Karten \u00b7 Bonus gesamt: %s", found, total,
                  b.empty() ? "keiner" : b.c_str());
  }
  int complete = 0;
  for (const GameData::CardSet& s : GameData::CARD_SETS) complete += Loot::set_done(s, cards);
  return format("%d von %d Karten \u00b7 %d von %d Sammlungen vollständig", found, total, complete,
                int(GameData::CARD_SETS.size()));
}

// With stat_bonus each set gets its own line with its bonus; otherwise the sets share one line,
// parted by middle dots.
std::string BestiaryPanel::collections_text(const json& cards, bool stat_bonus) {
  std::string out;
  if (stat_bonus) {
    for (const GameData::CardSet& s : GameData::CARD_SETS)
      out += (out.empty() ? "" : "\n") +
             format("Sammlung %s %s \u2013 ", std::string(s.name).c_str(), mark(s, cards).c_str()) +
             bonus_text(s.bonus);
    return out;
  }
  out = "Sammlungen: ";
  for (size_t i = 0; i < GameData::CARD_SETS.size(); ++i) {
    const GameData::CardSet& s = GameData::CARD_SETS[i];
    out += (i ? " \u00b7 " : "") + std::string(s.name) + " " + mark(s, cards);
  }
  return out;
}

}  // namespace wz
