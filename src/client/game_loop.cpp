// The game view's frame: the menu orbit while no hero plays, else, in this order, the music
// check, pad hints, camera input, own movement with prediction and move sending (footsteps,
// flight altitude and lift), the camera follow with occlusion, the target check and the
// interaction prompt. The own hero moves by the very rules the server judges its moves with.
#include <algorithm>
#include <cmath>

#include "client/avatar.h"
#include "client/game.h"
#include "client/house_kit.h"
#include "client/loot_marker_gather.h"
#include "client/world/dungeon_builder.h"
#include "engine/input.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_services.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

// The camera glides while the wanted point is this close and jumps beyond (teleports).
constexpr float CAMERA_JUMP = 15.0f;
// A share of the remaining way per call, not a speed: from 10 units off, the camera moves 3.5 and
// then 2.275.
constexpr float CAMERA_GLIDE = 0.35f;
constexpr double MUSIC_EVERY = 1.0;
constexpr double BOSS_MUSIC_RANGE = 35.0;

// Shortens but never lengthens, so a half-tilted stick still walks slowly, while (1, 1) becomes
// about (0.71, 0.71) and a diagonal is no faster than a straight line.
Vec2 limited(Vec2 v) {
  const double l = v.length();
  return l > 1.0 ? v / l : v;
}

}  // namespace

// ---- pure rules ------------------------------------------------------------------------------

Vec2 Game::camera_relative(glm::vec2 input, float yaw) {
  // The camera stands behind the hero on the side (sin yaw, cos yaw), so forward is the opposite.
  // Up on the input is negative y: at yaw 0 an input of (0, -1) gives (0, -1), a walk along -z.
  const Vec2 forward{-std::sin(yaw), -std::cos(yaw)};
  const Vec2 right{std::cos(yaw), -std::sin(yaw)};
  return limited(right * double(input.x) - forward * double(input.y));
}

Vec2 Game::predict(Vec2 pos, Vec2 move, double mult, double dt, bool flying) {
  // The wished point is only a proposal; step() returns where the hero really ends up. The length
  // of move scales the speed and is expected to be at most 1, as camera_relative() delivers it.
  return WorldLayout::step(pos, pos + move * (GameData::PLAYER_SPEED * mult * dt), flying).pos;
}

double Game::speed_mult(const json& me) {
  return WorldLayout::speed_factor(get_bool(me, OwnKey::mounted), get_bool(me, OwnKey::flying));
}

// Allows one send per interval while the hero moves and one more after he stops, so the server
// learns the final position; then it stays quiet.
bool Game::MoveThrottle::tick(double dt, bool moving) {
  // Standing long does not bank sends: a negative timer only means "may send now".
  timer = std::max(timer - dt, -SEND_INTERVAL);
  // was_moving changes only with a send. A stop right after a send therefore waits for the timer
  // and is still reported, instead of being forgotten in the frames between.
  if ((!moving && !was_moving) || timer > 0.0) return false;
  timer = SEND_INTERVAL;
  was_moving = moving;
  return true;
}

