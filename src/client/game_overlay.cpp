/*
 * Builds a tree of widgets once in the constructor and from then on changes their visibility,
 * labels and numbers. State comes in through the setters, which write to the buttons or store
 * text; the two draw callbacks read that text and the game's overlay entries back when they paint.
 * Presses go the other way, as calls on game_. The bar length and the flying flag outlive the call
 * that sets them, because set_skills and set_flying each need the other's value to decide which
 * skill buttons show.
 */
#include "client/game_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.h"
#include "engine/canvas.h"
#include "engine/ui_button.h"
#include "engine/ui_draw_area.h"
#include "engine/ui_widget.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr Color RING_COLOR{1.0f, 0.9f, 0.3f};
constexpr Color GOLD{0.9f, 0.74f, 0.42f};
constexpr float PLATE_SIZE = 14.0f;
constexpr float TOAST_SIZE = 24.0f;
constexpr float STATUS_SIZE = 16.0f;

Color rgb(const GameData::Rgb& c) {
  return {float(c[0]), float(c[1]), float(c[2])};
}

// The index sets the place in the row: buttons are 76 wide with a gap of 4, so index 2 starts at x
// = 160. The row keeps the button; the returned pointer is for later changes of label and state.
TouchControls::SkillButton* small_button(ui::Widget& row, int index, const char* label,
                                         const char* hint, Color color,
                                         std::function<void()> action) {
  auto* b = row.add<TouchControls::SkillButton>(label, hint, color);
  const float step = GameOverlay::SMALL_BUTTON + 4.0f;
  b->set_rect(
      Rect(float(index) * step, 0.0f, GameOverlay::SMALL_BUTTON, GameOverlay::SMALL_BUTTON));
  b->pressed = std::move(action);
  return b;
}

const char* respawn_text(int zone) {
  switch (zone) {
    case 1:
      return "Am Pass wiederbeleben";
    case 2:
      return "Am Frostgrat wiederbeleben";
    case 3:
      return "Am Dämmertor wiederbeleben";
    default:
      return "Im Dorf wiederbeleben";
  }
}

}  // namespace

// A class's own skills are tested before its trainer skills, so a key found in both gets the plain
// class colour. For the mix, a class red of 0.45 becomes (0.45 + 0.85) / 2 = 0.65.
Color GameOverlay::skill_color(std::string_view key) {
  for (const GameData::HeroClass& c : GameData::CLASSES) {
    for (std::string_view s : c.skills)
      if (s == key) return rgb(c.color);
    if (GameData::is_trainer_skill(c.key, key))
      return rgb(c.color).lerp(Color(0.85f, 0.65f, 0.2f), 0.5f);
  }
  return {0.4f, 0.4f, 0.4f};
}

