/*
 * Drives the way from the login screen through the connection and the hero list into the world,
 * and back again after a loss. Its methods react to button presses, network callbacks, bus events
 * and timers, and write what the screens should show into view_. A press connects, the connection
 * sends the login, the answer lists the heroes, and choosing one asks to play. The flags
 * connecting_ and connection_up_ decide which network callbacks still count, and auto_hero_ lets a
 * reconnect skip the selection.
 */
#include "client/login_flow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "client/login_settings.h"
#include "client/menu/comfort_settings.h"
#include "core/log.h"
#include "core/text.h"
#include "engine/timers.h"
#include "engine/utf8.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// the format string: parameter 1 is the format, and the values start at 2.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // vsnprintf never writes past the buffer and always ends the text, so a result longer than 511
  // bytes is cut.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string known_class(std::string_view key, std::string_view fallback) {
  return GameData::find_class(key) ? std::string(key) : std::string(fallback);
}

}  // namespace

LoginFlow::LoginFlow(LoginNet& net, Timers& timers, LoginSettings& settings, LoginHooks hooks,
                     Options options)
    : net_(net),
      timers_(timers),
      settings_(settings),
      hooks_(std::move(hooks)),
      options_(std::move(options)) {
  view_.delete_text = DELETE_TEXT;
  view_.preview.title = NEW_HERO_TITLE;
}

// An unknown main class is shown by its key, while an unknown second class is left out. A hero "A"
// with the unknown class "foo" at level 3 gives "A", a line break and "foo · Stufe 3".
std::string LoginFlow::hero_label(std::string_view name, std::string_view cls, std::string_view sec,
                                  int level) {
  const GameData::HeroClass* c = GameData::find_class(cls);
  const GameData::HeroClass* s = sec.empty() ? nullptr : GameData::find_class(sec);
  std::string class_name(c ? c->name : cls);
  std::string second = s ? " / " + std::string(s->name) : std::string();
  return format("%s\n%s%s · Stufe %d", std::string(name).c_str(), class_name.c_str(),
                second.c_str(), level);
}

void LoginFlow::build(bool calm_world) {
  settings_.reload();
  view_.name = std::string(utf8::prefix(settings_.name(), NAME_MAX_CHARS));
  // Serials go up when the flow itself writes a field. The setters for typed text leave them
  // alone, so a change of serial marks text that did not come from the player.
  ++view_.name_serial;
  // An address given in the options wins over the saved one.
  view_.server = options_.url_given ? options_.url : ComfortSettings(settings_.file()).server();
  ++view_.server_serial;
  cls_ = known_class(settings_.cls(), "warrior");
  sec_ = settings_.sec();
  // A saved second class that is unknown or equals the main class is dropped; choose_main,
  // choose_secondary and set_classes keep the same rule.
  if (!sec_.empty() && (!GameData::find_class(sec_) || sec_ == cls_)) sec_.clear();
  view_.sound_on = settings_.sound_on();
  if (hooks_.sound) hooks_.sound(view_.sound_on);
  update_hint();
  view_.layer_visible = true;
  view_.screen = LoginScreenId::login;
  view_.login_enabled = true;
  request_focus(LoginView::Focus::login_button);
  if (calm_world && hooks_.calm) hooks_.calm();
}

// ---- fields and switches ----------------------------------------------------------------------

void LoginFlow::set_name_text(std::string_view text) {
  // Tokens are stored per server and name, so a change to either field can change the hint.
  view_.name = std::string(utf8::prefix(text, NAME_MAX_CHARS));
  update_hint();
}

void LoginFlow::set_password_text(std::string_view text) {
  view_.password = std::string(utf8::prefix(text, PASSWORD_MAX_CHARS));
}

void LoginFlow::set_new_name_text(std::string_view text) {
  view_.new_name = std::string(utf8::prefix(text, NAME_MAX_CHARS));
}

void LoginFlow::set_server_text(std::string_view text) {
  view_.server = std::string(utf8::prefix(text, SERVER_MAX_CHARS));
  update_hint();
}

// Worked out from the server field at each call, not stored. Token lookup, connecting and log
// lines all use it, which keeps the key for tokens the same everywhere.
std::string LoginFlow::url() const {
  return ComfortSettings::server_url(view_.server, options_.url);
}

void LoginFlow::update_hint() {
  view_.password_hint = settings_.token_for(url(), view_.name).empty() ? HINT_NEW : HINT_TOKEN;
}

