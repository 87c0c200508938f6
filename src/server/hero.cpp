/*
 * Converts parts of a hero between stored JSON and plain members, and answers buff, cooldown and
 * skill-bar lookups. Looks and task books are read field by field, so a damaged record still gives
 * a usable value, and task_json writes the shape that task_book reads. A buff or skill without an
 * entry gives 0.
 */
#include "server/hero.h"

#include <algorithm>

#include "rules/game_data.h"
#include "server/events.h"

namespace wz {

Look clean_look(const json& look) {
  Look out;
  if (!look.is_object()) return out;
  const json& cape = get_field(look, "cape");
  // Clamped as a 64-bit value before narrowing, so a huge stored number becomes 7 and not a
  // wrapped int.
  if (cape.is_number()) out.cape = int(std::clamp<int64_t>(to_int(cape, 0), 0, CAPE_MAX));
  const json& helm = get_field(look, "helm");
  if (helm.is_boolean())
    out.helm = helm.get<bool>();
  else if (helm.is_number())
    out.helm = to_int(helm, 1) != 0;
  return out;
}

json look_json(const Look& look) {
  return json{{"cape", look.cape}, {"helm", look.helm}};
}

double Hero::buff_until(const std::string& key) const {
  auto it = buffs.find(key);
  return it == buffs.end() ? 0.0 : it->second;
}

double Hero::cooldown_until(const std::string& skill) const {
  auto it = cds.find(skill);
  return it == cds.end() ? 0.0 : it->second;
}

std::vector<std::string_view> Hero::skill_bar() const {
  // Most heroes swap nothing: no record of swaps to build for them.
  if (swaps.empty()) return GameData::skill_bar(cls, sec);
  return GameData::skill_bar(cls, sec, swaps_json(*this));
}

TaskBook task_book(const json& record, const char* key_field) {
  TaskBook book;
  if (!record.is_object()) return book;
  book.key = get_text(record, key_field);
  book.bonus = get_bool(record, "bonus");
  const json& tasks = get_field(record, "tasks");
  if (tasks.is_array())
    for (const json& t : tasks) {
      TaskEntry e;
      // A missing number becomes NO_INDEX, which task_json leaves out again, so the gap survives a
      // load and save.
      e.i = get_int(t, "i", TaskEntry::NO_INDEX);
      e.need = get_int(t, "need", 0);
      e.prog = get_int(t, "prog", 0);
      e.done = get_bool(t, "done");
      book.tasks.push_back(e);
    }
  return book;
}

json task_json(const TaskBook& book, const char* key_field) {
  // A book with no key, tasks or bonus is written as {}, which task_book reads back as the same
  // empty book.
  if (book.key.empty() && book.tasks.empty() && !book.bonus) return json::object();
  json tasks = json::array();
  for (const TaskEntry& e : book.tasks) {
    json t = {{"need", e.need}, {"prog", e.prog}, {"done", e.done}};
    if (e.i != TaskEntry::NO_INDEX) t["i"] = e.i;
    tasks.push_back(std::move(t));
  }
  return json{{key_field, book.key}, {"tasks", std::move(tasks)}, {"bonus", book.bonus}};
}

}  // namespace wz
