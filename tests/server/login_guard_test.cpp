// Limits on guessing and on making accounts: the guard on its own with a clock the test moves,
// then the world's logins with it, checked on worker threads, and changing the password.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/auth.h"
#include "server/login_guard.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::LogCapture;
using test::WorldFixture;

TEST(LoginGuard, FailuresCostNothingThenGrowingDelaysThenATimedLock) {
  LogCapture log;
  LoginGuard g;
  const LoginLimits& l = g.limits();
  double t = 1000.0;
  for (int i = 0; i < l.account_free_fails; ++i) g.failed("eike", "203.0.113.7", t);
  EXPECT_EQ(g.wait("eike", "203.0.113.7", t), 0.0);
  // From here every failure doubles the wait, up to a minute.
  double expected = 1.0;
  for (int n = l.account_free_fails + 1; n < l.account_lock_fails; ++n) {
    g.failed("eike", "203.0.113.7", t);
    EXPECT_DOUBLE_EQ(g.wait("eike", "198.51.100.1", t), std::min(expected, l.max_delay)) << n;
    t += g.wait("eike", "198.51.100.1", t);
    expected *= 2.0;
  }
  EXPECT_TRUE(log.contains("6 failed logins on account eike, the last from 203.0.113.7"));
  g.failed("eike", "203.0.113.7", t);
  EXPECT_DOUBLE_EQ(g.wait("eike", "198.51.100.1", t), l.account_lock_seconds);
  EXPECT_TRUE(
      log.contains("account eike locked for 15 minutes after 20 failed logins, the last "
                   "from 203.0.113.7"));
  // Other accounts are not held back, and after the lock a fresh address tries at once.
  EXPECT_EQ(g.wait("berta", "198.51.100.1", t), 0.0);
  t += l.account_lock_seconds;
  EXPECT_EQ(g.wait("eike", "198.51.100.1", t), 0.0);
  // The guessing address has its own run: 20 failures passed its free ten, so it still waits.
  EXPECT_GT(g.wait("eike", "203.0.113.7", t - l.account_lock_seconds + 1.0), 0.0);
  g.succeeded("eike");
  EXPECT_EQ(g.wait("eike", "198.51.100.1", t), 0.0);
  g.forget_old(t + l.forget_after + l.address_lock_seconds + 1.0);
  EXPECT_EQ(g.tracked(), 0u);
}

TEST(LoginGuard, OneAddressGuessingAcrossAccountsIsLockedAndLoopbackIsNotCounted) {
  LogCapture log;
  LoginGuard g;
  const LoginLimits& l = g.limits();
  const double t = 50.0;
  for (int i = 0; i < l.address_lock_fails; ++i) {
    g.failed("konto" + std::to_string(i), "203.0.113.9", t);
    g.failed("konto" + std::to_string(i), "127.0.0.1", t);
  }
  EXPECT_DOUBLE_EQ(g.wait("neu", "203.0.113.9", t), l.address_lock_seconds);
  EXPECT_TRUE(log.contains("address 203.0.113.9 locked for 15 minutes"));
  EXPECT_EQ(g.wait("neu", "127.0.0.1", t), 0.0);  // a local front's address is everyone's
  EXPECT_EQ(g.wait("neu", "", t), 0.0);

  // Sign-ups: a burst, then one per interval; the burst is logged once with the address.
  for (int i = 0; i < int(l.sign_up_burst); ++i) EXPECT_TRUE(g.sign_up("198.51.100.4", t));
  log.clear();
  EXPECT_FALSE(g.sign_up("198.51.100.4", t));
  EXPECT_FALSE(g.sign_up("198.51.100.4", t + 1.0));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("new accounts from 198.51.100.4 held back"));
  EXPECT_TRUE(g.sign_up("198.51.100.4", t + l.sign_up_interval));
  EXPECT_TRUE(g.sign_up("198.51.100.5", t));
  EXPECT_TRUE(g.sign_up("127.0.0.1", t));
}

