/*
 * Drives the client without a user until a picture is due. from_args fills a plan from the command
 * line, and update, called with the passed time, moves through phases: log in, then either picture
 * a login screen or enter the world. In the world plan_steps turns the plan into a queue of small
 * functions; each one acts and returns the seconds to wait before the next. A run ends in the
 * phase done, with capture_due_ set when there is something to capture or with failure_ filled by
 * fail. clock_ counts the whole run, while mark_ is restarted for single waits.
 */
#include "client/game_shot.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "client/avatar.h"
#include "client/dungeon_props.h"
#include "client/game.h"
#include "client/gfx.h"
#include "client/hud/hud.h"
#include "client/login_flow.h"
#include "client/panels/bestiary_panel.h"
#include "client/panels/quest_log_panel.h"
#include "core/args.h"
#include "core/auth.h"
#include "core/input_actions.h"
#include "core/log.h"
#include "engine/camera.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

// The longest hold or pause a key script may ask for. The error text in parse_keys spells the
// number out, so the two have to change together.
constexpr double MAX_HOLD = 30.0;
// Where --chest puts a chest in the current instance, local to its origin.
constexpr Vec2 SHOT_CHEST{2.6, 1.0};
constexpr int64_t SHOT_HOUSE_GOLD = 900;
constexpr int SHOT_TAILOR_CAPE = 2;
constexpr int64_t SHOT_TAILOR_GOLD = 120;
constexpr int64_t SHOT_TRAINER_GOLD = 900;
constexpr int SHOT_TRAINER_SLOT = 2;
constexpr int64_t SHOT_QUEST = 6;

// The trainer's answer to a level-20 hero of this class who learned the class's first trainer
// skill and placed it on bar index 2.
json shot_trainer(const std::string& cls) {
  json learned = json::array();
  json swaps = json::object();
  // A class without offers leaves both lists empty, and the answer is still built.
  const auto offers = GameData::trainer_offers(cls);
  if (!offers.empty()) {
    learned.push_back(std::string(offers.front().skill));
    swaps[std::to_string(SHOT_TRAINER_SLOT)] = std::string(offers.front().skill);
  }
  json e = GameData::trainer_offer_json(GameData::next_trainer_skill(cls, learned));
  // When the next offer carries no price, the first offer's is shown, so the window has a price to
  // display.
  if (get_int(e, "price", 0) == 0 && !offers.empty()) e["price"] = offers.front().price;
  e["t"] = "trainer";
  e["level"] = GameData::MAX_LEVEL;
  e["gold"] = SHOT_TRAINER_GOLD;
  e["learned"] = learned;
  e["swaps"] = swaps;
  return e;
}

// The own record with quest 6 active and half done, and task rows of a day and a week.
json shot_quest_me(const json& me) {
  // Anything but an object is replaced by an empty one, because the fields below are set by name.
  json out = me.is_object() ? me : json::object();
  if (const GameData::Quest* q = GameData::find_quest(SHOT_QUEST)) {
    out["qi"] = SHOT_QUEST;
    // The half is a whole-number division: a quest that needs 5 shows 2 of 5.
    out["quest"] = {{"title", std::string(q->title)},
                    {"count", q->count / 2},
                    {"need", q->count},
                    {"type", std::string(q->type)}};
    out["qready"] = false;
    if (const GameData::QuestGiver* g = GameData::find_quest_giver(q->giver))
      out["qgiver"] = std::string(g->name);
  }
  return out;
}

json shot_tasks(bool weekly) {
  // The arguments come as need, then progress, but the row holds text, progress, need and done.
  // row(0, 40, 17) thus reads 17 of 40, not done, and row(-1, 4, 4) is done.
  auto row = [weekly](int64_t task, int64_t need, int64_t prog) {
    return json::array(
        {weekly ? GameData::weekly_text(task, need) : GameData::daily_text(task, need), prog, need,
         prog >= need});
  };
  if (weekly)
    return {{"tasks", json::array({row(0, 40, 17), row(-1, 4, 4), row(3, 30, 9)})},
            {"gold", 400},
            {"xp", 900},
            {"bonus", false}};
  return {{"tasks", json::array({row(0, 8, 8), row(1, 6, 2), row(2, 5, 0)})},
          {"gold", 96},
          {"xp", 180},
          {"bonus", false}};
}

