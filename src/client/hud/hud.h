#pragma once
// The heads-up display over the game view while a hero plays: the own and the target's unit
// frames, the minimap, the quest tracker, the notice line (toast), the chat log and its input,
// the on-screen controls (joystick, skill cluster, the small round buttons, the altitude
// lever), the top button row, the experience bar, the party frames, and the windows: dialog,
// death, invitation, player menu and options. An overlay under everything draws the name plates
// with their life bars and the floating numbers at world points.
//
// The HUD only shows and asks: every request leaves it through one of its signals, which the
// game view turns into a remote call. It reads the game view, never changes it. Windows are
// top-level widgets of the interface, so a pad's D-pad moves only among the buttons of the
// window that has the focus, and Escape (B) closes the one on top.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/game.h"
#include "client/touch_controls.h"
#include "engine/ui_style.h"

namespace wz {

class Canvas;
struct TextStyle;
class EventBus;
class Settings;
class Gfx;
class UnitFrame;
class PartyFrames;
class Minimap;
namespace ui {
class Button;
class DrawArea;
class Label;
class Panel;
class ProgressBar;
class RichText;
class Slider;
class TextField;
class Toggle;
class Widget;
}  // namespace ui

class Hud : public GameHud {
 public:
  // ---- the shared look of the HUD, its panels and the login screen ----
  static constexpr Color GOLD = ui::Theme::GOLD;
  static ui::StyleBox panel_style(float alpha = 0.82f) { return ui::Theme::panel_style(alpha); }
  // A bar of the given height without a percentage, on the dark bar ground.
  static ui::ProgressBar* make_bar(ui::Widget& parent, Color color, float height);
  static constexpr std::array<const char*, 6> PAD_HINTS = {"A", "B", "X", "Y", "RB", "RT"};

  static constexpr float TOAST_TIME = 2.0f;
  static constexpr float FLOAT_LIFE = 1.1f;
  static constexpr float FLOAT_SOLID = 0.6f;  // fully opaque until then
  static constexpr float FLOAT_RISE = 1.6f;   // metres per second
  static constexpr float LABEL_RANGE = 45.0f;
  static constexpr size_t CHAT_MAX = 120;
  static constexpr size_t CHAT_LINES = 60;
  // Lines one wheel notch scrolls the chat log.
  static constexpr int CHAT_WHEEL_LINES = 3;
  static constexpr const char* CHAT_NEWER = "\u25bc neuere Zeilen";
  static constexpr float COOLDOWN_SLACK = 0.3f;
  static constexpr int SKILL_BUTTONS = 5;
  static constexpr float SMALL_BUTTON = 76.0f;
  static constexpr float TOP_BUTTON = 64.0f;
  static constexpr float EDGE = 8.0f;
  // The skill cluster (320 x 300 at the bottom right): centres and diameters of slots 0 … 4.
  struct Slot {
    glm::vec2 centre;
    float size;
  };
  static constexpr std::array<Slot, SKILL_BUTTONS> CLUSTER = {
      {{{190, 170}, 120}, {{80, 205}, 82}, {{95, 105}, 82}, {{175, 55}, 82}, {{25, 25}, 70}}};
  static constexpr glm::vec2 CLUSTER_SHIFT{40.0f, 40.0f};

  static constexpr Color CHAT_SYSTEM{0.902f, 0.741f, 0.42f};  // #e6bd6b
  static constexpr Color CHAT_PARTY{0.533f, 1.0f, 0.533f};    // #8f8
  static constexpr Color CHAT_NAME{0.6f, 0.8f, 1.0f};         // #9cf
  static constexpr Color LIGHT_GREEN{0.6f, 1.0f, 0.6f};
  static constexpr Color LIGHT_GREY{0.75f, 0.75f, 0.75f};

  // Where the options window keeps its choices and what it acts on; any part may be missing
  // (tests), and the window then leaves that part out of its work.
  struct Services {
    Settings* settings = nullptr;
    Gfx* gfx = nullptr;
    std::function<void(const char* bus, float volume)> set_volume;
    // Further rows of the options window, built under the loot filter (the player's comforts).
    std::function<void(ui::Widget& box)> more_options;
  };

  // Builds every element under the interface's root (hidden until shown); what it shows of the
  // game it reads through the view only.
  Hud(ui::Widget& root, const GameView& view, Services services);
  Hud(ui::Widget& root, const Game& game, Services services)
      : Hud(root, game.view(), std::move(services)) {}
  Hud(ui::Widget& root, const Game& game) : Hud(root, game.view(), Services()) {}
  ~Hud() override;
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  void show(bool on);
  bool shown() const;

