#pragma once
// What a hero's or monster's snapshot row looked like when it was last encoded, for the delta
// form: a change of the values other than the moving ones (`fixed`), of life and the flags
// (`tail`) or of the position and yaw (`motion`) gets a new version from the world's clock, and
// the first two kinds remember it, so a receiver compares two numbers to know which row it needs.
#include <cstdint>
#include <string>
#include <string_view>

namespace wz {

struct RowVersions {
  uint32_t ver = 0;  // 0: never encoded (or the clock started again)
  uint32_t fixed_at = 0, tail_at = 0;
  std::string fixed, tail, motion;

  template <typename Clock>
  void note(std::string_view fixed_now, std::string_view tail_now, std::string_view motion_now,
            Clock&& clock) {
    if (ver == 0 || fixed != fixed_now) {
      fixed.assign(fixed_now);
      tail.assign(tail_now);
      motion.assign(motion_now);
      ver = fixed_at = tail_at = clock();
    } else if (tail != tail_now) {
      tail.assign(tail_now);
      motion.assign(motion_now);
      ver = tail_at = clock();
    } else if (motion != motion_now) {
      motion.assign(motion_now);
      ver = clock();
    }
  }
};

}  // namespace wz