// The first key bound to an action, as a scancode; 0 when it has none. The interface's own
// actions (walking the focus through a panel, pressing, closing) count as well.
int action_scancode(std::string_view action) {
  for (const InputActionDef& d : input_actions()) {
    // An action without keys is passed over rather than ending the search, so the table below can
    // still supply one.
    if (d.name != action || d.keys.empty()) continue;
    // SDL answers 0 for a key name it doesn't know, the same value as for an action without a key,
    // so callers need a single test.
    return int(SDL_GetScancodeFromName(d.keys.front().c_str()));
  }
  static constexpr std::pair<std::string_view, const char*> UI_KEYS[] = {
      {"ui_accept", "Return"}, {"ui_cancel", "Escape"}, {"ui_up", "Up"},
      {"ui_down", "Down"},     {"ui_left", "Left"},     {"ui_right", "Right"}};
  for (const auto& [name, key] : UI_KEYS)
    if (name == action) return int(SDL_GetScancodeFromName(key));
  return 0;
}

// Puts the event into SDL's queue, where the normal event loop finds it. SDL's own keyboard state
// doesn't change through this, so code that polls that state won't see the key.
void push_key(int scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_Scancode(scancode);
  // The scancode names the physical key; the symbol follows from it through the current keyboard
  // layout.
  e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
  SDL_PushEvent(&e);
}

// The ground point `ahead` metres before the own hero, seen from the camera.
Vec2 ahead_of_hero(const Game& g, double ahead) {
  // The camera's tilt is dropped and the rest scaled to length 1. A forward of (3, -2, 4) has a
  // ground length of 5, so 10 metres ahead adds 6 to x and 8 to z.
  const glm::vec3 f = g.camera().forward();
  const double len = std::hypot(f.x, f.z);
  // A camera looking straight down has no direction on the ground; the hero's own position avoids
  // a division by almost zero.
  if (len < 1e-6) return g.me_pos;
  return {g.me_pos.x + f.x / len * ahead, g.me_pos.z + f.z / len * ahead};
}

// The class's area skill, the one whose effect fills the picture.
std::string_view area_skill(std::string_view cls) {
  if (cls == "mage") return "flamerune";
  if (cls == "ranger") return "arrowrain";
  // Every class other than the two above ends here.
  return "whirl";
}

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::string(v) == value;
}

}  // namespace

// Returns false with a reason in `error`, which may be null. A bad key script is found after the
// other fields are filled, so the plan is not untouched in that case.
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
  // The flag is kept beside the level, so that a run without --gfx leaves the graphics settings
  // alone.
  plan.gfx = args.has("--gfx");
  plan.gfx_level = int(args.get_int("--gfx", 2));
  plan.dungeon = args.has("--dungeon");
  plan.chest = args.has("--chest");
  plan.open = args.has("--open");
  plan.fly = args.has("--fly");
  plan.mount = args.has("--mount");
  plan.home = args.has("--home");
  plan.house = args.has("--house");
  plan.pmenu = args.has("--pmenu");
  plan.options = args.has("--options");
  plan.party = args.has("--party");
  plan.chat = args.has("--chat");
  plan.craft = args.has("--craft");
  plan.inv = args.has("--inv");
  plan.shop = args.has("--shop");
  plan.smith = args.has("--smith");
  plan.character = args.has("--char");
  plan.stash = args.has("--stash");
  plan.tailor = args.has("--tailor");
  plan.trainer = args.has("--trainer");
  plan.questlog = args.has("--questlog");
  plan.bestiary = args.has("--bestiary");
  plan.warn = args.has("--warn");
  plan.fx = args.has("--fx");
  plan.keys = args.get("--keys");
  plan.panel = args.get("--panel");
  // This list is thrown away: the script is parsed here so that a mistake ends the run before any
  // login. plan_steps parses the kept text again.
  std::vector<ShotKey> keys;
  std::string why;
  if (!GameShot::parse_keys(plan.keys, keys, &why)) {
    if (error) *error = "--keys: " + why;
    return false;
  }
  // No password is built in: a developer's own one, or the token this machine holds, or a
  // fresh account's random one.
  const char* pw = std::getenv("WZ_SHOT_PASSWORD");
  plan.password = pw ? pw : "";
  return true;
}

// Words are split at commas, semicolons and spaces: "ui_down:0.5, wait:2; ui_accept" gives a hold
// of half a second, a pause of two seconds and a press with the default time. Entries are appended
// to `out`, and those read before a faulty word stay there.
bool GameShot::parse_keys(const std::string& script, std::vector<ShotKey>& out, std::string* why) {
  std::string text = script;
  for (char& c : text)
    if (c == ',' || c == ';') c = ' ';
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    ShotKey k;
    const size_t colon = word.find(':');
    k.action = word.substr(0, colon);
    if (colon != std::string::npos) {
      const std::string t = word.substr(colon + 1);
      k.seconds = parse_real(t);
      // Written as a negation so that a value that is not a number is refused too. Zero is
      // refused, exactly 30 is allowed.
      if (!(k.seconds > 0.0) || k.seconds > MAX_HOLD) {
        if (why) *why = "\"" + word + "\" needs a time between 0 and 30 seconds";
        return false;
      }
    }
    if (k.action == "wait") {
      // An empty action marks a pause, which plan_steps tests for.
      k.action.clear();
    } else if (action_scancode(k.action) == 0) {
      if (why) *why = "\"" + k.action + "\" is no input action with a key";
      return false;
    }
    out.push_back(std::move(k));
  }
  return true;
}

