/*
 * Three-way merge of JSON values. merge_value settles the cases where one side left the value
 * alone and sends two objects to merge_objects, which calls merge_value again for keys both sides
 * still hold, with the dotted path grown by one key. Two lists of texts go to merge_texts; any
 * other pair of differing changes is a conflict that mine wins.
 */
#include "core/record_merge.h"

#include <algorithm>

namespace wz {

namespace {

bool all_texts(const json& v) {
  return v.is_array() &&
         std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
}

bool holds(const json& list, const json& v) {
  return list.is_array() && std::find(list.begin(), list.end(), v) != list.end();
}

// With base [a, b], mine [a, c] and theirs [a, b, d] the result is [a, d, c]: b goes because mine
// dropped it, and c follows what theirs holds. Duplicates collapse to one.
json merge_texts(const json& base, const json& mine, const json& theirs) {
  json out = json::array();
  for (const json& t : theirs)
    if (!(holds(base, t) && !holds(mine, t)) && !holds(out, t)) out.push_back(t);
  for (const json& m : mine)
    if (!holds(base, m) && !holds(out, m)) out.push_back(m);
  return out;
}

json merge_value(const json& base, const json& mine, const json& theirs, const std::string& at,
                 std::vector<std::string>* both);

json merge_objects(const json& base, const json& mine, const json& theirs, const std::string& at,
                   std::vector<std::string>* both) {
  json out = theirs;
  auto visit = [&](const std::string& key) {
    const bool in_base = base.contains(key), in_mine = mine.contains(key);
    const bool in_theirs = theirs.contains(key);
    const std::string path = at.empty() ? key : at + "." + key;
    if (in_mine == in_base && (!in_mine || mine[key] == base[key])) return;  // not changed here
    const bool they_changed = in_theirs != in_base || (in_theirs && theirs[key] != base[key]);
    if (!in_mine) {  // removed here
      // If both sides removed the key there is no conflict, and the erase below finds nothing.
      if (they_changed && in_theirs && both) both->push_back(path);
      out.erase(key);
      return;
    }
    if (!in_theirs) {  // removed there, changed or added here
      if (in_base && both) both->push_back(path);
      out[key] = mine[key];
      return;
    }
    // A key added on both sides has no base, so null stands in and two equal additions still merge
    // without a conflict.
    out[key] = merge_value(in_base ? base[key] : json(), mine[key], theirs[key], path, both);
  };
  for (const auto& [key, value] : mine.items()) visit(key);
  // The keys mine removed appear only in base. A key found only in theirs is never visited and
  // stays in out as copied.
  for (const auto& [key, value] : base.items())
    if (!mine.contains(key)) visit(key);
  return out;
}

json merge_value(const json& base, const json& mine, const json& theirs, const std::string& at,
                 std::vector<std::string>* both) {
  if (mine == base || mine == theirs) return theirs;
  if (theirs == base) return mine;
  if (mine.is_object() && theirs.is_object())
    return merge_objects(base.is_object() ? base : json::object(), mine, theirs, at, both);
  if (all_texts(mine) && all_texts(theirs))
    return merge_texts(all_texts(base) ? base : json::array(), mine, theirs);
  if (both) both->push_back(at);
  return mine;
}

}  // namespace

json merge_record(const json& base, const json& mine, const json& theirs,
                  std::vector<std::string>* both) {
  return merge_value(base, mine, theirs, "", both);
}

}  // namespace wz
