/*
 * Builds the widgets for login, hero selection and preview once, then keeps them in step with
 * LoginFlow. Input runs one way: widget callbacks call the flow's press, set and choose methods
 * and change no widget themselves. Output runs the other way: sync() reads the flow's state and
 * writes it into the widgets. Text fields, hero list and focus follow serial counters, and class
 * and cape buttons follow the choice they were last styled for, so those are touched only on a
 * change.
 */
#include "client/login_screen.h"

#include "client/login_flow.h"
#include "client/rules_color.h"
#include "engine/ui.h"
#include "engine/ui_widgets.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

using namespace wz::ui;

const Color BROWN{0.45f, 0.34f, 0.2f, 1.0f};
const Color DARK_PLATE{0.16f, 0.12f, 0.08f, 0.95f};
const Color OUTLINE_DARK{0.1f, 0.06f, 0.02f, 1.0f};

// An unknown class key gives mid grey, so a hero row whose class is not in the game data can still
// be drawn.
Color class_color(std::string_view cls) {
  const GameData::HeroClass* c = GameData::find_class(cls);
  if (!c) return Color(0.5f, 0.5f, 0.5f);
  return rules_color(c->color);
}

StyleBox plate(const Color& bg, const Color& border, float width) {
  StyleBox s;
  s.bg = bg;
  s.border = border;
  s.border_width = width;
  s.radius = 6;
  s.margins(12, 6);
  return s;
}

// Chosen: filled with the class colour darkened 15 % and a thick gold border; else dark with a
// thin brown border.
void style_choice(Button& b, bool chosen, const Color& color) {
  StyleBox normal =
      chosen ? plate(color.darkened(0.15f), Theme::GOLD, 3.0f) : plate(DARK_PLATE, BROWN, 1.0f);
  // Hover starts as a copy and changes only the background, so border, radius and margins stay
  // equal in both states.
  StyleBox hover = normal;
  hover.bg = chosen ? color.darkened(0.05f) : Color(0.24f, 0.18f, 0.11f, 0.95f);
  b.style_normal = normal;
  b.style_hover = hover;
  // The toggled look equals the normal one because the choice is shown by restyling the button,
  // not by its own toggle state.
  b.style_toggled = normal;
}

Label* caption(Widget& parent, std::string text, float size = 18.0f) {
  auto* l = parent.add<Label>(std::move(text));
  l->font_size = size;
  l->font_style = FontStyle::Bold;
  l->color = Theme::GOLD;
  return l;
}

}  // namespace

LoginScreen::LoginScreen(Ui& ui, LoginFlow& flow) : ui_(ui), flow_(flow) {
  build();
}

LoginScreen::~LoginScreen() {
  // The layer hangs on the Ui's root and its callbacks capture this, so it must leave the tree
  // before this object goes. The Ui therefore has to outlive the screen.
  if (layer_) ui_.root().remove_child(layer_);
}

void LoginScreen::build() {
  layer_ = ui_.root().add<Widget>("login_layer");
  layer_->place(Preset::FullRect);
  layer_->mouse_filter = MouseFilter::Ignore;

  backdrop_ = layer_->add<TextureView>("backdrop");
  backdrop_->place(Preset::FullRect);
  backdrop_->fit = TextureView::Fit::Cover;
  backdrop_->flip_v = true;
  backdrop_->mouse_filter = MouseFilter::Ignore;
  // Stays hidden until set_backdrop() supplies a picture.
  backdrop_->hide();

  // Added after the backdrop and before the title and panels, so that child order puts the dimming
  // over the picture but under the texts.
  auto* veil = layer_->add<DrawArea>("veil");
  veil->place(Preset::FullRect);
  veil->mouse_filter = MouseFilter::Ignore;
  veil->on_draw = [](Canvas& c, glm::vec2 size) {
    c.fill_rect(Rect({0, 0}, size), Color(0, 0, 0, VEIL_ALPHA));
  };
  veil_ = veil;

  auto* title = layer_->add<Label>("WOLKENZINN", "title");
  title->font_size = TITLE_SIZE;
  title->font_style = FontStyle::Bold;
  title->color = Theme::GOLD;
  title->outline = 8;
  title->outline_color = OUTLINE_DARK;
  title->align = TextAlign::Center;
  title->mouse_filter = MouseFilter::Ignore;
  title->place(Preset::CenterTop, {0, 28});
  auto* subtitle = layer_->add<Label>("Die Chroniken von Lindquell", "subtitle");
  subtitle->font_size = 22;
  subtitle->outline = 5;
  subtitle->outline_color = OUTLINE_DARK;
  subtitle->align = TextAlign::Center;
  subtitle->mouse_filter = MouseFilter::Ignore;
  subtitle->place(Preset::CenterTop, {0, 110});

  build_login_panel();
  build_selection_panel();
  build_preview_panel();
  // sync() uses the widgets of all three panels without null checks, so it can run only after they
  // are built.
  sync();
}

