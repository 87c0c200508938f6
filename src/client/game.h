#pragma once
// The client's 3D game view: the world scene and its camera, the NPC figures at their places,
// the decorative horse at the stable, the gather spots, the own hero's figure and the figures of
// other heroes and monsters, the own ground loot. Built once at start-up so the world stands
// behind the login screen while the camera circles the village; `start` places the own hero at
// the welcome position and sets the view playing.
//
// While playing, every frame runs one sequence (game_loop.cpp): music check, pad hints, camera
// input, own movement with local prediction and move sending, camera follow with occlusion,
// target check and the interaction prompt. Snapshots place everything else (game_snapshots.cpp);
// input events and the HUD's requests become remote calls (game_input.cpp). The view talks to
// the server only through GameLink and to the heads-up display only through GameHud.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/event_bus.h"
#include "client/figure_reactions.h"
#include "client/fx/fx_reactions.h"
#include "client/game_view.h"
#include "client/sound/sound_reactions.h"
#include "core/record.h"
#include "core/vec2.h"
#include "engine/camera.h"
#include "engine/color.h"
#include "engine/scene.h"
#include "net/call_encoder.h"

union SDL_Event;

namespace wz {

class Avatar;
class Font;
class Input;
class LootMarker;
class GatherMarker;
struct MarkerMeshes;
struct InputEvent;

// The calls the game view makes on its connection (the client's connection, a recorder in
// tests).
class GameLink {
 public:
  virtual ~GameLink() = default;
  // Encodes through the call table and sends; false when offline or the arguments do not fit.
  virtual bool call(CallId id, std::initializer_list<ArgIn> args) = 0;
};

// What the game view hands to the heads-up display and what it asks of it. Every method has a
// do-nothing default, so a view without a HUD (tests, measurements) runs the same loop.
class GameHud {
 public:
  struct TargetInfo {
    std::string name;
    int level = 0, hp = 0, max_hp = 0;
    std::string icon;  // monster type key or the hero's class key
    bool hero = false;
  };
  virtual ~GameHud() = default;

  // Any dialog or panel is open (the death window and the chat line count): the hero stops and
  // the skill, potion and interaction keys do nothing.
  virtual bool dialog_open() const { return false; }
  // A text field has the keyboard (the camera keys are letters).
  virtual bool typing() const { return false; }
  virtual void toast(const std::string& text, const Color& color) { (void)text, (void)color; }
  virtual void set_skills(const std::vector<std::string_view>& bar) { (void)bar; }
  // The own record of every snapshot, the own name and the mana cost of each bar skill.
  virtual void update_self(const json& me, const std::string& name, const std::vector<int>& mp) {
    (void)me, (void)name, (void)mp;
  }
  // The own record, the cards of the last inventory and the own gear look, for the character
  // panel.
  virtual void update_character(const json& me, const json& cards, const json& gear) {
    (void)me, (void)cards, (void)gear;
  }
  // Null hides the target frame.
  virtual void set_target(const TargetInfo* info) { (void)info; }
  // Altitude lever shown and skill buttons hidden while flying.
  virtual void set_flying(bool on) { (void)on; }
  virtual void set_fly_button(bool shown, const std::string& label) { (void)shown, (void)label; }
  virtual void set_mount_button(bool shown) { (void)shown; }
  virtual void set_interact(bool shown, const std::string& label) { (void)shown, (void)label; }
  virtual void set_pad_hints(bool pad) { (void)pad; }
  virtual void set_joystick_shown(bool shown) { (void)shown; }
  virtual void show_player_menu(const std::string& name, int level, bool in_group) {
    (void)name, (void)level, (void)in_group;
  }
  virtual void focus_death_button() {}
  virtual void close_stash() {}
  virtual void open_chat() {}
  // The chat log's scroll-back: the wheel at a point (true when it was over the log) and pages.
  virtual bool chat_wheel(glm::vec2 point, float steps) { return (void)point, (void)steps, false; }
  virtual void page_chat(int direction, bool wrap) { (void)direction, (void)wrap; }
  virtual void toggle_questlog() {}
  virtual void toggle_character() {}
  virtual void toggle_inventory() {}
  virtual bool character_open() const { return false; }
  virtual bool inventory_open() const { return false; }
  // The on-screen joystick (length up to 1) and altitude lever (-1 … 1); zero without them.
  virtual glm::vec2 joystick() const { return {0.0f, 0.0f}; }
  virtual float alt_lever() const { return 0.0f; }
};

class Game {
 public:
  static constexpr float CAM_MIN_DIST = 7.0f;
  static constexpr float CAM_MAX_DIST = 18.0f;
  static constexpr float AUTO_TARGET_RANGE = 18.0f;
  static constexpr float FOV_DEGREES = 55.0f;
  static constexpr float FAR_PLANE = 260.0f;
  static constexpr float CALM_FAR_PLANE = 180.0f;
  static constexpr float CAM_PITCH_MIN = 0.3f, CAM_PITCH_MAX = 1.25f;
  static constexpr float NPC_LABEL_HEIGHT = 2.7f;
  static constexpr Color NPC_LABEL_COLOR{1.0f, 0.85f, 0.35f};
  static constexpr Color NO_SECONDARY_ACCENT{0.8f, 0.7f, 0.45f};
  // Beside the stable master.
  static constexpr Vec2 HORSE_OFFSET{1.8, -2.2};
  static constexpr float HORSE_YAW = -0.4f;