// A typed password wins over a stored token. A token abc is sent as "tok:abc"; with neither, the
// result is empty.
std::string LoginFlow::secret() const {
  if (!view_.password.empty()) return view_.password;
  const std::string token = settings_.token_for(url(), view_.name);
  return token.empty() ? std::string() : "tok:" + token;
}

void LoginFlow::toggle_sound(bool on) {
  view_.sound_on = on;
  settings_.store_sound(on);
  if (hooks_.sound) hooks_.sound(on);
}

// The serial makes a repeated request for the same field count as a new one.
void LoginFlow::request_focus(LoginView::Focus f) {
  view_.focus = f;
  ++view_.focus_serial;
}

// An id of 0 means that no timer is running. The id is taken by reference so that it is reset
// here, and the timer callbacks reset theirs first thing, so an id that has already fired is not
// cancelled later.
void LoginFlow::cancel_timer(uint64_t& id) {
  if (id) timers_.cancel(id);
  id = 0;
}

// ---- status lines -------------------------------------------------------------------------------

void LoginFlow::show_status(std::string text, bool error) {
  view_.status = {std::move(text), error};
  if (!error) return;
  // An error leaves the login screen idle: the next press starts a fresh connection.
  view_.login_enabled = true;
  // Otherwise a waiting retry would start connecting again behind the error message.
  cancel_timer(retry_timer_);
  close_connection();
}

void LoginFlow::show_login_error(std::string text) {
  show_status(std::move(text), true);
}

// Unlike show_status, an error here leaves the connection open, so the player can choose again.
void LoginFlow::show_selection_status(std::string text, bool error) {
  view_.sel_status = {std::move(text), error};
}

// ---- connecting ---------------------------------------------------------------------------------

void LoginFlow::press_login() {
  // The button is disabled while an attempt or a retry is pending, so two attempts cannot overlap.
  if (!view_.login_enabled) return;
  if (utf8::length(trim_text(view_.name)) < size_t(NAME_MIN_CHARS)) {
    show_login_error(TEXT_NAME_SHORT);
    return;
  }
  // With no hero remembered, on_heroes shows the selection instead of entering at once.
  auto_hero_.clear();
  account_.clear();
  settings_.store_login(view_.name, cls_, sec_);
  // An address from the options that was left unchanged is not saved, so it does not replace the
  // player's stored server.
  if (!options_.url_given || view_.server != options_.url)
    ComfortSettings(settings_.file()).store_server(view_.server);
  retries_ = 0;
  reconnecting_ = false;
  connect();
}

void LoginFlow::connect() {
  cancel_timer(retry_timer_);
  show_status(retries_ == 0 ? TEXT_CONNECTING : format(TEXT_RETRY, retries_, MAX_RETRIES), false);
  view_.login_enabled = false;
  // The old connection must go before connect_to starts a new one; this also stops the previous
  // join timer.
  close_connection();
  const std::string address = url();
  if (retries_ == 0) {
    log_status("[client] connecting to %s", address.c_str());
  } else {
    log_status("[client] reconnecting to %s (attempt %d/%d)", address.c_str(), retries_,
               MAX_RETRIES);
  }
  NetResult started = net_.connect_to(address);
  // A failure to even start is final: it shows the error and is not retried, unlike a failure
  // reported later through on_connection_failed.
  if (!started.ok()) {
    log_status("[client] cannot connect to %s: %s", address.c_str(), started.text.c_str());
    show_login_error(format(TEXT_CONNECT_FAILED, started.text.c_str()));
    return;
  }
  connecting_ = true;
  join_timer_ = timers_.after(JOIN_TIMEOUT, [this] {
    join_timer_ = 0;
    // Gives up only if the connection stands but the server has stayed silent. A connection that
    // has not come up yet is left to on_connection_failed, and a hero list that arrived has
    // already filled account_.
    if (!playing() && !view_.login_enabled && view_.screen != LoginScreenId::selection &&
        account_.empty() && connection_up_ && net_.is_online()) {
      log_status("[client] no answer from %s within %.0f s", url().c_str(), JOIN_TIMEOUT);
      show_login_error(TEXT_NO_ANSWER + options_.download_page);
    }
  });
}

// Once both flags are false, a later on_connected, on_connection_failed or on_disconnected returns
// at once, so closing on purpose cannot trigger a reconnect.
void LoginFlow::close_connection() {
  net_.close();
  connection_up_ = false;
  connecting_ = false;
  cancel_timer(join_timer_);
}

