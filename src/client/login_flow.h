#pragma once
// What the login and hero-selection screens do, without the widgets: connecting with retries
// and the no-answer check, the login secret and stored tokens, the hero list, class choice,
// cape and helm, creating, entering, the two-press delete, logging out, the welcome, and coming
// back by itself after a lost connection. The screens show `view()` and call the press and
// change methods; the network and the game view are reached through LoginNet and LoginHooks, so
// tests drive the whole flow with a fake network and the timers as the clock.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/event_bus.h"
#include "core/record.h"
#include "net/net_types.h"

namespace wz {

class Timers;
class LoginSettings;

// The calls the screens make on the connection.
class LoginNet {
 public:
  virtual ~LoginNet() = default;
  // Starts a connection; a refusal here (bad address) comes back at once.
  virtual NetResult connect_to(const std::string& url) = 0;
  // Drops the connection without a `disconnected` report.
  virtual void close() = 0;
  virtual bool is_online() const = 0;
  // Why the last attempt failed ("" when unknown).
  virtual std::string last_error() const { return ""; }
  virtual void send_login(const std::string& account, const std::string& secret) = 0;
  virtual void send_play(const std::string& hero, const std::string& cls, const std::string& sec,
                         const json& look) = 0;
  virtual void send_delete(const std::string& hero) = 0;
};

// What the screens ask of the rest of the client.
struct LoginHooks {
  std::function<bool()> playing;                         // a hero is in the world
  std::function<void(int64_t, const json&)> start_game;  // welcome: start the view, show the HUD
  std::function<void()> stop_game;                       // connection lost: stop, hide the HUD
  std::function<void()> calm;                            // calm the world behind the screens
  std::function<void()> resume;                          // full rendering again
  std::function<void(bool)> sound;                       // master sound switch
};

struct StatusLine {
  std::string text;
  bool error = false;
  bool operator==(const StatusLine&) const = default;
};

struct HeroRow {
  std::string name, cls, sec;
  int level = 1;
  int cape = 0;
  bool helm = true;
  std::string label;  // "Name\nKlasse / Zweitklasse · Stufe N"
};

// What the preview shows; `serial` grows with every new request.
struct PreviewRequest {
  bool is_new = true;
  std::string hero;  // empty for the new hero
  std::string title;
  std::string cls, sec;
  int cape = 0;
  bool helm = true;
  int serial = 0;
};

enum class LoginScreenId { login, selection };

// Everything the screens show. Serial counters tell the widgets when the flow itself replaced
// a field's text (so that typing is never overwritten) or asked for a focus.
struct LoginView {
  bool layer_visible = true;
  LoginScreenId screen = LoginScreenId::login;
  std::string name;
  std::string password;
  std::string server;  // the address field as typed ("" = the built-in address)
  int name_serial = 0, password_serial = 0, server_serial = 0;
  std::string password_hint;
  bool login_enabled = true;
  StatusLine status;
  StatusLine sel_status;
  bool sound_on = true;
  std::vector<HeroRow> heroes;
  int heroes_serial = 0;
  std::string new_name;
  int new_name_serial = 0;
  bool new_name_editable = true;
  bool create_enabled = true;
  PreviewRequest preview;
  bool delete_enabled = false;
  std::string delete_text;
  enum class Focus { none, login_button, first_hero, new_name };
  Focus focus = Focus::login_button;
  int focus_serial = 0;
};

class LoginFlow {
 public:
  static constexpr double JOIN_TIMEOUT = 10.0;
  static constexpr int MAX_RETRIES = 6;
  static constexpr double RETRY_DELAY = 4.0;
  static constexpr double RECONNECT_DELAY = 2.0;
  static constexpr double DELETE_CONFIRM = 4.0;
  // A connection lost again this soon after entering by itself is taken for another device
  // playing the hero: the client stays on the login screen instead of taking it back.
  static constexpr double TAKEOVER_WINDOW = 30.0;
  static constexpr int NAME_MIN_CHARS = 3;
  static constexpr size_t NAME_MAX_CHARS = 16;
  static constexpr size_t PASSWORD_MAX_CHARS = 64;
  static constexpr size_t SERVER_MAX_CHARS = 200;
  static constexpr int DEFAULT_MAX_HEROES = 4;

  static constexpr const char* TEXT_NAME_SHORT = "Der Name braucht mindestens 3 Zeichen.";
  static constexpr const char* TEXT_CONNECTING = "Verbinde ...";
  static constexpr const char* TEXT_RETRY = "Server startet gerade neu, neuer Versuch %d/%d ...";
  static constexpr const char* TEXT_CONNECT_FAILED = "Verbindung fehlgeschlagen (%s).";
  static constexpr const char* TEXT_UNREACHABLE =
      "Server nicht erreichbar. Bitte später nochmal versuchen.";
  static constexpr const char* TEXT_NO_ANSWER =
      "Keine Antwort vom Server. Lade die neueste Version: ";
  static constexpr const char* TEXT_LOST = "Verbindung verloren, verbinde neu ...";
  static constexpr const char* TEXT_FULL = "Alle Heldenplätze belegt.";
  static constexpr const char* TEXT_ENTERING = "Betrete Lindquell ...";
  static constexpr const char* TEXT_CONFIRM_DELETE = "Nochmal drücken, um %s endgültig zu löschen.";
  static constexpr const char* TEXT_TAKEN_OVER =
      "Dein Held wird gerade auf einem anderen Gerät gespielt. Melde dich an, um ihn hier "
      "zurückzuholen.";
  static constexpr const char* HINT_TOKEN = "Angemeldet (Passwort nur bei neuem Gerät)";
  static constexpr const char* HINT_NEW = "Passwort (neues Konto: wird jetzt festgelegt)";
  static constexpr const char* DELETE_TEXT = "Held löschen";
  static constexpr const char* DELETE_ARMED_TEXT = "Wirklich löschen?";
  static constexpr const char* NEW_HERO_TITLE = "Neuer Held";
  static constexpr const char* NO_HEROES = "Noch keine Helden. Erschaffe unten deinen ersten.";