// First collects everything in reach as separate flags, then picks one label by the order of the
// chain below. It works on its arguments and the fixed world data alone, without touching the
// view's state.
Game::Prompt Game::prompt_at(Vec2 pos, int slot, bool chest_closed, std::string_view gather_kind,
                             bool dead) {
  static constexpr Vec2 GATES[] = {GameData::PASS_GATE,       GameData::HIGH_GATE,
                                   GameData::FROST_GATE_HIGH, GameData::FROST_GATE,
                                   GameData::DUSK_GATE_FROST, GameData::DUSK_GATE};
  const double reach = GameData::INTERACT_RANGE;
  Prompt p;
  p.npc = std::string(GameData::npc_at(pos, reach));
  p.smith = !p.npc.empty() && !GameData::smith_name(p.npc).empty();
  p.board = GameData::is_board_npc(p.npc);
  p.trader = GameData::is_trader_npc(p.npc);
  for (Vec2 g : GATES) p.pass = p.pass || pos.distance_to(g) <= reach;
  for (const GameData::Dungeon& d : GameData::DUNGEONS)
    if (pos.distance_to(d.portal) <= reach) p.portal_kind = std::string(d.key);
  const Vec2 origin = slot >= 0 ? WorldLayout::dungeon_origin(slot) : Vec2{};
  // Inside an instance the origin is the way out, so portal can be true with portal_kind empty.
  p.portal = !p.portal_kind.empty() || (slot >= 0 && pos.distance_to(origin) <= reach);
  // Someone to talk to takes precedence over a plant or ore nearby, and nothing is gathered inside
  // an instance.
  if (p.npc.empty() && slot < 0) p.gather = std::string(gather_kind);
  if (slot >= 0) {
    const GameData::Dungeon& def = GameData::dungeon_def(slot);
    p.chest = chest_closed && pos.distance_to(origin + GameData::chest_local(def)) <= reach;
    p.stash = def.home && pos.distance_to(origin + GameData::HOME_STASH_AT) <= reach;
  }

  const std::string_view key = p.npc;
  // Stash and chest give way to the exit: where both are in reach, the chain runs on to the portal
  // branch and the label reads "Verlassen".
  if (p.stash && !p.portal) {
    p.label = "Lager";
  } else if (p.chest && !p.portal) {
    p.label = "Truhe";
  } else if (p.pass) {
    p.label = "Pass";
  } else if (p.portal) {
    const GameData::Dungeon* d = GameData::find_dungeon(p.portal_kind);
    p.label = slot >= 0 || !d ? "Verlassen" : std::string(d->button);
  } else if (p.smith) {
    p.label = "Schmiede";
  } else if (p.trader) {
    p.label = "Handeln";
  } else if (p.board) {
    p.label = "Aushang";
  } else if (key == "arena_board") {
    p.label = "Tafel";
  } else if (key == "tailor") {
    p.label = "Schneider";
  } else if (key == "stable") {
    p.label = "Stall";
  } else if (key == "shrine_tablet") {
    // This has to be tested before the prefix below, which would match the same key and show
    // "Wecken".
    p.label = "Lesen";
  } else if (key.starts_with("shrine")) {
    p.label = "Wecken";
  } else if (!key.empty()) {
    p.label = "Reden";
  } else if (const GameData::Material* m = GameData::material(p.gather); m && !p.gather.empty()) {
    p.label = std::string(m->verb);
  }
  // Death hides the prompt but leaves the flags set; interaction_prompt() still reads stash from
  // them.
  p.shown =
      !dead && (p.pass || p.portal || p.chest || p.stash || !key.empty() || !p.gather.empty());
  return p;
}

// A boss overrides the music but not the ambience, so a boss fight in a crypt plays music_boss
// over amb_crypt. The home keeps its zone's music and changes the ambience alone: zone 2 gives
// music_frost with amb_hearth. The returned views point at literals and stay valid.
std::pair<std::string_view, std::string_view> Game::music_for(int zone, int slot, bool boss,
                                                              bool moor) {
  static constexpr std::string_view ZONE_MUSIC[] = {"music_village", "music_high", "music_frost",
                                                    "music_high"};
  static constexpr std::string_view ZONE_AMB[] = {"amb_day", "amb_high", "amb_high", "amb_moor"};
  // Keeps an unexpected zone inside both tables: 7 is treated as 3 and -1 as 0.
  const int z = std::clamp(zone, 0, 3);
  const bool home = slot >= 0 && GameData::dungeon_def(slot).home;
  const bool dungeon = slot >= 0 && !home;
  moor = moor && z == 0 && slot < 0;
  std::string_view music = boss ? "music_boss" : (dungeon ? "music_crypt" : ZONE_MUSIC[z]);
  std::string_view amb =
      home ? "amb_hearth" : (dungeon ? "amb_crypt" : (moor ? "amb_moor" : ZONE_AMB[z]));
  return {music, amb};
}