  // ---- movement, camera and sending ----
  static constexpr double SEND_INTERVAL = 1.0 / 15.0;
  static constexpr double MOVE_THRESHOLD = 0.05;  // shorter move vectors stand still
  static constexpr double JOYSTICK_THRESHOLD = 0.1;
  static constexpr float CAM_YAW_RATE = 2.6f, CAM_PITCH_RATE = 1.4f;
  static constexpr float FOCUS_HEIGHT = 1.6f;
  static constexpr float FLIGHT_CAM_FACTOR = 1.35f;
  static constexpr double STEP_LENGTH = 1.7;
  static constexpr float STEP_DB = -12.0f;
  static constexpr double LIFT_RATE = 2.0;

  // ---- targeting and pointer ----
  static constexpr double CYCLE_RANGE = 30.0;
  static constexpr float TAP_PICK_RADIUS = 80.0f;
  static constexpr float TAP_SLOP_TOUCH = 12.0f;
  static constexpr float TAP_SLOP_MOUSE = 6.0f;
  static constexpr float DRAG_YAW = 0.006f, DRAG_PITCH = 0.004f;
  static constexpr float ZOOM_STEP = 0.8f;
  static constexpr double MOB_REMOVE_DELAY = 2.2;
  static constexpr float GATHER_LABEL_RANGE = 22.0f;

  static constexpr const char* TEXT_ASLEEP = "Du schläfst noch …";
  static constexpr const char* TEXT_NO_TARGET = "Kein Ziel in der Nähe.";
  static constexpr const char* TEXT_FACE_TARGET = "Schau dein Ziel an.";
  static constexpr Color ASLEEP_COLOR{0.75f, 0.6f, 1.0f};
  static constexpr Color ERROR_COLOR{1.0f, 0.45f, 0.35f};
  static constexpr Color NOTICE_COLOR{1.0f, 0.85f, 0.5f};

  struct NpcDef {
    std::string_view field;  // the game view's name for it ("" for the trainer)
    std::string_view model;
    std::string_view name;
    Vec2 pos;
    float yaw;
    Color body, trim;
    bool quest_giver;
  };
  static const std::array<NpcDef, 15>& npc_table();

  // The world under the view's root; the real one is the world builder's, tests pass a small
  // stand-in.
  using WorldBuild = std::function<void(Scene&, Node& root)>;
  // Zone mood switch (the world builder's), called with the hero's zone.
  using ZoneMood = std::function<void(int zone)>;
  // Dungeon mood on (inside an instance) or off.
  using DungeonMood = std::function<void(bool inside)>;
  // A sound by name at a world point (none: without direction), in dB.
  using Sound = std::function<void(std::string_view name, const glm::vec3* at, float db)>;
  // The music and ambience loops wanted now; the player changes them only on a new name.
  using Music = std::function<void(std::string_view music, std::string_view ambience)>;
  // The shrine's stones: those listed lit, all of them bright when solved.
  using ShrineLights = std::function<void(const std::vector<int>& lit, bool done)>;
  static constexpr double SHRINE_DARK_AFTER = 5.0;  // a solved shrine rests again

  // A plain stand-in world: the terrain heights in grass colours under a sky and sun.
  static void plain_world(Scene& scene, Node& root);

  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up: the world, the camera, the NPC figures, the horse and one marker per gather spot.
  void build(const WorldBuild& world, Font* font = nullptr);
  void set_zone_mood(ZoneMood fn) { zone_mood_ = std::move(fn); }
  void set_dungeon_mood(DungeonMood fn) { dungeon_mood_ = std::move(fn); }
  void set_sound(Sound fn) { sound_ = std::move(fn); }
  void set_music(Music fn) { music_fn_ = std::move(fn); }
  void set_shrine_lights(ShrineLights fn) { shrine_lights_ = std::move(fn); }
  // Where input, requests and HUD values go; each may be null.
  void set_input(const Input* input) { input_ = input; }
  void set_link(GameLink* link) { link_ = link; }
  void set_hud(GameHud* hud) { hud_ = hud; }
  // The on-screen joystick is wanted whatever the device (--touch).
  void set_touch_wanted(bool on) { touch_wanted_ = on; }
  // Size of the window in the coordinates pointer events use.
  void set_viewport(float width, float height) { viewport_ = {width, height}; }
  glm::vec2 viewport() const { return viewport_; }