void LoginFlow::on_connected() {
  if (!connecting_) return;
  connecting_ = false;
  connection_up_ = true;
  // on_disconnected uses this to tell a server that never answered from one that dropped a working
  // session.
  answered_ = false;
  log_status("[client] connected to %s", url().c_str());
  net_.send_login(view_.name, secret());
}

void LoginFlow::on_connection_failed() {
  if (!connecting_) return;
  // Read before the connection is closed below, while the error still belongs to this attempt.
  const std::string why = net_.last_error();
  log_status("[client] connection to %s failed: %s", url().c_str(),
             why.empty() ? "no reason given" : why.c_str());
  close_connection();
  // A name that does not resolve is a mistyped address, not a server starting up.
  if (retries_ == 0 && !reconnecting_ && why.find("Host not found") != std::string::npos) {
    show_login_error(format(TEXT_NOT_FOUND, url().c_str()));
    return;
  }
  retry_or_give_up();
}

void LoginFlow::retry_or_give_up() {
  // After a fresh press, the first attempt counts as 0, so up to MAX_RETRIES further ones follow.
  // After a lost session the count starts at 1, which leaves MAX_RETRIES attempts in all.
  if (retries_ >= MAX_RETRIES) {
    log_status("[client] %s unreachable, giving up after %d retries", url().c_str(), MAX_RETRIES);
    show_login_error(TEXT_UNREACHABLE);
    return;
  }
  ++retries_;
  show_status(format(TEXT_RETRY, retries_, MAX_RETRIES), false);
  view_.login_enabled = false;
  retry_timer_ = timers_.after(RETRY_DELAY, [this] {
    retry_timer_ = 0;
    connect();
  });
}

void LoginFlow::on_disconnected() {
  // Only a connection this flow holds can be lost; its own closes are never a loss.
  if (!connection_up_) return;
  // Both values are taken first, because the steps below stop the game and bring the login layer
  // back.
  const bool was_playing = playing();
  const bool answered = answered_;
  log_status("[client] connection to %s lost", url().c_str());
  if (hooks_.stop_game) hooks_.stop_game();
  view_.layer_visible = true;
  view_.screen = LoginScreenId::login;
  if (hooks_.calm) hooks_.calm();
  close_connection();
  // A hero that came back through an automatic reconnect and is lost again within the window is
  // treated as taken over elsewhere. Reconnecting once more could make two clients push each other
  // out in turn.
  if (was_playing && entered_by_itself_ && welcomed_at_ >= 0.0 &&
      timers_.now() - welcomed_at_ < TAKEOVER_WINDOW) {
    auto_hero_.clear();
    reconnecting_ = false;
    show_login_error(TEXT_TAKEN_OVER);
    return;
  }
  if (!was_playing && !answered) {
    // Accepted and dropped before any answer: an attempt that failed, counted like one.
    retry_or_give_up();
    return;
  }
  // Starting at 1 selects the retry wording in connect(). auto_hero_ stays set, so on_heroes can
  // bring the same hero straight back into the world.
  retries_ = 1;
  reconnecting_ = true;
  show_status(TEXT_LOST, false);
  view_.login_enabled = false;
  retry_timer_ = timers_.after(RECONNECT_DELAY, [this] {
    retry_timer_ = 0;
    connect();
  });
}

void LoginFlow::on_welcomed(int64_t id, const json& data) {
  cancel_timer(join_timer_);
  view_.layer_visible = false;
  view_.screen = LoginScreenId::login;
  retries_ = 0;
  // Copied before reconnecting_ is cleared; together with the time of welcome it feeds the
  // takeover check in on_disconnected.
  entered_by_itself_ = reconnecting_;
  reconnecting_ = false;
  welcomed_at_ = timers_.now();
  if (hooks_.start_game) hooks_.start_game(id, data);
  if (hooks_.resume) hooks_.resume();
}

// The handlers capture this, so the flow must live as long as the bus can call them.
void LoginFlow::subscribe(EventBus& bus) {
  using When = EventBus::When;
  bus.on<EventType::heroes>([this](auto e) { on_heroes(e); }, When::always);
  // While a hero plays, a refusal is the game's notice.
  bus.on<EventType::error>([this](auto e) { on_error(e.text(EventKey::text)); }, When::not_playing);
}

void LoginFlow::on_error(const std::string& text) {
  answered_ = true;
  log_status("[client] server refused: %s", text.c_str());
  // On the selection screen a refusal keeps the connection open; anywhere else it ends the attempt
  // through show_login_error.
  if (view_.layer_visible && view_.screen == LoginScreenId::selection) {
    show_selection_status(text, true);
  } else {
    show_login_error(text);
  }
}