// Judges a single point; unblocked_distance() strings such tests together along a ray. Whether the
// rules of an instance or of the open world apply depends on the point itself.
bool Game::camera_free(const glm::vec3& p, const glm::vec3* focus) {
  const Vec2 g{p.x, p.z};
  const int slot = WorldLayout::dungeon_slot(g);
  if (slot >= 0) {
    // Inside an instance only the rooms are open, up to below their walls; the home is open
    // toward its entrance, where the camera stands to look in.
    const GameData::Dungeon& def = GameData::dungeon_def(slot);
    const WorldLayout::DungeonRooms& rooms = WorldLayout::dungeon_rooms(slot);
    const Vec2 l = g - WorldLayout::dungeon_origin(slot);
    const double m = CAM_WALL_MARGIN;
    auto inside = [&](const GroundRect& r, double top) {
      return l.x > r.min_x() + m && l.x < r.max_x() - m && l.z > r.min_z() + m &&
             l.z < r.max_z() - m && p.y < top - m;
    };
    // There is no test against the smaller z, which leaves the entrance side open, and hall and
    // boss room count as one space along z.
    if (def.home)
      return l.x > rooms.hall.min_x() + m && l.x < rooms.hall.max_x() - m &&
             l.z < rooms.boss_room.max_z() - m && p.y < DungeonBuilder::HOME_H - m;
    return inside(rooms.hall, DungeonBuilder::WALL_H) ||
           inside(rooms.boss_room, DungeonBuilder::WALL_H + DungeonBuilder::BOSS_WALL_EXTRA);
  }
  const double ground = WorldLayout::height(g.x, g.z);
  const double above = double(p.y) - ground;
  // Height above the terrain, not absolute height, decides here and again below against the tops
  // of the obstacles.
  if (above < CAM_GROUND_CLEAR) return false;
  for (const WorldLayout::Prop* o : WorldLayout::near(g)) {
    if (o->kind == WorldLayout::PropKind::building) {
      // Planned houses by their walls and roof, not by the circle the bodies bump into.
      if (const HousePlan* plan = HouseKit::plan(o->model)) {
        // The plan has its own units, so the point and the wall margin must both be scaled by the
        // same factor before the test.
        const float k = 1.0f / float(HouseKit::SCALE);
        const double c = std::cos(o->rot), s = std::sin(o->rot);
        const Vec2 d = g - o->pos;
        // Into the house's frame: the inverse of its turn by rot about the vertical.
        const glm::vec3 l(float(d.x * c - d.z * s) * k,
                          float(double(p.y) - WorldLayout::height(o->pos.x, o->pos.z)) * k,
                          float(d.x * s + d.z * c) * k);
        // A planned house that leaves the point free is done with. Going on to the circle test
        // would block free space beside its walls or above its roof.
        if (HouseKit::solid_at(*plan, l, float(CAM_WALL_MARGIN) * k)) return false;
        continue;
      }
    }
    // The clearance around a trunk or rock counts only while the hero stands outside it:
    // beside a tree the camera may still swing away from it.
    double reach = o->r + WorldLayout::CAMERA_CLEAR;
    if (focus && Vec2{focus->x, focus->z}.distance_to(o->pos) < reach) reach = o->r;
    // A point higher than the obstacle is free, so the camera can look over low things.
    if (g.distance_to(o->pos) < reach && above < WorldLayout::block_height(*o)) return false;
  }
  return true;
}

float Game::unblocked_distance(const glm::vec3& focus, float yaw, float pitch, float wanted) {
  // Unit vector from the hero to the camera, so d along the ray is a true distance.
  // follow_camera() builds its position from the same formula; the two have to agree or the tested
  // ray is not the one used.
  const glm::vec3 dir(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                      std::cos(yaw) * std::cos(pitch));
  // The last free point before the first blocked one: the camera never stands in a wall, and
  // nothing stands between it and the hero.
  float free = CAM_NEAREST;
  // Samples lie one step apart and stop short of the wanted distance, which is tested by itself at
  // the end. If the very first test is blocked, the result is CAM_NEAREST.
  for (float d = CAM_RAY_STEP; d < wanted; d += CAM_RAY_STEP) {
    if (!camera_free(focus + dir * d, &focus)) return free;
    free = d;
  }
  return camera_free(focus + dir * wanted, &focus) ? wanted : free;
}

