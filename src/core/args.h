#pragma once
// Command-line arguments as the program reads them: the value of an option is the element right
// after its first occurrence; a missing option, or one given as the last element, yields the
// default; a flag counts when it appears anywhere.
#include <string>
#include <string_view>
#include <vector>

namespace wz {

class Args {
 public:
  Args() = default;
  explicit Args(std::vector<std::string> list) : list_(std::move(list)) {}
  static Args from_main(int argc, char** argv);

  std::string get(std::string_view key, std::string_view fallback = "") const;
  bool has(std::string_view key) const;
  // Numbers that do not parse read as 0.
  long long get_int(std::string_view key, long long fallback) const;
  double get_real(std::string_view key, double fallback) const;
  // True when the option is present and followed by a value.
  bool has_value(std::string_view key) const;

  const std::vector<std::string>& list() const { return list_; }

 private:
  std::vector<std::string> list_;
};

// Whole-text number parsing used for options and environment switches: surrounding blanks are
// allowed, anything else that is not a number gives 0.
long long parse_int(std::string_view text);
double parse_real(std::string_view text);

}  // namespace wz
