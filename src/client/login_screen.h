#pragma once
// The widgets of the login and hero-selection screens: the darkening veil (and the still
// backdrop while the world is frozen), the title, the login panel, the selection panel with the
// hero list, class, cape and helm choice, and the preview panel. Every press goes to the
// LoginFlow; sync() brings the widgets in line with the flow's view once per frame.
#include <string>
#include <vector>

#include "engine/canvas.h"

namespace wz {

class Ui;
class LoginFlow;

namespace ui {
class Widget;
class Panel;
class Label;
class Button;
class Toggle;
class TextField;
class TextureView;
class Grid;
class Box;
}  // namespace ui

class LoginScreen {
 public:
  static constexpr float TITLE_SIZE = 64.0f;
  static constexpr float VEIL_ALPHA = 0.25f;
  static constexpr float CAPE_BUTTON = 34.0f;

  LoginScreen(Ui& ui, LoginFlow& flow);
  ~LoginScreen();
  LoginScreen(const LoginScreen&) = delete;
  LoginScreen& operator=(const LoginScreen&) = delete;

  void sync();
  // The still picture under the screens while the world is frozen (none: hidden).
  void set_backdrop(const CanvasTexture& texture, int width, int height);
  void clear_backdrop();
  // The preview's picture (a render target: premultiplied, bottom row first).
  void set_preview_picture(unsigned gl_texture, int width, int height);
  bool preview_visible() const;

  // Widgets the screenshot mode and the tests reach for.
  ui::Widget* layer() const { return layer_; }
  ui::Button* login_button() const { return login_button_; }
  ui::TextField* name_field() const { return name_field_; }
  ui::TextField* password_field() const { return password_field_; }
  ui::TextField* server_field() const { return server_field_; }
  ui::Label* status_label() const { return status_; }
  ui::Panel* selection_panel() const { return selection_; }
  const std::vector<ui::Button*>& hero_buttons() const { return hero_buttons_; }

 private:
  void build();
  void build_login_panel();
  void build_selection_panel();
  void build_preview_panel();
  void rebuild_hero_list();
  void restyle_class_buttons();
  void restyle_cape_buttons();
  void apply_focus();

  Ui& ui_;
  LoginFlow& flow_;
  ui::Widget* layer_ = nullptr;
  ui::TextureView* backdrop_ = nullptr;
  ui::Widget* veil_ = nullptr;
  ui::Panel* login_ = nullptr;
  ui::TextField* name_field_ = nullptr;
  ui::TextField* password_field_ = nullptr;
  ui::TextField* server_field_ = nullptr;
  ui::Button* login_button_ = nullptr;
  ui::Toggle* sound_ = nullptr;
  ui::Label* status_ = nullptr;

  ui::Panel* selection_ = nullptr;
  ui::Grid* hero_grid_ = nullptr;
  ui::Label* no_heroes_ = nullptr;
  std::vector<ui::Button*> hero_buttons_;
  ui::TextField* new_name_ = nullptr;
  std::vector<ui::Button*> main_buttons_, sec_buttons_, cape_buttons_;
  ui::Toggle* helm_ = nullptr;
  ui::Button* create_ = nullptr;
  ui::Button* logout_ = nullptr;
  ui::Label* sel_status_ = nullptr;

  ui::Panel* preview_ = nullptr;
  ui::Label* preview_title_ = nullptr;
  ui::TextureView* preview_view_ = nullptr;
  ui::Button* delete_ = nullptr;

  // What the widgets were last brought in line with.
  int name_serial_ = -1, password_serial_ = -1, server_serial_ = -1, heroes_serial_ = -1,
      new_name_serial_ = -1;
  int focus_serial_ = -1;
  std::string styled_cls_ = "?", styled_sec_ = "?";
  int styled_cape_ = -1;
};

}  // namespace wz