// Tries only steeper angles than the player's own. The result is not written back to cam_pitch, so
// the chosen tilt returns as soon as there is room again.
std::pair<float, float> Game::camera_pitch_and_distance(const glm::vec3& focus, float yaw,
                                                        float pitch, float wanted) {
  float best_pitch = pitch;
  float best = unblocked_distance(focus, yaw, pitch, wanted);
  // Crowded by a wall, a house or an arch: look from higher up instead of from close behind.
  const float enough = std::min(wanted, CAM_CLEAR_WANTED);
  // Ends once the distance is good enough. The small tolerance lets the steepest pitch be tried
  // despite rounding in the repeated sum.
  for (float p = pitch + CAM_PITCH_STEP; best < enough && p <= CAM_PITCH_MAX + 1e-4f;
       p += CAM_PITCH_STEP) {
    const float d = unblocked_distance(focus, yaw, p, wanted);
    // A steeper view must gain more than half a unit: from 3.0, a distance of 3.4 is ignored and
    // 3.6 is taken. This spares the view a tilt for a tiny gain.
    if (d > best + 0.5f) {
      best = d;
      best_pitch = p;
    }
  }
  return {best_pitch, best};
}

// ---- the frame -------------------------------------------------------------------------------

void Game::update(double dt) {
  // Runs in the menu too; the sleep of the song and the darkening of the shrines are timed on it.
  clock_ += dt;
  if (!playing) {
    menu_clock += dt;
    camera_.set_position(orbit_position(menu_clock));
    camera_.look_at(ORBIT_TARGET);
    // Makes the first frame of play jump to the hero instead of gliding over from the orbit.
    camera_placed_ = false;
  } else if (me) {
    // The order matters: the movement is relative to the yaw that the camera input has just set,
    // and camera, target and prompt then work with the hero's position of this same frame.
    music_check(dt);
    pad_hints();
    camera_input(dt);
    move_own(dt);
    follow_camera(dt, !camera_placed_);
    check_target();
    interaction_prompt();
  }
  tick_dying(dt);
  // on_shrine() sets this time, and 0 means nothing is due. It is cleared first, so the lights are
  // put out once.
  if (shrine_dark_at_ > 0.0 && clock_ >= shrine_dark_at_) {
    shrine_dark_at_ = 0.0;
    if (shrine_lights_) shrine_lights_({}, false);
  }
  scene_.update(dt);
}

void Game::play_sound(std::string_view name, const glm::vec3* at, float db) const {
  if (sound_) sound_(name, at, db);
}

// The search for a boss goes through all monsters, so it runs once a second. Changes of zone or
// dungeon call choose_music() directly and do not wait for the timer.
void Game::music_check(double dt) {
  music_timer_ -= dt;
  if (music_timer_ > 0.0) return;
  music_timer_ = MUSIC_EVERY;
  choose_music();
}

void Game::choose_music() {
  bool boss = false;
  const glm::vec3 own = me ? me->position() : ground(me_pos);
  for (const auto& [id, a] : mobs) {
    const GameData::MobType* t = GameData::find_mob(a->type_key);
    if (t && t->boss && !a->dead && a->in_combat &&
        glm::distance(a->position(), own) <= float(BOSS_MUSIC_RANGE))
      boss = true;
  }
  const bool moor = me_pos.distance_to(WorldLayout::MOOR_CENTER) <= WorldLayout::MOOR_RADIUS;
  const auto [m, a] = music_for(zone, dungeon_slot, boss, moor);
  // Without this the hook would be called on every check even though nothing had changed.
  if (m == music && a == ambience) return;
  music = std::string(m);
  ambience = std::string(a);
  if (music_fn_) music_fn_(music, ambience);
}

