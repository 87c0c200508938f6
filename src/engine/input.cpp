/*
 * Turns SDL events into the state of named actions. An event first updates the raw key, button or
 * axis value; a reverse index then gives the actions bound to that code, and these alone are
 * evaluated again from all their bindings. Each difference goes both into the action, for queries
 * at any time in the frame, and into the returned event, for handlers that walk events in order.
 * Mouse, touch and text bypass the actions and are stored directly.
 */
#include "engine/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "core/input_actions.h"

namespace wz {

namespace {
enum { KIND_KEY = 0, KIND_BUTTON = 1, KIND_AXIS = 2 };
// Lets action_name return a reference for an unknown id too.
const std::string NO_NAME;
}  // namespace

// ---- InputEvent ----

static const ActionChange* change_of(const InputEvent& e, std::string_view action) {
  if (!e.input) return nullptr;
  // An unknown name gives -1, which matches nothing, since refresh records real ids only.
  int id = e.input->action_id(action);
  for (int i = 0; i < e.count; ++i)
    if (e.changes[i].action == id) return &e.changes[i];
  return nullptr;
}

bool InputEvent::pressed(std::string_view action, bool allow_echo) const {
  const ActionChange* c = change_of(*this, action);
  // An analog action that moves while held is recorded as well, with was and now both true;
  // testing was keeps that from counting as a new press.
  return c && c->now && (!c->was || (allow_echo && c->echo));
}

bool InputEvent::released(std::string_view action) const {
  const ActionChange* c = change_of(*this, action);
  return c && !c->now && c->was;
}

bool InputEvent::is_action(std::string_view action) const {
  return change_of(*this, action) != nullptr;
}

// ---- Input ----

Input::Input() {
  install_game_actions();
  install_ui_actions();
}

Input::~Input() {
  // Controllers must be closed before their subsystem shuts down, and the subsystem is stopped
  // only if enable_pads started it.
  for (auto& [id, p] : pads_)
    if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
  if (owns_pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Input::enable_pads() {
  // When other code started the subsystem, owns_pads_ stays false and the destructor leaves it
  // running.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  owns_pads_ = true;
  return true;
}

int Input::add_action(std::string_view name, float dead_zone) {
  auto it = ids_.find(std::string(name));
  if (it != ids_.end()) return it->second;
  // An id is the position in actions_. Actions are never removed, so the ids held by the reverse
  // indexes stay valid.
  int id = int(actions_.size());
  // The cap of 0.99 keeps the divisor 1 - dead_zone in evaluate above zero.
  actions_.push_back({std::string(name), std::clamp(dead_zone, 0.0f, 0.99f), {}});
  ids_.emplace(std::string(name), id);
  return id;
}

int Input::action_id(std::string_view name) const {
  auto it = ids_.find(std::string(name));
  return it == ids_.end() ? -1 : it->second;
}

const std::string& Input::action_name(int id) const {
  return id >= 0 && id < int(actions_.size()) ? actions_[id].name : NO_NAME;
}

const Input::Action* Input::find(std::string_view name) const {
  int id = action_id(name);
  return id < 0 ? nullptr : &actions_[id];
}

// Adds the binding to the action and the action to the reverse index. An axis bound in both
// directions gives two bindings but one index entry, so refresh visits the action once per event.
// The action id must be valid.
void Input::bind(int action, Binding b) {
  auto& list = actions_[action].bindings;
  for (const Binding& o : list)
    if (o.kind == b.kind && o.code == b.code && o.direction == b.direction) return;
  list.push_back(b);
  auto& index = b.kind == KIND_KEY ? by_key_ : b.kind == KIND_BUTTON ? by_button_ : by_axis_;
  auto& ids = index[b.code];
  if (std::find(ids.begin(), ids.end(), action) == ids.end()) ids.push_back(action);
}

void Input::clear_keys_and_buttons(std::string_view action) {
  const int id = action_id(action);
  if (id < 0) return;
  auto& list = actions_[id].bindings;
  for (const Binding& b : list) {
    if (b.kind == KIND_AXIS) continue;
    // The index entry has to go with the binding, or events of this code would go on evaluating an
    // action that no longer uses it.
    auto& ids = (b.kind == KIND_KEY ? by_key_ : by_button_)[b.code];
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const Binding& b) { return b.kind != KIND_AXIS; }),
             list.end());
}

bool Input::bind_key(std::string_view action, std::string_view key_name) {
  int id = action_id(action);
  SDL_Scancode sc = SDL_GetScancodeFromName(std::string(key_name).c_str());
  // The upper bound keeps the code inside keys_, which evaluate reads without checking; the limits
  // 32 and 8 below do the same for a pad's buttons and axes.
  if (id < 0 || sc == SDL_SCANCODE_UNKNOWN || int(sc) >= int(keys_.size())) return false;
  bind(id, {KIND_KEY, int(sc), 0});
  return true;
}

bool Input::bind_button(std::string_view action, std::string_view button_name) {
  int id = action_id(action);
  SDL_GameControllerButton b =
      SDL_GameControllerGetButtonFromString(std::string(button_name).c_str());
  if (id < 0 || b == SDL_CONTROLLER_BUTTON_INVALID || int(b) >= 32) return false;
  bind(id, {KIND_BUTTON, int(b), 0});
  return true;
}

bool Input::bind_axis(std::string_view action, std::string_view axis_name, int direction) {
  int id = action_id(action);
  SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(std::string(axis_name).c_str());
  if (id < 0 || a == SDL_CONTROLLER_AXIS_INVALID || int(a) >= 8 || direction == 0) return false;
  // Only the sign is kept, because evaluate multiplies the axis value by it: a direction of 5 is
  // stored as 1 and does not scale the strength.
  bind(id, {KIND_AXIS, int(a), direction < 0 ? -1 : 1});
  return true;
}

void Input::install_game_actions() {
  // Existing actions and bindings are not doubled, so a second call just puts back what is absent.
  // Results are ignored: a name SDL does not know is skipped and the rest still bind.
  for (const InputActionDef& def : input_actions()) {
    add_action(def.name, INPUT_DEAD_ZONE);
    for (const std::string& k : def.keys) bind_key(def.name, k);
    for (const std::string& b : def.buttons) bind_button(def.name, b);
    for (const PadAxisBinding& a : def.axes) bind_axis(def.name, a.axis, a.direction);
  }
}

void Input::install_ui_actions() {
  add_action("ui_accept", UI_DEAD_ZONE);
  bind_key("ui_accept", "Return");
  bind_key("ui_accept", "Keypad Enter");
  bind_key("ui_accept", "Space");
  bind_button("ui_accept", "a");
  add_action("ui_cancel", UI_DEAD_ZONE);
  bind_key("ui_cancel", "Escape");
  bind_button("ui_cancel", "b");
  struct Nav {
    const char *name, *key, *button, *axis;
    int dir;
  };
  // SDL's stick y axes grow downwards, so up is the negative direction.
  for (const Nav& n :
       {Nav{"ui_up", "Up", "dpup", "lefty", -1}, Nav{"ui_down", "Down", "dpdown", "lefty", 1},
        Nav{"ui_left", "Left", "dpleft", "leftx", -1},
        Nav{"ui_right", "Right", "dpright", "leftx", 1}}) {
    add_action(n.name, UI_DEAD_ZONE);
    bind_key(n.name, n.key);
    bind_button(n.name, n.button);
    bind_axis(n.name, n.axis, n.dir);
  }
  // The right stick scrolls lists; how far it is pushed sets the speed.
  add_action("ui_scroll_up", INPUT_DEAD_ZONE);
  bind_axis("ui_scroll_up", "righty", -1);
  add_action("ui_scroll_down", INPUT_DEAD_ZONE);
  bind_axis("ui_scroll_down", "righty", 1);
}

void Input::begin_frame() {
  // Frames count from 1 and the press and release stamps start at 0, so an untouched action never
  // looks just pressed. Held actions and touches carry over; only the per-frame sums below are
  // reset.
  ++frame_;
  mouse_delta_ = {0, 0};
  wheel_ = 0;
  text_.clear();
}

// The strongest binding wins and strengths are not added up. Any held key, or a button on any pad,
// gives 1 at once. An axis is rescaled so that strength grows from 0 at the edge of the dead zone:
// with a dead zone of 0.5, a push of 0.75 gives (0.75 - 0.5) / 0.5 = 0.5.
float Input::evaluate(const Action& a) const {
  float best = 0;
  for (const Binding& b : a.bindings) {
    if (b.kind == KIND_KEY) {
      if (keys_[b.code]) return 1.0f;
    } else if (b.kind == KIND_BUTTON) {
      for (const auto& [id, p] : pads_)
        if (p.buttons[b.code]) return 1.0f;
    } else {
      for (const auto& [id, p] : pads_) {
        float v = p.axes[b.code] * float(b.direction);
        if (v > a.dead_zone)
          best = std::max(best, std::min(1.0f, (v - a.dead_zone) / (1.0f - a.dead_zone)));
      }
    }
  }
  return best;
}

// Evaluates the listed actions after the raw state has changed and records what differs. With two
// keys of one action down, letting go of one leaves the strength at 1, so nothing is recorded and
// the action stays held.
void Input::refresh(const std::vector<int>& ids, InputEvent& out, bool echo) {
  for (int id : ids) {
    Action& a = actions_[id];
    float s = evaluate(a);
    bool held = s > 0;
    bool was = a.held;
    if (held == was && !echo && std::abs(s - a.strength) < 1e-6f) continue;
    a.strength = s;
    a.held = held;
    if (held && !was) a.press_frame = frame_;
    if (!held && was) a.release_frame = frame_;
    // A full list drops only the report; the action's own state above is already up to date.
    if (out.count < InputEvent::MAX_CHANGES)
      out.changes[out.count++] = {id, held, was, echo && held && was, s};
  }
}

// Creates the entry on first use, so button and axis events count even for a pad that has no open
// controller.
Input::Pad& Input::pad(int32_t instance) {
  return pads_[instance];
}

void Input::open_pad(int device_index) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(device_index)) return;
  SDL_GameController* c = SDL_GameControllerOpen(device_index);
  if (!c) return;
  // The added event carries a device index, but later events name the pad by instance id, so that
  // is the key of pads_.
  int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  Pad& p = pad(instance);
  if (p.controller) {
    SDL_GameControllerClose(c);  // already open: SDL reports pads present at start-up twice
    return;
  }
  p.controller = c;
}