  // ---- signals (the game view connects them to its requests) ----
  std::function<void(int slot)> skill_pressed;
  std::function<void()> interact_pressed, target_pressed, respawn_pressed, potion_pressed,
      mount_pressed, fly_pressed;
  std::function<void(const std::string& text)> chat_sent;
  std::function<void(const std::string& name)> invite_player;
  std::function<void(bool accept)> party_answer;
  // The options' ground-loot filter was switched (already stored).
  std::function<void(bool rare_only)> loot_filter_changed;
  // Connects every signal to the view's request of the same name.
  void connect(Game& game);

  // ---- GameHud ----
  bool dialog_open() const override;
  bool typing() const override;
  void toast(const std::string& text, const Color& color) override;
  void set_skills(const std::vector<std::string_view>& bar) override;
  void update_self(const json& me, const std::string& name, const std::vector<int>& mp) override;
  void set_target(const TargetInfo* info) override;
  void set_flying(bool on) override;
  void set_fly_button(bool shown, const std::string& label) override;
  void set_mount_button(bool shown) override;
  void set_interact(bool shown, const std::string& label) override;
  void set_pad_hints(bool pad) override;
  void set_joystick_shown(bool shown) override;
  void show_player_menu(const std::string& name, int level, bool in_group) override;
  void focus_death_button() override;
  void open_chat() override;
  void toggle_questlog() override;
  void toggle_character() override;
  void toggle_inventory() override;
  bool character_open() const override;
  bool inventory_open() const override;
  void close_stash() override;
  void update_character(const json& me, const json& cards, const json& gear) override;
  glm::vec2 joystick() const override;
  float alt_lever() const override;

  // ---- what the event reactions and the screenshot mode use ----
  void toast(const std::string& text) { toast(text, NOTICE); }
  void float_text(const glm::vec3& pos, const std::string& text, const Color& color);
  void add_chat(const std::string& from, const std::string& text, bool party = false);
  // ---- the chat log's scroll-back ----
  // Lines back from the newest (positive: older); false when the view did not move.
  bool scroll_chat(int lines);
  // The wheel over the chat log (a window point) scrolls it (true); elsewhere it is the
  // camera's (false).
  bool chat_wheel(glm::vec2 window_point, float steps) override;
  // A page older (+1) or newer (-1); `wrap` turns back to the newest past the oldest line.
  void page_chat(int direction, bool wrap) override;
  // How many lines the log is scrolled back now (0: the newest line is in view).
  size_t chat_scroll() const;
  void show_dialog(const std::string& title, const std::string& text);
  void show_invite(const std::string& from);
  void show_options(bool on);
  // The panels of the NPCs and the hero, by key ("inventory", "character", "questlog",
  // "bestiary", ...): toggled by the top row and the keys, counted by dialog_open, fitted to the
  // screen. The HUD does not own them.
  void add_panel(const std::string& key, ui::Widget* panel);
  bool toggle_panel(const std::string& key);
  // Where the character panel takes the own record, the cards and the gear look from.
  std::function<void(const json& me, const json& cards, const json& gear)> character_state;
  // The panel registered under this key, or null.
  ui::Widget* panel(const std::string& key) const;
  // Rows that replace the party's own while not empty (the screenshot mode's sample party).
  json party_preview = json::array();

  // The events the HUD shows something of.
  void subscribe(EventBus& bus);
  void on_chat(const EventOf<EventType::chat>& e);
  void on_invite(const EventOf<EventType::invite>& e);
  void on_dialog(const EventOf<EventType::dialog>& e);
  void on_xp(const EventOf<EventType::xp>& e);
  void on_levelup(const EventOf<EventType::levelup>& e);
  void on_rune(const EventOf<EventType::rune>& e);
  void on_card(const EventOf<EventType::card>& e);
  void on_daily(const EventOf<EventType::daily>& e);
  void on_pickup(const EventOf<EventType::pickup>& e);
  void on_song(const EventOf<EventType::song>& e);
  void on_loot(const EventOf<EventType::loot>& e);
  void on_potion(const EventOf<EventType::potion>& e);
  void on_gather(const EventOf<EventType::gather>& e);
  void on_mhit(const EventOf<EventType::mhit>& e);
  void on_dot(const EventOf<EventType::dot>& e);
  void on_cast(const EventOf<EventType::cast>& e);