class ThreadedLogins : public ::testing::Test {
 protected:
  void SetUp() override {
    f.auth_threads = 2;
    f.store_threads = 2;
    f.save_thread = true;  // new accounts and heroes are confirmed from the writer thread
    f.restart();
  }
  // Ticks until the peer has an answer of that type (events arrive at a tick, not in the call).
  // With `clock_moves` false the world's clock stands still while it waits, so what the server
  // counts in its own time does not depend on how fast the password threads answer.
  bool tick_until(PeerId peer, const std::string& type, size_t count = 1, bool clock_moves = true) {
    for (int i = 0; i < 2000; ++i) {
      if (f.transport.events(peer, type).size() >= count) return true;
      if (clock_moves)
        f.ticks(1);
      else
        f.world->tick(0.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::string last_error(PeerId peer) {
    auto e = f.transport.events(peer, "error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
  WorldFixture f;
};

TEST_F(ThreadedLogins, PasswordsAreCheckedOffTheTickAndAnsweredAtALaterOne) {
  for (PeerId p = 1; p <= 8; ++p) f.world->on_login(p, "Held" + std::to_string(p), "geheim1");
  // The calls return at once: the hashing happens on the workers.
  EXPECT_TRUE(f.transport.events(1, "heroes").empty());
  EXPECT_EQ(f.world->logins_pending(), 8u);
  for (PeerId p = 1; p <= 8; ++p) ASSERT_TRUE(tick_until(p, "heroes")) << p;
  EXPECT_EQ(f.world->logins_pending(), 0u);
  EXPECT_EQ(f.read_file("accounts/held3.json")["auth"]["pw_hash"].get<std::string>().rfind(
                Auth::ARGON2_PREFIX, 0),
            0u);

  // The one-step entry waits for its login too; a connection gone meanwhile gets nothing.
  f.world->on_join(9, "Ilse", "mage", "", "geheim1");
  f.world->on_login(10, "Jan", "geheim1");
  f.world->on_leave(10);
  ASSERT_TRUE(tick_until(9, "inv"));
  EXPECT_NE(f.world->hero(9), nullptr);
  f.ticks(5);
  f.world->flush_saves();
  EXPECT_TRUE(f.transport.events(10).empty());
  EXPECT_FALSE(f.exists("accounts/jan.json"));
}

TEST_F(ThreadedLogins, AnOlderHashIsRewrittenOnTheFirstRightLogin) {
  const json legacy = {{"salt", "00ff"}, {"pw_hash", Auth::legacy_hash("altes-pw", "00ff")}};
  f.write_file("accounts/rolf.json", {{"name", "Rolf"}, {"auth", legacy}, {"heroes", {"Rolf"}}});
  f.world->on_login(1, "Rolf", "falsch");
  ASSERT_TRUE(tick_until(1, "error"));
  EXPECT_EQ(f.read_file("accounts/rolf.json")["auth"]["pw_hash"], legacy["pw_hash"]);
  f.world->on_login(1, "Rolf", "altes-pw");
  ASSERT_TRUE(tick_until(1, "heroes"));
  f.world->flush_saves();
  const json auth = f.read_file("accounts/rolf.json")["auth"];
  EXPECT_EQ(auth["pw_hash"].get<std::string>().rfind(Auth::ARGON2_PREFIX, 0), 0u);
  EXPECT_FALSE(auth.contains("salt"));
  EXPECT_EQ(auth["tokens"].size(), 1u);
}

TEST_F(ThreadedLogins, GuessesAtOneAccountAreDelayedAndSignUpsPerAddressLimited) {
  f.world->on_login(1, "Eike", "richtig1");
  ASSERT_TRUE(tick_until(1, "heroes"));
  // Many connections guess in turn, each after its answer, for ten seconds of server time
  // (the clock moves only between guesses).
  int answered = 0, held = 0;
  for (PeerId p = 100; p < 160; ++p) {
    f.transport.addresses[p] = "203.0.113." + std::to_string(p % 7);
    f.world->on_login(p, "Eike", "rate" + std::to_string(p));
    EXPECT_TRUE(tick_until(p, "error", 1, false)) << p;
    const std::string e = last_error(p);
    if (e == "Falsches Passwort für diesen Helden.") ++answered;
    if (e.rfind("Zu viele Fehlversuche. Bitte warte ", 0) == 0) ++held;
    f.advance(10.0 / 60);
  }
  EXPECT_LE(answered, f.world->login_limits().account_free_fails + 5);
  EXPECT_GE(held, 35);
  EXPECT_TRUE(f.log.contains("failed logins on account eike, the last from 203.0.113."));

  // A token still logs the owner in while guesses are held back.
  const std::string token = f.transport.events(1, "heroes")[0]["token"];
  f.world->on_login(2, "eike", "tok:" + token);
  EXPECT_TRUE(tick_until(2, "heroes"));

  // Sign-ups: the burst of one address, then a clear answer; another address still may. The
  // store's threads answer in any order, so which five of the ten get in is theirs to decide.
  for (PeerId p = 200; p < 210; ++p) {
    f.transport.addresses[p] = "198.51.100.20";
    f.world->on_login(p, "Neu" + std::to_string(p), "geheim1");
  }
  int signed_up = 0, held_back = 0;
  for (PeerId p = 200; p < 210; ++p) {
    for (int i = 0; i < 2000 && f.transport.events(p).empty(); ++i) {
      f.world->tick(0.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!f.transport.events(p, "heroes").empty()) ++signed_up;
    if (last_error(p) ==
        "Von deiner Adresse wurden gerade viele Konten angelegt. Bitte versuche es später noch "
        "einmal.")
      ++held_back;
  }
  EXPECT_EQ(signed_up, 5);
  EXPECT_EQ(held_back, 5);
  f.transport.addresses[300] = "198.51.100.21";
  f.world->on_login(300, "Anders", "geheim1");
  ASSERT_TRUE(tick_until(300, "heroes"));
}

TEST_F(ThreadedLogins, ThePasswordIsChangedWithTheOldOneAndOtherDevicesLogInAgain) {
  f.world->on_login(1, "Greta", "erstes1");
  ASSERT_TRUE(tick_until(1, "heroes"));
  const std::string other_device = f.transport.events(1, "heroes")[0]["token"];
  f.world->on_login(2, "Greta", "erstes1");
  ASSERT_TRUE(tick_until(2, "heroes"));
  f.world->on_play(2, "Greta", "warrior", "", json::object());
  ASSERT_TRUE(tick_until(2, "inv"));  // a new hero enters once its files are written
  ASSERT_NE(f.world->hero(2), nullptr);

  struct Case {
    const char* line;
    const char* answer;
  } cases[] = {
      {"/passwort", "So änderst du dein Passwort: /passwort ALT NEU"},
      {"/passwort nurein", "So änderst du dein Passwort: /passwort ALT NEU"},
      {"/passwort falsch neues1", "Falsches Passwort für diesen Helden."},
      {"/passwort erstes1 abc", "Lege ein Passwort mit mindestens 4 Zeichen fest."},
  };
  for (const Case& c : cases) {
    const size_t before = f.transport.events(2, "error").size();
    f.world->on_chat(2, c.line);
    ASSERT_TRUE(tick_until(2, "error", before + 1)) << c.line;
    EXPECT_EQ(last_error(2), c.answer) << c.line;
  }
  f.world->on_chat(2, "/passwort erstes1 zweites2");
  ASSERT_TRUE(tick_until(2, "chat", 2));
  EXPECT_EQ(f.transport.events(2, "chat").back()["text"],
            "Dein Passwort ist geändert. Andere Geräte melden sich mit dem neuen wieder an.");
  EXPECT_TRUE(f.log.contains("account Greta changed its password"));
  // Nothing of the passwords reaches the chat of others or the log.
  for (const std::string& line : f.log.lines()) EXPECT_EQ(line.find("zweites2"), std::string::npos);

  f.world->on_login(3, "Greta", "erstes1");
  ASSERT_TRUE(tick_until(3, "error"));
  EXPECT_EQ(last_error(3), "Falsches Passwort für diesen Helden.");
  f.world->on_login(4, "Greta", "tok:" + other_device);
  ASSERT_TRUE(tick_until(4, "error"));
  EXPECT_EQ(last_error(4), "Login abgelaufen, bitte Passwort eingeben.");
  f.world->on_login(5, "Greta", "zweites2");
  ASSERT_TRUE(tick_until(5, "heroes"));
}

}  // namespace
}  // namespace wz
