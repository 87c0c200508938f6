#pragma once
// The screenshot mode: logs in by itself, optionally stops at the login or selection screen,
// otherwise enters the hero with the account's name (creating it), waits, runs the optional
// steps, and asks for the picture. The client saves it after the frame's 2D layer, prints
// "[shot] saved <path>" and quits. A run that cannot get there (refused login, no welcome in
// time) ends with "[shot] failed: ..." and a non-zero exit code.
#include <functional>
#include <string>

namespace wz {

class Args;
class LoginFlow;
class Game;
class Gfx;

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
  double timeout = 90.0;

  // From the user arguments; false with the reason when --shot has no path.
  static bool from_args(const Args& args, ShotPlan& plan, std::string* error);
};

class GameShot {
 public:
  static constexpr double LOGIN_WAIT = 2.0;
  static constexpr double SELECT_WAIT = 2.5;
  static constexpr double SELECT_SETTLE = 0.8;
  static constexpr double GFX_SETTLE = 0.5;
  static constexpr double FINAL_WAIT = 0.6;

  GameShot(ShotPlan plan, LoginFlow& flow, Game& game, Gfx& gfx);

  // Once per frame.
  void update(double dt);
  // True once the picture should be taken this frame.
  bool capture_due() const { return capture_due_; }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  const ShotPlan& plan() const { return plan_; }

 private:
  enum class Phase {
    start,
    login_wait,
    select_wait,
    select_settle,
    enter_wait,
    after_welcome,
    final_wait,
    done
  };
  void fail(std::string why);
  ShotPlan plan_;
  LoginFlow& flow_;
  Game& game_;
  Gfx& gfx_;
  Phase phase_ = Phase::start;
  double clock_ = 0.0;
  double mark_ = 0.0;
  bool capture_due_ = false;
  std::string failure_;
};

}  // namespace wz