  // Once per frame: fitting windows, toast time, frame rate, floating texts.
  void tick(float dt);
  // The name plates and floating texts for a screen of this size (UI units).
  void draw_overlay(Canvas& canvas, glm::vec2 size);

  // One line of what the HUD shows: the open windows with their texts, the tracker, the notice.
  std::string describe() const;

  // ---- pure rules, shared with the tests ----
  struct Line {
    std::string text;
    Color color;
    bool bold = false;
    // Further pieces on the same line in their own colours.
    std::vector<std::pair<std::string, Color>> more;
  };
  // The quest tracker for the own record and the day's task summary (`daily` of the last
  // inventory).
  static std::vector<Line> tracker_lines(const json& me, const json& daily);
  // Replaces the text with these lines, each in its colours.
  static void fill_text(ui::RichText& text, const std::vector<Line>& lines);
  static const char* respawn_text(int zone);
  // The colour of a chat line's speaker part: system, party or anyone.
  static Color chat_color(const std::string& from, bool party);
  // The colour of a skill: its class's, a trainer skill's mixed half-way toward gold, else grey.
  static Color skill_color(std::string_view key);
  // Opacity of a floating text of this age (0 once gone).
  static float float_alpha(float age);
  // The scale and top edge that fit a window of this height on a screen, keeping its wanted
  // top where it fits.
  static std::pair<float, float> fit(float height, float wanted_top, float screen_h);

  struct FloatText {
    glm::vec3 pos;
    std::string text;
    Color color;
    float age = 0.0f;
    float dx = 0.0f;
  };
  // One name plate as placed on the screen: drawn at `at`, moved up by `lift` to stay readable.
  struct Plate {
    size_t entry;
    glm::vec2 at;
    float lift = 0.0f;
  };
  // Where the overlay draws the entries: culled behind the camera and beyond LABEL_RANGE, in
  // list order, each label lifted clear of the nearer labels it would cover.
  // A plate that would lie under one of the `covered` rectangles (the HUD's own frames and
  // map) is left out rather than drawn illegibly beneath them.
  static std::vector<Plate> place_plates(const std::vector<OverlayEntry>& entries,
                                         const Camera& camera, glm::vec2 size,
                                         const std::function<float(const std::string&)>& width,
                                         const std::vector<Rect>& covered = {});
  // The rectangles (UI units) of the HUD elements shown over the world right now.
  std::vector<Rect> covered_rects() const;

  // ---- what tests and the screenshot mode look at ----
  TouchControls::SkillButton* skill_button(int slot) const { return skills_[size_t(slot)]; }
  TouchControls::SkillButton* interact_button() const { return interact_; }
  TouchControls::SkillButton* target_button() const { return target_; }
  TouchControls::SkillButton* mount_button() const { return mount_; }
  TouchControls::SkillButton* fly_button() const { return fly_; }
  TouchControls::SkillButton* potion_button() const { return potion_; }
  TouchControls::SkillButton* top_button(int i) const { return top_[size_t(i)]; }
  TouchControls::Joystick* joystick_control() const { return stick_; }
  TouchControls::AltLever* lever() const { return lever_; }
  UnitFrame* player_frame() const { return player_; }
  UnitFrame* target_frame() const { return target_frame_; }
  PartyFrames* party_frames() const { return party_; }
  Minimap* minimap() const { return minimap_; }
  ui::ProgressBar* xp_bar() const { return xp_bar_; }
  ui::RichText* tracker_text() const { return tracker_text_; }
  ui::Panel* tracker() const { return tracker_; }
  ui::RichText* chat_log() const { return chat_log_; }
  ui::TextField* chat_input() const { return chat_input_; }
  ui::Label* toast_label() const { return toast_label_; }
  const std::string& toast_text() const { return toast_; }
  bool toast_shown() const;
  ui::Panel* dialog_window() const { return dialog_; }
  ui::Label* dialog_title() const { return dialog_title_; }
  ui::Label* dialog_text() const { return dialog_text_; }
  ui::Button* dialog_button() const { return dialog_ok_; }
  ui::Panel* death_window() const { return death_; }
  ui::Button* respawn_button() const { return respawn_; }
  ui::Panel* invite_window() const { return invite_; }
  ui::Button* invite_accept() const { return invite_yes_; }
  ui::Button* invite_decline() const { return invite_no_; }
  ui::Panel* player_menu() const { return pmenu_; }
  ui::Label* player_menu_text() const { return pmenu_text_; }
  ui::Button* player_menu_invite() const { return pmenu_invite_; }
  ui::Button* player_menu_close() const { return pmenu_close_; }
  ui::Panel* options_window() const { return options_; }
  ui::Slider* music_slider() const { return music_; }
  ui::Slider* sfx_slider() const { return sfx_; }
  ui::Button* gfx_button(int level) const { return gfx_buttons_[size_t(level)]; }
  ui::Toggle* loot_toggle() const { return loot_; }
  ui::Button* options_close() const { return options_close_; }
  ui::Label* fps_label() const { return fps_; }
  const std::vector<FloatText>& floating() const { return floats_; }
  // The windows the HUD fits and counts, in the order they lie (later on top).
  const std::vector<ui::Widget*>& windows() const { return windows_; }