std::string GameShot::describe(const Game& game) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "[shot] view at %.2f,%.2f seq %lld moves %d target %lld",
                game.me_pos.x, game.me_pos.z, (long long)game.seq, game.moves_sent,
                (long long)game.target_id);
  std::string line = buf;
  // The name is added when the target has a figure; the id above is printed in either case.
  if (const Avatar* t = game.target_figure()) line += " (" + t->display_name + ")";
  line += " monsters " + std::to_string(game.mobs.size()) + " heroes";
  if (game.players.empty()) line += " none";
  // Each hero is written as id:name@x,z. The buffer can be used again because its first text was
  // already copied into the line.
  for (const auto& [id, a] : game.players) {
    std::snprintf(buf, sizeof buf, " %lld:%s@%.2f,%.2f", (long long)id, a->display_name.c_str(),
                  a->target_pos.x, a->target_pos.z);
    line += buf;
  }
  return line;
}

GameShot::GameShot(ShotPlan plan, LoginFlow& flow, Game& game, Gfx& gfx)
    : plan_(std::move(plan)), flow_(flow), game_(game), gfx_(gfx) {}

// capture_due_ is left as it is, so a failed run asks for no picture. Later calls of update return
// at once.
void GameShot::fail(std::string why) {
  failure_ = std::move(why);
  phase_ = Phase::done;
  log_line("[shot] failed: %s", failure_.c_str());
}

