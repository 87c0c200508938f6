/*
 * Lets the hero pick a cape colour and switch the headgear, then sends both as one request.
 * open_look() records the look at opening beside the current choice; price, info text and the
 * apply button all come from comparing the two. The swatches, the switch and gold updates change
 * one field and call refresh(), which redraws everything from the fields. Nothing is sent before
 * the apply button is pressed.
 */
#include "client/panels/tailor_panel.h"

#include <algorithm>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "engine/ui_toggle.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

using PanelKit::format;
using PanelKit::TEXT;

// Buttons, clamping and redrawing all take their bound from the colour table, so its size is the
// one place that sets the number of swatches.
constexpr int CAPES = int(GameData::CAPE_COLORS.size());
constexpr Color DARK_TEXT{0.08f, 0.07f, 0.06f};

// The chosen swatch is marked by its border, 4 wide instead of 1.5, and hovering only by a lighter
// background, so both can be seen at once.
ui::StyleBox swatch_style(const Color& bg, bool chosen, bool lit) {
  ui::StyleBox st;
  st.bg = lit ? bg.lightened(0.12f) : bg;
  st.border = chosen ? Hud::GOLD : Color(0.05f, 0.04f, 0.03f, 0.9f);
  st.border_width = chosen ? 4.0f : 1.5f;
  st.radius = 6.0f;
  st.margins(8.0f, 6.0f);
  return st;
}

// Keeps an index inside the colour table: -3 becomes 0, and anything past the end becomes the last
// colour.
int clamp_cape(int64_t cape) {
  return int(std::clamp<int64_t>(cape, 0, CAPES - 1));
}

}  // namespace

TailorPanel::TailorPanel() : PanelWindow("tailor_panel", WIDTH, 12.0f) {
  ui::VBox* box = content();
  gold_label_ = title_row(std::string(GameData::TAILOR_NAME));
  PanelKit::text_label(*box, "Neue Farbe für deinen Umhang?", 16.0f, TEXT);
  auto* grid = box->add<ui::Grid>(COLUMNS, 8.0f, 8.0f);
  for (int i = 0; i < CAPES; ++i) {
    auto* b = grid->add<ui::Button>(std::string(GameData::CAPE_COLORS[size_t(i)].name),
                                    "tailor_cape_" + std::to_string(i));
    b->expand_h = true;
    b->font_size = 15.0f;
    b->set_min_size({0.0f, 56.0f});
    b->on_pressed = [this, i] { choose(i); };
    swatches_.push_back(b);
  }
  helm_switch_ = box->add<ui::Toggle>("Helm / Hut tragen", true, "tailor_helm");
  helm_switch_->on_toggled = [this](bool on) { set_helm(on); };
  info_ = PanelKit::text_label(*box, "", 15.0f, PanelKit::DIM);
  ui::HBox* row = button_row();
  apply_ = row->add<ui::Button>("Übernehmen", "tailor_apply");
  apply_->set_min_size({180.0f, 40.0f});
  apply_->on_pressed = [this] {
    // Checks again at the press with the current fields, using the same rule that disables the
    // button in refresh(). Without a receiver in apply the panel still closes.
    if (!can_apply(cape_, helm_, cape_open_, helm_open_, gold_)) return;
    if (apply) apply(cape_, helm_);
    close();
  };
  close_ = close_button_in(*row, "tailor_close");
  hide();
}

void TailorPanel::subscribe(EventBus& bus) {
  using E = EventType;
  namespace k = EventKey;
  bus.on<E::tailor>([this](auto e) {
    // Clamped while still 64 bits wide; narrowing to int first could turn a huge value into a
    // valid-looking index.
    open_look(int(std::clamp<int64_t>(e.integer(k::cape), 0, CAPES - 1)), e.boolean(k::helm, true),
              e.integer(k::gold));
  });
  // An event without gold keeps the amount already known.
  bus.on<E::inv>([this](auto e) { set_gold(e.integer(k::gold, gold_)); });
}

