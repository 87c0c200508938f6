/*
 * Reads and writes the player's comfort options as single keys of one shared settings file. Sizes,
 * scale and sensitivity are checked again when read, so a file edited by hand cannot put an
 * unusable number into the client. Nothing is cached here: each getter asks the file object again,
 * and each store hands back that object's own result.
 */
#include "client/menu/comfort_settings.h"

#include <algorithm>
#include <cmath>

#include "client/gfx.h"
#include "client/login_settings.h"
#include "engine/settings.h"

namespace wz {

namespace {
constexpr const char* AUTO_KEY = "auto";
}  // namespace

WindowGeometry ComfortSettings::window() const {
  WindowGeometry g;
  g.fullscreen = file_.get_bool(WINDOW, "fullscreen", false);
  const int64_t w = file_.get_int(WINDOW, "width", 0), h = file_.get_int(WINDOW, "height", 0);
  // A missing size reads as 0 and fails this test like one that is too small; only the full-screen
  // flag is then returned. Testing the 64-bit values first keeps the casts below within int.
  if (w < WINDOW_MIN_W || h < WINDOW_MIN_H || w > WINDOW_MAX || h > WINDOW_MAX) return g;
  g.width = int(w);
  g.height = int(h);
  // A place far off any screen is no place: the window is centred instead.
  if (file_.has(WINDOW, "x") && file_.has(WINDOW, "y")) {
    const int64_t x = file_.get_int(WINDOW, "x", 0), y = file_.get_int(WINDOW, "y", 0);
    if (std::abs(x) <= WINDOW_MAX && std::abs(y) <= WINDOW_MAX) {
      g.x = int(x);
      g.y = int(y);
    }
  }
  return g;
}

bool ComfortSettings::store_window(const WindowGeometry& g) {
  file_.load();
  // A window below the minimum keeps the size and place stored earlier, while the full-screen flag
  // is still written.
  if (g.width >= WINDOW_MIN_W && g.height >= WINDOW_MIN_H) {
    file_.set_int(WINDOW, "width", g.width);
    file_.set_int(WINDOW, "height", g.height);
    if (g.x != WindowConfig::CENTRED && g.y != WindowConfig::CENTRED) {
      file_.set_int(WINDOW, "x", g.x);
      file_.set_int(WINDOW, "y", g.y);
    }
  }
  file_.set_bool(WINDOW, "fullscreen", g.fullscreen);
  return file_.save();
}

int ComfortSettings::ui_scale() const {
  const int64_t v = file_.get_int(UI, "scale", 100);
  // Rounds to the nearest step before clamping: 104 becomes 100, 105 becomes 110, and 77 becomes
  // 80.
  const int64_t stepped = (v + UI_SCALE_STEP / 2) / UI_SCALE_STEP * UI_SCALE_STEP;
  return int(std::clamp<int64_t>(stepped, UI_SCALE_MIN, UI_SCALE_MAX));
}

bool ComfortSettings::store_ui_scale(int percent) {
  return file_.store(UI, "scale", int64_t(std::clamp(percent, UI_SCALE_MIN, UI_SCALE_MAX)));
}

bool ComfortSettings::clear_warnings() const {
  return file_.get_bool(FX, "clear_warnings", false);
}

bool ComfortSettings::store_clear_warnings(bool on) {
  return file_.store(FX, "clear_warnings", on);
}

double ComfortSettings::mouse_sensitivity() const {
  const double v = file_.get_real(CONTROLS, "mouse", 1.0);
  // NaN would pass through clamp unchanged, so it is sorted out first.
  return std::isfinite(v) ? std::clamp(v, MOUSE_MIN, MOUSE_MAX) : 1.0;
}

bool ComfortSettings::store_mouse_sensitivity(double s) {
  return file_.store(CONTROLS, "mouse",
                     std::isfinite(s) ? std::clamp(s, MOUSE_MIN, MOUSE_MAX) : 1.0);
}

bool ComfortSettings::invert_camera() const {
  return file_.get_bool(CONTROLS, "invert", false);
}

bool ComfortSettings::store_invert_camera(bool on) {
  return file_.store(CONTROLS, "invert", on);
}

std::string ComfortSettings::server() const {
  return file_.get_text(LOGIN, "server", "");
}

bool ComfortSettings::store_server(std::string_view address) {
  return file_.store(LOGIN, "server", trim_text(address));
}

std::string ComfortSettings::server_url(std::string_view typed, std::string_view fallback) {
  std::string t = trim_text(typed);
  if (t.empty()) return std::string(fallback);
  const size_t scheme = t.find("://");
  if (scheme == std::string::npos) t = "wss://" + t;
  const size_t host = t.find("://") + 3;
  if (t.find('/', host) == std::string::npos) t += "/ws";
  return t;
}

bool ComfortSettings::gfx_automatic() const {
  // With a level stored but no flag beside it, the level counts as the player's choice.
  if (!file_.has(Gfx::SECTION, Gfx::KEY)) return true;
  return file_.get_bool(GFX, AUTO_KEY, false);
}

bool ComfortSettings::store_gfx_automatic(bool on) {
  return file_.store(GFX, AUTO_KEY, on);
}

}  // namespace wz