  // The welcome: places the own hero and sets the view playing.
  void start(int64_t id, const json& data);
  // Connection lost: back to the menu orbit (figures stay until the next start replaces them).
  void stop();
  // Once per frame: menu orbit while not playing, else the frame sequence; then the scene.
  void update(double dt);

  // ---- snapshots (game_snapshots.cpp) ----
  void on_snapshot(const json& snapshot);
  // Brings the shown ground loot in step with the snapshot's `g` rows.
  void sync_loot(const json& rows);
  // Shows or hides every lying drop by the ground-loot filter.
  void apply_loot_filter();
  void set_loot_rare_only(bool on);
  bool loot_rare_only() const { return loot_rare_only_; }

  // ---- events that change what the view keeps (game_events.cpp) ----
  // Every event while playing goes through the bus to the components subscribed to its type.
  void on_event(const json& event);
  EventBus& events() { return events_; }
  // What the presentation components read of the game.
  const GameView& view() const { return view_; }
  // The view's own part: the inventory copy, the dungeon shown, zone, chest, skill bar, look and
  // sleep; server refusals are shown as notices.
  void subscribe(EventBus& bus);
  void set_zone(int zone, bool announce);
  void set_dungeon(int slot);
  void set_chest(int slot, bool open, int64_t gold);

  // ---- targeting, skills and input (game_input.cpp) ----
  // One input event the interface left alone, with what the input actions made of it.
  void handle_input(const SDL_Event& sdl, const InputEvent& e);
  void use_skill(int slot);
  void cycle_target();
  // Tap or click at a point (viewport pixels): a monster or a foe becomes the target, another
  // hero's player menu opens.
  void tap_select(glm::vec2 point);
  // The target's figure (a monster, or a hero that is a valid foe), or null.
  Avatar* target_figure() const;
  bool target_valid() const;
  // Another hero that may be attacked: alive, not in the own party, and both inside the arena.
  bool valid_foe(int64_t id) const;
  // The nearest living monster strictly closer than r, or a valid foe strictly closer than
  // that; 0 for none.
  int64_t nearest_foe(double r) const;
  // The per-frame target check: an invalid target is dropped; the HUD's frame follows.
  void check_target();
  // The HUD's player menu for another hero in view (name, level, already in the party).
  void open_player_menu(int64_t id);
  // Pointer tracking for camera drags: none, the mouse, or a finger by index.
  static constexpr int NO_POINTER = -2, MOUSE_POINTER = -1;
  int drag_pointer() const { return drag_pointer_; }

  // The HUD's and the panels' requests, each sent as its remote call or chat command.
  void skill_pressed(int slot) { use_skill(slot); }
  void interact_pressed();
  void target_pressed() { cycle_target(); }
  void respawn_pressed();
  void chat_sent(const std::string& text);
  void potion_pressed();
  void mount_pressed();
  void fly_pressed();
  void invite_player(const std::string& name);
  void party_answer(bool accept);
  void equip_requested(int64_t item);
  void unequip_requested(const std::string& slot);
  void sell_requested(int64_t item);
  void socket_requested(int64_t item, int64_t rune);
  void fuse_requested(int64_t rune);
  void unsocket_requested(int64_t item);
  void add_socket_requested(int64_t item);
  void upgrade_requested(int64_t item);
  void shift_requested(int64_t rune);
  void buy_requested(int64_t index);
  void sell_junk_requested();
  void craft_requested(int64_t index);
  void stable_requested(const std::string& command);
  void stash_move_requested(int64_t item, bool put);
  void tailor_apply_requested(int cape, bool helm);