void LoginScreen::build_login_panel() {
  login_ = layer_->add<Panel>("login_panel");
  login_->style = Theme::panel_style();
  login_->place(Preset::Center, {0, 50});
  login_->set_min_size({420, 0});
  auto* col = login_->add<VBox>(10);
  auto* konto = caption(*col, "Konto", 22);
  konto->align = TextAlign::Center;

  name_field_ = col->add<TextField>("name");
  name_field_->max_length = LoginFlow::NAME_MAX_CHARS;
  // The flow hears of each edit at once. sync() writes the field back only when its serial has
  // moved, so an edit is not overwritten by its own echo.
  name_field_->on_changed = [this](const std::string& t) { flow_.set_name_text(t); };
  name_field_->on_submitted = [this](const std::string&) { flow_.press_login(); };

  password_field_ = col->add<TextField>("password");
  password_field_->secret = true;
  password_field_->max_length = LoginFlow::PASSWORD_MAX_CHARS;
  password_field_->on_changed = [this](const std::string& t) { flow_.set_password_text(t); };
  password_field_->on_submitted = [this](const std::string&) { flow_.press_login(); };

  login_button_ = col->add<Button>("Anmelden", "login");
  login_button_->on_pressed = [this] { flow_.press_login(); };

  auto* server_row = col->add<HBox>(8);
  auto* server_caption = server_row->add<Label>("Server", "server_caption");
  server_caption->font_size = 14;
  server_caption->color = Color(0.78f, 0.74f, 0.66f);
  server_field_ = server_row->add<TextField>("server");
  server_field_->expand_h = true;
  server_field_->max_length = LoginFlow::SERVER_MAX_CHARS;
  // Shows the built-in address while the field is empty, which is the address an empty field
  // stands for.
  server_field_->placeholder = flow_.default_url();
  server_field_->on_changed = [this](const std::string& t) { flow_.set_server_text(t); };
  server_field_->on_submitted = [this](const std::string&) { flow_.press_login(); };

  sound_ = col->add<Toggle>("Musik und Ton", true, "sound");
  sound_->on_toggled = [this](bool on) { flow_.toggle_sound(on); };

  status_ = col->add<Label>("", "status");
  status_->wrap = true;
  status_->align = TextAlign::Center;
  // The minimum height keeps room for a line while the status is empty, so the panel shifts less
  // when a message appears.
  status_->set_min_size({0, 24});
}

void LoginScreen::build_selection_panel() {
  selection_ = layer_->add<Panel>("selection_panel");
  selection_->style = Theme::panel_style();
  selection_->place(Preset::Center, {-200, 78});
  selection_->set_min_size({600, 0});
  auto* col = selection_->add<VBox>(7);

  caption(*col, "Deine Helden", 20);
  hero_grid_ = col->add<Grid>(2, 8, 8);
  no_heroes_ = col->add<Label>(LoginFlow::NO_HEROES, "no_heroes");
  no_heroes_->wrap = true;
  no_heroes_->color = ui_.theme().text_dim;

  caption(*col, "Neuer Held");
  new_name_ = col->add<TextField>("new_name");
  new_name_->placeholder = "Name des neuen Helden";
  new_name_->max_length = LoginFlow::NAME_MAX_CHARS;
  new_name_->on_changed = [this](const std::string& t) { flow_.set_new_name_text(t); };
  new_name_->on_submitted = [this](const std::string&) { flow_.press_create(); };
  // Focus alone brings the new hero back into the preview, before a letter is typed. The hero
  // buttons do the reverse in rebuild_hero_list().
  new_name_->on_focus_entered = [this] { flow_.show_new_hero(); };

  caption(*col, "Hauptklasse");
  auto* mains = col->add<HBox>(8);
  caption(*col, "Zweitklasse (gibt dir eine ihrer Fähigkeiten)");
  auto* secs = col->add<HBox>(8);
  // Both rows are filled in the order of GameData::CLASSES. restyle_class_buttons() relies on
  // this: index i must mean the same class in the table, main_buttons_ and sec_buttons_.
  for (const GameData::HeroClass& c : GameData::CLASSES) {
    const std::string key(c.key);
    auto* m = mains->add<Button>(std::string(c.name), "main_" + key);
    m->tooltip = std::string(c.desc);
    m->expand_h = true;
    m->on_pressed = [this, key] { flow_.choose_main(key); };
    main_buttons_.push_back(m);
    auto* s = secs->add<Button>(std::string(c.name), "sec_" + key);
    s->tooltip = std::string(c.desc);
    s->expand_h = true;
    s->on_pressed = [this, key] { flow_.choose_secondary(key); };
    sec_buttons_.push_back(s);
  }

  caption(*col, "Umhang");
  auto* capes = col->add<HBox>(6);
  // The position of a button is its cape number: the button at index 2 calls choose_cape(2), and
  // restyle_cape_buttons() compares the same index with the flow's cape.
  for (size_t i = 0; i < GameData::CAPE_COLORS.size(); ++i) {
    auto* b = capes->add<Button>(i == 0 ? "◆" : "", "cape_" + std::to_string(i));
    b->tooltip = std::string(GameData::CAPE_COLORS[i].name);
    b->set_min_size({CAPE_BUTTON, CAPE_BUTTON});
    b->text_color = Theme::GOLD;
    b->align_v = Align::Center;
    const int index = int(i);
    b->on_pressed = [this, index] { flow_.choose_cape(index); };
    cape_buttons_.push_back(b);
  }
  // An empty widget that takes the spare width and so pushes the helm toggle to the far end of the
  // row.
  auto* gap = capes->add<Widget>("gap");
  gap->expand_h = true;
  helm_ = capes->add<Toggle>("Helm", true, "helm");
  helm_->on_toggled = [this](bool on) { flow_.set_helm(on); };

  auto* buttons = col->add<HBox>(10);
  logout_ = buttons->add<Button>("Abmelden", "logout");
  logout_->on_pressed = [this] { flow_.press_logout(); };
  create_ = buttons->add<Button>("Held erschaffen", "create");
  create_->expand_h = true;
  create_->on_pressed = [this] { flow_.press_create(); };

  sel_status_ = col->add<Label>("", "sel_status");
  sel_status_->wrap = true;
  sel_status_->align = TextAlign::Center;
  sel_status_->set_min_size({0, 22});
}