// ---- the hero list ------------------------------------------------------------------------------

void LoginFlow::on_heroes(const EventOf<EventType::heroes>& event) {
  namespace k = EventKey;
  answered_ = true;
  account_ = event.text(k::account);
  // The token is stored before the password is cleared. From then on secret() falls back to the
  // token, which is how a reconnect logs in without asking, and update_hint() below already sees
  // it.
  settings_.store_token(url(), view_.name, event.text(k::token));
  view_.password.clear();
  ++view_.password_serial;
  update_hint();

  std::vector<HeroRow> rows;
  for (const json& entry : event.list(k::list)) {
    if (!entry.is_object()) continue;
    HeroRow row;
    row.name = get_text(entry, "name");
    if (row.name.empty()) continue;
    row.cls = get_text(entry, "cls");
    row.sec = get_text(entry, "sec");
    row.level = int(get_int(entry, "level", 1));
    // A hero without a look gets cape 0 and a shown helm.
    const json& look = get_field(entry, "look");
    row.cape = int(get_int(look, "cape", 0));
    row.helm = get_bool(look, "helm", true);
    row.label = hero_label(row.name, row.cls, row.sec, row.level);
    rows.push_back(std::move(row));
  }

  if (!auto_hero_.empty()) {
    // Both names go through lower_name before they are compared. If the wanted hero is missing but
    // others exist, the selection opens; if the list is empty, the hero is requested again with
    // the currently chosen classes.
    const std::string wanted = lower_name(auto_hero_);
    for (const HeroRow& row : rows) {
      if (lower_name(row.name) == wanted) {
        enter(row.name, row.cls, row.sec);
        return;
      }
    }
    if (rows.empty()) {
      enter(auto_hero_, cls_, sec_);
      return;
    }
  }

  const int max = int(event.integer(k::max, DEFAULT_MAX_HEROES));
  // With a maximum of 4, a fourth hero already blocks creating another.
  const bool full = int(rows.size()) >= max;
  view_.heroes = rows;
  ++view_.heroes_serial;
  view_.new_name_editable = !full;
  view_.create_enabled = !full;
  show_selection_status(full ? TEXT_FULL : "", false);
  // An account without heroes gets its own name proposed for the first one.
  view_.new_name = rows.empty() ? account_ : std::string();
  ++view_.new_name_serial;
  view_.layer_visible = true;
  view_.screen = LoginScreenId::selection;
  if (rows.empty()) {
    preview_new();
    request_focus(LoginView::Focus::new_name);
  } else {
    preview_hero(rows.front());
    request_focus(LoginView::Focus::first_hero);
  }
}

void LoginFlow::enter(const std::string& hero, const std::string& cls, const std::string& sec) {
  settings_.store_hero(hero);
  // Remembered so that on_heroes can enter with this hero again after a reconnect.
  auto_hero_ = hero;
  if (view_.layer_visible && view_.screen == LoginScreenId::selection) {
    show_selection_status(TEXT_ENTERING, false);
  } else {
    show_status(TEXT_ENTERING, false);
  }
  net_.send_play(hero, cls, sec, json{{"cape", cape_}, {"helm", helm_}});
}

void LoginFlow::enter_hero(std::string_view name) {
  // Needs an exact name; one that is not in the list does nothing. enter() receives references
  // into view_.heroes, so it must not rebuild that list before sending.
  for (const HeroRow& row : view_.heroes) {
    if (row.name == name) {
      enter(row.name, row.cls, row.sec);
      return;
    }
  }
}

void LoginFlow::press_create() {
  if (!view_.create_enabled) return;
  const std::string name = trim_text(view_.new_name);
  if (utf8::length(name) < size_t(NAME_MIN_CHARS)) {
    show_selection_status(TEXT_NAME_SHORT, true);
    return;
  }
  // Creating sends the same play request as entering, just with a name typed by the player.
  enter(name, cls_, sec_);
}

void LoginFlow::leave_world() {
  if (!playing()) return;
  log_status("[client] logged out of %s", url().c_str());
  // Clearing the hero and the retry timer before closing makes this a real logout: nothing is left
  // that would reconnect or enter by itself.
  auto_hero_.clear();
  reconnecting_ = false;
  cancel_timer(retry_timer_);
  close_connection();
  if (hooks_.stop_game) hooks_.stop_game();
  view_.screen = LoginScreenId::login;
  view_.layer_visible = true;
  view_.login_enabled = true;
  view_.status = {TEXT_LOGGED_OUT, false};
  view_.password.clear();
  ++view_.password_serial;
  update_hint();
  request_focus(LoginView::Focus::login_button);
  if (hooks_.calm) hooks_.calm();
}