void TailorPanel::connect(Game& game) {
  apply = [&game](int cape, bool helm) { game.tailor_apply_requested(cape, helm); };
}

// Sets the choice and the comparison values together, so a fresh opening starts with nothing
// changed and the apply button disabled. cape_ is clamped here, which keeps the swatch index for
// the focus in range.
void TailorPanel::open_look(int cape, bool helm, int64_t gold) {
  cape_ = cape_open_ = clamp_cape(cape);
  helm_ = helm_open_ = helm;
  gold_ = gold;
  open();
  refresh();
  swatches_[size_t(cape_)]->grab_focus();
}

// Only the current choice changes; cape_open_ stays, so going back to the first colour makes the
// change free again.
void TailorPanel::choose(int cape) {
  cape_ = clamp_cape(cape);
  refresh();
}

void TailorPanel::set_helm(bool on) {
  helm_ = on;
  refresh();
}

void TailorPanel::set_gold(int64_t gold) {
  gold_ = gold;
  refresh();
}

// Relies on all widgets being built and may run at any time after that, also while the panel is
// hidden.
void TailorPanel::refresh() {
  gold_label_->set_text(format("%lld Gold", static_cast<long long>(gold_)));
  for (int i = 0; i < CAPES; ++i) {
    ui::Button* b = swatches_[size_t(i)];
    const Color bg = swatch_color(i);
    const bool chosen = i == cape_;
    b->style_normal = swatch_style(bg, chosen, false);
    b->style_hover = swatch_style(bg, chosen, true);
    b->style_pressed = swatch_style(bg, true, true);
    b->text_color = swatch_text_color(i);
    b->text_hover_color = swatch_text_color(i);
  }
  // Sets the field directly, so the switch follows helm_ when open_look() changes it and
  // set_helm() is not called again from here.
  helm_switch_->pressed = helm_;
  info_->set_text(info_text(cape_, helm_, cape_open_, helm_open_, gold_));
  apply_->set_disabled(!can_apply(cape_, helm_, cape_open_, helm_open_, gold_));
}

// ---- rules ----

int TailorPanel::cost(int cape, int cape_at_open) {
  // Only a different colour costs something, and the price is the same for each colour.
  return cape != cape_at_open ? GameData::TAILOR_CAPE_PRICE : 0;
}

// Needs a change and enough gold for it. Switching only the headgear costs 0, so it passes even
// with no gold, while an unchanged look is refused however rich the hero is.
bool TailorPanel::can_apply(int cape, bool helm, int cape_at_open, bool helm_at_open,
                            int64_t gold) {
  const bool changed = cape != cape_at_open || helm != helm_at_open;
  return changed && cost(cape, cape_at_open) <= gold;
}

std::string TailorPanel::info_text(int cape, bool helm, int cape_at_open, bool helm_at_open,
                                   int64_t gold) {
  // Tested first, because an unchanged look also costs 0 and would otherwise read as a change that
  // costs nothing.
  if (cape == cape_at_open && helm == helm_at_open)
    return "Wähle eine Farbe oder schalte den Helm um. Helm umschalten kostet nichts.";
  const int c = cost(cape, cape_at_open);
  if (c > gold)
    return format("Umfärben kostet %d Gold \u2013 du hast nur %lld.", c,
                  static_cast<long long>(gold));
  return "Kosten: " + (c > 0 ? format("%d Gold", c) : std::string("nichts"));
}

Color TailorPanel::swatch_color(int index) {
  const GameData::CapeColor& c = GameData::CAPE_COLORS[size_t(clamp_cape(index))];
  // An entry marked own has its table colour ignored and shows the fixed OWN_CAPE colour instead.
  if (c.own) return OWN_CAPE;
  return Color(float(c.rgb[0]), float(c.rgb[1]), float(c.rgb[2]));
}

Color TailorPanel::swatch_text_color(int index) {
  const bool dark = GameData::CAPE_COLORS[size_t(clamp_cape(index))].own ||
                    swatch_color(index).luminance() < 0.55f;
  return dark ? colors::WHITE : DARK_TEXT;
}

}  // namespace wz
