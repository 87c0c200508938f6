/*
 * Puts the player's comfort settings into effect and keeps them stored: interface scale, warning
 * zones, camera, key bindings, window and graphics level. The constructor applies what is stored,
 * and build_options() and attach() connect the widgets whose callbacks apply and store later
 * changes. Raw SDL events go through filter(), named actions through game_input(). Once per frame
 * frame() lets the guard lower the graphics level, until a level applied elsewhere disarms it.
 */
#include "client/menu/comfort.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "client/fx/fx.h"
#include "client/game.h"
#include "client/gfx.h"
#include "client/hud/hud.h"
#include "client/login_flow.h"
#include "client/menu/controls_overlay.h"
#include "client/menu/controls_window.h"
#include "client/menu/game_menu.h"
#include "client/panels/panel_kit.h"
#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/layer2d.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_label.h"
#include "engine/ui_slider.h"
#include "engine/ui_toggle.h"
#include "engine/window.h"

namespace wz {

namespace {
constexpr Color STEP_COLOR{1.0f, 0.85f, 0.5f};
}  // namespace

Comfort::Comfort(Parts parts)
    : parts_(parts), store_(*parts.settings), guard_(parts.step_down && store_.gfx_automatic()) {
  bindings_.load(*parts_.settings);
  if (parts_.layer) {
    bindings_.apply(parts_.layer->input());
    parts_.layer->set_user_scale(float(store_.ui_scale()) / 100.0f);
  }
  Fx::set_clear_warnings(store_.clear_warnings());
  if (parts_.game) {
    parts_.game->cam_sensitivity = float(store_.mouse_sensitivity());
    parts_.game->cam_invert = store_.invert_camera();
  }
  if (guard_.armed() && !parts_.settings->has(Gfx::SECTION, Gfx::KEY))
    store_.store_gfx_automatic(true);
}

Comfort::~Comfort() {
  // The overlay was built on bindings_, which ends with this object, so it has to leave the widget
  // tree first.
  if (overlay_ && overlay_->parent()) overlay_->parent()->remove_child(overlay_);
}

void Comfort::window_config(const Settings& settings, WindowConfig& config) {
  // ComfortSettings wants a mutable Settings; the cast serves this one read of the window
  // geometry.
  const WindowGeometry g = ComfortSettings(const_cast<Settings&>(settings)).window();
  // Without a stored width the config keeps its own size and position; the fullscreen choice is
  // taken over either way.
  if (g.width > 0) {
    config.width = g.width;
    config.height = g.height;
    config.x = g.x;
    config.y = g.y;
  }
  config.fullscreen = g.fullscreen;
}

void Comfort::build_options(ui::Widget& box) {
  scale_label_ = PanelKit::text_label(box, "", 15.0f, PanelKit::TEXT);
  auto* scale = box.add<ui::Slider>(float(ComfortSettings::UI_SCALE_MIN),
                                    float(ComfortSettings::UI_SCALE_MAX),
                                    float(ComfortSettings::UI_SCALE_STEP));
  const int percent = store_.ui_scale();
  // Set before on_changed is connected, so showing the stored value cannot write it back.
  scale->set_value(float(percent));
  scale_label_->set_text(PanelKit::format("Oberflächengröße: %d %%", percent));
  scale->on_changed = [this](float v) { set_ui_scale(int(std::lround(v))); };

  auto* warnings = box.add<ui::Toggle>("Deutlichere Warnzonen", store_.clear_warnings());
  warnings->tooltip = "Warnzonen der Bosse bekommen einen gestreiften Rand.";
  warnings->on_toggled = [this](bool on) {
    Fx::set_clear_warnings(on);
    store_.store_clear_warnings(on);
  };
  const bool full = parts_.window && parts_.window->fullscreen();
  fullscreen_ = box.add<ui::Toggle>("Vollbild (F11)", full);
  fullscreen_->on_toggled = [this](bool on) {
    // Acts when the toggle and the window disagree, so a toggle that merely follows the window
    // does not switch it back.
    if (parts_.window && parts_.window->fullscreen() != on) toggle_fullscreen();
  };
}

void Comfort::set_ui_scale(int percent) {
  // The label is missing until build_options() has run; scale and storage work without it.
  if (scale_label_) scale_label_->set_text(PanelKit::format("Oberflächengröße: %d %%", percent));
  if (parts_.layer) parts_.layer->set_user_scale(float(percent) / 100.0f);
  store_.store_ui_scale(percent);
}

// Needs parts_.layer, which is used here without a check. The hud and the flow are kept as
// pointers for the callbacks, so both must outlive their use.
void Comfort::attach(Hud& hud, LoginFlow& flow) {
  hud_ = &hud;
  flow_ = &flow;
  ui::Widget& root = parts_.layer->ui().root();
  menu_ = root.add<GameMenu>();
  hud.add_panel("menu", menu_);
  controls_ = root.add<ControlsWindow>(bindings_);
  hud.add_panel("controls", controls_);
  overlay_ = root.add<ControlsOverlay>(bindings_);
  overlay_->place(ui::Preset::Center, {0.0f, 0.0f});

  menu_->options = [this] { hud_->show_options(true); };
  menu_->controls = [this] { controls_->open_window(); };
  menu_->logout = [this] { flow_->leave_world(); };
  menu_->quit = [this] {
    log_status("[client] quitting");
    if (parts_.loop) parts_.loop->quit();
  };
  controls_->set_camera(store_.mouse_sensitivity(), store_.invert_camera());
  controls_->changed = [this] { bindings_changed(); };
  controls_->sensitivity_changed = [this](double s) {
    store_.store_mouse_sensitivity(s);
    // The camera gets the value read back from the store, so the running game and the stored
    // setting agree.
    if (parts_.game) parts_.game->cam_sensitivity = float(store_.mouse_sensitivity());
  };
  controls_->invert_changed = [this](bool on) {
    store_.store_invert_camera(on);
    if (parts_.game) parts_.game->cam_invert = on;
  };
}

void Comfort::bindings_changed() {
  // A failed save is logged, and the new bindings still take effect for this session.
  if (!bindings_.store(*parts_.settings))
    log_warning("settings not saved: %s", parts_.settings->path().c_str());
  if (parts_.layer) bindings_.apply(parts_.layer->input());
}

bool Comfort::filter(const SDL_Event& e) {
  // The controls window comes first: while it captures a key for a binding, F11 must reach it and
  // not switch the window.
  if (controls_ && controls_->capture_event(e)) return true;
  // Key repeats are left out, or holding F11 would flip the window back and forth.
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    const SDL_Scancode sc = e.key.keysym.scancode;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (sc == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT))) {
      toggle_fullscreen();
      return true;
    }
  }
  if (e.type == SDL_WINDOWEVENT && parts_.window &&
      (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
    parts_.window->track_geometry();
  // Window events are noted but not consumed, so the caller can still handle them.
  return false;
}

void Comfort::toggle_fullscreen() {
  if (!parts_.window) return;
  parts_.window->set_fullscreen(!parts_.window->fullscreen());
  // Read back from the window, so the toggle shows the state actually reached even if the switch
  // failed.
  if (fullscreen_) fullscreen_->pressed = parts_.window->fullscreen();
  if (!parts_.shot) store_.store_window(parts_.window->geometry());
}

bool Comfort::game_input(const InputEvent& e) {
  if (!parts_.game || !parts_.game->playing || !hud_) return false;
  if (e.pressed("help")) {
    overlay_->toggle();
    return true;
  }
  if (e.pressed("menu")) {
    if (menu_->visible()) {
      menu_->close();
      return true;
    }
    // With another dialog open the key is not consumed and stays available to the caller. The
    // overlay is hidden before the menu opens, so the two do not overlap.
    if (!hud_->dialog_open()) {
      overlay_->hide();
      menu_->open_menu();
      return true;
    }
  }
  return false;
}

void Comfort::frame(double dt) {
  Gfx* gfx = parts_.gfx;
  if (!gfx || !guard_.armed() || !parts_.game) return;
  // The first frame comes after the start-up's own application of the stored level.
  if (applied_seen_ < 0) applied_seen_ = gfx->applied();
  // applied() moves with each applied level. The guard's own step is read into applied_seen_ right
  // after apply(), so a difference here comes from elsewhere.
  if (gfx->applied() != applied_seen_) {
    // A level applied by anyone but the guard is the player's choice, and stays.
    guard_.disarm();
    store_.store_gfx_automatic(false);
    return;
  }
  // Time outside play, or while the graphics are calm, says nothing about the level and must not
  // count towards a step down.
  if (!parts_.game->playing || gfx->calm()) {
    guard_.pause();
    return;
  }
  const int lower = guard_.frame(dt, gfx->level());
  // A negative answer means no step is due; otherwise it is the level to apply, which also indexes
  // Gfx::NAMES below.
  if (lower < 0) return;
  gfx->apply(lower);
  applied_seen_ = gfx->applied();
  store_.store_gfx_automatic(true);
  log_status("[client] %.1f frames a second: graphics level stepped down to %d", guard_.last_fps(),
             lower);
  // The step itself is done and stored by now; without a hud just the notice is dropped.
  if (!hud_) return;
  const std::string name(Gfx::NAMES[size_t(lower)]);
  hud_->toast(PanelKit::format(TEXT_STEPPED, name.c_str()), STEP_COLOR);
  hud_->add_chat("", PanelKit::format(TEXT_STEPPED_CHAT, guard_.last_fps(), name.c_str()));
}

void Comfort::save_window() {
  // With parts_.shot set the stored geometry stays untouched, as in toggle_fullscreen(); a closed
  // window has none worth storing.
  if (!parts_.shot && parts_.window && parts_.window->is_open())
    store_.store_window(parts_.window->geometry());
}

}  // namespace wz
