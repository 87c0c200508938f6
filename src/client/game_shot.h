#pragma once
// The screenshot mode: logs in by itself, optionally stops at the login or selection screen,
// otherwise enters the hero with the account's name (creating it), waits, runs the optional
// steps, and asks for the picture. The client saves it after the frame's 2D layer, prints
// "[shot] saved <path>" and quits. A run that cannot get there (refused login, no welcome in
// time) ends with "[shot] failed: ..." and a non-zero exit code.
//
// With --keys the run plays an input script after the steps: the keys of the input actions
// are pressed as a player would ("move_up:1.5" holds the action for 1.5 s, "skill_0" taps it,
// "wait:1" waits), so the whole input path of the game view is exercised. Before the script
// and before the picture it prints what the view holds ("[shot] view ...").
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace wz {

class Args;
class LoginFlow;
class Game;
class Gfx;
class Hud;

struct ShotPlan {
  std::string path;
  bool login = false;   // capture the login screen
  bool select = false;  // capture the hero selection
  std::string name = "Aldric";
  std::string cls = "warrior";
  std::string password;  // empty: the stored token, else a fresh random password
  int cape = 0;
  bool helm = true;
  double wait = 3.0;
  bool gfx = false;
  int gfx_level = 2;
  bool dungeon = false, chest = false, open = false;
  bool fly = false, mount = false, home = false, house = false, pmenu = false;
  bool chat = false;  // sample chat lines, to look at the log and its scroll-back
  bool options = false, party = false, craft = false, inv = false, shop = false, smith = false,
       character = false, stash = false;
  bool tailor = false, trainer = false, questlog = false, bestiary = false;
  bool warn = false;  // a boss's warning circle before the hero, caught half grown
  bool fx = false;    // the hero's class area skill played before it
  std::string keys;   // the input script
  std::string panel;  // a HUD window to open by its key ("menu", "controls", "inventory", ...)
  double timeout = 90.0;

  // From the user arguments; false with the reason when --shot has no path.
  static bool from_args(const Args& args, ShotPlan& plan, std::string* error);
};

// One step of an input script.
struct ShotKey {
  std::string action;  // "" for a plain wait
  double seconds = 0;  // held this long (0: a tap), or waited
};

class GameShot {
 public:
  static constexpr double LOGIN_WAIT = 2.0;
  static constexpr double SELECT_WAIT = 2.5;
  static constexpr double SELECT_SETTLE = 0.8;
  static constexpr double GFX_SETTLE = 0.5;
  static constexpr double FINAL_WAIT = 0.6;
  static constexpr double DUNGEON_WAIT = 2.5;
  static constexpr double FLY_WAIT = 4.0;
  static constexpr double MOUNT_WAIT = 1.0;
  static constexpr double HOME_WAIT = 2.0;
  static constexpr double STASH_WAIT = 1.5;
  static constexpr double QUESTLOG_WAIT = 1.0;
  static constexpr double WARN_WAIT = 0.75;  // of the telegraph's 1.4 s
  static constexpr double FX_WAIT = 0.3;
  static constexpr double EFFECT_AHEAD = 5.0;  // metres before the hero, away from the camera

  GameShot(ShotPlan plan, LoginFlow& flow, Game& game, Gfx& gfx);
  // The HUD the options, party and dialog steps show and describe.
  void set_hud(Hud* hud) { hud_ = hud; }
  // What the item panels show, logged with the last look at the HUD ("[shot] panels ...").
  std::function<std::string()> panels_line;

  // Once per frame.
  void update(double dt);
  // True once the picture should be taken this frame.
  bool capture_due() const { return capture_due_; }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  const ShotPlan& plan() const { return plan_; }

  // The steps of an input script; false with the reason for an action without a key or a bad
  // time.
  static bool parse_keys(const std::string& script, std::vector<ShotKey>& out, std::string* why);
  // One line of what the game view holds: own place and sequence number, target, other heroes
  // with their places, monsters, moves sent.
  static std::string describe(const Game& game);

 private:
  enum class Phase {
    start,
    login_wait,
    select_wait,
    select_settle,
    enter_wait,
    after_welcome,
    steps,
    done
  };
  // A step does its work and answers how long to wait before the next.
  using Step = std::function<double()>;
  void fail(std::string why);
  void plan_steps();
  ShotPlan plan_;
  LoginFlow& flow_;
  Game& game_;
  Gfx& gfx_;
  Hud* hud_ = nullptr;
  Phase phase_ = Phase::start;
  double clock_ = 0.0;
  double mark_ = 0.0;
  std::deque<Step> steps_;
  bool capture_due_ = false;
  std::string failure_;
};

}  // namespace wz