void Game::pad_hints() {
  const int pad = input_ && input_->pad_connected() ? 1 : 0;
  if (pad == pad_state_) return;
  pad_state_ = pad;
  if (hud_) hud_->set_pad_hints(pad == 1);
}

void Game::camera_input(double dt) {
  if (!input_ || (hud_ && hud_->typing())) return;
  glm::vec2 look = input_->vector("cam_left", "cam_right", "cam_up", "cam_down") * cam_sensitivity;
  // While a window is open the stick's up and down scroll its list instead of tilting the view.
  if (hud_ && hud_->dialog_open()) look.y = 0.0f;
  const float up = cam_invert ? -look.y : look.y;
  // A held stick is a rate and needs dt, whereas drag_camera() receives a distance already
  // covered.
  cam_yaw -= look.x * CAM_YAW_RATE * float(dt);
  cam_pitch = std::clamp(cam_pitch + up * CAM_PITCH_RATE * float(dt), CAM_PITCH_MIN, CAM_PITCH_MAX);
}

bool Game::movement_blocked() const {
  return (hud_ && hud_->dialog_open()) || get_bool(last_me, OwnKey::dead) || clock_ < asleep_until;
}

glm::vec2 Game::input_vector() const {
  glm::vec2 v(0.0f);
  if (input_) v = input_->vector("move_left", "move_right", "move_up", "move_down");
  if (hud_) {
    glm::vec2 stick = hud_->joystick();
    const float l = glm::length(stick);
    // The on-screen stick replaces the other input instead of adding to it, and only past its
    // threshold, so a resting stick does not cancel the keys.
    if (l > float(JOYSTICK_THRESHOLD)) v = l > 1.0f ? stick / l : stick;
  }
  return v;
}

void Game::move_own(double dt) {
  // Blocked movement becomes zero input rather than an early return, so the stop still reaches the
  // server and altitude, lift and animation carry on.
  const glm::vec2 in = movement_blocked() ? glm::vec2(0.0f) : input_vector();
  const Vec2 move = camera_relative(in, cam_yaw);
  const bool moving = move.length() > MOVE_THRESHOLD;
  move_dir = moving ? move : Vec2{};
  const bool flying = get_bool(last_me, OwnKey::flying);
  const double mult = speed_mult(last_me);
  const Vec2 before = me_pos;
  if (moving) {
    me_pos = predict(me_pos, move, mult, dt, flying);
    // Set only while moving, so a standing hero keeps the direction he last faced.
    me_yaw = float(std::atan2(move.x, move.z));
  }

  // Counts the way really covered, so pushing against a wall without getting anywhere makes no
  // footsteps.
  step_distance += me_pos.distance_to(before);
  if (step_distance > STEP_LENGTH) {
    step_distance = 0.0;
    const bool stone = dungeon || me_pos.length() < 0.6 * WorldLayout::VILLAGE_RADIUS;
    const glm::vec3 at = me->position();
    play_sound(stone ? "step_stone" : "step_grass", &at, STEP_DB);
  }

  if (flying) {
    double climb = hud_ ? hud_->alt_lever() : 0.0;
    if (input_ && !(hud_ && hud_->typing()))
      climb += input_->strength("fly_up") - input_->strength("fly_down");
    fly_alt = std::clamp(fly_alt + climb * GameData::DRAGON_CLIMB_SPEED * dt,
                         GameData::DRAGON_MIN_ALT, GameData::DRAGON_MAX_ALT);
  } else {
    // Every flight starts again from the standard height.
    fly_alt = GameData::DRAGON_FLY_HEIGHT;
  }
  // Only the own figure flies at the chosen height; the server never hears of it.
  me->fly_alt = float(fly_alt);
  const double lift_goal = flying ? WorldLayout::fly_extra(me_pos) : 0.0;
  // Closes part of the gap each frame: with a factor of 0.1 and a gap of 10 it moves by 1. The cap
  // at 1.0 keeps a long frame from overshooting the goal. After landing the goal is 0 and the lift
  // fades out the same way.
  fly_lift += (lift_goal - fly_lift) * std::min(1.0, LIFT_RATE * dt);

  const glm::vec3 at = ground(me_pos) + glm::vec3(0.0f, float(fly_lift), 0.0f);
  me->set_position(at);
  // Target and position are the same point, so no way is left between them for the own figure.
  me->target_pos = at;
  me->target_yaw = me_yaw;
  me->animate_speed(dt, float(move.length() * GameData::PLAYER_SPEED * mult));

  if (throttle.tick(dt, moving)) {
    send(CallId::c_move, {GroundPos(me_pos), double(me_yaw), seq});
    ++moves_sent;
  }
}

