// Acting in the game view: the input events the interface left alone (panel keys, skills,
// mounting and flight, potion, target cycling, interaction, camera drags, zoom and taps),
// targeting (automatic, cycling, picking on screen, valid foes), skill use with the checks the
// client can make itself, and every request of the HUD and the panels as its remote call or
// chat command. Cooldowns, mana, range and the rest are the server's to judge.
#include <SDL2/SDL_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/avatar.h"
#include "client/game.h"
#include "engine/input.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

// Drops the height, so distances and arena checks made through it run on the ground plane.
Vec2 flat(const glm::vec3& p) {
  return {p.x, p.z};
}

// handle_input() passes the index of a matching action name straight on as the skill bar slot, so
// the order of the names is the order of the slots and the count has to match the list.
constexpr int SKILL_ACTIONS = 6;
constexpr const char* SKILL_ACTION[SKILL_ACTIONS] = {"skill_0", "skill_1", "skill_2",
                                                     "skill_3", "skill_4", "skill_5"};

}  // namespace

// False without a link or when the link's call reports failure. The requests further down ignore
// the result, so one that could not go out is dropped and not queued here.
bool Game::send(CallId id, std::initializer_list<ArgIn> args) {
  return link_ && link_->call(id, args);
}

// ---- targets ---------------------------------------------------------------------------------

bool Game::in_party(int64_t id) const {
  // The party list is taken from the own record. If it is not an array nobody counts as a member,
  // and rows too short to hold an id are passed over.
  const json& rows = get_field(last_me, OwnKey::party);
  if (!rows.is_array()) return false;
  for (const json& r : rows)
    if (r.is_array() && r.size() > PartyCol::id && to_int(r[PartyCol::id]) == id) return true;
  return false;
}

// Answers for heroes alone: a monster's id is not found among the players and gives false. The
// other hero must be alive and outside the party, the own hero alive, and both must stand in the
// arena.
bool Game::valid_foe(int64_t id) const {
  auto it = players.find(id);
  if (it == players.end() || it->second->dead) return false;
  if (get_bool(last_me, OwnKey::dead) || in_party(id)) return false;
  return WorldLayout::in_arena(me_pos) && WorldLayout::in_arena(flat(it->second->position()));
}

// Gives null for a hero who has stopped being a valid foe, for example by leaving the arena, which
// makes check_target() drop the target. A dead monster still yields its figure, so target_valid()
// has to test for death as well.
Avatar* Game::target_figure() const {
  if (auto m = mobs.find(target_id); m != mobs.end()) return m->second;
  if (auto p = players.find(target_id); p != players.end() && valid_foe(target_id))
    return p->second;
  return nullptr;
}

bool Game::target_valid() const {
  const Avatar* a = target_figure();
  return a && !a->dead;
}

// Returns 0 when nothing lies strictly nearer than r. The best distance carries over from monsters
// to heroes, so a hero wins only by being nearer: with a monster at 12, a hero at 9 is taken and
// one at 12 is not.
int64_t Game::nearest_foe(double r) const {
  double best = r;
  int64_t found = 0;
  for (const auto& [id, a] : mobs) {
    if (a->dead) continue;
    const double d = me_pos.distance_to(flat(a->position()));
    if (d < best) {
      best = d;
      found = id;
    }
  }
  for (const auto& [id, a] : players) {
    if (!valid_foe(id)) continue;
    const double d = me_pos.distance_to(flat(a->position()));
    if (d < best) {
      best = d;
      found = id;
    }
  }
  return found;
}

// Steps through the foes from near to far. The list is built anew on each call, so the order
// follows the figures as they move. CYCLE_RANGE limits the monsters, while for heroes valid_foe()
// alone decides.
void Game::cycle_target() {
  std::vector<std::pair<double, int64_t>> list;
  for (const auto& [id, a] : mobs) {
    const double d = me_pos.distance_to(flat(a->position()));
    if (!a->dead && d < CYCLE_RANGE) list.emplace_back(d, id);
  }
  for (const auto& [id, a] : players)
    if (valid_foe(id)) list.emplace_back(me_pos.distance_to(flat(a->position())), id);
  if (list.empty()) {
    target_id = 0;
    return;
  }
  // Pairs compare by distance first and by id second, which gives foes at equal distance a fixed
  // order.
  std::sort(list.begin(), list.end());
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const auto& e) { return target_id != 0 && e.second == target_id; });
  // With foes at 3, 5 and 8 and the one at 5 targeted, the next is the one at 8, and after that it
  // wraps to the one at 3. A target missing from the list, or none, leads to the nearest.
  target_id = it == list.end()
                  ? list.front().second
                  : (std::next(it) == list.end() ? list.front() : *std::next(it)).second;
}