void LoginScreen::build_preview_panel() {
  preview_ = layer_->add<Panel>("preview_panel");
  preview_->style = Theme::panel_style();
  preview_->place(Preset::Center, {330, 78});
  preview_->set_min_size({360, 0});
  auto* col = preview_->add<VBox>(8);
  preview_title_ = col->add<Label>(LoginFlow::NEW_HERO_TITLE, "preview_title");
  preview_title_->font_size = 24;
  preview_title_->font_style = FontStyle::Bold;
  preview_title_->color = Theme::GOLD;
  preview_title_->align = TextAlign::Center;
  preview_view_ = col->add<TextureView>("preview_view");
  // The same size as LoginPreview::WIDTH and HEIGHT, so the picture needs no scaling at the
  // minimum size. With more room, Contain keeps its proportions.
  preview_view_->set_min_size({340, 420});
  preview_view_->fit = TextureView::Fit::Contain;
  preview_view_->flip_v = true;
  preview_view_->mouse_filter = MouseFilter::Ignore;
  delete_ = col->add<Button>(LoginFlow::DELETE_TEXT, "delete");
  delete_->on_pressed = [this] { flow_.press_delete(); };
}

void LoginScreen::set_backdrop(const CanvasTexture& texture, int width, int height) {
  backdrop_->set_texture(texture, width, height);
  backdrop_->show();
}

void LoginScreen::clear_backdrop() {
  // The view keeps its last texture while hidden; set_backdrop() replaces it before showing the
  // view again.
  backdrop_->hide();
}

void LoginScreen::set_preview_picture(unsigned gl_texture, int width, int height) {
  preview_view_->set_texture(CanvasTexture::gl(gl_texture, true), width, height);
}

bool LoginScreen::preview_visible() const {
  return preview_->visible_in_tree();
}

void LoginScreen::rebuild_hero_list() {
  const LoginView& v = flow_.view();
  hero_grid_->clear_children();
  // These are raw pointers to the buttons just cleared from the grid. Left in place, they would
  // dangle when apply_focus() takes the first one.
  hero_buttons_.clear();
  for (const HeroRow& row : v.heroes) {
    auto* b = hero_grid_->add<Button>(row.label, "hero_" + row.name);
    b->expand_h = true;
    style_choice(*b, false, class_color(row.cls));
    // The callbacks outlive this loop and the row belongs to the flow's view, whose list can be
    // replaced, so they capture a copy of the name.
    const std::string name = row.name;
    b->on_pressed = [this, name] { flow_.enter_hero(name); };
    b->on_focus_entered = [this, name] { flow_.show_hero(name); };
    b->on_mouse_entered = [this, name] { flow_.show_hero(name); };
    hero_buttons_.push_back(b);
  }
  hero_grid_->set_visible(!v.heroes.empty());
  no_heroes_->set_visible(v.heroes.empty());
}