void Game::follow_camera(double dt, bool jump) {
  (void)dt;
  if (!me) return;
  cam_pitch = std::clamp(cam_pitch, CAM_PITCH_MIN, CAM_PITCH_MAX);
  cam_dist = std::clamp(cam_dist, CAM_MIN_DIST, CAM_MAX_DIST);
  const bool flying = get_bool(last_me, OwnKey::flying);
  // In flight the focus rises with the figure's lift, otherwise the camera would circle the ground
  // below it.
  const float up = FOCUS_HEIGHT + (flying ? me->lift() : 0.0f);
  const glm::vec3 focus = me->position() + glm::vec3(0.0f, up, 0.0f);
  const auto [pitch, free] = camera_pitch_and_distance(focus, cam_yaw, cam_pitch, cam_dist);
  const float dist = flying ? free * FLIGHT_CAM_FACTOR : free;
  const float h = std::cos(pitch) * dist;
  const glm::vec3 wanted =
      focus + glm::vec3(std::sin(cam_yaw) * h, std::sin(pitch) * dist, std::cos(cam_yaw) * h);
  const glm::vec3 now = camera_.position();
  // The wanted point has passed the ray test, but a point on the way there from the old place can
  // still lie in a wall, as when the hero rounds a corner. It is therefore tested separately
  // below.
  const glm::vec3 glide = now + (wanted - now) * CAMERA_GLIDE;
  // A glide that would pass through a wall jumps instead.
  if (jump || glm::length(wanted - now) >= CAMERA_JUMP || !camera_free(glide, &focus)) {
    camera_.set_position(wanted);
  } else {
    camera_.set_position(glide);
  }
  camera_.look_at(focus + glm::vec3(0.0f, 1.0f, 0.0f));
  camera_placed_ = true;
}

void Game::interaction_prompt() {
  std::string_view gather;
  double best = GameData::GATHER_RANGE;
  const auto& list = WorldLayout::gather_spots();
  // The figures in spots match the world's list by index, and the second bound covers a view that
  // holds fewer figures than the list.
  for (size_t i = 0; i < list.size() && i < spots.size(); ++i) {
    if (!spots[i]->available) continue;
    const double d = me_pos.distance_to(list[i].pos);
    if (d < best) {
      best = d;
      gather = list[i].kind;
    }
  }
  Prompt p = prompt_at(me_pos, dungeon_slot, chest && !chest_open, gather,
                       get_bool(last_me, OwnKey::dead));
  // Needs the old and the new prompt, so it has to run before the assignment. The stash closes in
  // the frame the hero leaves its reach.
  if (prompt.stash && !p.stash && hud_) hud_->close_stash();
  prompt = std::move(p);
  if (hud_) hud_->set_interact(prompt.shown, prompt.label);
}

void Game::tick_dying(double dt) {
  for (auto it = dying_.begin(); it != dying_.end();) {
    it->second -= dt;
    if (it->second > 0.0) {
      ++it;
      continue;
    }
    // The node leaves the tree and its entry the list in the same step, so no later frame touches
    // a figure that has been removed.
    if (Node* parent = it->first->parent()) parent->remove_child(it->first);
    it = dying_.erase(it);
  }
}

}  // namespace wz
