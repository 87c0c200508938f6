#pragma once
// Calendar helpers. Days and weeks are UTC; every function takes the time as an argument so that
// tests can fix it.
#include <cstdint>
#include <string>

namespace wz {

// Seconds since 1970-01-01 UTC, now.
int64_t unix_now();
// The UTC date of a Unix time as an ISO date text, "2024-05-17".
std::string utc_date(int64_t unix_seconds);
// Seconds on a steady clock since the process started (only grows).
double process_seconds();

}  // namespace wz