GameOverlay::GameOverlay(ui::Widget& parent, Game& game) : game_(game) {
  using ui::Preset;
  root_ = parent.add<ui::Widget>("game_overlay");
  root_->place(Preset::FullRect);
  // The root spans the whole view, so it must not take the pointer itself; its buttons still do.
  root_->mouse_filter = ui::MouseFilter::Ignore;
  root_->hide();

  plates_ = root_->add<ui::DrawArea>("name_plates");
  plates_->place(Preset::FullRect);
  plates_->on_draw = [this](Canvas& c, glm::vec2 size) { draw_plates(c, size); };
  // The notice's timer runs on this area's update, although the status area draws the notice.
  plates_->on_update = [this](float dt) { tick(dt); };
  status_area_ = root_->add<ui::DrawArea>("status_line");
  status_area_->place(Preset::FullRect);
  status_area_->on_draw = [this](Canvas& c, glm::vec2 size) { draw_status(c, size); };

  stick_ = root_->add<TouchControls::Joystick>();
  stick_->set_min_size({360.0f, 300.0f});
  stick_->place(Preset::BottomLeft);
  stick_->hide();

  cluster_ = root_->add<ui::Widget>("skill_cluster");
  cluster_->mouse_filter = ui::MouseFilter::Ignore;
  cluster_->set_min_size({320.0f, 300.0f});
  cluster_->place(Preset::BottomRight);
  for (int i = 0; i < SKILL_BUTTONS; ++i) {
    auto* b = cluster_->add<TouchControls::SkillButton>();
    const Slot& s = CLUSTER[size_t(i)];
    // CLUSTER holds centres while a rect wants its corner. Slot 0 moves from (190, 170) to (230,
    // 210), and with size 120 its corner is (170, 150), which keeps it inside the 320 x 300
    // cluster.
    const glm::vec2 c = s.centre + CLUSTER_SHIFT;
    b->set_rect(Rect(c.x - s.size * 0.5f, c.y - s.size * 0.5f, s.size, s.size));
    // The index is captured by value, since the loop variable is gone when the button is pressed.
    b->pressed = [this, i] { game_.skill_pressed(i); };
    b->hide();
    skills_[size_t(i)] = b;
  }

  auto* row = root_->add<ui::Widget>("small_buttons");
  row->mouse_filter = ui::MouseFilter::Ignore;
  row->set_min_size({5.0f * (SMALL_BUTTON + 4.0f), SMALL_BUTTON});
  // The offset of -300 lifts the row by the cluster's height, so the two don't overlap.
  row->place(Preset::BottomRight, {-16.0f, -300.0f});
  target_ = small_button(*row, 0, "Ziel", "Tab", {0.35f, 0.3f, 0.25f},
                         [this] { game_.target_pressed(); });
  interact_ = small_button(*row, 1, "Reden", "F", {0.75f, 0.6f, 0.2f},
                           [this] { game_.interact_pressed(); });
  mount_ =
      small_button(*row, 2, "Reiten", "M", {0.55f, 0.4f, 0.25f}, [this] { game_.mount_pressed(); });
  fly_ =
      small_button(*row, 3, "Fliegen", "V", {0.2f, 0.45f, 0.65f}, [this] { game_.fly_pressed(); });
  potion_ =
      small_button(*row, 4, "Trank", "R", {0.3f, 0.6f, 0.45f}, [this] { game_.potion_pressed(); });
  // The potion's full cooldown is fixed and set once; the skill buttons get theirs in set_skills.
  potion_->cooldown_total = float(GameData::POTION_COOLDOWN);
  interact_->hide();
  mount_->hide();
  fly_->hide();

  lever_ = root_->add<TouchControls::AltLever>();
  lever_->set_min_size({130.0f, 300.0f});
  lever_->place(Preset::BottomRight, {-40.0f, 0.0f});
  lever_->hide();

  respawn_ = root_->add<ui::Button>("Im Dorf wiederbeleben", "respawn");
  respawn_->set_min_size({300.0f, 44.0f});
  respawn_->place(Preset::Center, {0.0f, 40.0f});
  respawn_->on_pressed = [this] { game_.respawn_pressed(); };
  respawn_->hide();
  // This has to come after all buttons exist, as it writes through their pointers. It also
  // replaces the hints given above for target, interact and potion.
  refresh_hints();
}

GameOverlay::~GameOverlay() {
  // The callbacks in this tree hold `this`, so it has to leave the parent together with the
  // overlay.
  if (root_ && root_->parent()) root_->parent()->remove_child(root_);
}

void GameOverlay::show(bool on) {
  root_->set_visible(on);
}

bool GameOverlay::shown() const {
  return root_->visible();
}

bool GameOverlay::dialog_open() const {
  return respawn_->visible();
}

void GameOverlay::focus_death_button() {
  // This asks for visibility in the whole tree, unlike dialog_open: while the overlay is hidden,
  // its button must not take the focus.
  if (respawn_->visible_in_tree()) respawn_->grab_focus();
}

void GameOverlay::tick(float dt) {
  toast_left_ = std::max(0.0f, toast_left_ - dt);
}

// There is no queue: a new notice replaces the current one and starts the full time again.
void GameOverlay::toast(const std::string& text, const Color& color) {
  toast_ = text;
  toast_color_ = color;
  toast_left_ = TOAST_TIME;
  log_line("[hud] %s", text.c_str());
}