// Called every frame while a hero plays, after the own movement, so a target that died, vanished
// or ceased to be a valid foe is cleared in the same frame for the skills and the HUD alike.
void Game::check_target() {
  if (!target_valid()) {
    target_id = 0;
    if (hud_) hud_->set_target(nullptr);
    return;
  }
  if (!hud_) return;
  // Not null here, since target_valid() has just found a figure under the same id.
  const Avatar* a = target_figure();
  GameHud::TargetInfo info;
  info.name = a->display_name;
  info.level = a->level;
  info.hp = a->hp;
  info.max_hp = a->max_hp;
  info.hero = a->kind == "player";
  info.icon = a->type_key;
  // The record lives on the stack, so the HUD may use the pointer during this call but must not
  // keep it.
  hud_->set_target(&info);
}

// Picks by distance on the screen, measured to a point one unit above each figure's position. A
// tap with nothing inside the radius leaves the current target as it was.
void Game::tap_select(glm::vec2 point) {
  float best = TAP_PICK_RADIUS;
  auto distance = [&](const Avatar* a, float& out) {
    const glm::vec3 p = a->position() + glm::vec3(0.0f, 1.0f, 0.0f);
    // A point behind the camera has no meaningful place on the screen, so it must be ruled out
    // before projecting.
    if (camera_.is_position_behind(p)) return false;
    out = glm::distance(camera_.world_to_screen(p, viewport_), point);
    return true;
  };
  int64_t mob = 0, hero = 0;
  for (const auto& [id, a] : mobs) {
    float d = 0.0f;
    // The order of the tests matters: d holds a distance only once distance() has returned true.
    if (a->dead || !distance(a, d) || d >= best) continue;
    best = d;
    mob = id;
  }
  // A hero must lie nearer than the best monster.
  for (const auto& [id, a] : players) {
    float d = 0.0f;
    if (!distance(a, d) || d >= best) continue;
    best = d;
    hero = id;
  }
  // A hero found here beat the best monster, so the monster is ignored. One who cannot be fought,
  // such as a party member, gets the player menu and the target stays.
  if (hero) {
    if (valid_foe(hero)) {
      target_id = hero;
    } else {
      open_player_menu(hero);
    }
  } else if (mob) {
    target_id = mob;
  }
}

// Unlike nearest_foe() this counts a hero exactly at the range and does not ask whether he can be
// fought, since the result is used to open his menu.
int64_t Game::nearest_hero_in_reach() const {
  double best = GameData::INTERACT_RANGE;
  int64_t found = 0;
  for (const auto& [id, a] : players) {
    const double d = me_pos.distance_to(flat(a->position()));
    if (d <= best) {
      best = d;
      found = id;
    }
  }
  return found;
}

void Game::open_player_menu(int64_t id) {
  auto it = players.find(id);
  if (it == players.end() || !hud_) return;
  hud_->show_player_menu(it->second->display_name, it->second->level, in_party(id));
}

// ---- skills ----------------------------------------------------------------------------------

void Game::use_skill(int slot) {
  // The bar can hold fewer skills than there are keys. The negative test has to come before the
  // cast to an unsigned type.
  if (slot < 0 || size_t(slot) >= skill_bar.size()) return;
  if (get_bool(last_me, OwnKey::dead) || get_bool(last_me, OwnKey::flying)) return;
  // on_song() sets this time on the same clock that update() advances.
  if (clock_ < asleep_until) {
    toast(TEXT_ASLEEP, ASLEEP_COLOR);
    return;
  }
  // A name without a known skill gives null, which skips the target checks; the request still goes
  // out for the server to judge.
  const GameData::Skill* skill = GameData::find_skill(skill_bar[size_t(slot)]);
  if (skill && GameData::needs_target(skill->kind)) {
    if (!target_valid()) {
      // A valid target is kept even if another foe is nearer; the search runs only when there is
      // none. A hit is alive and valid, so target_figure() below cannot be null.
      target_id = nearest_foe(AUTO_TARGET_RANGE);
      if (target_id == 0) {
        toast(TEXT_NO_TARGET, NOTICE_COLOR);
        return;
      }
    }
    const Vec2 to = flat(target_figure()->position()) - me_pos;
    // This tests the walking direction, not the figure's yaw; move_own() sets it to zero while the
    // hero stands.
    if (!GameData::facing_ok(move_dir, to)) {
      toast(TEXT_FACE_TARGET, NOTICE_COLOR);
      return;
    }
    // Yaw 0 faces along +z, and a foe at offset (3, 0) gives a quarter turn. Without the length
    // test, standing on the foe's very spot would snap the hero to yaw 0.
    if (to.length_squared() > 1e-8) me_yaw = float(std::atan2(to.x, to.z));
  }
  send(CallId::c_skill, {int64_t(slot), target_id});
}

