/*
 * Builds a panel that lists the actions of the table beside their current keys and pad inputs. The
 * constructor sets up an empty grid and leaves the panel hidden; toggle() fills the grid anew at
 * each showing, so a rebinding needs no notice to this panel but appears only when it is shown
 * again.
 */
#include "client/menu/controls_overlay.h"

#include "client/hud/hud.h"
#include "client/menu/key_bindings.h"
#include "client/panels/panel_kit.h"
#include "core/input_actions.h"
#include "engine/ui_box.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"

namespace wz {

ControlsOverlay::ControlsOverlay(const KeyBindings& bindings)
    : ui::Panel("controls_overlay"), bindings_(bindings) {
  ui::StyleBox st = Hud::panel_style(0.78f);
  st.margins(16.0f, 12.0f);
  style = st;
  mouse_filter = ui::MouseFilter::Ignore;
  auto* box = add<ui::VBox>(8.0f);
  auto* title = PanelKit::text_label(*box, TITLE, 20.0f, Hud::GOLD);
  title->wrap = false;
  // Four columns place two actions side by side, so fill() must add exactly two cells for each.
  grid_ = box->add<ui::Grid>(4, 14.0f, 3.0f);
  on_cancel = [this] {
    hide();
    return true;
  };
  hide();
}

std::string ControlsOverlay::binding_text(const KeyBindings& bindings, const std::string& action) {
  std::string out;
  const KeyBindings::Entry* e = bindings.find(action);
  const InputActionDef* d = find_input_action(action);
  if (!e || !d) return out;
  for (const std::string& k : e->keys) out += (out.empty() ? "" : ", ") + KeyBindings::key_label(k);
  std::string pad;
  for (const std::string& b : e->buttons)
    pad += (pad.empty() ? "" : ", ") + KeyBindings::button_label(b);
  // Axes come from the action table, not from the entry, since only keys and buttons can be
  // rebound.
  for (const PadAxisBinding& a : d->axes)
    pad += (pad.empty() ? "" : ", ") + KeyBindings::axis_label(a.axis, a.direction);
  if (!pad.empty()) out += (out.empty() ? "" : " · ") + pad;
  // A known action with nothing bound shows a dash; an unknown one has already returned empty text
  // above.
  return out.empty() ? "–" : out;
}

void ControlsOverlay::fill() {
  grid_->clear_children();
  for (const InputActionDef& d : input_actions()) {
    auto* name = PanelKit::text_label(*grid_, d.label, 13.0f, Hud::GOLD);
    name->wrap = false;
    auto* keys =
        PanelKit::text_label(*grid_, binding_text(bindings_, d.name), 13.0f, PanelKit::TEXT);
    keys->wrap = false;
  }
}

void ControlsOverlay::toggle() {
  if (visible()) {
    hide();
    return;
  }
  fill();
  show();
}

}  // namespace wz