void GameOverlay::set_skills(const std::vector<std::string_view>& bar) {
  // The full length is kept even when the bar has more entries than there are buttons; the loops
  // that use it stop at the buttons as well.
  bar_size_ = bar.size();
  for (size_t i = 0; i < skills_.size(); ++i) {
    TouchControls::SkillButton* b = skills_[i];
    const GameData::Skill* s = i < bar.size() ? GameData::find_skill(bar[i]) : nullptr;
    // In the air the slot stays hidden, but its label, cooldown and colour below are still
    // updated, so they are right after landing.
    b->set_visible(s && !flying_);
    if (!s) continue;
    b->label = std::string(s->name);
    b->cooldown_total = float(s->cd);
    b->color = skill_color(s->key);
  }
  refresh_hints();
}

void GameOverlay::update_self(const json& me, const std::string& name, const std::vector<int>& mp) {
  char line[256];
  // snprintf cuts the line at the buffer's size, so a long name shortens the text instead of
  // overrunning it.
  std::snprintf(line, sizeof line, "%s  ·  Stufe %lld  ·  Leben %lld/%lld  ·  Mana %lld/%lld",
                name.c_str(), (long long)get_int(me, "level", 1), (long long)get_int(me, "hp"),
                (long long)get_int(me, "maxhp"), (long long)get_int(me, "mp"),
                (long long)get_int(me, "maxmp"));
  status_ = line;
  const json& cds = get_field(me, "cds");
  const int64_t mana = get_int(me, "mp");
  for (size_t i = 0; i < skills_.size() && i < bar_size_; ++i) {
    TouchControls::SkillButton* b = skills_[i];
    if (cds.is_array() && i < cds.size()) {
      // Between snapshots the buttons count down by themselves.
      const float cd = float(to_real(cds[i]));
      // Small differences are left alone so the countdown doesn't jump with each snapshot: 2.1
      // against a sent 2.0 stays, while 0 against 6.0 is taken over.
      if (std::abs(b->cooldown - cd) > 0.3f) b->cooldown = cd;
    }
    // A slot with no known cost counts as usable. Mana equal to the cost is enough.
    b->usable = i >= mp.size() || mana >= mp[i];
  }
  const int64_t pots = get_int(me, "pot");
  potion_->label = "Trank " + std::to_string(pots);
  potion_->usable = pots > 0;
  const float potcd = float(get_real(me, "potcd"));
  if (std::abs(potion_->cooldown - potcd) > 0.3f) potion_->cooldown = potcd;
  const bool dead = get_bool(me, "dead");
  if (dead) {
    const Vec2 at{get_real(me, "x"), get_real(me, "z")};
    respawn_->set_text(respawn_text(WorldLayout::zone_of(at)));
  }
  // The record's dead flag alone opens and closes the death window, and dialog_open reads its
  // answer from this visibility.
  respawn_->set_visible(dead);
}

// Null means no target. The empty text then makes draw_status leave the target part out.
void GameOverlay::set_target(const TargetInfo* info) {
  if (!info) {
    target_text_.clear();
    return;
  }
  char line[160];
  std::snprintf(line, sizeof line, "Ziel: %s  %d  (%d/%d)", info->name.c_str(), info->level,
                info->hp, info->max_hp);
  target_text_ = line;
}

void GameOverlay::set_flying(bool on) {
  // A repeated value changes nothing. set_skills reads the same flag, so a bar that arrives in
  // flight stays hidden.
  if (on == flying_) return;
  flying_ = on;
  lever_->set_visible(on);
  for (size_t i = 0; i < skills_.size(); ++i) skills_[i]->set_visible(!on && i < bar_size_);
}

void GameOverlay::set_fly_button(bool shown, const std::string& label) {
  fly_->set_visible(shown);
  fly_->label = label;
}

void GameOverlay::set_mount_button(bool shown) {
  mount_->set_visible(shown);
}

void GameOverlay::set_interact(bool shown, const std::string& label) {
  interact_->set_visible(shown);
  interact_->label = label;
}

void GameOverlay::set_pad_hints(bool pad) {
  pad_ = pad;
  refresh_hints();
}

// KEYS and PAD_HINTS need at least as many entries as there are skill buttons, because the loop
// indexes both without a check.
void GameOverlay::refresh_hints() {
  static constexpr const char* KEYS[] = {"1", "2", "3", "4", "5"};
  for (size_t i = 0; i < skills_.size(); ++i) skills_[i]->hint = pad_ ? PAD_HINTS[i] : KEYS[i];
  target_->hint = pad_ ? "LB" : "Tab";
  interact_->hint = pad_ ? "↓" : "F";
  potion_->hint = pad_ ? "↑" : "R";
}