  static constexpr Color NOTICE{1.0f, 0.85f, 0.5f};

 private:
  void build_frames();
  void build_controls();
  void build_windows();
  void build_options();
  ui::Panel* window(const char* name, float alpha, float width, bool top);
  void refresh_hints();
  void refresh_tracker(const json& me);
  void refresh_options();
  void fit_windows();
  void submit_chat(const std::string& text);
  int chat_page() const;
  void place_target_frame();
  void close_chat();
  // The figure of a hero (own or other) by peer id, or of a monster by id; null when out of
  // view.
  const Avatar* hero_figure(int64_t pid) const;
  const Avatar* mob_figure(int64_t id) const;
  static void fire(const std::function<void()>& fn) {
    if (fn) fn();
  }

  // A text shown from a kept picture (name plates: few triangles for many plates).
  void text_picture(Canvas& canvas, glm::vec2 pos, const std::string& text, const TextStyle& style);

  const GameView& view_;
  Services services_;
  ui::Widget& ui_root_;
  ui::Widget* root_ = nullptr;
  ui::DrawArea* overlay_ = nullptr;
  UnitFrame* player_ = nullptr;
  UnitFrame* target_frame_ = nullptr;
  Minimap* minimap_ = nullptr;
  ui::Panel* tracker_ = nullptr;
  ui::RichText* tracker_text_ = nullptr;
  ui::Label* toast_label_ = nullptr;
  ui::RichText* chat_log_ = nullptr;
  ui::Label* chat_more_ = nullptr;
  static constexpr size_t MAX_TEXT_PICTURES = 512;
  std::unordered_map<std::string, std::unique_ptr<Canvas>> text_pictures_;
  ui::TextField* chat_input_ = nullptr;
  TouchControls::Joystick* stick_ = nullptr;
  TouchControls::AltLever* lever_ = nullptr;
  ui::Widget* cluster_ = nullptr;
  std::array<TouchControls::SkillButton*, SKILL_BUTTONS> skills_{};
  TouchControls::SkillButton *target_ = nullptr, *interact_ = nullptr, *mount_ = nullptr,
                             *fly_ = nullptr, *potion_ = nullptr;
  std::array<TouchControls::SkillButton*, 5> top_{};
  ui::ProgressBar* xp_bar_ = nullptr;
  PartyFrames* party_ = nullptr;
  ui::Label* fps_ = nullptr;

  ui::Panel* dialog_ = nullptr;
  ui::Label *dialog_title_ = nullptr, *dialog_text_ = nullptr;
  ui::Button* dialog_ok_ = nullptr;
  ui::Panel* death_ = nullptr;
  ui::Button* respawn_ = nullptr;
  ui::Panel* invite_ = nullptr;
  ui::Label* invite_text_ = nullptr;
  ui::Button *invite_yes_ = nullptr, *invite_no_ = nullptr;
  ui::Panel* pmenu_ = nullptr;
  ui::Label* pmenu_text_ = nullptr;
  ui::Button *pmenu_invite_ = nullptr, *pmenu_close_ = nullptr;
  std::string pmenu_name_;
  ui::Panel* options_ = nullptr;
  ui::Slider *music_ = nullptr, *sfx_ = nullptr;
  std::array<ui::Button*, 3> gfx_buttons_{};
  ui::Toggle* loot_ = nullptr;
  ui::Button* options_close_ = nullptr;
  std::vector<ui::Widget*> windows_;
  std::map<ui::Widget*, float> window_top_;  // wanted top edge; < 0 centred
  std::map<std::string, ui::Widget*, std::less<>> panels_;

  size_t bar_size_ = 0;
  bool flying_ = false;
  bool pad_ = false;
  std::string toast_;
  float toast_left_ = 0.0f;
  std::vector<FloatText> floats_;
  float fps_time_ = 0.0f;
  int fps_frames_ = 0;
  std::string tracker_key_;
};

}  // namespace wz
