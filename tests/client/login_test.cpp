// The login and hero-selection flow on a fake network with the timers as the clock: defaults,
// tokens and the login secret, class choice, retries and the no-answer check, the hero list,
// the two-press delete, logging out, errors, and coming back after a lost connection (and not
// fighting another device over the hero).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "client/login_flow.h"
#include "client/login_screen.h"
#include "client/login_settings.h"
#include "engine/font.h"
#include "engine/timers.h"
#include "engine/ui.h"
#include "engine/ui_widgets.h"

namespace wz {
namespace {

// Stands in for the network and only records what the flow asks of it. It never goes online or
// calls back by itself: a test sets online and then calls on_connected, on_connection_failed or
// on_disconnected to play the server's part.
struct FakeNet : LoginNet {
  // Handed back by each connect_to until a test replaces it, so one failure set here also applies
  // to later attempts.
  NetResult next_result;
  bool online = false;
  int connects = 0, closes = 0;
  std::vector<std::pair<std::string, std::string>> logins;
  std::vector<json> plays;
  std::vector<std::string> deletes;
  std::string url;
  std::string error;

  // Counts each attempt, the first one and the retries alike, so a login that uses up its six
  // retries ends at 7. Going offline here means a test has to set online after the press that
  // connects, not before it.
  NetResult connect_to(const std::string& u) override {
    ++connects;
    url = u;
    online = false;
    return next_result;
  }
  // Does not report the close to the flow. Tests that need the late close event call
  // on_disconnected themselves.
  void close() override {
    ++closes;
    online = false;
  }
  bool is_online() const override { return online; }
  std::string last_error() const override { return error; }
  void send_login(const std::string& a, const std::string& s) override { logins.push_back({a, s}); }
  // Kept as one JSON object, so a test can compare a whole request at once or pick a single key
  // from it.
  void send_play(const std::string& hero, const std::string& cls, const std::string& sec,
                 const json& look) override {
    plays.push_back({{"hero", hero}, {"cls", cls}, {"sec", sec}, {"look", look}});
  }
  void send_delete(const std::string& hero) override { deletes.push_back(hero); }
};

// Holds everything that outlives a client start: the settings file, the fake network, the timers
// and the hook counters. Calling make() again within a test therefore acts as a restart that finds
// the earlier file.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time out of each other's
    // settings, and the removal below clears what an aborted run with the same id left behind.
    dir = std::filesystem::temp_directory_path() /
          ("wz_login_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "settings.cfg").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Builds a fresh flow on the same settings file. A second call destroys the flow of the first,
  // so a reference returned earlier must not be used after it; go through flow or the new
  // reference. Pass false when a screen has to be attached before build() runs.
  LoginFlow& make(bool build = true) {
    settings = std::make_unique<LoginSettings>(path);
    LoginHooks hooks;
    hooks.playing = [this] { return playing; };
    hooks.start_game = [this](int64_t id, const json& data) {
      playing = true;
      started.push_back({id, data});
    };
    hooks.stop_game = [this] {
      playing = false;
      ++stops;
    };
    hooks.calm = [this] { ++calms; };
    hooks.resume = [this] { ++resumes; };
    hooks.sound = [this](bool on) { sound = on; };
    flow = std::make_unique<LoginFlow>(net, timers, *settings, hooks,
                                       LoginFlow::Options{"ws://test/ws", "https://dl.test"});
    // A new bus drops the subscriptions of the previous flow, so events reach just the one made
    // here.
    bus = EventBus{};
    flow->subscribe(bus);
    if (build) flow->build();
    return *flow;
  }
  // An event as the client hands it on: through the bus, heard by the flow in this state.
  void event(const json& e) { bus.dispatch(e, playing); }
  // Login pressed and the connection up.
  void connect_as(const std::string& name, const std::string& password = "pw") {
    flow->set_name_text(name);
    flow->set_password_text(password);
    flow->press_login();
    // Has to follow press_login, because connect_to sets online back to false.
    net.online = true;
    flow->on_connected();
  }
  // With the default max of 4, a list of four rows is a full account and a shorter one still has
  // room for a new hero.
  static json heroes(const std::string& account, const std::string& token, json list, int max = 4) {
    return json{
        {"t", "heroes"}, {"account", account}, {"token", token}, {"list", list}, {"max", max}};
  }
  static json row(const std::string& name, const std::string& cls = "warrior",
                  const std::string& sec = "", int level = 1) {
    return json{{"name", name}, {"cls", cls}, {"sec", sec}, {"level", level}};
  }
  // The small tolerance keeps rounding in the summed 0.1 steps from adding one step too many.
  // advance(3.9) thus runs 39 steps and stays short of a four-second timer, which the next
  // advance(0.2) then passes.
  void advance(double seconds) {
    // Small steps, as frames would advance the timers.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) timers.update(0.1);
  }

  std::filesystem::path dir;
  std::string path;
  // Members are destroyed in reverse order, so flow goes before settings, timers and net, which it
  // was built with.
  FakeNet net;
  Timers timers;
  std::unique_ptr<LoginSettings> settings;
  std::unique_ptr<LoginFlow> flow;
  EventBus bus;
  // Written by the start and stop hooks and read both by the flow's playing hook and by event(),
  // so the bus and the flow agree on whether the game runs.
  bool playing = false;
  std::vector<std::pair<int64_t, json>> started;
  int stops = 0, calms = 0, resumes = 0;
  bool sound = false;
};

TEST_F(LoginTest, FirstStartShowsADefaultNameClassesSoundAndTheNewAccountHint) {
  LoginFlow& f = make();
  EXPECT_TRUE(std::regex_match(f.view().name, std::regex("Held[1-9][0-9]{3}")));
  EXPECT_EQ(f.cls(), "warrior");
  EXPECT_EQ(f.sec(), "mage");
  EXPECT_TRUE(f.view().sound_on);
  EXPECT_TRUE(sound);
  EXPECT_EQ(f.view().password_hint, LoginFlow::HINT_NEW);
  EXPECT_TRUE(f.view().login_enabled);
  EXPECT_EQ(f.view().focus, LoginView::Focus::login_button);
  // This one calm comes from build(). The lost-connection test counts on from it and expects 2
  // once the world has stopped.
  EXPECT_EQ(calms, 1);

  f.toggle_sound(false);
  EXPECT_FALSE(sound);
  // Acts as the next start: the new flow has to read the switched-off sound from the file.
  make();
  EXPECT_FALSE(flow->view().sound_on);
}

TEST_F(LoginTest, TokensAreFiledUnderTheTypedNameAndMakeTheSecret) {
  LoginFlow& f = make();
  connect_as("  Ei ke ", "geheim1");
  ASSERT_EQ(net.logins.size(), 1u);
  EXPECT_EQ(net.logins[0], (std::pair<std::string, std::string>{"  Ei ke ", "geheim1"}));
  // The server cleaned the name to "Eike"; the token still goes under what was typed.
  event(heroes("Eike", "abc123", json::array()));
  // The lookup ignores case and outer spaces but keeps the inner one, so "  Ei ke " and "ei ke"
  // are the same entry, while the server's "Eike" is not used as the key.
  EXPECT_EQ(settings->token_for("ws://test/ws", "ei ke"), "abc123");
  EXPECT_EQ(LoginSettings::token_key("ws://TEST/ws", "  Ei ke "), "ws://test:80/ws ei ke");
  EXPECT_EQ(f.view().password, "");
  EXPECT_EQ(f.view().password_hint, LoginFlow::HINT_TOKEN);
  EXPECT_EQ(f.secret(), "tok:abc123");

  // One changed letter is enough to lose the token: the hint and the secret follow the name as it
  // is typed, and typing the name again in capitals brings both back.
  f.set_name_text("Ei kf");
  EXPECT_EQ(f.view().password_hint, LoginFlow::HINT_NEW);
  EXPECT_EQ(f.secret(), "");
  f.set_name_text("EI KE");
  EXPECT_EQ(f.view().password_hint, LoginFlow::HINT_TOKEN);
  // A typed password wins over the stored token, so the player can still log in with a password
  // when a token is on file.
  f.set_password_text("neu");
  EXPECT_EQ(f.secret(), "neu");

  // The file keeps the token for a fresh start, is private, and a name that looks like INI
  // syntax cannot forge another key.
  f.press_logout();
  connect_as("x] = [tokens]", "pw");
  event(heroes("X", "t0k", json::array()));
  LoginSettings fresh(path);
  EXPECT_EQ(fresh.token_for("ws://test:80/ws", "Ei ke"), "abc123");
  EXPECT_EQ(fresh.token_for("ws://test/ws", "x] = [tokens]"), "t0k");
  // A token stays with the server that issued it: another host, port, scheme or path (a
  // recorder listening elsewhere) gets no token, only what the player types.
  for (const char* other : {"ws://test:8681/ws", "ws://andere/ws", "wss://test/ws", "ws://test/"})
    EXPECT_EQ(fresh.token_for(other, "Ei ke"), "") << other;
  // Exactly two entries, one for each name that logged in: the brackets and the equals sign in the
  // second name added no further key.
  EXPECT_EQ(fresh.file().keys("tokens").size(), 2u);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask removes the file type bits, leaving the permissions: read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(LoginTest, ClassChoiceRules) {
  LoginFlow& f = make();
  struct Step {
    const char* press;  // "main:x" or "sec:x"
    const char* cls;
    const char* sec;
  };
  // The rows build on each other, starting from warrior with mage. Choosing as main the class that
  // is currently secondary empties the secondary (row 2), choosing the main class as secondary
  // does nothing (row 3), and pressing the chosen secondary again takes it off (row 5). An unknown
  // class changes nothing (row 8). Inserting or reordering rows changes what the later ones must
  // expect.
  const Step steps[] = {
      {"sec:ranger", "warrior", "ranger"}, {"main:ranger", "ranger", ""},
      {"sec:ranger", "ranger", ""},        {"sec:mage", "ranger", "mage"},
      {"sec:mage", "ranger", ""},          {"main:mage", "mage", ""},
      {"sec:warrior", "mage", "warrior"},  {"main:nobody", "mage", "warrior"},
      {"main:warrior", "warrior", ""},
  };
  for (const Step& s : steps) {
    std::string p = s.press;
    std::string cls = p.substr(p.find(':') + 1);
    if (p.starts_with("main")) {
      f.choose_main(cls);
    } else {
      f.choose_secondary(cls);
    }
    EXPECT_EQ(f.cls(), s.cls) << p;
    EXPECT_EQ(f.sec(), s.sec) << p;
  }
  // Relies on the last row having left warrior as the main class.
  EXPECT_FALSE(f.secondary_enabled("warrior"));
  EXPECT_TRUE(f.secondary_enabled("mage"));
}

TEST_F(LoginTest, RetriesFourSecondsApartThenGivesUp) {
  LoginFlow& f = make();
  f.set_name_text("Aldric");
  f.press_login();
  EXPECT_EQ(f.view().status.text, LoginFlow::TEXT_CONNECTING);
  EXPECT_FALSE(f.view().login_enabled);
  EXPECT_EQ(net.url, "ws://test/ws");
  // Each round fails the running attempt and then crosses the four-second wait: 3.9 seconds must
  // not connect, 0.2 more must. The attempt made at the end of one round is the one that fails at
  // the start of the next.
  for (int i = 1; i <= 6; ++i) {
    f.on_connection_failed();
    EXPECT_EQ(f.view().status.text,
              "Server startet gerade neu, neuer Versuch " + std::to_string(i) + "/6 ...");
    EXPECT_FALSE(f.view().status.error);
    const int before = net.connects;
    advance(3.9);
    EXPECT_EQ(net.connects, before) << "retry " << i << " came early";
    advance(0.2);
    EXPECT_EQ(net.connects, before + 1) << "retry " << i;
  }
  // The seventh failure, after one first attempt and six retries, ends the series. The ten seconds
  // below would show a timer that was still running.
  f.on_connection_failed();
  EXPECT_EQ(f.view().status.text, LoginFlow::TEXT_UNREACHABLE);
  EXPECT_TRUE(f.view().status.error);
  EXPECT_TRUE(f.view().login_enabled);
  advance(10);
  EXPECT_EQ(net.connects, 7);
}

TEST_F(LoginTest, AnAddressThatCannotBeUsedFailsAtOnceAndAShortNameNeverConnects) {
  LoginFlow& f = make();
  // Outer spaces do not count towards the length: " Al " has two letters and is refused before any
  // connection is tried.
  f.set_name_text(" Al ");
  f.press_login();
  EXPECT_EQ(f.view().status, (StatusLine{LoginFlow::TEXT_NAME_SHORT, true}));
  EXPECT_EQ(net.connects, 0);
  f.set_name_text("Äsa");  // three letters, four bytes
  // Here connect_to itself fails, unlike a failure reported later through on_connection_failed.
  // The reason goes into the status and the button is free again at once.
  net.next_result = NetResult::failure(22, "keine gültige Adresse");
  f.press_login();
  EXPECT_EQ(f.view().status,
            (StatusLine{"Verbindung fehlgeschlagen (keine gültige Adresse).", true}));
  EXPECT_TRUE(f.view().login_enabled);
}

TEST_F(LoginTest, NoAnswerWithinTenSecondsNamesTheDownloadPage) {
  LoginFlow& f = make();
  connect_as("Aldric");
  advance(9.9);
  EXPECT_FALSE(f.view().status.error);
  advance(0.2);
  EXPECT_EQ(f.view().status.text, std::string(LoginFlow::TEXT_NO_ANSWER) + "https://dl.test");
  EXPECT_TRUE(f.view().status.error);
  EXPECT_TRUE(f.view().login_enabled);
  // Giving up also closes the connection, since the test itself had put it online.
  EXPECT_FALSE(net.online);

  // An answer in time, or a failed first attempt whose timer would otherwise cut the retry
  // short, shows nothing of the kind.
  connect_as("Aldric");
  // The hero list ends the wait for an answer, so the 11 seconds that follow pass the limit
  // without an error.
  event(heroes("Aldric", "t", json::array()));
  advance(11);
  EXPECT_FALSE(f.view().sel_status.error);
  EXPECT_EQ(f.view().screen, LoginScreenId::selection);

  f.press_logout();
  f.press_login();
  // The first attempt fails at 2 seconds, the retry starts about 4 seconds later, and the last
  // advance ends some 11 seconds after the press. A deadline left over from the first attempt
  // would have fired at 10, while the second attempt is only about 5 seconds old.
  advance(2);
  f.on_connection_failed();
  advance(4.1);
  net.online = true;
  f.on_connected();
  advance(5);
  EXPECT_FALSE(f.view().status.error) << f.view().status.text;
}

TEST_F(LoginTest, HeroListEmptyFullAndCreating) {
  LoginFlow& f = make();
  connect_as("Mira");
  event(heroes("Mira", "t", json::array()));
  EXPECT_EQ(f.view().screen, LoginScreenId::selection);
  EXPECT_EQ(f.view().new_name, "Mira");
  EXPECT_TRUE(f.view().preview.is_new);
  EXPECT_EQ(f.view().preview.title, "Neuer Held");
  EXPECT_FALSE(f.view().delete_enabled);
  EXPECT_EQ(f.view().focus, LoginView::Focus::new_name);

  // Two letters after trimming, so nothing is sent, just as with the account name on the login
  // screen.
  f.set_new_name_text("  Zo ");
  f.press_create();
  EXPECT_EQ(f.view().sel_status, (StatusLine{LoginFlow::TEXT_NAME_SHORT, true}));
  EXPECT_TRUE(net.plays.empty());
  // The main class comes first because mage is still the default secondary: choosing it as main
  // empties that place, and ranger then fills it.
  f.choose_main("mage");
  f.choose_secondary("ranger");
  f.choose_cape(3);
  f.set_helm(false);
  EXPECT_EQ(f.view().preview.cls, "mage");
  EXPECT_EQ(f.view().preview.cape, 3);
  EXPECT_FALSE(f.view().preview.helm);
  f.set_new_name_text("  Zoe ");
  f.press_create();
  ASSERT_EQ(net.plays.size(), 1u);
  EXPECT_EQ(net.plays[0], (json{{"hero", "Zoe"},
                                {"cls", "mage"},
                                {"sec", "ranger"},
                                {"look", {{"cape", 3}, {"helm", false}}}}));
  EXPECT_EQ(f.view().sel_status.text, LoginFlow::TEXT_ENTERING);
  EXPECT_EQ(settings->hero(), "Zoe");

  json four = json::array();
  for (const char* n : {"Ana", "Bo", "Cid", "Dora"}) four.push_back(row(n, "ranger", "mage", 7));
  // Only this row has a stored look, so the cape value 5 in the preview must come from the hero
  // and not from the 3 chosen for the new one.
  four[0]["look"] = {{"cape", 5}, {"helm", false}};
  event(heroes("Mira", "t", four));
  EXPECT_EQ(f.view().heroes.size(), 4u);
  EXPECT_EQ(f.view().heroes[0].label, "Ana\nWaldläufer / Runenmagier · Stufe 7");
  EXPECT_FALSE(f.view().create_enabled);
  EXPECT_FALSE(f.view().new_name_editable);
  EXPECT_EQ(f.view().sel_status.text, LoginFlow::TEXT_FULL);
  EXPECT_EQ(f.view().new_name, "");
  EXPECT_EQ(f.view().preview.hero, "Ana");
  EXPECT_EQ(f.view().preview.cape, 5);
  EXPECT_EQ(f.view().focus, LoginView::Focus::first_hero);
  // Calls the flow directly, past the disabled widgets: the full list has to stop the creation in
  // the flow itself, so the count of plays stays at 1.
  f.set_new_name_text("Fuenfter");
  f.press_create();
  EXPECT_EQ(net.plays.size(), 1u);

  // A refusal arrives on the selection status; the connection stays.
  event(json{{"t", "error"}, {"text", "Dieser Name ist bereits vergeben."}});
  EXPECT_EQ(f.view().sel_status, (StatusLine{"Dieser Name ist bereits vergeben.", true}));
  EXPECT_TRUE(net.online);
}

TEST_F(LoginTest, DeleteNeedsASecondPressWithinFourSeconds) {
  LoginFlow& f = make();
  connect_as("Mira");
  event(heroes("Mira", "t", json::array({row("Ana"), row("Bo")})));
  f.press_delete();
  EXPECT_TRUE(f.delete_armed());
  EXPECT_EQ(f.view().delete_text, "Wirklich löschen?");
  EXPECT_EQ(f.view().sel_status,
            (StatusLine{"Nochmal drücken, um Ana endgültig zu löschen.", true}));
  advance(4.1);
  EXPECT_FALSE(f.delete_armed());
  EXPECT_EQ(f.view().delete_text, "Held löschen");
  EXPECT_EQ(f.view().sel_status.text, "");
  EXPECT_TRUE(net.deletes.empty());

  // Showing a hero disarms; an old timer does not cut a later arming short.
  f.press_delete();
  // The timer of the first arming would run out 4 seconds after that press. The second arming
  // comes 2 seconds later and is checked after 2.5 more, at 4.5 seconds on the old timer but 2.5
  // on its own, so it must still hold.
  f.show_hero("Ana");
  EXPECT_FALSE(f.delete_armed());
  advance(2);
  f.press_delete();
  advance(2.5);
  EXPECT_TRUE(f.delete_armed());
  // The automatic entry is compared without regard to case. Deleting "Ana" clears it, so that a
  // later login does not try to enter a hero that is gone.
  f.set_auto_hero("ana");
  f.press_delete();
  EXPECT_EQ(net.deletes, std::vector<std::string>{"Ana"});
  EXPECT_EQ(f.auto_hero(), "");

  // Nothing happens for the new hero.
  f.show_new_hero();
  f.press_delete();
  f.press_delete();
  EXPECT_EQ(net.deletes.size(), 1u);
}

TEST_F(LoginTest, ALostConnectionComesBackAndEntersTheSameHero) {
  LoginFlow& f = make();
  connect_as("Mira", "pw");
  event(heroes("Mira", "tok1", json::array({row("Ana", "mage", "warrior", 3)})));
  f.enter_hero("Ana");
  f.on_welcomed(42, json{{"name", "Ana"}});
  EXPECT_TRUE(playing);
  EXPECT_FALSE(f.view().layer_visible);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, 42);
  EXPECT_EQ(resumes, 1);

  // A minute of play makes this an ordinary loss. The second loss below comes 5 seconds after an
  // automatic entry and is treated differently.
  advance(60);
  net.online = false;
  f.on_disconnected();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(playing);
  EXPECT_TRUE(f.view().layer_visible);
  EXPECT_EQ(f.view().screen, LoginScreenId::login);
  EXPECT_EQ(f.view().status.text, LoginFlow::TEXT_LOST);
  EXPECT_EQ(calms, 2);
  const int before = net.connects;
  // The first reconnection comes after 2 seconds, sooner than the four between ordinary retries,
  // but it already counts as attempt 1 of 6.
  advance(1.9);
  EXPECT_EQ(net.connects, before);
  advance(0.2);
  EXPECT_EQ(net.connects, before + 1);
  EXPECT_EQ(f.view().status.text, "Server startet gerade neu, neuer Versuch 1/6 ...");
  net.online = true;
  f.on_connected();
  ASSERT_EQ(net.logins.size(), 2u);
  // The password field was emptied when the first list arrived, so the flow has to log in with the
  // token it got then.
  EXPECT_EQ(net.logins[1].second, "tok:tok1");
  event(heroes("Mira", "tok2", json::array({row("Ana", "mage", "warrior", 3)})));
  // Nobody pressed anything: the hero list alone triggers the entry, with the same hero and the
  // class from its row.
  ASSERT_EQ(net.plays.size(), 2u);
  EXPECT_EQ(net.plays[1]["hero"], "Ana");
  EXPECT_EQ(net.plays[1]["cls"], "mage");
  f.on_welcomed(43, json{{"name", "Ana"}});
  EXPECT_TRUE(playing);

  // Lost again right after entering by itself: another device plays the hero. Stay here.
  advance(5);
  f.on_disconnected();
  EXPECT_EQ(f.view().status, (StatusLine{LoginFlow::TEXT_TAKEN_OVER, true}));
  EXPECT_TRUE(f.view().login_enabled);
  const int after = net.connects;
  advance(30);
  EXPECT_EQ(net.connects, after);
  EXPECT_EQ(f.auto_hero(), "");
}

TEST_F(LoginTest, ClosesTheClientMakesItselfNeverReconnect) {
  LoginFlow& f = make();
  connect_as("Mira", "falsch");
  event(json{{"t", "error"}, {"text", "Falsches Passwort für diesen Helden."}});
  EXPECT_EQ(f.view().status, (StatusLine{"Falsches Passwort für diesen Helden.", true}));
  EXPECT_TRUE(f.view().login_enabled);
  EXPECT_FALSE(net.online);
  // The flow has already closed the connection over the error. The late event must neither start a
  // retry nor replace the error text with the one for a lost connection.
  f.on_disconnected();  // the server's close arriving late
  advance(10);
  EXPECT_EQ(net.connects, 1);
  EXPECT_EQ(f.view().status.text, "Falsches Passwort für diesen Helden.");

  f.press_login();
  EXPECT_EQ(net.connects, 2);
  net.online = true;
  f.on_connected();
  event(heroes("Mira", "t", json::array()));
  f.press_logout();
  EXPECT_EQ(f.view().screen, LoginScreenId::login);
  EXPECT_EQ(f.view().status.text, "");
  EXPECT_TRUE(f.view().login_enabled);
  f.on_disconnected();
  advance(10);
  EXPECT_EQ(net.connects, 2);
}

TEST_F(LoginTest, AConnectionDroppedBeforeAnyAnswerCountsAsAFailedAttempt) {
  LoginFlow& f = make();
  // The first round presses login, and each later one waits for the retry timer to connect.
  // Reaching on_connected does not reset the count, so seven connections dropped without an answer
  // use up the first attempt and all six retries.
  for (int i = 0; i < 7; ++i) {
    if (i == 0) {
      f.set_name_text("Mira");
      f.press_login();
    } else {
      advance(4.1);
    }
    net.online = true;
    f.on_connected();
    f.on_disconnected();
  }
  EXPECT_EQ(f.view().status, (StatusLine{LoginFlow::TEXT_UNREACHABLE, true}));
}

TEST_F(LoginTest, TheServerFieldIsCompletedRememberedAndKeepsTokensApart) {
  LoginFlow& f = make();
  EXPECT_EQ(f.view().server, "");
  EXPECT_EQ(f.url(), "ws://test/ws");  // empty: the built-in address
  f.set_server_text("  play.example.net:9000 ");
  // A bare host and port is trimmed and gets the secure scheme and the /ws path. An address that
  // brings its own scheme and path, as at the end of this test, is taken as it is.
  EXPECT_EQ(f.url(), "wss://play.example.net:9000/ws");
  connect_as("Aldric");
  EXPECT_EQ(net.url, "wss://play.example.net:9000/ws");
  event(heroes("Aldric", "tok-a", json::array()));
  EXPECT_EQ(settings->token_for("wss://play.example.net:9000/ws", "Aldric"), "tok-a");
  EXPECT_EQ(settings->token_for("ws://test/ws", "Aldric"), "");

  // The next start finds the address again; emptying the field goes back to the built-in one.
  LoginFlow& again = make();
  EXPECT_EQ(again.view().server, "play.example.net:9000");
  // The hint shows that name and server were both restored, because the token is found only under
  // the two together.
  EXPECT_EQ(again.view().password_hint, LoginFlow::HINT_TOKEN);
  // Changing the server looks the token up anew. Nothing is stored for the built-in address, so
  // the hint falls back to that of a new account.
  again.set_server_text("");
  EXPECT_EQ(again.view().password_hint, LoginFlow::HINT_NEW);
  again.set_server_text("ws://127.0.0.1:8680/game");
  EXPECT_EQ(again.url(), "ws://127.0.0.1:8680/game");
}

TEST_F(LoginTest, AnAddressThatDoesNotResolveIsAClearErrorNotARetry) {
  LoginFlow& f = make();
  f.set_server_text("no-such-host.invalid");
  f.set_name_text("Aldric");
  f.press_login();
  // Set before the failure is reported, because the flow tells an unknown host from a restarting
  // server by this text. With it empty, as in the retry test, the same call starts the retries.
  net.error = "Host not found (authoritative)";
  f.on_connection_failed();
  EXPECT_EQ(f.view().status,
            (StatusLine{"Server wss://no-such-host.invalid/ws nicht gefunden. Stimmt die Adresse?",
                        true}));
  EXPECT_TRUE(f.view().login_enabled);
  advance(10);
  EXPECT_EQ(net.connects, 1);
}

TEST_F(LoginTest, LeavingTheWorldFromTheMenuShowsTheLoginScreenAndLogsInAgainByToken) {
  LoginFlow& f = make();
  connect_as("Aldric");
  event(heroes("Aldric", "tok", json::array({row("Aldric")})));
  f.on_welcomed(7, json::object());
  ASSERT_TRUE(playing);
  // Taken just before leaving, so that only closes made by leave_world count.
  const int closes = net.closes;
  f.leave_world();
  EXPECT_FALSE(playing);
  EXPECT_EQ(stops, 1);
  EXPECT_GT(net.closes, closes);
  EXPECT_TRUE(f.view().layer_visible);
  EXPECT_EQ(f.view().screen, LoginScreenId::login);
  EXPECT_TRUE(f.view().login_enabled);
  EXPECT_EQ(f.view().status.text, LoginFlow::TEXT_LOGGED_OUT);
  EXPECT_EQ(f.auto_hero(), "");
  // Closing by itself is no loss: nothing reconnects.
  f.on_disconnected();
  advance(10);
  EXPECT_EQ(net.connects, 1);
  // Pressing "Anmelden" again logs in with the stored token and shows the heroes.
  f.press_login();
  net.online = true;
  f.on_connected();
  EXPECT_EQ(net.logins.back(), (std::pair<std::string, std::string>{"Aldric", "tok:tok"}));
}

// The widgets are wired to the flow: typing, pressing and what the screens show afterwards.
TEST_F(LoginTest, TheScreensWidgetsDriveTheFlowAndShowItsState) {
  static Font font;
  if (!font.loaded() && !font.load_default()) GTEST_SKIP() << "no font: " << font.error();
  Ui ui(font);
  ui.set_screen(1280, 720);
  // The flow is made unbuilt because the screen needs it to exist, while build() should run with
  // the screen already attached.
  LoginFlow& f = make(false);
  LoginScreen screen(ui, f);
  f.build();
  // Widgets show the flow's state only after sync(), whereas presses and typing reach the flow at
  // once. Each check of a widget below therefore follows a sync, and checks of the flow need none.
  screen.sync();
  EXPECT_TRUE(screen.layer()->visible());
  EXPECT_EQ(screen.name_field()->text(), f.view().name);
  EXPECT_EQ(screen.password_field()->placeholder, LoginFlow::HINT_NEW);
  EXPECT_FALSE(screen.selection_panel()->visible());

  // Selecting everything first lets the insert replace the default name instead of adding to it.
  screen.name_field()->select_all();
  screen.name_field()->insert("Mira");
  screen.password_field()->insert("geheim");
  EXPECT_EQ(f.view().name, "Mira");
  EXPECT_EQ(f.secret(), "geheim");
  screen.login_button()->press();
  screen.sync();
  EXPECT_EQ(net.connects, 1);
  EXPECT_TRUE(screen.login_button()->disabled());
  EXPECT_EQ(screen.status_label()->text(), LoginFlow::TEXT_CONNECTING);
  net.online = true;
  f.on_connected();
  EXPECT_EQ(net.logins.at(0).first, "Mira");

  event(heroes("Mira", "tok", json::array({row("Ana", "mage", "", 4), row("Bo")})));
  screen.sync();
  EXPECT_FALSE(screen.login_button()->visible_in_tree());
  EXPECT_TRUE(screen.selection_panel()->visible_in_tree());
  EXPECT_TRUE(screen.preview_visible());
  EXPECT_EQ(screen.password_field()->text(), "");
  ASSERT_EQ(screen.hero_buttons().size(), 2u);
  EXPECT_EQ(screen.hero_buttons()[0]->text(), "Ana\nRunenmagier · Stufe 4");
  EXPECT_TRUE(screen.hero_buttons()[0]->has_focus());

  auto* sec_warrior = dynamic_cast<ui::Button*>(screen.selection_panel()->find("sec_warrior"));
  auto* main_ranger = dynamic_cast<ui::Button*>(screen.selection_panel()->find("main_ranger"));
  auto* cape = dynamic_cast<ui::Button*>(screen.selection_panel()->find("cape_4"));
  auto* helm = dynamic_cast<ui::Toggle*>(screen.selection_panel()->find("helm"));
  auto* del = dynamic_cast<ui::Button*>(screen.layer()->find("delete"));
  // A cast gives null for a missing widget as well as for one of another type, so this stops the
  // test before any of them is used.
  ASSERT_TRUE(sec_warrior && main_ranger && cape && helm && del);
  EXPECT_TRUE(sec_warrior->disabled()) << "the main class cannot be the secondary";
  // Changing class, cape or helm moves the preview to the new hero, which is why its title changes
  // and the delete button is disabled afterwards.
  main_ranger->press();
  cape->press();
  helm->press();
  screen.sync();
  EXPECT_EQ(f.cls(), "ranger");
  EXPECT_FALSE(sec_warrior->disabled());
  EXPECT_EQ(f.cape(), 4);
  EXPECT_FALSE(f.helm());
  EXPECT_EQ(f.view().preview.title, "Neuer Held");
  EXPECT_TRUE(del->disabled());

  // Moving the mouse over a row is enough to show that hero and make it the target of the delete
  // button. A press would enter the game with it, as the first row does below.
  screen.hero_buttons()[1]->on_mouse_entered();
  screen.sync();
  EXPECT_FALSE(del->disabled());
  del->press();
  screen.sync();
  EXPECT_EQ(del->text(), "Wirklich löschen?");
  del->press();
  EXPECT_EQ(net.deletes, std::vector<std::string>{"Bo"});
  screen.hero_buttons()[0]->press();
  EXPECT_EQ(net.plays.at(0)["hero"], "Ana");

  f.on_welcomed(9, json{{"name", "Ana"}});
  screen.sync();
  EXPECT_FALSE(screen.layer()->visible());
}

}  // namespace
}  // namespace wz
