/*
 * Turns stable, house and trainer events into one Offer each and shows it in a shared window. The
 * static rule functions build an Offer without touching widgets; the open_ methods all end in
 * show_offer(), which stores it in offer_, fills the labels, rebuilds the choice grid and places
 * the focus. A press runs through pick(), which sends the command and closes the window. connect()
 * supplies the sender and the Game from which the trainer handler reads the hero's classes.
 */
#include "client/panels/stable_panel.h"

#include <algorithm>

#include "client/event_bus.h"
#include "client/game.h"
#include "client/hud/hud.h"
#include "client/panels/panel_kit.h"
#include "engine/ui.h"
#include "engine/ui_box.h"
#include "engine/ui_button.h"
#include "engine/ui_grid.h"
#include "engine/ui_label.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"

namespace wz {

namespace {

using PanelKit::format;
using PanelKit::TEXT;

// Neither command carries a price; the price in an offer only feeds the texts and the enabled
// state of the button.
constexpr const char* HORSE_COMMAND = "/reittier kaufen";
constexpr const char* HOUSE_COMMAND = "/haus kaufen";

// Empty when the gold suffices, so callers can append it unconditionally. A price of 500 with 420
// gold gives an extra line naming 80 missing gold.
std::string missing_gold(int64_t price, int64_t gold) {
  if (gold >= price) return "";
  return format("\nDir fehlen noch %lld Gold.", static_cast<long long>(price - gold));
}

std::string buy_label(int64_t price) {
  return format("Kaufen (%lld Gold)", static_cast<long long>(price));
}

// An unknown key is returned as it is, so the label still shows something when the lookup finds no
// skill.
std::string skill_name(std::string_view key) {
  const GameData::Skill* s = GameData::find_skill(key);
  return std::string(s ? s->name : key);
}

}  // namespace

StablePanel::StablePanel() : PanelWindow("stable_panel", WIDTH, 12.0f) {
  ui::VBox* box = content();
  title_ = PanelKit::text_label(*box, "", 22.0f, Hud::GOLD);
  text_ = PanelKit::text_label(*box, "", 15.0f, TEXT);
  grid_ = box->add<ui::Grid>(CHOICE_COLUMNS, 8.0f, 8.0f);
  ui::HBox* row = button_row();
  main_ = row->add<ui::Button>("", "stable_main");
  main_->set_min_size({220.0f, 40.0f});
  // Reads offer_ at the time of the press, so this one handler serves each later offer without
  // being set again.
  main_->on_pressed = [this] { pick(offer_.command); };
  close_ = close_button_in(*row, "stable_close");
  hide();
}

void StablePanel::subscribe(EventBus& bus) {
  using E = EventType;
  namespace k = EventKey;
  bus.on<E::stable>([this](auto e) {
    open_horse(e.boolean(k::owned), e.integer(k::price, GameData::MOUNT_PRICE), e.integer(k::gold),
               e.boolean(k::level_ok));
  });
  bus.on<E::house>([this](auto e) {
    open_house(e.integer(k::price, GameData::HOME_PRICE), e.integer(k::gold),
               e.boolean(k::level_ok));
  });
  // game_ is read when the event arrives, so connect() may come after subscribe(). Without a game
  // the dialog is built for a warrior with no secondary class.
  bus.on<E::trainer>([this](auto e) {
    open_trainer(e.record(), game_ ? std::string_view(game_->my_cls) : "warrior",
                 game_ ? std::string_view(game_->my_sec) : "");
  });
  // A new skill closes the dialog; the fresh offer that follows opens it with the places.
  bus.on<E::learned>([this](auto) { close(); });
}

// Both the pointer and the reference in the lambda refer to the caller's game, which must live as
// long as this panel can receive events or presses.
void StablePanel::connect(Game& game) {
  game_ = &game;
  send = [&game](const std::string& command) { game.stable_requested(command); };
}

void StablePanel::open_horse(bool owned, int64_t price, int64_t gold, bool level_ok) {
  show_offer(horse_offer(owned, price, gold, level_ok));
}

void StablePanel::open_house(int64_t price, int64_t gold, bool level_ok) {
  show_offer(house_offer(price, gold, level_ok));
}

// For callers with their own wording. An empty label hides the main button, and the choice list is
// always empty here.
void StablePanel::open_offer(const std::string& title, const std::string& text,
                             const std::string& label, const std::string& command, bool enabled) {
  show_offer({title, text, label, command, enabled, {}});
}

// Label and command stay empty, so the main button disappears and the focus can only go to a
// choice or to closing.
void StablePanel::open_choices(const std::string& title, const std::string& text,
                               const std::vector<Choice>& choices) {
  show_offer({title, text, "", "", false, choices});
}

void StablePanel::open_trainer(const json& e, std::string_view cls, std::string_view sec) {
  show_offer(trainer_offer(e, cls, sec));
}

// The offer is moved into offer_ before a widget reads it, so the labels, the main button's
// handler and command() all work from the same data.
void StablePanel::show_offer(Offer offer) {
  offer_ = std::move(offer);
  title_->set_text(offer_.title);
  text_->set_text(offer_.text);
  main_->set_visible(!offer_.label.empty());
  main_->set_text(offer_.label);
  main_->set_disabled(!offer_.enabled);
  // The choices of the previous opening go first; the focus must not stay on one of them.
  if (Ui* u = ui(); u && grid_->is_ancestor_of(u->focus())) u->clear_focus();
  // choice_buttons_ holds plain pointers to the grid's children, so both are emptied together; old
  // entries would otherwise point to removed buttons.
  grid_->clear_children();
  choice_buttons_.clear();
  ui::Button* first_enabled = nullptr;
  for (const Choice& c : offer_.choices) {
    auto* b = grid_->add<ui::Button>(c.label);
    b->expand_h = true;
    b->font_size = 15.0f;
    b->set_min_size({CHOICE_WIDTH, 44.0f});
    b->set_disabled(!c.enabled);
    // Each button keeps its own copy of the command, because c refers into offer_.choices, which
    // the next offer replaces.
    const std::string command = c.command;
    b->on_pressed = [this, command] { pick(command); };
    if (c.enabled && !first_enabled) first_enabled = b;
    choice_buttons_.push_back(b);
  }
  grid_->set_visible(!choice_buttons_.empty());
  open();
  // The focus prefers an enabled main button, then the first enabled choice, then closing. An
  // owned horse has neither label nor choices, so it ends on the close button.
  if (main_->visible() && offer_.enabled)
    main_->grab_focus();
  else if (first_enabled)
    first_enabled->grab_focus();
  else
    close_->grab_focus();
}

// An empty command does nothing and leaves the window open. Otherwise the command goes out before
// the window closes; with no sender set, the window just closes.
void StablePanel::pick(const std::string& command) {
  if (command.empty()) return;
  if (send) send(command);
  close();
}

// ---- rules ----

StablePanel::Offer StablePanel::horse_offer(bool owned, int64_t price, int64_t gold,
                                            bool level_ok) {
  Offer o;
  o.title = std::string(GameData::STABLE_NAME);
  o.command = HORSE_COMMAND;
  const std::string name(GameData::MOUNT_NAME);
  // Returning here leaves label empty and enabled false, which makes show_offer() hide the buy
  // button although a command is set.
  if (owned) {
    o.text = format(
        "Dein %s steht gut im Futter. Ruf es mit dem Knopf \"Reiten\" (Taste M), wann immer du "
        "außerhalb eines Kampfs unterwegs bist.",
        name.c_str());
    return o;
  }
  o.label = buy_label(price);
  // Level and gold must both suffice, but the text names the level first: a hero below the minimum
  // level is not told about missing gold.
  o.enabled = level_ok && gold >= price;
  if (!level_ok) {
    o.text = format(
        "Ein %s vertraue ich nur erfahrenen Helden an. Komm wieder, wenn du Stufe %d "
        "erreicht hast.",
        name.c_str(), GameData::MOUNT_MIN_LEVEL);
  } else {
    o.text = format(
                 "Ein ausdauerndes %s für %lld Gold. Beritten bist du deutlich schneller "
                 "unterwegs. Wer angreift oder getroffen wird, springt ab, und in Dungeons "
                 "bleibt es draußen.",
                 name.c_str(), static_cast<long long>(price)) +
             missing_gold(price, gold);
  }
  return o;
}

// Works like horse_offer() but has no owned case, so the buy button is always shown and merely
// disabled when level or gold falls short.
StablePanel::Offer StablePanel::house_offer(int64_t price, int64_t gold, bool level_ok) {
  Offer o;
  o.title = "Haus zu verkaufen";
  o.command = HOUSE_COMMAND;
  o.label = buy_label(price);
  o.enabled = level_ok && gold >= price;
  if (!level_ok) {
    o.text = format("Die Ortsvorsteherin verkauft dieses Haus nur an Helden ab Stufe %d.",
                    GameData::HOME_MIN_LEVEL);
  } else {
    o.text = format(
                 "Ein kleines Haus mit Kamin, Bett und Tisch, deine eigene %s für %lld Gold. "
                 "Nur du kannst sie betreten.",
                 std::string(GameData::HOME_NAME).c_str(), static_cast<long long>(price)) +
             missing_gold(price, gold);
  }
  return o;
}

// Builds the dialog in two parts: the skill on offer, if the event names a known one, then a
// paragraph with choices for each learned skill that is a trainer skill of this class. Both parts
// can appear together; the farewell text is used only when neither produced a paragraph.
StablePanel::Offer StablePanel::trainer_offer(const json& e, std::string_view cls,
                                              std::string_view sec) {
  Offer o;
  o.title = std::string(GameData::TRAINER_NAME);
  std::vector<std::string> paragraphs;
  const GameData::HeroClass* hero_class = GameData::find_class(cls);
  const std::string class_name(hero_class ? hero_class->name : cls);

  namespace k = EventKey;
  const EventOf<EventType::trainer> t(e);
  const std::string skill = t.text(k::skill);
  if (const GameData::Skill* s = GameData::find_skill(skill); s && !skill.empty()) {
    const int64_t lvl = t.integer(k::lvl), price = t.integer(k::price);
    const int64_t level = t.integer(k::level, 1), gold = t.integer(k::gold);
    std::string p = "\"" + std::string(s->name) + "\" (" + class_name + ")\n" +
                    GameData::skill_desc(skill) + "\n";
    // The level is tested before the gold, so a hero lacking both reads only about the level. The
    // choice added below is listed in all three cases but enabled only in the last.
    if (level < lvl)
      p += format("Das bringe ich dir bei, sobald du Stufe %lld erreicht hast.",
                  static_cast<long long>(lvl));
    else if (gold < price)
      p += format("Für %lld Gold zeige ich es dir. Dir fehlen noch %lld Gold.",
                  static_cast<long long>(price), static_cast<long long>(price - gold));
    else
      p += format("Für %lld Gold zeige ich es dir.", static_cast<long long>(price));
    p += " Gelerntes ersetzt eine deiner Fähigkeiten, du entscheidest welche.";
    paragraphs.push_back(std::move(p));
    o.choices.push_back({format("Erlernen (%lld Gold)", static_cast<long long>(price)), "/lernen",
                         level >= lvl && gold >= price});
  }

  // base is the bar without swaps and bar the one with them. The difference matters below: base[i]
  // names the skill that returns when a learned one is taken off place i.
  const std::vector<std::string_view> base = GameData::skill_bar(cls, sec);
  const json& swaps = t.map(k::swaps);
  const std::vector<std::string_view> bar =
      GameData::skill_bar(cls, sec, swaps.is_object() ? swaps : json::object());
  // The loops index both bars with the same i, so the shorter one sets the bound.
  const size_t slots = std::min(base.size(), bar.size());
  const json& learned = t.list(k::learned);
  if (learned.is_array()) {
    for (const json& k : learned) {
      const std::string key = k.is_string() ? k.get<std::string>() : "";
      if (!GameData::is_trainer_skill(cls, key)) continue;
      // Zero means the skill is not on the bar. That works because the search starts at index 1;
      // the first slot is never offered for a swap either.
      size_t place = 0;
      for (size_t i = 1; i < slots; ++i)
        if (bar[i] == key) place = i;
      paragraphs.push_back("\"" + skill_name(key) + "\" " +
                           (place > 0 ? format("liegt auf Platz %zu", place + 1)
                                      : std::string("ist noch nicht auf deiner Leiste")) +
                           ". Tauschen kannst du hier jederzeit.");
      // Offers one choice for each slot from index 1 on. Labels count from one while commands
      // carry the index: i = 2 reads "Platz 3" and sends "/lernen setzen <key> 2". The slot that
      // already holds this skill offers the way back instead.
      for (size_t i = 1; i < slots; ++i) {
        if (bar[i] == key)
          o.choices.push_back({format("Platz %zu: %s zurück", i + 1, skill_name(base[i]).c_str()),
                               format("/lernen zurück %zu", i), true});
        else
          o.choices.push_back({format("Statt %s (Platz %zu)", skill_name(bar[i]).c_str(), i + 1),
                               format("/lernen setzen %s %zu", key.c_str(), i), true});
      }
    }
  }
  if (paragraphs.empty())
    paragraphs.push_back(
        "Ich habe dir alles beigebracht, was ich weiß. Wenn die Welt größer wird, lerne ich "
        "selbst wieder dazu.");
  for (size_t i = 0; i < paragraphs.size(); ++i) o.text += (i ? "\n\n" : "") + paragraphs[i];
  return o;
}

}  // namespace wz