// ---- input events ----------------------------------------------------------------------------

void Game::drag_camera(glm::vec2 delta) {
  // Yaw may grow without limit because movement and camera use only its sine and cosine, while
  // pitch has to stay within its bounds.
  const float dy = cam_invert ? -delta.y : delta.y;
  cam_yaw -= DRAG_YAW * cam_sensitivity * delta.x;
  cam_pitch =
      std::clamp(cam_pitch + DRAG_PITCH * cam_sensitivity * dy, CAM_PITCH_MIN, CAM_PITCH_MAX);
}

// The order of the checks is the priority, and most branches end the event. Chat scrolling and the
// quest log come before the window check and so work with a window open.
void Game::handle_input(const SDL_Event& sdl, const InputEvent& e) {
  if (!playing) return;
  // The chat log scrolls back while windows are open too (reading while typing a reply).
  if (hud_ && sdl.type == SDL_MOUSEWHEEL && !e.emulated && hud_->chat_wheel(e.pos, e.wheel)) return;
  if (hud_ && (e.pressed("chat_older") || e.pressed("chat_newer"))) {
    hud_->page_chat(e.pressed("chat_older") ? 1 : -1, e.source == InputEvent::Source::PadButton);
    return;
  }
  const bool open = hud_ && hud_->dialog_open();
  if (e.pressed("chat") && !open) {
    if (hud_) hud_->open_chat();
    return;
  }
  if (e.pressed("questlog")) {
    if (hud_) hud_->toggle_questlog();
    return;
  }
  // With another window open the press is swallowed here. With the character panel already open it
  // falls through to the checks below.
  if (e.pressed("character") && !(hud_ && hud_->character_open())) {
    if (hud_ && !open) hud_->toggle_character();
    return;
  }
  if (e.pressed("inventory") && !(hud_ && hud_->inventory_open())) {
    if (hud_ && !open) hud_->toggle_inventory();
    return;
  }
  if (open) {
    const bool pad = e.source == InputEvent::Source::PadButton && e.down;
    if (pad && get_bool(last_me, OwnKey::dead)) hud_->focus_death_button();
    // A drag that began before the panel opened still ends with its release.
    if ((sdl.type == SDL_FINGERUP && e.touch_index == drag_pointer_) ||
        (sdl.type == SDL_MOUSEBUTTONUP && !e.emulated && drag_pointer_ == MOUSE_POINTER))
      drag_pointer_ = NO_POINTER;
    // Ends the event for skills, mounting, targeting and the camera while a window is open.
    return;
  }
  for (int i = 0; i < SKILL_ACTIONS; ++i) {
    if (e.pressed(SKILL_ACTION[i])) {
      use_skill(i);
      return;
    }
  }
  const bool interact = e.pressed("interact");
  // One pad button drives both: talking to someone must not put the hero in the saddle too.
  if (e.pressed("mount") && mount_shown && !(interact && prompt.shown))
    send(CallId::c_chat, {"/reiten"});
  if (e.pressed("fly") && fly_shown) send(CallId::c_chat, {"/fliegen"});
  if (e.pressed("potion")) {
    send(CallId::x_potion, {});
  } else if (e.pressed("target_next")) {
    cycle_target();
  } else if (interact && prompt.shown) {
    // The call has no arguments, so what the prompt names is not sent along.
    send(CallId::c_interact, {});
  } else if (interact) {
    if (const int64_t id = nearest_hero_in_reach()) open_player_menu(id);
  }
  pointer(sdl, e);
}