// Erasing the entry also drops the pad's buttons and axes from evaluate. Actions it was holding
// let go only when the caller refreshes them afterwards.
void Input::close_pad(int32_t instance) {
  auto it = pads_.find(instance);
  if (it == pads_.end()) return;
  if (it->second.controller)
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.controller));
  pads_.erase(it);
}

int Input::pad_count() const {
  int n = 0;
  for (const auto& [id, p] : pads_) n += p.controller != nullptr;
  return n;
}

// Clears the raw state first and then evaluates every action, so those that were held get their
// release stamp and just_released answers true this frame. The changes go to a discarded event, so
// no handler sees them as one.
void Input::release_all() {
  keys_.fill(false);
  for (auto& [id, p] : pads_) {
    p.buttons.fill(false);
    p.axes.fill(0.0f);
  }
  mouse_buttons_ = 0;
  InputEvent ignored;
  std::vector<int> all(actions_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  refresh(all, ignored);
}

void Input::set_view_size(int width, int height) {
  view_w_ = std::max(1, width);
  view_h_ = std::max(1, height);
}

bool Input::has_touch_screen() const {
  // A finger event is proof enough, even when SDL lists no touch device.
  return touch_seen_ || (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0);
}

bool Input::is_mobile_platform() {
  const char* p = SDL_GetPlatform();
  return std::strcmp(p, "Android") == 0 || std::strcmp(p, "iOS") == 0;
}

// SDL marks the mouse events it makes from a finger with a special id. Code that handles touch
// itself can skip them and not act twice on one tap.
bool Input::is_emulated_mouse(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      return e.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEWHEEL:
      return e.wheel.which == SDL_TOUCH_MOUSEID;
    default:
      return false;
  }
}

