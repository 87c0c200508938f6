#pragma once
// Named input actions fed from SDL events: keys by physical position (scancode), pad buttons and
// signed pad axes with a per-action dead zone, through SDL_GameController with hot-plugging.
// One event may drive several actions. Also keeps the mouse, touch fingers and typed text.
//
// The frame loop calls begin_frame() once per frame before polling, then handle() for every
// event; the answer says what that one event did, so a handler that walks events in order (the
// game view's unhandled input) can ask "did this event press `interact`?".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

union SDL_Event;

namespace wz {

class Input;

struct ActionChange {
  int action = -1;
  bool now = false;    // held after the event
  bool was = false;    // held before it
  bool echo = false;   // a key repeat while held
  float strength = 0;  // after the dead zone, 0..1
};

// The effect of one event.
struct InputEvent {
  static constexpr int MAX_CHANGES = 12;
  enum class Source : uint8_t {
    None,
    Key,
    PadButton,
    PadAxis,
    PadDevice,
    Mouse,
    Wheel,
    Touch,
    Text
  };

  const Input* input = nullptr;
  Source source = Source::None;
  int count = 0;
  std::array<ActionChange, MAX_CHANGES> changes{};
  // Pointer events: position in window pixels and motion; touch finger slot (-1 for the mouse).
  glm::vec2 pos{0, 0}, rel{0, 0};
  int touch_index = -1;
  int mouse_button = 0;   // SDL button number of a press or release
  bool down = false;      // press (true) or release of a key, button, finger
  bool emulated = false;  // a mouse event that SDL made from a touch
  float wheel = 0;        // wheel steps, up positive

  // Pressed by this event (an echo does not count unless allow_echo).
  bool pressed(std::string_view action, bool allow_echo = false) const;
  bool released(std::string_view action) const;
  bool is_action(std::string_view action) const;  // changed or echoed by this event
};

class Input {
 public:
  // Dead zone of the UI navigation actions on sticks: half the throw.
  static constexpr float UI_DEAD_ZONE = 0.5f;

  // Starts with the game's action table (core/input_actions.h) and the UI actions installed.
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Creates an action (an existing one keeps its dead zone) and returns its id.
  int add_action(std::string_view name, float dead_zone);
  int action_id(std::string_view name) const;  // -1 when unknown
  const std::string& action_name(int id) const;
  int action_count() const { return int(actions_.size()); }
  // Bindings by name: scancode names ("A", "Left", "Return"), controller button names ("a",
  // "dpdown", "rightshoulder") and axis names ("leftx", "righttrigger"). False for an unknown name.
  bool bind_key(std::string_view action, std::string_view key_name);
  bool bind_button(std::string_view action, std::string_view button_name);
  bool bind_axis(std::string_view action, std::string_view axis_name, int direction);
  // Drops every key and pad-button binding of an action (its axes stay), so the player's own
  // bindings can take their place.
  void clear_keys_and_buttons(std::string_view action);
  // The game's table: every action with INPUT_DEAD_ZONE unless it exists already.
  void install_game_actions();
  // ui_accept, ui_cancel, ui_up/down/left/right.
  void install_ui_actions();

  void begin_frame();
  InputEvent handle(const SDL_Event& e);
  // Lets go of every key and button (the window lost focus; a pad went away).
  void release_all();

  bool pressed(std::string_view action) const;
  bool just_pressed(std::string_view action) const;   // this frame
  bool just_released(std::string_view action) const;  // this frame
  float strength(std::string_view action) const;
  // (pos_x - neg_x, pos_y - neg_y) limited to length 1.
  glm::vec2 vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                   std::string_view pos_y) const;
  float dead_zone(std::string_view action) const;

  // Mouse, in window pixels.
  glm::vec2 mouse_pos() const { return mouse_pos_; }
  glm::vec2 mouse_delta() const { return mouse_delta_; }  // this frame
  float wheel() const { return wheel_; }                  // this frame, up positive
  bool mouse_down(int sdl_button) const;
  static bool is_emulated_mouse(const SDL_Event& e);

  // Touch fingers, positions in window pixels (set_view_size tells the window's size).
  struct Touch {
    int64_t finger = 0;
    int index = 0;  // slot 0, 1, ... in the order fingers came down, reused when freed
    glm::vec2 pos{0, 0};
  };
  const std::vector<Touch>& touches() const { return touches_; }
  void set_view_size(int width, int height);
  // A touch device exists, or a finger event has been seen.
  bool has_touch_screen() const;
  static bool is_mobile_platform();

  // Starts SDL's game controller support; pads already plugged in then arrive as device events
  // like any pad plugged in later. False when SDL cannot offer it (no pads, keys still work).
  bool enable_pads();
  // Pads that are open now; changes on hot-plug.
  int pad_count() const;
  bool pad_connected() const { return pad_count() > 0; }

  // Text typed this frame (UTF-8), composed text of the input method included once committed.
  const std::string& text_entered() const { return text_; }

 private:
  struct Binding {
    int kind;  // 0 key, 1 button, 2 axis
    int code;
    int direction;
  };
  struct Action {
    std::string name;
    float dead_zone;
    std::vector<Binding> bindings;
    float strength = 0;
    bool held = false;
    uint64_t press_frame = 0, release_frame = 0;
  };
  struct Pad {
    void* controller = nullptr;  // SDL_GameController*, null for an event without an open device
    std::array<bool, 32> buttons{};
    std::array<float, 8> axes{};
  };
  const Action* find(std::string_view name) const;
  void bind(int action, Binding b);
  float evaluate(const Action& a) const;
  void refresh(const std::vector<int>& actions, InputEvent& out, bool echo = false);
  Pad& pad(int32_t instance);
  void open_pad(int device_index);
  void close_pad(int32_t instance);

  std::vector<Action> actions_;
  std::unordered_map<std::string, int> ids_;
  std::unordered_map<int, std::vector<int>> by_key_, by_button_, by_axis_;
  std::array<bool, 512> keys_{};
  std::unordered_map<int32_t, Pad> pads_;
  uint64_t frame_ = 1;
  glm::vec2 mouse_pos_{0, 0}, mouse_delta_{0, 0};
  float wheel_ = 0;
  uint32_t mouse_buttons_ = 0;
  std::vector<Touch> touches_;
  int view_w_ = 1, view_h_ = 1;
  bool touch_seen_ = false;
  bool owns_pads_ = false;
  std::string text_;
};

}  // namespace wz