  static constexpr const char* TEXT_NOT_FOUND = "Server %s nicht gefunden. Stimmt die Adresse?";
  static constexpr const char* TEXT_LOGGED_OUT = "Abgemeldet.";

  struct Options {
    std::string url;            // the built-in server address (or --url)
    std::string download_page;  // named in the no-answer message
    // The address came from the command line: it fills the address field instead of the
    // stored one.
    bool url_given = false;
  };

  LoginFlow(LoginNet& net, Timers& timers, LoginSettings& settings, LoginHooks hooks,
            Options options);

  // Fills the login screen from the settings (name, classes, sound) and calms the world.
  void build(bool calm_world = true);
  const LoginView& view() const { return view_; }

  // ---- what the player does ----
  void set_name_text(std::string_view text);
  void set_password_text(std::string_view text);
  void set_new_name_text(std::string_view text);
  void set_server_text(std::string_view text);
  // The address connected to: the field's, completed ("wss://", "/ws"), or the built-in one.
  std::string url() const;
  const std::string& default_url() const { return options_.url; }
  void press_login();
  void toggle_sound(bool on);
  void choose_main(std::string_view cls);
  void choose_secondary(std::string_view cls);
  // Sets both classes at once (the screenshot mode fills the form this way); unknown keys and
  // a secondary equal to the main class leave no secondary.
  void set_classes(std::string_view cls, std::string_view sec);
  void choose_cape(int index);
  void set_helm(bool on);
  // Shows an existing hero in the preview (focus or pointer over its button).
  void show_hero(std::string_view name);
  // Shows the new hero in the preview (the new-name field got the focus).
  void show_new_hero();
  void enter_hero(std::string_view name);
  void press_create();
  void press_delete();
  void press_logout();
  // The game menu's "Abmelden": leaves the world, closes the connection and shows the login
  // screen, where the stored token logs in again.
  void leave_world();

  // ---- what the network says ----
  void on_connected();
  void on_connection_failed();
  void on_disconnected();
  void on_welcomed(int64_t id, const json& data);
  // The hero list (at any time) and the server's refusals while no hero plays.
  void subscribe(EventBus& bus);

  // The password as typed, else "tok:" and the stored token of the typed name, else "".
  std::string secret() const;
  // Enters this hero by itself when the next hero list arrives (screenshot mode, reconnect).
  void set_auto_hero(std::string_view name) { auto_hero_ = std::string(name); }

  // Class choice: the chosen main class and secondary ("" for none).
  const std::string& cls() const { return cls_; }
  const std::string& sec() const { return sec_; }
  int cape() const { return cape_; }
  bool helm() const { return helm_; }
  const std::string& account() const { return account_; }
  const std::string& auto_hero() const { return auto_hero_; }
  int retries() const { return retries_; }
  bool delete_armed() const { return delete_armed_ > 0; }
  // Whether a class button is pressed (chosen) and whether it can be pressed.
  bool main_chosen(std::string_view cls) const { return cls_ == cls; }
  bool secondary_chosen(std::string_view cls) const { return sec_ == cls; }
  bool secondary_enabled(std::string_view cls) const { return cls != cls_; }

  // The label of a hero button for a row of the "heroes" event.
  static std::string hero_label(std::string_view name, std::string_view cls, std::string_view sec,
                                int level);

 private:
  void connect();
  void retry_or_give_up();
  void close_connection();
  void show_status(std::string text, bool error);
  void show_login_error(std::string text);
  void show_selection_status(std::string text, bool error);
  void update_hint();
  void on_heroes(const EventOf<EventType::heroes>& event);
  void on_error(const std::string& text);
  void enter(const std::string& hero, const std::string& cls, const std::string& sec);
  void preview_new();
  void preview_hero(const HeroRow& row);
  void disarm_delete();
  void request_focus(LoginView::Focus f);
  void cancel_timer(uint64_t& id);
  bool playing() const { return hooks_.playing && hooks_.playing(); }

  LoginNet& net_;
  Timers& timers_;
  LoginSettings& settings_;
  LoginHooks hooks_;
  Options options_;
  LoginView view_;

  std::string cls_ = "warrior", sec_ = "mage";
  int cape_ = 0;
  bool helm_ = true;
  std::string account_;
  std::string auto_hero_;
  std::string focus_hero_;
  int delete_armed_ = 0;
  int delete_serial_ = 0;
  int retries_ = 0;
  // The connection the flow itself holds; a `disconnected` for anything else is not a loss.
  bool connection_up_ = false;
  bool connecting_ = false;
  bool answered_ = false;      // the server answered on the current connection
  bool reconnecting_ = false;  // coming back after a lost connection
  bool entered_by_itself_ = false;
  double welcomed_at_ = -1.0;
  uint64_t join_timer_ = 0, retry_timer_ = 0, delete_timer_ = 0;
};

}  // namespace wz