void GameOverlay::set_joystick_shown(bool shown) {
  stick_->set_visible(shown);
}

// No window opens here: the hero's line is shown as a notice and fades like one.
void GameOverlay::show_player_menu(const std::string& name, int level, bool in_group) {
  menu_text_ = name + "  ·  Stufe " + std::to_string(level) +
               (in_group ? "  ·  Schon in deiner Gruppe" : "");
  toast(menu_text_, GOLD);
}

// A hidden stick counts as centred, so a value left in it can't keep the hero walking.
glm::vec2 GameOverlay::joystick() const {
  return stick_->visible_in_tree() ? stick_->value : glm::vec2(0.0f);
}

float GameOverlay::alt_lever() const {
  return lever_->visible_in_tree() ? lever_->value : 0.0f;
}

void GameOverlay::draw_plates(Canvas& canvas, glm::vec2 size) {
  if (!game_.playing) return;
  const Camera& cam = game_.camera();
  TextStyle style;
  style.size = PLATE_SIZE;
  style.outline = 4.0f;
  style.outline_color = Color(0.0f, 0.0f, 0.0f, 0.85f);
  style.align = TextAlign::Center;
  for (const OverlayEntry& e : game_.overlay_entries()) {
    // This test comes before the projection, since a point behind the camera has no meaningful
    // place on the screen.
    if (cam.is_position_behind(e.pos)) continue;
    // The range is measured from the camera, not from the hero.
    if (glm::distance(cam.position(), e.pos) > LABEL_RANGE) continue;
    const glm::vec2 p = cam.world_to_screen(e.pos, size);
    style.color = e.color;
    canvas.text({p.x, p.y - 10.0f}, e.name, style);
    if (e.show_bar) {
      const Rect frame(p.x - 30.0f, p.y - 4.0f, 60.0f, 7.0f);
      canvas.fill_rect(frame.grown(1.0f), Color(0.0f, 0.0f, 0.0f, 0.8f));
      Rect fill = frame;
      // The clamp keeps the fill inside the frame: 0.25 fills 15 of the 60 units, and 1.2 fills
      // just 60.
      fill.w *= std::clamp(e.frac, 0.0f, 1.0f);
      canvas.fill_rect(fill, e.bar_color);
    }
    if (e.selected) canvas.stroke_circle({p.x, p.y - 34.0f}, 6.0f, 3.0f, RING_COLOR);
  }
}

void GameOverlay::draw_status(Canvas& canvas, glm::vec2 size) {
  if (!game_.playing) return;
  TextStyle style;
  style.size = STATUS_SIZE;
  style.outline = 4.0f;
  style.outline_color = Color(0.0f, 0.0f, 0.0f, 0.85f);
  style.align = TextAlign::Center;
  style.color = Color(0.95f, 0.92f, 0.85f);
  std::string line = status_;
  if (!target_text_.empty()) line += (line.empty() ? "" : "      ") + target_text_;
  if (!line.empty()) {
    const glm::vec2 m = canvas.measure_text(line, style);
    // The band is centred with 14 units of margin on both sides: a text 400 wide in a view of 1280
    // gives x = 426 and width 428.
    const Rect band(size.x * 0.5f - m.x * 0.5f - 14.0f, 8.0f, m.x + 28.0f, 30.0f);
    canvas.fill_rounded_rect(band, 6.0f, Color(0.12f, 0.09f, 0.06f, 0.7f));
    canvas.text({size.x * 0.5f, band.y + 21.0f}, line, style);
  }
  // The notice is independent of the status line and is drawn even when that is empty. Its style
  // starts as a copy, which keeps the centring.
  if (toast_left_ > 0.0f && !toast_.empty()) {
    TextStyle t = style;
    t.size = TOAST_SIZE;
    t.outline = 8.0f;
    t.outline_color = colors::BLACK;
    t.color = toast_color_;
    t.max_width = 600.0f;
    canvas.text({size.x * 0.5f, size.y * 0.5f - 120.0f}, toast_, t);
  }
}

}  // namespace wz
