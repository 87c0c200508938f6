// The HUD's windows: dialog, death, invitation, player menu and options. Each is a top-level
// widget of the interface, so the pad's D-pad stays among its own buttons; each takes the
// focus it should have when it opens, and all but the death window close on Escape (B).
#include <cstdio>

#include "client/gfx.h"
#include "client/hud/hud.h"
#include "client/login_settings.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "engine/ui_panel.h"
#include "engine/ui_slider.h"
#include "engine/ui_toggle.h"

namespace wz {

namespace {

constexpr float TOP_WINDOW_Y = 116.0f;  // below the target frame

// The cast is unchecked and relies on window() adding the VBox as the panel's first child. Pass
// only panels made there, and add nothing ahead of that box.
ui::VBox* content_of(ui::Panel* p) {
  return static_cast<ui::VBox*>(p->children().front().get());
}

// The parent owns the new label and the returned pointer is only for reaching it later. Wrapping
// is on by default here, so a long text grows in height instead of width.
ui::Label* text_label(ui::Widget& parent, const std::string& text, float size, Color color) {
  auto* l = parent.add<ui::Label>(text);
  l->font_size = size;
  l->color = color;
  l->wrap = true;
  return l;
}

ui::HBox* button_row(ui::Widget& parent) {
  auto* row = parent.add<ui::HBox>(10.0f);
  row->alignment = ui::Align::Center;
  return row;
}

ui::Button* row_button(ui::Widget& row, const char* text, float width) {
  auto* b = row.add<ui::Button>(text);
  b->set_min_size({width, 40.0f});
  return b;
}

}  // namespace

ui::Panel* Hud::window(const char* name, float alpha, float width, bool top) {
  auto* p = ui_root_.add<ui::Panel>(name);
  ui::StyleBox st = panel_style(alpha);
  st.margins(18.0f, 14.0f);
  p->style = st;
  p->set_min_size({width, 0.0f});
  p->mouse_filter = ui::MouseFilter::Stop;
  auto* box = p->add<ui::VBox>(12.0f);
  box->alignment = ui::Align::Begin;
  p->hide();
  // The default for Escape: hide and return true to report it as handled. Windows that need
  // something else replace this after the call, as the death and options windows do.
  p->on_cancel = [p] {
    p->hide();
    return true;
  };
  windows_.push_back(p);
  // Only top windows get a fixed upper edge; the others carry -1 in its place.
  window_top_[p] = top ? TOP_WINDOW_Y : -1.0f;
  return p;
}

// The show functions use the pointers set here without testing them, so this has to run before the
// first dialog, invitation or player menu.
void Hud::build_windows() {
  // Dialog: what an NPC, a board or a tablet says.
  dialog_ = window("dialog_window", 0.94f, 560.0f, false);
  ui::VBox* box = content_of(dialog_);
  dialog_title_ = text_label(*box, "", 20.0f, GOLD);
  dialog_title_->font_style = FontStyle::Bold;
  dialog_text_ = text_label(*box, "", 16.0f, Color(0.95f, 0.92f, 0.85f));
  dialog_ok_ = row_button(*button_row(*box), "Weiter", 180.0f);
  dialog_ok_->on_pressed = [this] { dialog_->hide(); };

  // Death: only the respawn leaves it.
  death_ = window("death_window", 0.94f, 340.0f, false);
  // Returning true without hiding swallows Escape, so the window stays open.
  death_->on_cancel = [] { return true; };
  box = content_of(death_);
  auto* fallen = text_label(*box, "Du bist gefallen.", 22.0f, GOLD);
  fallen->align = TextAlign::Center;
  respawn_ = row_button(*button_row(*box), respawn_text(0), 300.0f);
  // The press only reports the wish to respawn; the window is not hidden here.
  respawn_->on_pressed = [this] { fire(respawn_pressed); };

  // Invitation into a party.
  invite_ = window("invite_window", 0.95f, 440.0f, true);
  box = content_of(invite_);
  invite_text_ = text_label(*box, "", 16.0f, GOLD);
  invite_text_->align = TextAlign::Center;
  ui::HBox* row = button_row(*box);
  invite_yes_ = row_button(*row, "Beitreten", 170.0f);
  invite_no_ = row_button(*row, "Ablehnen", 170.0f);
  // The window is hidden before the answer goes out, so a callback that opens the next invitation
  // is not undone by a late hide. Escape takes the default path instead and hides without calling
  // party_answer.
  invite_yes_->on_pressed = [this] {
    invite_->hide();
    if (party_answer) party_answer(true);
  };
  invite_no_->on_pressed = [this] {
    invite_->hide();
    if (party_answer) party_answer(false);
  };

  // Another hero's menu.
  pmenu_ = window("player_menu", 0.95f, 400.0f, true);
  box = content_of(pmenu_);
  pmenu_text_ = text_label(*box, "", 17.0f, GOLD);
  pmenu_text_->align = TextAlign::Center;
  row = button_row(*box);
  pmenu_invite_ = row_button(*row, "In Gruppe einladen", 220.0f);
  pmenu_close_ = row_button(*row, "Schließen", 130.0f);
  pmenu_invite_->on_pressed = [this] {
    pmenu_->hide();
    // The name is read when the button is pressed, so the invitation goes to the hero of the
    // latest show_player_menu call.
    if (invite_player) invite_player(pmenu_name_);
  };
  pmenu_close_->on_pressed = [this] { pmenu_->hide(); };
}

void Hud::build_options() {
  options_ = window("options_window", 0.95f, 440.0f, false);
  // Escape goes through show_options, which also lets go of the focus, where the default handler
  // would only hide the panel.
  options_->on_cancel = [this] {
    show_options(false);
    return true;
  };
  ui::VBox* box = content_of(options_);
  auto* title = text_label(*box, "Optionen", 22.0f, GOLD);
  title->wrap = false;
  Settings* settings = services_.settings;
  // The slider's callback keeps bus and key as bare pointers long after this function ends, so
  // they have to be string literals or live equally long.
  auto volume = [&](const char* label, const char* bus, const char* key) {
    text_label(*box, label, 15.0f, Color(0.95f, 0.92f, 0.85f));
    auto* s = box->add<ui::Slider>(0.0f, 1.0f, 0.05f);
    // The stored value is set before on_changed is attached, so filling the slider neither writes
    // the setting back nor calls set_volume.
    s->set_value(settings ? float(settings->get_real(LoginSettings::AUDIO, key, 0.8)) : 0.8f);
    s->on_changed = [this, bus, key](float v) {
      if (services_.set_volume) services_.set_volume(bus, v);
      if (services_.settings) services_.settings->store(LoginSettings::AUDIO, key, double(v));
    };
    return s;
  };
  music_ = volume("Musik", "Music", "music");
  sfx_ = volume("Effekte und Umgebung", "Sfx", "sfx");

  text_label(*box, "Grafik (bei Ruckeln: Niedrig)", 15.0f, Color(0.95f, 0.92f, 0.85f));
  auto* levels = box->add<ui::HBox>(8.0f);
  for (int i = 0; i < Gfx::LEVELS; ++i) {
    auto* b = levels->add<ui::Button>(std::string(Gfx::NAMES[size_t(i)]));
    b->toggle_mode = true;
    b->expand_h = true;
    // The buttons act as a radio group. The toggle's own new state is ignored: pressing the active
    // level again would switch it off, but the loop sets it back on and clears the rest.
    b->on_toggled = [this, i](bool) {
      if (services_.gfx) services_.gfx->apply(i);
      for (int j = 0; j < Gfx::LEVELS; ++j) gfx_buttons_[size_t(j)]->pressed = j == i;
    };
    gfx_buttons_[size_t(i)] = b;
  }

  const bool rare = settings && settings->get_bool(LoginSettings::LOOT, "rare_only", false);
  loot_ =
      box->add<ui::Toggle>(rare ? "Beute am Boden: nur ab Selten" : "Beute am Boden: alles", rare);
  loot_->on_toggled = [this](bool on) {
    // The caption spells out the current choice, so it has to change together with the toggle. The
    // same two texts are used when the toggle is created.
    loot_->set_text(on ? "Beute am Boden: nur ab Selten" : "Beute am Boden: alles");
    if (services_.settings) services_.settings->store(LoginSettings::LOOT, "rare_only", on);
    if (loot_filter_changed) loot_filter_changed(on);
  };

  // Extra options are added before the close button, which keeps that button at the bottom.
  if (services_.more_options) services_.more_options(*box);
  options_close_ = row_button(*button_row(*box), "Schließen", 180.0f);
  options_close_->on_pressed = [this] { show_options(false); };
}

void Hud::refresh_options() {
  // Without a graphics service the level is -1, which matches no button, so none is shown as
  // chosen.
  const int level = services_.gfx ? services_.gfx->level() : -1;
  for (int j = 0; j < Gfx::LEVELS; ++j) gfx_buttons_[size_t(j)]->pressed = j == level;
}

void Hud::show_options(bool on) {
  options_->set_visible(on);
  // The level may have been changed elsewhere, so the buttons are matched to it each time the
  // window is switched.
  refresh_options();
  if (on) {
    fit_windows();
    music_->grab_focus();
  } else if (options_->is_ancestor_of(ui_root_.ui() ? ui_root_.ui()->focus() : nullptr)) {
    // The focus is dropped only if it lies inside the options window; focus held by another window
    // stays where it is.
    ui_root_.ui()->clear_focus();
  }
}

// The texts are set before fit_windows because wrapped lines decide the height, and the focus
// comes last, when the button is on a visible window.
void Hud::show_dialog(const std::string& title, const std::string& text) {
  dialog_title_->set_text(title);
  dialog_text_->set_text(text);
  dialog_->show();
  fit_windows();
  dialog_ok_->grab_focus();
}

void Hud::show_invite(const std::string& from) {
  char text[160];
  // The text is limited to 159 bytes and a terminator, so a very long name is cut short rather
  // than overrunning the buffer.
  std::snprintf(text, sizeof text, "%s lädt dich in eine Gruppe ein.", from.c_str());
  invite_text_->set_text(text);
  invite_->show();
  fit_windows();
  invite_yes_->grab_focus();
}

void Hud::show_player_menu(const std::string& name, int level, bool in_group) {
  // Kept for the invite button, which needs the plain name and not the caption with the level.
  pmenu_name_ = name;
  char text[160];
  std::snprintf(text, sizeof text, "%s  ·  Stufe %d", name.c_str(), level);
  pmenu_text_->set_text(text);
  pmenu_invite_->set_text(in_group ? "Schon in deiner Gruppe" : "In Gruppe einladen");
  pmenu_invite_->set_disabled(in_group);
  pmenu_->show();
  fit_windows();
  // For a hero already in the group the invite button is disabled, so the focus goes to the close
  // button and a pad player still has one to press.
  if (in_group) {
    pmenu_close_->grab_focus();
  } else {
    pmenu_invite_->grab_focus();
  }
}

void Hud::focus_death_button() {
  // Both tests are needed: the death window can be marked visible while the whole HUD is hidden,
  // and the focus must not go to a button that cannot be seen.
  if (death_->visible() && root_->visible()) respawn_->grab_focus();
}

}  // namespace wz
