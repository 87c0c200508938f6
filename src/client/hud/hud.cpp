/*
 * Builds the in-game overlay as a widget tree under one root, fills it from state snapshots and
 * reports presses through callback members that connect points at a Game. The constructor leaves
 * the root hidden; afterwards the overlay's update hook runs tick, while update_self, set_target
 * and set_skills bring new state in. Panels registered with add_panel join windows_, the list that
 * fitting, dialog_open, show and the destructor walk. Chat input, scroll position and the
 * newer-lines marker form a group of their own, kept consistent by scroll_chat and close_chat.
 */
#include "client/hud/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/avatar.h"
#include "client/hud/hud_widgets.h"
#include "client/hud/minimap.h"
#include "client/hud/party_frames.h"
#include "client/hud/unit_frame.h"
#include "client/rules_color.h"
#include "core/log.h"
#include "engine/canvas.h"
#include "engine/ui.h"
#include "engine/ui_button.h"
#include "engine/ui_draw_area.h"
#include "engine/ui_label.h"
#include "engine/ui_panel.h"
#include "engine/ui_progress_bar.h"
#include "engine/ui_rich_text.h"
#include "engine/ui_text_field.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr Color TARGET_RING{0.6f, 0.12f, 0.08f};
constexpr Color TARGET_LIFE{0.78f, 0.2f, 0.1f};
constexpr Color XP_COLOR{0.85f, 0.65f, 0.2f};
constexpr float MINIMAP_W = 184.0f, MINIMAP_H = 210.0f;
constexpr float TRACKER_W = 270.0f;
constexpr float CHAT_W = 380.0f, CHAT_H = 150.0f, CHAT_INPUT_H = 32.0f, CHAT_MARK_H = 16.0f;

// Strips blanks at both ends; text made of blanks alone becomes empty, which submit_chat treats as
// nothing to send.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

TouchControls::SkillButton* round_button(ui::Widget& row, float x, float size, const char* label,
                                         const char* hint, Color color) {
  auto* b = row.add<TouchControls::SkillButton>(label, hint, color);
  b->keep_picture = true;
  b->set_rect(Rect(x, 0.0f, size, size));
  return b;
}

}  // namespace

ui::ProgressBar* Hud::make_bar(ui::Widget& parent, Color color, float height) {
  auto* bar = parent.add<ui::ProgressBar>("bar");
  bar->show_percentage = false;
  bar->background = ui::Theme::bar_background();
  bar->fill = ui::Theme::bar_fill_style(color);
  bar->set_min_size({20.0f, height});
  return bar;
}

// Searches the classes in table order. A class's own skill takes the class colour, a trainer skill
// is mixed halfway to gold, and a key no class knows comes out grey.
Color Hud::skill_color(std::string_view key) {
  for (const GameData::HeroClass& c : GameData::CLASSES) {
    for (std::string_view s : c.skills)
      if (s == key) return rules_color(c.color);
    if (GameData::is_trainer_skill(c.key, key))
      return rules_color(c.color).lerp(Color(0.85f, 0.65f, 0.2f), 0.5f);
  }
  return {0.4f, 0.4f, 0.4f};
}

