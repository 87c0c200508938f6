/*
 * Turns the hero's own record and the two stored task summaries into one list of styled lines and
 * writes it into a scrolling text. An `inv` event stores the summaries through set_daily() and
 * rebuilds the text only while the panel shows; opening it rebuilds too, so a hidden panel may
 * hold old text without harm. The hero's record is not stored but fetched through `own` at each
 * rebuild. lines() does all the composing from its arguments and the static quest tables, without
 * touching a widget.
 */
#include "client/panels/quest_log_panel.h"

#include "client/event_bus.h"
#include "client/game.h"
#include "client/panels/panel_kit.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_label.h"
#include "engine/ui_rich_text.h"
#include "engine/ui_scroll.h"
#include "rules/game_data.h"

namespace wz {

namespace {

using PanelKit::format;
using Line = Hud::Line;

// The blank line goes before a heading and not after a section, so the text neither starts nor
// ends with one.
void heading(std::vector<Line>& out, const char* text) {
  if (!out.empty()) out.push_back({"", colors::WHITE, false, {}});
  out.push_back({text, Hud::GOLD, true, {}});
}

// The rows of a task summary; false when it has none.
bool task_rows(std::vector<Line>& out, const json& summary) {
  // Only a missing or empty task array counts as none. A malformed row is skipped below but does
  // not change the result.
  const json& tasks = get_field(summary, "tasks");
  if (!tasks.is_array() || tasks.empty()) return false;
  for (const json& row : tasks) {
    // A row is text, amount done, amount needed and a done flag, in that order: ["Wölfe", 2, 5,
    // false] becomes a white "• Wölfe  (2/5)". The tick follows the flag, not a comparison of the
    // two amounts.
    if (!row.is_array() || row.size() < 4) continue;
    const bool done = to_bool(row[3]);
    const std::string text = row[0].is_string() ? row[0].get<std::string>() : "";
    out.push_back(
        {format("%s %s  (%lld/%lld)", done ? "\u2714" : "\u2022", text.c_str(),
                static_cast<long long>(to_int(row[1])), static_cast<long long>(to_int(row[2]))),
         done ? QuestLogPanel::DONE : colors::WHITE,
         false,
         {}});
  }
  return true;
}

// The grey note under a board's rows: the reward per task, the bonus for all and when new
// tasks come.
Line reward_note(const json& summary, const char* bonus, const char* renewed) {
  return {format("Je Aufgabe %lld Gold und %lld Erfahrung, alle drei: %s%s. Neue Aufgaben %s.",
                 static_cast<long long>(get_int(summary, "gold")),
                 static_cast<long long>(get_int(summary, "xp")), bonus,
                 get_bool(summary, "bonus") ? " (erhalten)" : "", renewed),
          QuestLogPanel::NOTE,
          false,
          {}};
}

}  // namespace

QuestLogPanel::QuestLogPanel() : PanelWindow("questlog_panel", WIDTH, 12.0f) {
  ui::VBox* box = content();
  PanelKit::text_label(*box, "Questbuch", 22.0f, Hud::GOLD);
  scroll_ = box->add<ui::Scroll>("questlog_scroll");
  scroll_->set_min_size({0.0f, TEXT_HEIGHT});
  text_ = scroll_->add<ui::RichText>("questlog_text");
  text_->font_size = 15.0f;
  ui::HBox* row = button_row();
  close_ = close_button_in(*row, "questlog_close");
  // Refreshing comes first so that the scroll position is reset on the new text. Hiding also fires
  // this callback, hence the early return.
  on_visibility_changed = [this] {
    if (!visible()) return;
    refresh();
    scroll_->scroll_to(0.0f);
    close_->grab_focus();
  };
  hide();
}

void QuestLogPanel::subscribe(EventBus& bus) {
  namespace k = EventKey;
  bus.on<EventType::inv>([this](auto e) { set_daily(e.map(k::daily), e.map(k::weekly)); });
}

void QuestLogPanel::connect(Game& game) {
  // The game is captured by reference and must outlive this callback; the record itself is
  // returned as a copy.
  own = [&game] { return game.last_me; };
}

void QuestLogPanel::set_daily(const json& daily, const json& weekly) {
  // Anything but an object is replaced by an empty one, so an event without task data clears the
  // old rows.
  daily_ = daily.is_object() ? daily : json::object();
  weekly_ = weekly.is_object() ? weekly : json::object();
  if (visible()) refresh();
}

void QuestLogPanel::refresh() {
  Hud::fill_text(*text_, lines(own ? own() : json::object(), daily_, weekly_));
}

std::vector<Hud::Line> QuestLogPanel::lines(const json& me, const json& daily, const json& weekly) {
  std::vector<Line> out;
  // `qi` is the position in the quest chain and also the number of finished quests; find_quest()
  // returning null is taken as the end of the story.
  const int64_t qi = get_int(me, "qi", 0);
  heading(out, "Hauptquest");
  const GameData::Quest* q = GameData::find_quest(qi);
  if (!q) {
    out.push_back({"Alle Aufgaben der Geschichte sind erledigt. Neue folgen bald.",
                   colors::WHITE,
                   false,
                   {}});
  } else {
    // The giver's name in the record wins over the one in the quest table, which is only looked up
    // when the record has none.
    std::string giver = get_text(me, "qgiver");
    if (giver.empty())
      if (const GameData::QuestGiver* g = GameData::find_quest_giver(q->giver))
        giver = std::string(g->name);
    out.push_back({std::string(q->title), colors::WHITE, true, {}});
    const json& active = get_field(me, "quest");
    // No active quest at this position means it has not been accepted yet, so the text sends the
    // player to the giver instead of showing progress.
    if (!active.is_object() || active.empty()) {
      out.push_back({"Sprich mit ",
                     colors::WHITE,
                     false,
                     {{giver, Hud::GOLD}, {", um sie anzunehmen.", colors::WHITE}}});
    } else {
      out.push_back({std::string(q->offer), colors::WHITE, false, {}});
      const GameData::MobType* m = GameData::find_mob(get_text(active, "type"));
      // The table's count stands in when the active quest carries no `need`. With 3 of 5 the line
      // stays white; at 5 of 5 or more it turns green and names the giver to return to.
      const int64_t count = get_int(active, "count"), need = get_int(active, "need", q->count);
      const bool reached = count >= need;
      std::string progress =
          format("%s: %lld/%lld", std::string(m ? m->name : get_text(active, "type")).c_str(),
                 static_cast<long long>(count), static_cast<long long>(need));
      if (reached) progress += "  \u2013 zurück zu " + giver;
      out.push_back({progress, reached ? DONE : colors::WHITE, false, {}});
    }
    out.push_back(
        {"Wo: " + (q->where.empty() ? std::string("?") : std::string(q->where)), NOTE, false, {}});
  }

  heading(out, "Tagesaufgaben (Aushang)");
  if (!task_rows(out, daily)) {
    out.push_back(
        {"Schau am Aushang im Dorf oder im Lager Grauwacht vorbei.", colors::WHITE, false, {}});
  } else {
    out.push_back(reward_note(daily, "Bonus-Rune", "ab Mitternacht (UTC)"));
  }

  // Unlike the daily section, which shows a hint when it has no tasks, the weekly one is left out
  // with its heading, so the check must come before heading().
  const json& weekly_tasks = get_field(weekly, "tasks");
  if (weekly_tasks.is_array() && !weekly_tasks.empty()) {
    heading(out, "Wochenaufgaben (Aushang)");
    task_rows(out, weekly);
    out.push_back(reward_note(weekly, "ein seltener Gegenstand", "jeden Montag (UTC)"));
  }

  heading(out, "Erledigt");
  // Clamped to the table, since `qi` may lie past its end and is used as an index below. A `qi` of
  // 3 lists quests 0, 1 and 2; zero or a negative value gives the placeholder line.
  const int64_t done = std::min<int64_t>(qi, int64_t(GameData::QUESTS.size()));
  if (done <= 0)
    out.push_back({"Noch nichts \u2013 das Abenteuer beginnt.", colors::WHITE, false, {}});
  for (int64_t i = 0; i < done; ++i)
    out.push_back(
        {"\u2714 " + std::string(GameData::QUESTS[size_t(i)].title), FINISHED, false, {}});
  return out;
}

}  // namespace wz