// Queues the steps in the order in which they must happen: place first, then looks and windows,
// the key script, the log lines and at last the short effects. It runs once the hero is in the
// world. Steps that need the HUD are left out when there is none at this moment.
void GameShot::plan_steps() {
  // A lambda that captures this reference refers to the game itself, so it stays valid when the
  // steps run long after this method has returned.
  Game& g = game_;
  if (plan_.dungeon) {
    steps_.push_back([&g] {
      g.interact_pressed();
      return DUNGEON_WAIT;
    });
    // A chest is possible just together with --dungeon, since it is placed inside the instance.
    if (plan_.chest) {
      const bool open = plan_.open;
      steps_.push_back([&g, open] {
        // Tested when the step runs: if the wait was over before an instance existed, the chest is
        // skipped and the run goes on.
        if (g.dungeon) DungeonProps::chest(*g.dungeon, SHOT_CHEST, open);
        return 0.0;
      });
    }
  }
  // Queued for every run in the world, and after the dungeon step, so the target is picked from
  // where the hero stands by then.
  steps_.push_back([&g] {
    g.cycle_target();
    return 0.0;
  });
  if (plan_.gfx) {
    const int level = plan_.gfx_level;
    steps_.push_back([this, level] {
      gfx_.apply(level);
      return GFX_SETTLE;
    });
  }
  if (plan_.fly) {
    steps_.push_back([&g] {
      g.fly_pressed();
      return FLY_WAIT;
    });
  }
  if (plan_.mount || env_is("WZ_TEST_MOUNT", "own")) {
    steps_.push_back([&g] {
      g.mount_pressed();
      return MOUNT_WAIT;
    });
  }
  // The NPC windows open through the view's events, as the server's answers open them.
  if (plan_.house) {
    steps_.push_back([&g] {
      g.events().dispatch({{"t", "house"},
                           {"owned", false},
                           {"price", GameData::HOME_PRICE},
                           {"gold", SHOT_HOUSE_GOLD},
                           {"level_ok", true}});
      return 0.0;
    });
  }
  // The flag alone is not enough here, unlike for the mount, where either the flag or the variable
  // will do.
  if (plan_.home && env_is("WZ_TEST_HOME", "own")) {
    steps_.push_back([&g] {
      g.interact_pressed();
      return HOME_WAIT;
    });
  }
  if (plan_.options && hud_) {
    steps_.push_back([this] {
      hud_->show_options(true);
      return 0.0;
    });
  }
  if (!plan_.panel.empty() && hud_) {
    steps_.push_back([this] {
      // An unknown window name is logged and the picture is still taken.
      if (!hud_->toggle_panel(plan_.panel))
        log_line("[shot] no window \"%s\"", plan_.panel.c_str());
      return 0.0;
    });
  }
  if (plan_.inv && hud_) {
    steps_.push_back([this] {
      hud_->toggle_inventory();
      return 0.0;
    });
  }
  if (plan_.shop && hud_) {
    steps_.push_back([this] {
      hud_->toggle_panel("shop");
      return 0.0;
    });
  }
  if (plan_.smith && hud_) {
    steps_.push_back([this] {
      hud_->toggle_panel("smith");
      return 0.0;
    });
  }
  if (plan_.character && hud_) {
    steps_.push_back([this] {
      hud_->toggle_character();
      return 0.0;
    });
  }
  if (plan_.craft && hud_) {
    steps_.push_back([this] {
      hud_->toggle_panel("craft");
      return 0.0;
    });
  }
  if (plan_.tailor) {
    steps_.push_back([&g] {
      g.events().dispatch({{"t", "tailor"},
                           {"cape", SHOT_TAILOR_CAPE},
                           {"helm", true},
                           {"gold", SHOT_TAILOR_GOLD}});
      return 0.0;
    });
  }
  if (plan_.trainer) {
    steps_.push_back([&g] {
      g.events().dispatch(shot_trainer(g.my_cls));
      return 0.0;
    });
  }
  if (plan_.bestiary && hud_) {
    steps_.push_back([this] {
      // The cast gives null when the panel is missing or of another type; then the cards are
      // skipped. They are set before the panel is toggled.
      if (auto* b = dynamic_cast<BestiaryPanel*>(hud_->panel("bestiary")))
        b->set_cards(json::array({"wolf", "boar", "ashwolf", "crypt_guard", "crypt_lord"}));
      hud_->toggle_panel("bestiary");
      return 0.0;
    });
  }
  if (plan_.questlog && hud_) {
    steps_.push_back([] { return QUESTLOG_WAIT; });
    steps_.push_back([this, &g] {
      if (auto* q = dynamic_cast<QuestLogPanel*>(hud_->panel("questlog"))) {
        // The record is read when the step runs, not when it is planned. The panel then gets a
        // fixed copy, so later snapshots don't change the quest it shows.
        const json me = shot_quest_me(g.last_me);
        q->own = [me] { return me; };
        q->set_daily(shot_tasks(false), shot_tasks(true));
      }
      hud_->toggle_questlog();
      return 0.0;
    });
  }
  if (plan_.pmenu) {
    steps_.push_back([&g] {
      // Takes the first hero in the map; with nobody around the step does nothing.
      if (!g.players.empty()) g.open_player_menu(g.players.begin()->first);
      return 0.0;
    });
  }
  if (plan_.chat && hud_) {
    steps_.push_back([this] {
      static const char* const LINES[][2] = {
          {"", "Brina hat Lindquell betreten."},
          {"Brina", "Moin! Wer kommt mit zur Krypta?"},
          {"Torvald", "Ich, sobald ich meine Tränke habe."},
          {"", "Tagesaufgabe erfüllt: Fünf Raubfüchse."},
          {"Brina", "Treffpunkt am Brunnen, in fünf Minuten."},
      };
      for (int i = 0; i < 24; ++i) {
        const auto& l = LINES[i % 5];
        hud_->add_chat(l[0], std::string(l[1]) + " (" + std::to_string(i + 1) + ")", i % 5 == 2);
      }
      return 0.0;
    });
  }
  if (plan_.party && hud_) {
    steps_.push_back([this] {
      // Rows as the snapshot sends them: name, class, life, maximum, level, dead, peer id.
      hud_->party_preview = json::array({json::array({"Brina", "mage", 84, 120, 7, false, 0}),
                                         json::array({"Torvald", "ranger", 0, 135, 6, true, 0})});
      hud_->show_invite("Brina");
      return 0.0;
    });
  }
  std::vector<ShotKey> keys;
  // No reason is asked for, as from_args has already refused a script with mistakes.
  parse_keys(plan_.keys, keys, nullptr);
  if (!keys.empty()) {
    // Logs the state before the first key, so it can be compared with the line logged after the
    // script.
    steps_.push_back([this, &g] {
      log_line("%s", describe(g).c_str());
      if (hud_) log_line("[shot] hud %s", hud_->describe().c_str());
      return 0.0;
    });
  }
  for (const ShotKey& k : keys) {
    if (k.action.empty()) {
      const double s = k.seconds;
      steps_.push_back([s] { return s; });
      continue;
    }
    // Values are copied out of `k` before they are captured, because the list it refers to is gone
    // when the steps run.
    const int sc = action_scancode(k.action);
    const double hold = k.seconds;
    // A key takes two steps: the press returns the hold time as its wait, and the release follows
    // once that is over. "ui_down:0.5" is thus down for at least half a second.
    steps_.push_back([sc, hold] {
      push_key(sc, true);
      return hold;
    });
    steps_.push_back([sc] {
      push_key(sc, false);
      return 0.0;
    });
  }
  // The stash opens at the chest, which the key script walked to inside the home.
  if (plan_.stash) {
    steps_.push_back([&g] {
      g.interact_pressed();
      return STASH_WAIT;
    });
  }
  steps_.push_back([this, &g] {
    log_line("%s", describe(g).c_str());
    return FINAL_WAIT;
  });
  // What the HUD shows in the picture, read just before it is taken.
  steps_.push_back([this] {
    if (hud_) log_line("[shot] hud %s", hud_->describe().c_str());
    // This callback is optional; an unset one leaves the line out.
    if (panels_line) log_line("[shot] panels %s", panels_line().c_str());
    return 0.0;
  });
  // Last, so the picture catches them while they play. They are shown as the server's events
  // would show them; nothing is asked of it.
  if (plan_.warn) {
    // The spot is worked out when the step runs, so it fits the position and camera the hero has
    // after the key script.
    steps_.push_back([&g] {
      const Vec2 p = ahead_of_hero(g, EFFECT_AHEAD);
      g.on_event(json{{"t", "warn"},
                      {"mob", 0},
                      {"x", p.x},
                      {"z", p.z},
                      {"r", GameData::BOSS_STOMP_RADIUS},
                      {"dur", GameData::BOSS_TELEGRAPH}});
      return WARN_WAIT;
    });
  }
  // With --warn as well, this step comes after that one's wait, and both use the same distance
  // ahead of the hero.
  if (plan_.fx) {
    steps_.push_back([&g] {
      const Vec2 p = ahead_of_hero(g, EFFECT_AHEAD);
      g.on_event(json{{"t", "cast"},
                      {"src", g.my_id},
                      {"skill", area_skill(g.my_cls)},
                      {"target", 0},
                      {"hits", json::array()},
                      {"x", p.x},
                      {"z", p.z}});
      return FX_WAIT;
    });
  }
}

