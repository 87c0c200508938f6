/*
 * Reads the system clocks and turns Unix seconds into a UTC calendar date with plain day
 * arithmetic.
 */
#include "core/clock.h"

#include <chrono>
#include <cstdio>

namespace wz {

int64_t unix_now() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string utc_date(int64_t unix_seconds) {
  using namespace std::chrono;
  // Rounds down rather than toward zero: -1 gives -((1 + 86399) / 86400) = day -1, which is
  // 1969-12-31.
  int64_t days = unix_seconds >= 0 ? unix_seconds / 86400 : -((-unix_seconds + 86399) / 86400);
  year_month_day ymd{sys_days{std::chrono::days{days}}};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()));
  return buf;
}

double process_seconds() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

}  // namespace wz