  // ---- pure rules of the loop (game_loop.cpp), shared with the tests ----
  // The move vector of an input vector (x right, y down, length up to 1) relative to the
  // camera: pushing up walks away from it.
  static Vec2 camera_relative(glm::vec2 input, float cam_yaw);
  // Where the own hero stands after moving along `move` for dt: the very push-out the server
  // applies to the reported position (flight bounds in the air, obstacles, region squares and
  // dungeon rooms on foot). A step the server would refuse for leaving the walkable area (a
  // region or a dungeon) keeps the hero in place.
  static Vec2 predict(Vec2 pos, Vec2 move, double speed_mult, double dt, bool flying);
  // Speed factor from the own record: dragon, horse or on foot.
  static double speed_mult(const json& me);
  // The send timer: counts down every frame; a move goes out while moving, and once more
  // after stopping, at most every SEND_INTERVAL.
  struct MoveThrottle {
    double timer = 0.0;
    bool was_moving = false;
    bool tick(double dt, bool moving);
  };
  // The interaction at a place, and the interact button's label.
  struct Prompt {
    std::string npc;  // NPC spot key in reach, "" for none
    bool smith = false, board = false, trader = false, pass = false, portal = false;
    std::string portal_kind;  // dungeon kind whose portal is in reach
    std::string gather;       // material of an available spot in reach
    bool chest = false, stash = false;
    bool shown = false;
    std::string label;
  };
  // `gather_kind` is the material of the nearest available gather spot within GATHER_RANGE
  // (ignored near an NPC or inside a dungeon); `chest_closed` whether a closed chest is shown.
  static Prompt prompt_at(Vec2 pos, int dungeon_slot, bool chest_closed,
                          std::string_view gather_kind, bool dead);
  // The music and ambience for a place: boss fight, home, dungeon, moor, or the zone's.
  static std::pair<std::string_view, std::string_view> music_for(int zone, int dungeon_slot,
                                                                 bool boss_fight, bool in_moor);

  // A hero figure's body colour (the class's) and accent (the secondary class's, lightened).
  static Color class_color(std::string_view cls);
  static Color accent_color(std::string_view sec);
  // The 3D point on the terrain at (x, z).
  static glm::vec3 ground(double x, double z);
  static glm::vec3 ground(Vec2 p) { return ground(p.x, p.z); }
  // Where the menu orbit puts the camera after `clock` seconds, and what it looks at.
  static glm::vec3 orbit_position(double clock);
  static constexpr glm::vec3 ORBIT_TARGET{0.0f, 3.0f, 0.0f};
  // The camera's yaw when a hero enters at `pos`: 0 (behind the hero on the +z side), or, within
  // GATE_CLEAR of a region gate, turned so the camera stands away from the gate's walls.
  static float start_camera_yaw(Vec2 pos);
  static constexpr double GATE_CLEAR = 20.0;
  // How far the camera may stand from the focus along its direction before terrain, a wall or
  // an obstacle is in the way (at least CAM_NEAREST).
  static float unblocked_distance(const glm::vec3& focus, float yaw, float pitch, float wanted);
  // Whether the camera may stand at a point: above the terrain and clear of obstacles, and
  // inside a dungeon's rooms (the home's open front included). With the focus, the clearance
  // around an obstacle the hero stands in does not count.
  static bool camera_free(const glm::vec3& p, const glm::vec3* focus = nullptr);
  static constexpr double CAM_WALL_MARGIN = 0.4;
  // The pitch and distance the follow camera takes: the wanted ones, or, when something stands
  // closer than CAM_CLEAR_WANTED behind the hero, the lowest steeper pitch that sees farther.
  static std::pair<float, float> camera_pitch_and_distance(const glm::vec3& focus, float yaw,
                                                           float pitch, float wanted);
  static constexpr float CAM_CLEAR_WANTED = 5.0f, CAM_PITCH_STEP = 0.15f;
  static constexpr float CAM_NEAREST = 0.15f, CAM_RAY_STEP = 0.25f;
  static constexpr double CAM_GROUND_CLEAR = 1.2;

  // Name plates: NPCs, heroes, boards and signs, gather spots, own loot and monsters.
  std::vector<OverlayEntry> overlay_entries() const;

  Scene& scene() { return scene_; }
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }
  Node& root() { return *root_; }
  Avatar* npc_figure(std::string_view field) const;
  const std::vector<Avatar*>& npc_figures() const { return npc_list_; }
  Node* horse() const { return horse_; }
  // Monster figures taken out of play that still tilt and sink before they go.
  size_t dying_count() const { return dying_.size(); }
  double clock() const { return clock_; }