// One pointer owns a drag at a time: drag_pointer_ holds a finger's index, the mouse marker or the
// marker for none, and other pointers are ignored until the owner is released. Emulated mouse
// events are skipped.
void Game::pointer(const SDL_Event& sdl, const InputEvent& e) {
  switch (sdl.type) {
    case SDL_FINGERDOWN:
      if (drag_pointer_ == NO_POINTER && e.touch_index >= 0) {
        drag_pointer_ = e.touch_index;
        drag_distance_ = 0.0f;
      }
      break;
    case SDL_FINGERMOTION:
      // Only indices from 0 up are stored for fingers, so the first test keeps a negative index
      // from matching one of the markers.
      if (drag_pointer_ >= 0 && e.touch_index == drag_pointer_) {
        // Adds up the path, not the offset from the start: 6 to the right and 6 back make 12, so a
        // drag that returns to its origin is not mistaken for a tap.
        drag_distance_ += glm::length(e.rel);
        drag_camera(e.rel);
      }
      break;
    case SDL_FINGERUP:
      if (drag_pointer_ >= 0 && e.touch_index == drag_pointer_) {
        drag_pointer_ = NO_POINTER;
        if (drag_distance_ < TAP_SLOP_TOUCH) tap_select(e.pos);
      }
      break;
    case SDL_MOUSEWHEEL:
      if (e.emulated || e.wheel == 0.0f) break;
      // Only the sign of the wheel counts, so each event moves the camera by one step, nearer when
      // it is positive.
      cam_dist = std::clamp(cam_dist + (e.wheel > 0.0f ? -ZOOM_STEP : ZOOM_STEP), CAM_MIN_DIST,
                            CAM_MAX_DIST);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (!e.emulated && e.mouse_button == SDL_BUTTON_LEFT && drag_pointer_ == NO_POINTER) {
        drag_pointer_ = MOUSE_POINTER;
        drag_distance_ = 0.0f;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (!e.emulated && e.mouse_button == SDL_BUTTON_LEFT && drag_pointer_ == MOUSE_POINTER) {
        drag_pointer_ = NO_POINTER;
        if (drag_distance_ < TAP_SLOP_MOUSE) tap_select(e.pos);
      }
      break;
    case SDL_MOUSEMOTION:
      if (!e.emulated && drag_pointer_ == MOUSE_POINTER) {
        drag_distance_ += glm::length(e.rel);
        drag_camera(e.rel);
      }
      break;
    default:
      break;
  }
}

// ---- requests of the HUD and the panels --------------------------------------------------------

void Game::interact_pressed() {
  // The same call the interact key makes with a prompt shown, but without that key's fallback to a
  // nearby hero's menu.
  send(CallId::c_interact, {});
}

void Game::respawn_pressed() {
  send(CallId::c_respawn, {});
}

void Game::chat_sent(const std::string& text) {
  send(CallId::c_chat, {text});
}

void Game::potion_pressed() {
  send(CallId::x_potion, {});
}

void Game::mount_pressed() {
  send(CallId::c_chat, {"/reiten"});
}

void Game::fly_pressed() {
  send(CallId::c_chat, {"/fliegen"});
}

void Game::invite_player(const std::string& name) {
  send(CallId::c_party, {"invite", name});
}

void Game::party_answer(bool accept) {
  // The party call takes an action and a name; an answer leaves the name empty.
  send(CallId::c_party, {accept ? "accept" : "decline", ""});
}

void Game::equip_requested(int64_t item) {
  send(CallId::c_equip, {item});
}

void Game::unequip_requested(const std::string& slot) {
  send(CallId::c_unequip, {slot});
}

void Game::sell_requested(int64_t item) {
  send(CallId::c_sell, {item});
}

void Game::socket_requested(int64_t item, int64_t rune) {
  send(CallId::c_socket, {item, rune});
}

void Game::fuse_requested(int64_t rune) {
  send(CallId::c_fuse, {rune});
}

void Game::unsocket_requested(int64_t item) {
  send(CallId::c_unsocket, {item});
}

void Game::add_socket_requested(int64_t item) {
  send(CallId::c_add_socket, {item});
}

void Game::upgrade_requested(int64_t item) {
  send(CallId::c_upgrade, {item});
}

void Game::shift_requested(int64_t rune) {
  // Rune 42 becomes "/rune wandeln 42".
  send(CallId::c_chat, {"/rune wandeln " + std::to_string(rune)});
}

void Game::buy_requested(int64_t index) {
  send(CallId::c_buy, {index});
}

void Game::sell_junk_requested() {
  // These words are a command and not display text, so translating them would change the request.
  send(CallId::c_chat, {"/verkaufen gewöhnlich"});
}

void Game::craft_requested(int64_t index) {
  send(CallId::x_craft, {index});
}

void Game::stable_requested(const std::string& command) {
  // Sent unchanged, so the caller has to supply the complete command.
  send(CallId::c_chat, {command});
}

void Game::stash_move_requested(int64_t item, bool put) {
  // Item 17 gives "/lager rein 17" when put in and "/lager raus 17" when taken out.
  send(CallId::c_chat, {std::string("/lager ") + (put ? "rein " : "raus ") + std::to_string(item)});
}

void Game::tailor_apply_requested(int cape, bool helm) {
  // Cape 3 with the helm on gives "/schneider 3 1".
  send(CallId::c_chat,
       {"/schneider " + std::to_string(cape) + " " + (helm ? std::string("1") : std::string("0"))});
}

}  // namespace wz
