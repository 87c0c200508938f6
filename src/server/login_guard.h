#pragma once
// Limits on guessing passwords and on making accounts, per account and per address. Failed
// password logins first cost nothing, then each further try waits longer (doubling up to a
// minute), and a run of them locks the account or the address for a while; an account's lock
// holds no one out for good, and a token login (which cannot be guessed) is never held back.
// Accounts made from one address are rate-limited. Each lock and each start of a run is logged
// with the address. The tick thread alone uses it.
#include <string>
#include <unordered_map>

namespace wz {

struct LoginLimits {
  // Failed logins on one account before further tries are delayed, and before it is locked.
  int account_free_fails = 5;
  int account_lock_fails = 20;
  double account_lock_seconds = 15 * 60.0;
  // The same for one address, over all accounts.
  int address_free_fails = 10;
  int address_lock_fails = 50;
  double address_lock_seconds = 15 * 60.0;
  // Longest delay between two tries before a lock.
  double max_delay = 60.0;
  // Failures this old are forgotten.
  double forget_after = 60 * 60.0;
  // New accounts from one address: this many at once, then one per interval.
  double sign_up_burst = 5.0;
  double sign_up_interval = 120.0;
  // Addresses of this machine (a TLS front on the same host, the load swarm) are not limited
  // per address: behind such a front every player has the same one.
  bool limit_loopback = false;
};

class LoginGuard {
 public:
  explicit LoginGuard(const LoginLimits& limits = {}) : limits_(limits) {}

  // Seconds until a password may be tried on this account from this address; 0 when now.
  double wait(const std::string& account, const std::string& address, double now) const;
  void failed(const std::string& account, const std::string& address, double now);
  // The right password: the account's run of failures ends (the address keeps its own).
  void succeeded(const std::string& account);
  // A new account from this address is asked for: false when over the rate.
  bool sign_up(const std::string& address, double now);
  // Drops what is older than forget_after (call now and then).
  void forget_old(double now);

  const LoginLimits& limits() const { return limits_; }
  size_t tracked() const { return accounts_.size() + addresses_.size() + sign_ups_.size(); }

 private:
  struct Run {
    int fails = 0;
    double last = 0.0;
    double next_try = 0.0;
    double locked_until = 0.0;
  };
  struct Allowance {
    double left = 0.0;
    double at = 0.0;
    int refused = 0;  // in the current burst
  };
  bool limited(const std::string& address) const;
  // One more failure in a run; logs the start of delays and the lock.
  void add_failure(Run& run, int free_fails, int lock_fails, double lock_seconds, double now,
                   const char* what, const std::string& who, const std::string& address);

  LoginLimits limits_;
  std::unordered_map<std::string, Run> accounts_, addresses_;
  std::unordered_map<std::string, Allowance> sign_ups_;
};

}  // namespace wz