const char* Hud::respawn_text(int zone) {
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

Color Hud::chat_color(const std::string& from, bool party) {
  if (from.empty()) return CHAT_SYSTEM;
  return party ? CHAT_PARTY : CHAT_NAME;
}

// Opaque up to FLOAT_SOLID, then a straight fade: halfway between FLOAT_SOLID and FLOAT_LIFE the
// result is 0.5. tick removes the text at the age where this reaches 0.
float Hud::float_alpha(float age) {
  if (age >= FLOAT_LIFE) return 0.0f;
  if (age <= FLOAT_SOLID) return 1.0f;
  return 1.0f - (age - FLOAT_SOLID) / (FLOAT_LIFE - FLOAT_SOLID);
}

// Returns the scale and top of a window that has to stay within EDGE of the screen's top and
// bottom. It shrinks but never enlarges: were EDGE 10, a height of 1400 on a 720 screen would give
// 700 / 1400 = 0.5. A negative wanted_top asks for vertical centring.
std::pair<float, float> Hud::fit(float height, float wanted_top, float screen_h) {
  const float s = height > 0.0f ? std::min(1.0f, (screen_h - 2.0f * EDGE) / height) : 1.0f;
  const float h = height * s;
  const float top = wanted_top < 0.0f ? (screen_h - h) * 0.5f : wanted_top;
  // std::clamp needs an upper bound no smaller than the lower one, which a very low screen would
  // otherwise break.
  const float hi = std::max(EDGE, screen_h - EDGE - h);
  return {s, std::clamp(top, EDGE, hi)};
}

// An active quest takes precedence over an offered one, and the daily tasks follow either. Nothing
// to show gives an empty list, on which refresh_tracker hides the panel.
std::vector<Hud::Line> Hud::tracker_lines(const json& me, const json& daily) {
  std::vector<Line> out;
  const json& quest = get_field(me, OwnKey::quest);
  const std::string giver = get_text(me, OwnKey::quest_giver);
  if (quest.is_object() && !quest.empty()) {
    out.push_back({get_text(quest, QuestKey::title), GOLD, true, {}});
    const GameData::MobType* m = GameData::find_mob(get_text(quest, QuestKey::type));
    const int64_t count = get_int(quest, QuestKey::count), need = get_int(quest, QuestKey::need, 1);
    char progress[48];
    std::snprintf(progress, sizeof progress, "%lld/%lld", (long long)count, (long long)need);
    out.push_back({std::string(m ? m->name : get_text(quest, QuestKey::type)) + "  " + progress,
                   colors::WHITE,
                   false,
                   {}});
    if (count >= need) out.push_back({"Zurück zu " + giver, LIGHT_GREEN, false, {}});
  } else if (get_bool(me, OwnKey::quest_ready)) {
    out.push_back({giver, GOLD, false, {{" hat eine Aufgabe für dich.", colors::WHITE}}});
  }
  const json& tasks = get_field(daily, "tasks");
  if (tasks.is_array() && !tasks.empty()) {
    size_t done = 0;
    // A task row is an array whose fourth element is its done flag. Rows of another shape still
    // count toward the total. Two done of three read 2/3, and the line stays grey until all are
    // done.
    for (const json& row : tasks)
      if (row.is_array() && row.size() > 3 && to_bool(row[3])) ++done;
    char text[48];
    std::snprintf(text, sizeof text, "Tagesaufgaben %zu/%zu", done, tasks.size());
    out.push_back({text, done == tasks.size() ? LIGHT_GREEN : LIGHT_GREY, false, {}});
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

Hud::Hud(ui::Widget& root, const GameView& view, Services services)
    : view_(view), services_(std::move(services)), ui_root_(root) {
  root_ = root.add<ui::Widget>("hud");
  root_->place(ui::Preset::FullRect);
  root_->mouse_filter = ui::MouseFilter::Ignore;
  root_->hide();
  overlay_ = root_->add<ui::DrawArea>("overlay");
  overlay_->place(ui::Preset::FullRect);
  // These hooks capture this, so the overlay must be out of the tree before the Hud goes away; the
  // destructor sees to that by removing root_.
  overlay_->on_draw = [this](Canvas& c, glm::vec2 size) { draw_overlay(c, size); };
  overlay_->on_update = [this](float dt) { tick(dt); };
  build_frames();
  build_controls();
  build_windows();
  build_options();
  refresh_hints();
}

// add_panel accepts widgets with any parent, so each window is detached from its own before the
// root goes.
Hud::~Hud() {
  for (ui::Widget* w : windows_)
    if (w->parent()) w->parent()->remove_child(w);
  if (root_ && root_->parent()) root_->parent()->remove_child(root_);
}

void Hud::build_frames() {
  using ui::Preset;
  player_ = root_->add<UnitFrame>();
  player_->place(Preset::TopLeft, {EDGE, EDGE});
  target_frame_ = root_->add<UnitFrame>();
  target_frame_->ring_tint = TARGET_RING;
  target_frame_->hp_color = TARGET_LIFE;
  target_frame_->mp = -1;
  target_frame_->set_rect(Rect(EDGE, EDGE, UnitFrame::WIDTH, UnitFrame::HEIGHT));
  target_frame_->hide();

  minimap_ = root_->add<Minimap>(view_);
  minimap_->place(Preset::TopRight, {-EDGE, EDGE});

  tracker_ = root_->add<ui::Panel>("quest_tracker");
  // What changes seldom is shown from kept pictures (see Ui::set_pictures).
  for (ui::Widget* w : {static_cast<ui::Widget*>(player_), static_cast<ui::Widget*>(target_frame_),
                        static_cast<ui::Widget*>(tracker_)})
    w->keep_picture = true;
  ui::StyleBox ts = panel_style(0.55f);
  ts.radius = 4.0f;
  ts.margins(8.0f);
  tracker_->style = ts;
  tracker_->set_min_size({TRACKER_W, 0.0f});
  // Hangs 6 units below the minimap's area; MINIMAP_H ties the two together, so it has to follow
  // the minimap's real height.
  tracker_->place(Preset::TopRight, {-EDGE, EDGE + MINIMAP_H + 6.0f});
  tracker_->mouse_filter = ui::MouseFilter::Ignore;
  tracker_text_ = tracker_->add<ui::RichText>("tracker_text");
  tracker_text_->font_size = 14.0f;
  tracker_text_->outline = 3.0f;
  tracker_text_->mouse_filter = ui::MouseFilter::Ignore;
  tracker_text_->set_min_size({250.0f, 0.0f});
  tracker_text_->push_align(TextAlign::Right);  // kept for every later line
  // Panel and text ignore the mouse, leaving presses to this button; its blank styles keep it from
  // being seen.
  auto* tap = tracker_->add<ui::Button>("", "tracker_tap");
  tap->style_normal = ui::StyleBox{};
  tap->style_hover = ui::StyleBox{};
  tap->style_pressed = ui::StyleBox{};
  tap->focusable = false;
  tap->set_min_size({0.0f, 0.0f});
  tap->on_pressed = [this] { toggle_questlog(); };
  tracker_->hide();

  toast_label_ = root_->add<ui::Label>("", "toast");
  toast_label_->font_size = 24.0f;
  toast_label_->outline = 8.0f;
  toast_label_->align = TextAlign::Center;
  toast_label_->elide = true;
  toast_label_->set_min_size({600.0f, 40.0f});
  toast_label_->place(Preset::Center, {0.0f, -120.0f});
  toast_label_->hide();

  chat_log_ = root_->add<ui::RichText>("chat_log");
  chat_log_->font_size = 14.0f;
  chat_log_->outline = 3.0f;
  chat_log_->fit_content = false;
  chat_log_->max_paragraphs = CHAT_LINES;
  chat_log_->keep_picture = true;
  chat_log_->mouse_filter = ui::MouseFilter::Ignore;
  chat_log_->clip_children = true;
  chat_log_->set_rect(Rect(EDGE, EDGE + UnitFrame::HEIGHT + 4.0f, CHAT_W, CHAT_H));
  // Shown while the log is scrolled back, so the newest lines are never missed.
  chat_more_ = root_->add<ui::Label>(CHAT_NEWER, "chat_newer");
  chat_more_->font_size = 12.0f;
  chat_more_->outline = 3.0f;
  chat_more_->color = GOLD;
  chat_more_->align = TextAlign::Right;
  chat_more_->mouse_filter = ui::MouseFilter::Ignore;
  chat_more_->set_rect(
      Rect(EDGE, EDGE + UnitFrame::HEIGHT + 4.0f + CHAT_H - CHAT_MARK_H, CHAT_W, CHAT_MARK_H));
  chat_more_->hide();

  chat_input_ = root_->add<ui::TextField>("chat_input");
  chat_input_->placeholder = "Nachricht ...";
  chat_input_->max_length = CHAT_MAX;
  chat_input_->font_size = 14.0f;
  chat_input_->set_rect(
      Rect(EDGE, EDGE + UnitFrame::HEIGHT + 4.0f + CHAT_H + 2.0f, CHAT_W, CHAT_INPUT_H));
  chat_input_->on_submitted = [this](const std::string& text) { submit_chat(text); };
  chat_input_->on_cancel = [this] {
    close_chat();
    return true;
  };
  chat_input_->hide();

  party_ = root_->add<PartyFrames>();
  party_->keep_picture = true;
  // Adds up the same chat offsets used above, so a change to the log or input rects must be
  // repeated here.
  const float below_input = EDGE + UnitFrame::HEIGHT + 4.0f + CHAT_H + 2.0f + CHAT_INPUT_H + 6.0f;
  party_->set_rect(Rect(EDGE, below_input, PartyFrames::WIDTH, PartyFrames::HEIGHT));
}

void Hud::build_controls() {
  using ui::Preset;
  stick_ = root_->add<TouchControls::Joystick>();
  stick_->set_min_size({360.0f, 300.0f});
  stick_->place(Preset::BottomLeft, {0.0f, -12.0f});
  stick_->hide();

  cluster_ = root_->add<ui::Widget>("skill_cluster");
  cluster_->mouse_filter = ui::MouseFilter::Ignore;
  cluster_->set_min_size({320.0f, 300.0f});
  cluster_->place(Preset::BottomRight, {0.0f, -12.0f});
  for (int i = 0; i < SKILL_BUTTONS; ++i) {
    auto* b = cluster_->add<TouchControls::SkillButton>();
    b->keep_picture = true;
    const Slot& s = CLUSTER[size_t(i)];
    const glm::vec2 c = s.centre + CLUSTER_SHIFT;
    b->set_rect(Rect(c.x - s.size * 0.5f, c.y - s.size * 0.5f, s.size, s.size));
    // i is copied because the loop variable is gone by the time of a press, and the callback is
    // looked up then since connect runs after construction.
    b->pressed = [this, i] {
      if (skill_pressed) skill_pressed(i);
    };
    b->hide();
    skills_[size_t(i)] = b;
  }

  auto* row = root_->add<ui::Widget>("small_buttons");
  row->mouse_filter = ui::MouseFilter::Ignore;
  const float step = SMALL_BUTTON + 4.0f;
  // Positions in the row are fixed, so a hidden button leaves its gap and the others stay where
  // they are.
  row->set_min_size({5.0f * step, SMALL_BUTTON});
  row->place(Preset::BottomRight, {-16.0f, -312.0f});
  target_ = round_button(*row, 0.0f, SMALL_BUTTON, "Ziel", "Tab", {0.35f, 0.3f, 0.25f});
  target_->pressed = [this] { fire(target_pressed); };
  interact_ = round_button(*row, step, SMALL_BUTTON, "Reden", "F", {0.75f, 0.6f, 0.2f});
  interact_->pressed = [this] { fire(interact_pressed); };
  mount_ = round_button(*row, 2.0f * step, SMALL_BUTTON, "Reiten", "M", {0.55f, 0.4f, 0.25f});
  mount_->pressed = [this] { fire(mount_pressed); };
  fly_ = round_button(*row, 3.0f * step, SMALL_BUTTON, "Fliegen", "V", {0.2f, 0.45f, 0.65f});
  fly_->pressed = [this] { fire(fly_pressed); };
  potion_ = round_button(*row, 4.0f * step, SMALL_BUTTON, "Trank", "R", {0.3f, 0.6f, 0.45f});
  potion_->pressed = [this] { fire(potion_pressed); };
  potion_->cooldown_total = float(GameData::POTION_COOLDOWN);
  interact_->hide();
  mount_->hide();
  fly_->hide();

  lever_ = root_->add<TouchControls::AltLever>();
  lever_->set_min_size({130.0f, 300.0f});
  lever_->place(Preset::BottomRight, {-40.0f, -12.0f});
  lever_->hide();

  // The top row, from right to left beside the minimap.
  auto* top = root_->add<ui::Widget>("top_buttons");
  top->mouse_filter = ui::MouseFilter::Ignore;
  const float tstep = TOP_BUTTON + 6.0f;
  top->set_min_size({5.0f * tstep, TOP_BUTTON});
  top->place(Preset::TopRight, {-(EDGE + MINIMAP_W + 6.0f), EDGE + 4.0f});
  struct TopDef {
    const char* label;
    const char* hint;
    Color color;
  };
  // The order matters: the handlers assigned below go by index, and refresh_hints rewrites the
  // hint of entry 0.
  static constexpr TopDef TOP[] = {{"Tasche", "Sel", {0.45f, 0.32f, 0.18f}},
                                   {"Optionen", "", {0.3f, 0.27f, 0.24f}},
                                   {"Bestiar", "", {0.4f, 0.3f, 0.2f}},
                                   {"Quests", "", {0.45f, 0.35f, 0.15f}},
                                   {"Charakter", "C", {0.42f, 0.24f, 0.16f}}};
  for (size_t i = 0; i < top_.size(); ++i) {
    // Counts from the right, with 6 added so that the first button ends flush with the row: at i =
    // 0 its right edge is 4 * tstep + 6 + TOP_BUTTON = 5 * tstep.
    const float x = 5.0f * tstep - float(i + 1) * tstep + 6.0f;
    top_[i] = round_button(*top, x, TOP_BUTTON, TOP[i].label, TOP[i].hint, TOP[i].color);
  }
  top_[0]->pressed = [this] { toggle_inventory(); };
  top_[1]->pressed = [this] { show_options(!options_->visible()); };
  top_[2]->pressed = [this] { toggle_panel("bestiary"); };
  top_[3]->pressed = [this] { toggle_questlog(); };
  top_[4]->pressed = [this] { toggle_character(); };

  xp_bar_ = make_bar(*root_, XP_COLOR, 8.0f);
  xp_bar_->keep_picture = true;
  xp_bar_->set_name("xp_bar");
  xp_bar_->place(ui::Preset::BottomWide, {0.0f, 0.0f}, 0.0f);
  // Anchors top and bottom edges to the screen's bottom and the other two to its sides; the
  // offsets then cut an 8 unit strip inset by EDGE.
  xp_bar_->set_anchors(0.0f, 1.0f, 1.0f, 1.0f);
  xp_bar_->set_offsets(EDGE, -EDGE - 8.0f, -EDGE, -EDGE);
  xp_bar_->max_value = 1.0f;
  xp_bar_->value = 0.0f;

  fps_ = root_->add<ui::Label>("0 FPS", "fps");
  fps_->font_size = 12.0f;
  fps_->outline = 3.0f;
  fps_->color = Color(0.85f, 0.85f, 0.8f);
  fps_->place(ui::Preset::BottomLeft, {EDGE, -EDGE - 12.0f});
}

// Each callback holds game by reference, so the Game must outlive every press the Hud can still
// report. A second call replaces the lot.
void Hud::connect(Game& game) {
  skill_pressed = [&game](int slot) { game.skill_pressed(slot); };
  interact_pressed = [&game] { game.interact_pressed(); };
  target_pressed = [&game] { game.target_pressed(); };
  respawn_pressed = [&game] { game.respawn_pressed(); };
  potion_pressed = [&game] { game.potion_pressed(); };
  mount_pressed = [&game] { game.mount_pressed(); };
  fly_pressed = [&game] { game.fly_pressed(); };
  chat_sent = [&game](const std::string& text) { game.chat_sent(text); };
  invite_player = [&game](const std::string& name) { game.invite_player(name); };
  party_answer = [&game](bool yes) { game.party_answer(yes); };
  loot_filter_changed = [&game](bool on) { game.set_loot_rare_only(on); };
}

// Hiding also closes the windows and drops a half-typed chat line, so the next show(true) does not
// bring them back.
void Hud::show(bool on) {
  root_->set_visible(on);
  if (on) return;
  for (ui::Widget* w : windows_) w->hide();
  close_chat();
}

bool Hud::shown() const {
  return root_->visible();
}

// An open chat input counts as a dialog, which is why toggle_panel will not open a panel over it.
bool Hud::dialog_open() const {
  if (chat_input_->visible()) return true;
  for (ui::Widget* w : windows_)
    if (w->visible()) return true;
  return false;
}

// The field's own flag can stay set while a parent is hidden, so visibility is asked for the whole
// tree.
bool Hud::typing() const {
  return chat_input_->visible_in_tree() && chat_input_->has_focus();
}

// ---- per frame ----

void Hud::place_target_frame() {
  // "Top centre" meets the top row of buttons on a screen of 1280 units: the frame then moves
  // left, between the player frame and the row.
  const float w = root_->size().x;
  const float row_left = w - (EDGE + MINIMAP_W + 6.0f) - 5.0f * (TOP_BUTTON + 6.0f);
  const float centred = std::round((w - UnitFrame::WIDTH) * 0.5f);
  // Picks the centre unless the button row is in the way. The outer max wins on a narrow screen,
  // so the frame would sooner meet the row than cover the player frame.
  const float x = std::max(EDGE + UnitFrame::WIDTH + EDGE,
                           std::min(centred, row_left - EDGE - UnitFrame::WIDTH));
  if (target_frame_->rect().x != x)
    target_frame_->set_rect(Rect(x, EDGE, UnitFrame::WIDTH, UnitFrame::HEIGHT));
}

void Hud::tick(float dt) {
  fit_windows();
  place_target_frame();
  toast_left_ = std::max(0.0f, toast_left_ - dt);
  toast_label_->set_visible(toast_left_ > 0.0f && !toast_.empty());
  fps_time_ += dt;
  ++fps_frames_;
  // The rate is averaged over at least half a second to keep the label readable: 30 frames in 0.5
  // s show as 60 FPS.
  if (fps_time_ >= 0.5f) {
    fps_->set_text(std::to_string(int(std::lround(float(fps_frames_) / fps_time_))) + " FPS");
    fps_time_ = 0.0f;
    fps_frames_ = 0;
  }
  for (FloatText& f : floats_) f.age += dt;
  std::erase_if(floats_, [](const FloatText& f) { return f.age >= FLOAT_LIFE; });
}

// Runs every tick, since a window's content, and with it its height, may change while it is open.
// Without a Ui it assumes 1280 by 720.
void Hud::fit_windows() {
  Ui* ui = ui_root_.ui();
  const glm::vec2 screen = ui ? ui->size() : glm::vec2(1280.0f, 720.0f);
  for (ui::Widget* w : windows_) {
    if (!w->visible()) continue;
    const float width = std::max(w->custom_min_size().x, w->min_size().x);
    const float height = w->height_for_width(width);
    const auto [s, top] = fit(height, window_top_[w], screen.y);
    // The rect keeps its unscaled size and the scale shrinks it from the top left corner, so
    // centring uses width * s: 600 at scale 0.5 on 1280 starts at 490.
    w->scale = s;
    w->pivot = {0.0f, 0.0f};
    w->set_rect(Rect(std::round((screen.x - width * s) * 0.5f), std::round(top), width, height));
  }
}

// ---- notices, chat ----

void Hud::toast(const std::string& text, const Color& color) {
  // A new notice replaces the current one and restarts its time; nothing is queued.
  toast_ = text;
  toast_left_ = TOAST_TIME;
  toast_label_->set_text(text);
  toast_label_->color = color;
  toast_label_->show();
  log_line("[hud] %s", text.c_str());
}

bool Hud::toast_shown() const {
  return toast_label_->visible() && toast_left_ > 0.0f;
}

void Hud::add_chat(const std::string& from, const std::string& text, bool party) {
  // An empty last paragraph is filled rather than followed, so the log does not open with a blank
  // line. back() relies on at least one paragraph being there.
  if (!chat_log_->paragraphs().back().spans.empty()) chat_log_->newline();
  if (from.empty()) {
    chat_log_->push_color(CHAT_SYSTEM);
    chat_log_->add_text(text);
    chat_log_->pop();
  } else {
    chat_log_->push_color(chat_color(from, party));
    chat_log_->add_text("[" + from + "] ");
    chat_log_->pop();
    chat_log_->add_text(text);
  }
  // Scrolled back, the view stays on the lines being read while new ones arrive below.
  if (chat_log_->scroll_back > 0) {
    // Counts the wrapped lines of the newest paragraph from the end and scrolls back by as many: a
    // message that wraps to 3 lines moves the view by 3. Counting messages instead would let the
    // text drift.
    const auto& lines = chat_log_->layout_lines(chat_log_->size().x);
    int added = 0;
    for (auto it = lines.rbegin(); it != lines.rend() && it->paragraph == lines.back().paragraph;
         ++it)
      ++added;
    scroll_chat(added);
  }
}

int Hud::chat_page() const {
  // One line of the old page stays in view as the thread to follow.
  const auto [first, last] = chat_log_->visible_range(chat_log_->size());
  return std::max(1, int(last - first) - 2);
}

bool Hud::scroll_chat(int lines) {
  // Positive lines go back to older text, negative ones toward the newest. The stored offset is
  // capped first because the reachable maximum may have shrunk with the layout.
  const size_t most = chat_log_->max_scroll_back(chat_log_->size());
  const size_t was = std::min(chat_log_->scroll_back, most);
  const int64_t want = std::clamp<int64_t>(int64_t(was) + lines, 0, int64_t(most));
  chat_log_->scroll_back = size_t(want);
  // Scrolled back, the log's last row is the marker's: the log gives up its oldest line.
  const bool back = want > 0;
  if (back != chat_more_->visible()) {
    chat_more_->set_visible(back);
    Rect r = chat_log_->rect();
    r.h = back ? CHAT_H - CHAT_MARK_H : CHAT_H;
    chat_log_->set_rect(r);
  }
  return size_t(want) != was;
}

// False means the wheel was not for the chat: no movement, HUD hidden, pointer elsewhere or
// nothing to scroll. Over a scrollable log it returns true even at either end.
bool Hud::chat_wheel(glm::vec2 window_point, float steps) {
  const Ui* ui = chat_log_->ui();
  if (steps == 0.0f || !ui || !root_->visible() ||
      !chat_log_->global_rect().contains(ui->to_ui(window_point)))
    return false;
  if (chat_log_->max_scroll_back(chat_log_->size()) == 0) return false;
  scroll_chat(int(std::lround(steps * float(CHAT_WHEEL_LINES))));
  return true;
}

void Hud::page_chat(int direction, bool wrap) {
  // The pad's one button pages back and, at the oldest line, returns to the newest.
  if (!scroll_chat(direction * chat_page()) && wrap && direction > 0)
    scroll_chat(-int(chat_log_->scroll_back));
}

size_t Hud::chat_scroll() const {
  return std::min(chat_log_->scroll_back, chat_log_->max_scroll_back(chat_log_->size()));
}

void Hud::open_chat() {
  chat_input_->show();
  chat_input_->set_text("");
  chat_input_->grab_focus();
}

void Hud::close_chat() {
  chat_input_->set_text("");
  // Focus is given up before hiding so that the hidden field is not left holding it.
  if (chat_input_->has_focus()) chat_input_->release_focus();
  chat_input_->hide();
}

void Hud::submit_chat(const std::string& text) {
  // Copied before close_chat, which clears the field that text may refer to.
  const std::string line = trimmed(text);
  close_chat();
  // A line of one's own answers what is newest.
  if (!line.empty()) scroll_chat(-int(chat_log_->scroll_back));
  if (!line.empty() && chat_sent) chat_sent(line);
}

// ---- own state ----

void Hud::update_self(const json& me, const std::string& name, const std::vector<int>& mp) {
  std::string cls(view_.my_class());
  const GameData::HeroClass* c = GameData::find_class(cls);
  // An unknown class is shown as a warrior; the K below covers the case of that lookup failing
  // too.
  if (!c) {
    cls = "warrior";
    c = GameData::find_class(cls);
  }
  player_->ring_tint = HudWidgets::class_color(cls);
  player_->emblem = c ? std::string(c->name.substr(0, 1)) : "K";
  player_->icon_key = cls;
  player_->set_values(name, int(get_int(me, OwnKey::level, 1)), int(get_int(me, OwnKey::hp)),
                      int(get_int(me, OwnKey::maxhp, 1)), int(get_int(me, OwnKey::mp)),
                      int(get_int(me, OwnKey::maxmp, 1)));

  // At least 1, so the bar's fraction has no zero to divide by.
  xp_bar_->max_value = float(std::max<int64_t>(1, get_int(me, OwnKey::xp_needed, 1)));
  xp_bar_->value = float(get_int(me, OwnKey::xp));

  const json& cds = get_field(me, OwnKey::cooldowns);
  const int64_t mana = get_int(me, OwnKey::mp);
  // Slots past the bar are left alone, and slots missing from the cooldown list keep the value
  // they have.
  for (size_t i = 0; i < skills_.size() && i < bar_size_; ++i) {
    TouchControls::SkillButton* b = skills_[i];
    if (cds.is_array() && i < cds.size()) {
      // Between snapshots the buttons count down by themselves.
      const float cd = float(to_real(cds[i]));
      // Small differences are ignored, or snapshots would jerk the running countdown back and
      // forth.
      if (std::abs(b->cooldown - cd) > COOLDOWN_SLACK) b->cooldown = cd;
    }
    b->usable = i >= mp.size() || mana >= mp[i];
  }
  const int64_t pots = get_int(me, OwnKey::potions);
  potion_->label = "Trank " + std::to_string(pots);
  potion_->usable = pots > 0;
  const float potcd = float(get_real(me, OwnKey::potion_cooldown));
  if (std::abs(potion_->cooldown - potcd) > COOLDOWN_SLACK) potion_->cooldown = potcd;

  refresh_tracker(me);

  const bool dead = get_bool(me, OwnKey::dead);
  // The button's text depends on the zone the hero lies in, so it is refreshed as long as the hero
  // is dead.
  if (dead) {
    const Vec2 at{get_real(me, OwnKey::x), get_real(me, OwnKey::z)};
    respawn_->set_text(respawn_text(WorldLayout::zone_of(at)));
  }
  if (dead != death_->visible()) death_->set_visible(dead);

  // A non-empty party_preview takes the place of the snapshot's party.
  party_->set_rows(!party_preview.empty() ? party_preview : get_field(me, OwnKey::party));
}

void Hud::refresh_tracker(const json& me) {
  const std::vector<Line> lines = tracker_lines(me, get_field(view_.inventory(), EventKey::daily));
  // The rich text is laid out again only when its words change.
  std::string key;
  // Colours are left out of the key. tracker_lines changes a colour along with the words, and a
  // new line must do likewise to be redrawn.
  for (const Line& l : lines) {
    key += l.text;
    for (const auto& m : l.more) key += m.first;
    key += '\n';
  }
  if (key == tracker_key_) return;
  tracker_key_ = key;
  fill_text(*tracker_text_, lines);
  tracker_->set_visible(!lines.empty());
}

// Pops mirror the pushes, bold inside colour, so no style runs on into the next line. The extra
// spans of a line follow without a break: the giver's name in gold, then the white sentence.
void Hud::fill_text(ui::RichText& text, const std::vector<Line>& lines) {
  text.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (i) text.newline();
    text.push_color(l.color);
    if (l.bold) text.push_bold();
    text.add_text(l.text);
    if (l.bold) text.pop();
    text.pop();
    for (const auto& [more, color] : l.more) {
      text.push_color(color);
      text.add_text(more);
      text.pop();
    }
  }
}

void Hud::set_target(const TargetInfo* info) {
  if (!info) {
    target_frame_->hide();
    return;
  }
  target_frame_->emblem = info->name.substr(0, 1);
  target_frame_->icon_key = info->hero ? info->icon : HudWidgets::mob_icon(info->icon);
  target_frame_->set_values(info->name, info->level, info->hp, info->max_hp, -1, 1);
  target_frame_->show();
}

void Hud::set_skills(const std::vector<std::string_view>& bar) {
  // Skills beyond the number of buttons are dropped; set_flying later uses this count to bring the
  // buttons back.
  bar_size_ = std::min(bar.size(), skills_.size());
  for (size_t i = 0; i < skills_.size(); ++i) {
    TouchControls::SkillButton* b = skills_[i];
    const GameData::Skill* s = i < bar.size() ? GameData::find_skill(bar[i]) : nullptr;
    // A key without a skill hides its button. While flying all stay hidden, but those with a skill
    // still receive their label and colour.
    b->set_visible(s && !flying_);
    if (!s) continue;
    b->label = std::string(s->name);
    b->cooldown_total = float(s->cd);
    b->color = skill_color(s->key);
  }
  refresh_hints();
}

void Hud::set_flying(bool on) {
  // The lever's visibility doubles as the record of the last state, which makes a repeated call a
  // no-op.
  if (on == lever_->visible()) return;
  flying_ = on;
  lever_->set_visible(on);
  for (size_t i = 0; i < skills_.size(); ++i) skills_[i]->set_visible(!on && i < bar_size_);
}

void Hud::set_fly_button(bool shown, const std::string& label) {
  fly_->set_visible(shown);
  fly_->label = label;
}

void Hud::set_mount_button(bool shown) {
  mount_->set_visible(shown);
}

void Hud::set_interact(bool shown, const std::string& label) {
  interact_->set_visible(shown);
  interact_->label = label;
}

void Hud::set_pad_hints(bool pad) {
  pad_ = pad;
  refresh_hints();
}

void Hud::refresh_hints() {
  static constexpr const char* KEYS[] = {"1", "2", "3", "4", "5"};
  // KEYS has five entries, so a larger SKILL_BUTTONS needs more of them, and PAD_HINTS must keep
  // pace.
  for (size_t i = 0; i < skills_.size(); ++i) skills_[i]->hint = pad_ ? PAD_HINTS[i] : KEYS[i];
  target_->hint = pad_ ? "LB" : "Tab";
  interact_->hint = pad_ ? "↓" : "F";
  potion_->hint = pad_ ? "↑" : "R";
  top_[0]->hint = pad_ ? "Sel" : "I";
}

void Hud::set_joystick_shown(bool shown) {
  stick_->set_visible(shown);
}

// A hidden stick reads as centred, so a value left over from before it was hidden cannot steer.
glm::vec2 Hud::joystick() const {
  return stick_->visible_in_tree() ? stick_->value : glm::vec2(0.0f);
}

// Zero while hidden, for the same reason as the stick.
float Hud::alt_lever() const {
  return lever_->visible_in_tree() ? lever_->value : 0.0f;
}

// ---- panels ----

void Hud::add_panel(const std::string& key, ui::Widget* panel) {
  panels_[key] = panel;
  windows_.push_back(panel);
  // -1 asks fit for vertical centring; without this entry fit_windows would read 0 and push the
  // window to the top edge.
  window_top_[panel] = -1.0f;
}

ui::Widget* Hud::panel(const std::string& key) const {
  auto it = panels_.find(key);
  return it == panels_.end() ? nullptr : it->second;
}

// Returns whether the key is known, not whether the panel is open now: with the bestiary showing,
// a press for the inventory changes nothing and still returns true.
bool Hud::toggle_panel(const std::string& key) {
  auto it = panels_.find(key);
  if (it == panels_.end()) return false;
  if (it->second->visible()) {
    it->second->hide();
  } else if (!dialog_open()) {
    it->second->show();
  }
  return true;
}

void Hud::toggle_questlog() {
  toggle_panel("questlog");
}

void Hud::toggle_character() {
  toggle_panel("character");
}

void Hud::toggle_inventory() {
  toggle_panel("inventory");
}

bool Hud::character_open() const {
  auto it = panels_.find("character");
  return it != panels_.end() && it->second->visible();
}

bool Hud::inventory_open() const {
  auto it = panels_.find("inventory");
  return it != panels_.end() && it->second->visible();
}

void Hud::close_stash() {
  auto it = panels_.find("stash");
  if (it != panels_.end()) it->second->hide();
}

void Hud::update_character(const json& me, const json& cards, const json& gear) {
  if (character_state) character_state(me, cards, gear);
}

std::string Hud::describe() const {
  // Line breaks become a literal backslash and n, keeping the whole report on one line.
  auto quoted = [](const std::string& t) {
    std::string out = "\"";
    for (char ch : t) out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
    return out + "\"";
  };
  std::string out = "windows";
  bool any = false;
  for (const ui::Widget* w : windows_)
    if (w->visible()) {
      out += " " + w->name();
      any = true;
    }
  if (!any) out += " none";
  if (dialog_->visible())
    out += " dialog " + quoted(dialog_title_->text()) + " " + quoted(dialog_text_->text());
  // The tracker's text is reported as empty when it is hidden, so the field is present in every
  // report; dialog and toast appear when shown.
  out += " tracker " + quoted(tracker_->visible() ? tracker_text_->plain_text() : "");
  if (toast_shown()) out += " toast " + quoted(toast_);
  return out;
}

// ---- figures ----

const Avatar* Hud::hero_figure(int64_t pid) const {
  return view_.hero_figure(pid);
}

const Avatar* Hud::mob_figure(int64_t id) const {
  return view_.monster_figure(id);
}

}  // namespace wz
