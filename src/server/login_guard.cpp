/*
 * Tracks failed logins per account and per address, and new accounts per address. A caller is
 * expected to ask wait before checking a password and then report the result through failed or
 * succeeded; failed runs the same add_failure for the account and the address with separate
 * limits. Times are seconds on the caller's clock, which must be the same for all calls. Calling
 * forget_old drops entries that no longer matter.
 */
#include "server/login_guard.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "net/net_limits.h"

namespace wz {

// An empty address has no limits of its own.
bool LoginGuard::limited(const std::string& address) const {
  return !address.empty() && (limits_.limit_loopback || !is_loopback(address));
}

// The latest of the delay and lock times of both runs decides. Looking up with find adds no
// entries for accounts that have not failed.
double LoginGuard::wait(const std::string& account, const std::string& address, double now) const {
  double until = 0.0;
  auto later = [&](const Run& r) { until = std::max({until, r.next_try, r.locked_until}); };
  if (auto it = accounts_.find(account); it != accounts_.end()) later(it->second);
  if (limited(address))
    if (auto it = addresses_.find(address); it != addresses_.end()) later(it->second);
  return std::max(0.0, until - now);
}

void LoginGuard::add_failure(Run& run, int free_fails, int lock_fails, double lock_seconds,
                             double now, const char* what, const std::string& who,
                             const std::string& address) {
  run.last = now;
  const int n = ++run.fails;
  const char* from = address.empty() ? "?" : address.c_str();
  if (n >= lock_fails) {
    run.locked_until = now + lock_seconds;
    run.next_try = 0.0;
    run.fails = 0;  // after the lock a fresh run begins
    log_warning(
        "[server] login: %s %s locked for %.0f minutes after %d failed logins, the last "
        "from %s",
        what, who.c_str(), lock_seconds / 60.0, n, from);
    return;
  }
  if (n <= free_fails) return;
  if (n == free_fails + 1)
    log_warning(
        "[server] login: %d failed logins on %s %s, the last from %s; further tries "
        "are delayed",
        n, what, who.c_str(), from);
  // With 5 free fails and the default limits, the 6th failure waits 1 s, the 7th 2 s and the 12th
  // 60 s, since 64 is over max_delay.
  run.next_try = now + std::min(limits_.max_delay, std::ldexp(1.0, n - free_fails - 1));
}

void LoginGuard::failed(const std::string& account, const std::string& address, double now) {
  add_failure(accounts_[account], limits_.account_free_fails, limits_.account_lock_fails,
              limits_.account_lock_seconds, now, "account", account, address);
  if (limited(address))
    add_failure(addresses_[address], limits_.address_free_fails, limits_.address_lock_fails,
                limits_.address_lock_seconds, now, "address", address, address);
}

void LoginGuard::succeeded(const std::string& account) {
  accounts_.erase(account);
}

bool LoginGuard::sign_up(const std::string& address, double now) {
  if (!limited(address)) return true;
  auto [it, fresh] = sign_ups_.try_emplace(address);
  Allowance& a = it->second;
  if (fresh) a.left = limits_.sign_up_burst;
  // Refills by elapsed time, up to the burst. At 120 s per sign-up, an empty allowance holds 0.5
  // after 60 s and refuses; the fraction is kept, so another 60 s brings it to 1.
  a.left = std::min(limits_.sign_up_burst, a.left + (now - a.at) / limits_.sign_up_interval);
  a.at = now;
  if (a.left >= 1.0) {
    a.left -= 1.0;
    a.refused = 0;
    return true;
  }
  if (a.refused++ == 0)
    log_warning("[server] login: new accounts from %s held back (more than %.0f at once)",
                address.c_str(), limits_.sign_up_burst);
  return false;
}

void LoginGuard::forget_old(double now) {
  auto prune = [&](std::unordered_map<std::string, Run>& runs) {
    for (auto it = runs.begin(); it != runs.end();) {
      const Run& r = it->second;
      // A running lock keeps its entry even when forget_after is shorter than the lock.
      const bool over = now - r.last > limits_.forget_after && now > r.locked_until;
      it = over ? runs.erase(it) : std::next(it);
    }
  };
  prune(accounts_);
  prune(addresses_);
  // A full allowance equals what a new address starts with, so dropping the entry loses nothing.
  for (auto it = sign_ups_.begin(); it != sign_ups_.end();) {
    const bool full =
        it->second.left + (now - it->second.at) / limits_.sign_up_interval >= limits_.sign_up_burst;
    it = full ? sign_ups_.erase(it) : std::next(it);
  }
}

}  // namespace wz
