/*
 * Searches a flat list of strings for options and converts their values. The typed getters ask
 * has_value first, so a missing option gives the fallback, while a value that does not parse gives
 * 0.
 */
#include "core/args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace wz {

Args Args::from_main(int argc, char** argv) {
  std::vector<std::string> list;
  // Starts at 1 to leave out the program name.
  for (int i = 1; i < argc; ++i) list.emplace_back(argv[i]);
  return Args(std::move(list));
}

std::string Args::get(std::string_view key, std::string_view fallback) const {
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i] == key) {
      // The next element is taken as it is, even if it looks like another option.
      if (i + 1 < list_.size()) return list_[i + 1];
      break;
    }
  }
  return std::string(fallback);
}

bool Args::has_value(std::string_view key) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i] == key) return i + 1 < list_.size();
  return false;
}

bool Args::has(std::string_view key) const {
  for (const auto& a : list_)
    if (a == key) return true;
  return false;
}

long long Args::get_int(std::string_view key, long long fallback) const {
  if (!has_value(key)) return fallback;
  return parse_int(get(key));
}

double Args::get_real(std::string_view key, double fallback) const {
  if (!has_value(key)) return fallback;
  return parse_real(get(key));
}

static std::string_view trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() &&
         (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
    t.remove_suffix(1);
  return t;
}

long long parse_int(std::string_view text) {
  std::string s(trim(text));
  if (s.empty()) return 0;
  // strtoll sets errno on overflow but never clears it, so an old error would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size()) return 0;
  return v;
}

double parse_real(std::string_view text) {
  std::string s(trim(text));
  if (s.empty()) return 0.0;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The end check rejects "12x"; isfinite rejects "inf" and "nan", which strtod accepts.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return 0.0;
  return v;
}

}  // namespace wz