void LoginScreen::restyle_class_buttons() {
  for (size_t i = 0; i < GameData::CLASSES.size(); ++i) {
    const std::string_view key = GameData::CLASSES[i].key;
    const Color c = class_color(key);
    style_choice(*main_buttons_[i], flow_.main_chosen(key), c);
    style_choice(*sec_buttons_[i], flow_.secondary_chosen(key), c);
    // The main class cannot be the secondary too. With warrior and mage chosen, the main warrior
    // and secondary mage buttons get the gold border, and the secondary warrior button is
    // disabled.
    sec_buttons_[i]->set_disabled(!flow_.secondary_enabled(key));
  }
  // Remembers the pair just drawn, so sync() can skip this work until the flow's choice differs.
  styled_cls_ = flow_.cls();
  styled_sec_ = flow_.sec();
}

void LoginScreen::restyle_cape_buttons() {
  for (size_t i = 0; i < cape_buttons_.size(); ++i) {
    const auto& cape = GameData::CAPE_COLORS[i];
    // An entry marked own gets a near-black fill in place of its rgb value.
    const Color fill = cape.own ? Color(0.1f, 0.08f, 0.06f) : rules_color(cape.rgb);
    const bool chosen = int(i) == flow_.cape();
    StyleBox s;
    s.bg = fill;
    s.border = chosen ? Theme::GOLD : BROWN;
    s.border_width = chosen ? 3.0f : 1.0f;
    // Half the side length as radius turns the square button into a disc.
    s.radius = CAPE_BUTTON * 0.5f;
    s.margins(0);
    StyleBox hover = s;
    hover.border = chosen ? Theme::GOLD : Theme::GOLD.darkened(0.3f);
    cape_buttons_[i]->style_normal = s;
    cape_buttons_[i]->style_hover = hover;
    cape_buttons_[i]->style_pressed = hover;
  }
  styled_cape_ = flow_.cape();
}

void LoginScreen::apply_focus() {
  const LoginView& v = flow_.view();
  // Each focus request is served once. Without this check every sync() would pull the focus back
  // from wherever the player has moved it.
  if (v.focus_serial == focus_serial_) return;
  // Noted before the switch, so a request that cannot be met, such as first_hero with an empty
  // list, is dropped and not tried again later.
  focus_serial_ = v.focus_serial;
  switch (v.focus) {
    case LoginView::Focus::login_button:
      if (login_->visible_in_tree()) login_button_->grab_focus();
      break;
    case LoginView::Focus::first_hero:
      if (!hero_buttons_.empty()) hero_buttons_.front()->grab_focus();
      break;
    case LoginView::Focus::new_name:
      new_name_->grab_focus();
      break;
    case LoginView::Focus::none:
      break;
  }
}

void LoginScreen::sync() {
  const LoginView& v = flow_.view();
  const Theme& t = ui_.theme();
  // Visibility is set first because apply_focus() at the end asks whether the login panel can be
  // seen.
  layer_->set_visible(v.layer_visible);
  const bool selecting = v.screen == LoginScreenId::selection;
  login_->set_visible(!selecting);
  selection_->set_visible(selecting);
  preview_->set_visible(selecting);

  if (v.name_serial != name_serial_) {
    name_serial_ = v.name_serial;
    name_field_->set_text(v.name);
  }
  if (v.server_serial != server_serial_) {
    server_serial_ = v.server_serial;
    server_field_->set_text(v.server);
  }
  if (v.password_serial != password_serial_) {
    password_serial_ = v.password_serial;
    password_field_->set_text(v.password);
  }
  password_field_->placeholder = v.password_hint;
  login_button_->set_disabled(!v.login_enabled);
  sound_->pressed = v.sound_on;
  status_->set_text(v.status.text);
  status_->color = v.status.error ? t.text_error : t.text;

  // Rebuilding replaces the button objects, so doing it on every sync() would keep destroying the
  // one that has the focus or the pointer.
  if (v.heroes_serial != heroes_serial_) {
    heroes_serial_ = v.heroes_serial;
    rebuild_hero_list();
  }
  if (v.new_name_serial != new_name_serial_) {
    new_name_serial_ = v.new_name_serial;
    new_name_->set_text(v.new_name);
  }
  new_name_->editable = v.new_name_editable;
  create_->set_disabled(!v.create_enabled);
  sel_status_->set_text(v.sel_status.text);
  sel_status_->color = v.sel_status.error ? t.text_error : t.text;
  // A change in either class restyles both rows, since the main class also decides which secondary
  // button is disabled.
  if (flow_.cls() != styled_cls_ || flow_.sec() != styled_sec_) restyle_class_buttons();
  if (flow_.cape() != styled_cape_) restyle_cape_buttons();
  helm_->pressed = flow_.helm();

  preview_title_->set_text(v.preview.title);
  delete_->set_text(v.delete_text);
  delete_->set_disabled(!v.delete_enabled);
  // Comes last so that first_hero finds the buttons of the current list, not those from before the
  // rebuild.
  apply_focus();
}

}  // namespace wz