  // ---- state read by the other parts of the client ----
  bool playing = false;
  int64_t my_id = 0;
  std::string my_name, my_cls = "warrior", my_sec;
  json my_swaps = json::object();
  std::vector<std::string_view> skill_bar;
  Avatar* me = nullptr;
  Vec2 me_pos{};
  float me_yaw = 0.0f;
  Vec2 move_dir{};  // this frame's movement direction, zero when standing
  int64_t seq = 0;
  json last_me;
  json inventory = json::object();  // the last `inv` event
  std::map<int64_t, Avatar*> players;
  std::map<int64_t, Avatar*> mobs;
  std::map<int64_t, LootMarker*> loot;
  std::vector<GatherMarker*> spots;  // index = spot id
  int64_t target_id = 0;
  int zone = 0;
  Node* dungeon = nullptr;  // the interior holder of the slot the hero is in
  int dungeon_slot = -1;
  Node* chest = nullptr;
  bool chest_open = false;
  float cam_yaw = 0.0f;
  float cam_pitch = 0.5f;
  float cam_dist = 11.0f;
  // The player's camera feel (controls window): drags and the right stick turn this many times
  // as fast, and the vertical turn runs the other way when inverted.
  float cam_sensitivity = 1.0f;
  bool cam_invert = false;
  double step_distance = 0.0;
  MoveThrottle throttle;
  double fly_alt = 6.0;
  double fly_lift = 0.0;
  double asleep_until = 0.0;
  double menu_clock = 0.0;
  int starts = 0;
  Prompt prompt;
  bool mount_shown = false;  // the hero owns a horse
  bool fly_shown = false;    // the hero may fly
  std::string fly_label;
  std::string music, ambience;
  int moves_sent = 0;

 private:
  void build_npcs(Font* font);
  void build_spots();
  void clear_dungeon();
  // The frame sequence (game_loop.cpp).
  void music_check(double dt);
  void choose_music();
  void pad_hints();
  void camera_input(double dt);
  glm::vec2 input_vector() const;
  bool movement_blocked() const;
  void move_own(double dt);
  void follow_camera(double dt, bool jump);
  void interaction_prompt();
  void tick_dying(double dt);
  void play_sound(std::string_view name, const glm::vec3* at, float db) const;
  // Event reactions of the view's own (game_events.cpp).
  void on_inv(const EventOf<EventType::inv>& e);
  // After the trainer: the bar with these swaps; a `learned` skill is named in the notice.
  void on_skills(const json& swaps, bool learned, const std::string& skill);
  void on_song(const EventOf<EventType::song>& e);
  void on_shrine(const EventOf<EventType::shrine>& e);
  void on_gather(const EventOf<EventType::gather>& e);
  // Snapshot parts (game_snapshots.cpp).
  void apply_own(const json& own);
  void apply_heroes(const json& rows);
  void apply_monsters(const json& rows);
  void apply_spots(const json& gone);
  void remove_monster(std::map<int64_t, Avatar*>::iterator it);
  Avatar* make_hero(const std::string& cls, const std::string& sec);
  // Input helpers (game_input.cpp).
  void pointer(const SDL_Event& sdl, const InputEvent& e);
  void drag_camera(glm::vec2 delta);
  int64_t nearest_hero_in_reach() const;
  bool in_party(int64_t id) const;
  void toast(const std::string& text, const Color& color) const;
  bool send(CallId id, std::initializer_list<ArgIn> args);

  EventBus events_;
  GameView view_{*this};
  FigureReactions figure_reactions_{view_};
  FxReactions fx_reactions_{view_, [this] { return root_; }};
  SoundReactions sound_reactions_{view_, [this](std::string_view name, const glm::vec3* at,
                                                float db) { play_sound(name, at, db); }};
  Scene scene_;
  Camera camera_;
  Node* root_ = nullptr;
  Node* figures_ = nullptr;
  Node* markers_ = nullptr;
  Node* horse_ = nullptr;
  std::map<std::string, Avatar*, std::less<>> npcs_;
  std::vector<Avatar*> npc_list_;
  std::shared_ptr<MarkerMeshes> marker_meshes_;
  std::vector<std::pair<Avatar*, double>> dying_;
  ZoneMood zone_mood_;
  DungeonMood dungeon_mood_;
  Sound sound_;
  Music music_fn_;
  ShrineLights shrine_lights_;
  double shrine_dark_at_ = 0.0;  // when the solved shrine's stones go dark; 0 for never
  const Input* input_ = nullptr;
  GameLink* link_ = nullptr;
  GameHud* hud_ = nullptr;
  Font* font_ = nullptr;
  bool touch_wanted_ = false;
  glm::vec2 viewport_{1280.0f, 720.0f};
  bool camera_placed_ = false;
  bool loot_rare_only_ = false;
  double clock_ = 0.0;
  double music_timer_ = 0.0;
  int pad_state_ = -1;  // -1 unknown, else whether a pad was there last frame
  int drag_pointer_ = NO_POINTER;
  float drag_distance_ = 0.0f;
};

}  // namespace wz