bool Input::mouse_down(int sdl_button) const {
  // SDL numbers buttons from 1, so button 1 is bit 0; the range check keeps the shift within 32
  // bits.
  return sdl_button >= 1 && sdl_button <= 32 && (mouse_buttons_ & (1u << (sdl_button - 1)));
}

bool Input::pressed(std::string_view action) const {
  const Action* a = find(action);
  return a && a->held;
}

bool Input::just_pressed(std::string_view action) const {
  const Action* a = find(action);
  // Compares stamps instead of the held flag, so a tap pressed and released within one frame still
  // counts as both just pressed and just released.
  return a && a->press_frame == frame_;
}

bool Input::just_released(std::string_view action) const {
  const Action* a = find(action);
  return a && a->release_frame == frame_;
}

float Input::strength(std::string_view action) const {
  const Action* a = find(action);
  return a ? a->strength : 0.0f;
}

float Input::dead_zone(std::string_view action) const {
  const Action* a = find(action);
  return a ? a->dead_zone : 0.0f;
}

glm::vec2 Input::vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                        std::string_view pos_y) const {
  // Opposite directions cancel out. Two full pushes give (1, 1), of length 1.41, and are scaled to
  // about (0.71, 0.71), so diagonals are no faster; (0.3, 0.4) stays as it is.
  glm::vec2 v(strength(pos_x) - strength(neg_x), strength(pos_y) - strength(neg_y));
  float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

InputEvent Input::handle(const SDL_Event& e) {
  InputEvent out;
  out.input = this;
  static const std::vector<int> none;
  // Looks up without inserting, so unbound codes do not grow the index. The shared empty list is
  // static because a reference to it is returned.
  auto ids_of = [](const auto& index, int code) -> const std::vector<int>& {
    auto it = index.find(code);
    return it == index.end() ? none : it->second;
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      out.source = InputEvent::Source::Key;
      out.down = e.type == SDL_KEYDOWN;
      int sc = int(e.key.keysym.scancode);
      if (sc <= 0 || sc >= int(keys_.size())) break;
      bool echo = out.down && e.key.repeat;
      // Has to be stored before refresh, which reads keys_ through evaluate; the button and axis
      // cases keep the same order.
      keys_[sc] = out.down;
      refresh(ids_of(by_key_, sc), out, echo);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      out.source = InputEvent::Source::PadButton;
      out.down = e.type == SDL_CONTROLLERBUTTONDOWN;
      int b = e.cbutton.button;
      if (b < 0 || b >= 32) break;
      pad(e.cbutton.which).buttons[b] = out.down;
      refresh(ids_of(by_button_, b), out);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      out.source = InputEvent::Source::PadAxis;
      int a = e.caxis.axis;
      if (a < 0 || a >= 8) break;
      // SDL's range is -32768 to 32767, so the lowest value would fall just below -1 without the
      // clamp.
      pad(e.caxis.which).axes[a] = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      refresh(ids_of(by_axis_, a), out);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      out.source = InputEvent::Source::PadDevice;
      open_pad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      out.source = InputEvent::Source::PadDevice;
      close_pad(e.cdevice.which);
      // The lost pad may have held any action, so all of them are evaluated; the releases are
      // reported as changes of this event.
      std::vector<int> all(actions_.size());
      for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
      refresh(all, out);
      break;
    }
    case SDL_MOUSEMOTION:
      out.source = InputEvent::Source::Mouse;
      out.emulated = e.motion.which == SDL_TOUCH_MOUSEID;
      out.pos = {float(e.motion.x), float(e.motion.y)};
      out.rel = {float(e.motion.xrel), float(e.motion.yrel)};
      // Several motions may arrive in one frame: the position keeps the last, while the delta adds
      // them up.
      mouse_pos_ = out.pos;
      mouse_delta_ += out.rel;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      out.source = InputEvent::Source::Mouse;
      out.emulated = e.button.which == SDL_TOUCH_MOUSEID;
      out.down = e.type == SDL_MOUSEBUTTONDOWN;
      out.mouse_button = e.button.button;
      out.pos = {float(e.button.x), float(e.button.y)};
      mouse_pos_ = out.pos;
      if (e.button.button >= 1 && e.button.button <= 32) {
        uint32_t bit = 1u << (e.button.button - 1);
        mouse_buttons_ = out.down ? (mouse_buttons_ | bit) : (mouse_buttons_ & ~bit);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      out.source = InputEvent::Source::Wheel;
      out.emulated = e.wheel.which == SDL_TOUCH_MOUSEID;
      float steps = float(e.wheel.y);
      // A flipped ("natural") scroll direction reports the opposite sign; turning it back keeps up
      // positive.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      out.wheel = steps;
      out.pos = mouse_pos_;
      wheel_ += steps;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      out.source = InputEvent::Source::Touch;
      touch_seen_ = true;
      // SDL gives finger positions as fractions of the window: 0.25 across a window 800 wide is x
      // 200.
      glm::vec2 p(e.tfinger.x * float(view_w_), e.tfinger.y * float(view_h_));
      out.pos = p;
      out.rel = {e.tfinger.dx * float(view_w_), e.tfinger.dy * float(view_h_)};
      auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) {
        return t.finger == int64_t(e.tfinger.fingerId);
      });
      if (e.type == SDL_FINGERDOWN) {
        out.down = true;
        if (it == touches_.end()) {
          // Takes the lowest free slot. With fingers in 0, 1 and 2, lifting the one in 1 makes the
          // next finger 1 again, while the others keep their numbers.
          int slot = 0;
          while (std::any_of(touches_.begin(), touches_.end(),
                             [&](const Touch& t) { return t.index == slot; }))
            ++slot;
          touches_.push_back({int64_t(e.tfinger.fingerId), slot, p});
          it = touches_.end() - 1;
        }
        out.touch_index = it->index;
      } else if (it != touches_.end()) {
        // Read before the erase below, which invalidates the iterator. A finger that is not
        // tracked leaves touch_index at -1.
        out.touch_index = it->index;
        if (e.type == SDL_FINGERUP)
          touches_.erase(it);
        else
          it->pos = p;
      }
      break;
    }
    case SDL_TEXTINPUT:
      out.source = InputEvent::Source::Text;
      // Appended, as one frame can bring several text events.
      text_ += e.text.text;
      break;
    case SDL_WINDOWEVENT:
      // Keys let go while another window has the focus may send no release here and would
      // otherwise stay held.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        set_view_size(e.window.data1, e.window.data2);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace wz