void LoginFlow::press_logout() {
  auto_hero_.clear();
  reconnecting_ = false;
  cancel_timer(retry_timer_);
  close_connection();
  disarm_delete();
  view_.screen = LoginScreenId::login;
  view_.layer_visible = true;
  view_.login_enabled = true;
  view_.status = {};
  request_focus(LoginView::Focus::login_button);
}

// ---- class, cape and helm -----------------------------------------------------------------------

void LoginFlow::choose_main(std::string_view cls) {
  if (!GameData::find_class(cls)) return;
  cls_ = std::string(cls);
  if (sec_ == cls_) sec_.clear();
  if (view_.screen == LoginScreenId::selection) preview_new();
}

void LoginFlow::choose_secondary(std::string_view cls) {
  if (!GameData::find_class(cls)) return;
  // Pressing the chosen second class again removes it, and so does pressing the main class, since
  // the two may not be equal.
  if (sec_ == cls || cls == cls_) {
    sec_.clear();
  } else {
    sec_ = std::string(cls);
  }
  if (view_.screen == LoginScreenId::selection) preview_new();
}

void LoginFlow::set_classes(std::string_view cls, std::string_view sec) {
  if (GameData::find_class(cls)) cls_ = std::string(cls);
  // Compared with cls_ after the line above, which keeps the old main class when the new key is
  // unknown.
  sec_ = GameData::find_class(sec) && sec != cls_ ? std::string(sec) : std::string();
  if (view_.screen == LoginScreenId::selection) preview_new();
}

void LoginFlow::choose_cape(int index) {
  // The last valid index is the number of colours minus 1; values outside are moved to the nearest
  // end.
  cape_ = std::clamp(index, 0, int(GameData::CAPE_COLORS.size()) - 1);
  preview_new();
}

void LoginFlow::set_helm(bool on) {
  helm_ = on;
  preview_new();
}

// ---- preview and delete -------------------------------------------------------------------------

void LoginFlow::show_hero(std::string_view name) {
  for (const HeroRow& row : view_.heroes) {
    if (row.name == name) {
      preview_hero(row);
      return;
    }
  }
}

void LoginFlow::show_new_hero() {
  preview_new();
}

void LoginFlow::preview_new() {
  focus_hero_.clear();
  disarm_delete();
  view_.delete_enabled = false;
  PreviewRequest& p = view_.preview;
  // p.serial + 1 is evaluated before p is overwritten, so the count goes on although the whole
  // request is replaced.
  p = PreviewRequest{true, "", NEW_HERO_TITLE, cls_, sec_, cape_, helm_, p.serial + 1};
}

void LoginFlow::preview_hero(const HeroRow& row) {
  focus_hero_ = row.name;
  // An armed delete belongs to the hero shown before; without this, a single press would delete
  // the new one.
  disarm_delete();
  view_.delete_enabled = true;
  PreviewRequest& p = view_.preview;
  p = PreviewRequest{false, row.name, row.name, row.cls, row.sec, row.cape, row.helm, p.serial + 1};
}

void LoginFlow::disarm_delete() {
  delete_armed_ = 0;
  view_.delete_text = DELETE_TEXT;
  cancel_timer(delete_timer_);
}

void LoginFlow::press_delete() {
  // Empty while the new hero is previewed, when there is nothing to delete.
  if (focus_hero_.empty()) return;
  if (delete_armed_ == 0) {
    delete_armed_ = 1;
    // Each arming gets its own number, so a timer from an earlier press cannot disarm a later one.
    const int serial = ++delete_serial_;
    view_.delete_text = DELETE_ARMED_TEXT;
    show_selection_status(format(TEXT_CONFIRM_DELETE, focus_hero_.c_str()), true);
    const std::string hero = focus_hero_;
    delete_timer_ = timers_.after(DELETE_CONFIRM, [this, serial, hero] {
      delete_timer_ = 0;
      if (delete_armed_ > 0 && serial == delete_serial_ && focus_hero_ == hero) {
        disarm_delete();
        show_selection_status("", false);
      }
    });
    return;
  }
  const std::string hero = focus_hero_;
  disarm_delete();
  // If it stayed set, an empty hero list arriving afterwards would make on_heroes request the
  // deleted hero again.
  if (lower_name(auto_hero_) == lower_name(hero)) auto_hero_.clear();
  net_.send_delete(hero);
}

}  // namespace wz