void GameShot::update(double dt) {
  if (phase_ == Phase::done) return;
  clock_ += dt;
  // The limit covers the whole run, so the waits and holds of a long key script count toward it
  // too.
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
      // A random password is made when the plan has none and secret() is empty too. The field is
      // cleared before that question and filled afterwards.
      if (password.empty() && flow_.secret().empty()) password = Auth::random_hex(12);
      flow_.set_password_text(password);
      flow_.set_classes(plan_.cls, "mage");
      flow_.press_login();
      // For a picture of the selection no hero is chosen in advance, as the run must stop on that
      // screen.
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
      // Both must hold: the least time since the start and the right screen. If the screen never
      // comes, the overall limit ends the run.
      if (clock_ - mark_ >= SELECT_WAIT && v.screen == LoginScreenId::selection) {
        flow_.choose_cape(plan_.cape);
        flow_.set_helm(plan_.helm);
        flow_.show_new_hero();
        // The settle time counts from the moment the new hero is shown, not from the login.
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
      // There is no wait of its own for this phase; a login that leads nowhere is ended by the
      // checks at the top.
      if (game_.playing) {
        mark_ = clock_;
        phase_ = Phase::after_welcome;
      }
      break;
    case Phase::after_welcome:
      if (clock_ - mark_ < plan_.wait) break;
      // The camera distance is set before the steps are planned, so it applies to all of them.
      if (const char* cam = std::getenv("SHOT_CAM")) game_.cam_dist = float(parse_real(cam));
      plan_steps();
      // From here on mark_ holds the time the next step is due, no longer the start of a wait. The
      // first step is due at the next update.
      mark_ = clock_;
      phase_ = Phase::steps;
      break;
    case Phase::steps:
      // Each step waits for the one before; several zero waits still take a frame each, so
      // a key's press and release never meet in one frame.
      if (clock_ < mark_) break;
      // Tested after the wait above, so the last step's time also passes before the picture is
      // due.
      if (steps_.empty()) {
        phase_ = Phase::done;
        capture_due_ = true;
        break;
      }
      {
        // The step is taken out of the queue before it runs, so the queue is already in order if
        // the step looks at it.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        // A step run at 10.0 that returns 0.5 makes the next one due at 10.5. Late frames push the
        // rest back instead of running several steps at once.
        mark_ = clock_ + step();
      }
      break;
    case Phase::done:
      break;
  }
}

}  // namespace wz
