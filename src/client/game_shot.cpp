#include "client/game_shot.h"

#include <cstdlib>

#include "client/game.h"
#include "client/gfx.h"
#include "client/login_flow.h"
#include "core/args.h"
#include "core/auth.h"
#include "core/log.h"

namespace wz {

bool ShotPlan::from_args(const Args& args, ShotPlan& plan, std::string* error) {
  if (!args.has_value("--shot")) {
    if (error) *error = "--shot needs the path of the picture to write";
    return false;
  }
  plan.path = args.get("--shot");
  plan.login = args.has("--login");
  plan.select = args.has("--select");
  plan.name = args.get("--name", "Aldric");
  plan.cls = args.get("--cls", "warrior");
  plan.cape = int(args.get_int("--cape", 0));
  plan.helm = !args.has("--nohelm");
  plan.wait = args.get_real("--wait", 3.0);
  plan.gfx = args.has("--gfx");
  plan.gfx_level = int(args.get_int("--gfx", 2));
  // No password is built in: a developer's own one, or the token this machine holds, or a
  // fresh account's random one.
  const char* pw = std::getenv("WZ_SHOT_PASSWORD");
  plan.password = pw ? pw : "";
  return true;
}

GameShot::GameShot(ShotPlan plan, LoginFlow& flow, Game& game, Gfx& gfx)
    : plan_(std::move(plan)), flow_(flow), game_(game), gfx_(gfx) {}

void GameShot::fail(std::string why) {
  failure_ = std::move(why);
  phase_ = Phase::done;
  log_line("[shot] failed: %s", failure_.c_str());
}

void GameShot::update(double dt) {
  if (phase_ == Phase::done) return;
  clock_ += dt;
  if (clock_ > plan_.timeout) {
    fail("nothing to capture after " + std::to_string(int(plan_.timeout)) + " s (" +
         flow_.view().status.text + ")");
    return;
  }
  const LoginView& v = flow_.view();
  // A refusal on the login screen ends the run: nothing else will come.
  if (phase_ != Phase::start && phase_ != Phase::login_wait && v.status.error && v.login_enabled) {
    fail(v.status.text);
    return;
  }
  switch (phase_) {
    case Phase::start: {
      mark_ = clock_;
      if (plan_.login) {
        phase_ = Phase::login_wait;
        break;
      }
      flow_.set_name_text(plan_.name);
      std::string password = plan_.password;
      flow_.set_password_text("");
      if (password.empty() && flow_.secret().empty()) password = Auth::random_hex(12);
      flow_.set_password_text(password);
      flow_.set_classes(plan_.cls, "mage");
      flow_.press_login();
      if (!plan_.select) flow_.set_auto_hero(plan_.name);
      phase_ = plan_.select ? Phase::select_wait : Phase::enter_wait;
      break;
    }
    case Phase::login_wait:
      if (clock_ - mark_ >= LOGIN_WAIT) {
        phase_ = Phase::done;
        capture_due_ = true;
      }
      break;
    case Phase::select_wait:
      if (clock_ - mark_ >= SELECT_WAIT && v.screen == LoginScreenId::selection) {
        flow_.choose_cape(plan_.cape);
        flow_.set_helm(plan_.helm);
        flow_.show_new_hero();
        mark_ = clock_;
        phase_ = Phase::select_settle;
      }
      break;
    case Phase::select_settle:
      if (clock_ - mark_ >= SELECT_SETTLE) {
        phase_ = Phase::done;
        capture_due_ = true;
      }
      break;
    case Phase::enter_wait:
      if (game_.playing) {
        mark_ = clock_;
        phase_ = Phase::after_welcome;
      }
      break;
    case Phase::after_welcome: {
      if (clock_ - mark_ < plan_.wait) break;
      if (const char* cam = std::getenv("SHOT_CAM")) game_.cam_dist = float(parse_real(cam));
      double settle = FINAL_WAIT;
      if (plan_.gfx) {
        gfx_.apply(plan_.gfx_level);
        settle += GFX_SETTLE;
      }
      mark_ = clock_ + settle - FINAL_WAIT;
      phase_ = Phase::final_wait;
      break;
    }
    case Phase::final_wait:
      if (clock_ - mark_ >= FINAL_WAIT) {
        phase_ = Phase::done;
        capture_due_ = true;
      }
      break;
    case Phase::done:
      break;
  }
}

}  // namespace wz
