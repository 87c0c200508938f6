// Administration: kick, ban and unban (stored in the account), announce, the shutdown countdown,
// who and save, from the console and from the chat of admin accounts.
#include <gtest/gtest.h>

#include "server/server_world.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// Runs the admin commands against a test world and checks what they leave behind: answers, events,
// log lines, account files and later logins. Commands come in through run, which collects the
// console's answers, or through on_chat as a peer, whose replies are read from the transport. Each
// test enters heroes first, since a kick needs one online, while bans also reach accounts that
// have left. Two clocks matter: the world's time carries the kick's minute and the countdown, and
// unix_time decides when a ban ends.
struct AdminFixture : WorldFixture {
  std::vector<std::string> answers;

  void run(const std::string& line, bool console = true) {
    world->admin_command(
        line, "console", [this](const std::string& a) { answers.push_back(a); }, console);
  }
  // Texts of the peer's events of one type, in order.
  std::vector<std::string> texts(PeerId peer, const std::string& type) const {
    // An event without a text still takes its place as an empty string, so positions match the
    // peer's events.
    std::vector<std::string> out;
    for (const json& e : transport.events(peer, type)) out.push_back(e.value("text", ""));
    return out;
  }
  std::string last_error(PeerId peer) const {
    const auto all = texts(peer, "error");
    return all.empty() ? "" : all.back();
  }
  // A heroes event is the mark of an accepted login; a refused one brings an error instead.
  bool got_heroes(PeerId peer) const { return !transport.events(peer, "heroes").empty(); }
};

TEST(AdminTest, DurationsOfBans) {
  // A bare number counts as minutes, so "30" equals "30m". Zero, negative and unreadable words
  // give no value, and so does a span that is too long: 99999 weeks would be over 60 billion
  // seconds.
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"90s", 90},          {"30m", 1800},         {"30", 1800},
      {"12h", 43200},       {"7d", 604800},        {"2w", 1209600},
      {"0", std::nullopt},  {"-5m", std::nullopt}, {"zwei", std::nullopt},
      {"5x", std::nullopt}, {"", std::nullopt},    {"99999w", std::nullopt},
  };
  for (const auto& [word, seconds] : cases) EXPECT_EQ(admin_duration(word), seconds) << word;
}

TEST(AdminTest, KickClosesWithTheReasonAndKeepsTheAccountOutForAMinute) {
  AdminFixture f;
  // Set before entering, because the join line in the log already names the address.
  f.transport.addresses[1] = "203.0.113.5";
  f.enter(1, "Lars");
  EXPECT_TRUE(f.log.has("[server] join Lars (warrior/) as peer 1 from 203.0.113.5, 1 online"));

  // The two spaces after the name must not end up in the reason.
  f.run("kick Lars  Beleidigungen im Chat");
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{1});
  EXPECT_EQ(f.last_error(1), "Du wurdest vom Server getrennt. Grund: Beleidigungen im Chat");
  EXPECT_EQ(f.answers.back(), "Lars wurde getrennt (1 Verbindung).");
  // The test reports the lost connection itself; this is the step that takes the hero out of the
  // world and saves him.
  f.world->on_leave(1);
  EXPECT_TRUE(f.log.has("[server] leave Lars from 203.0.113.5, 0 online"));
  EXPECT_TRUE(f.exists("lars.json"));  // saved as it left

  // The client comes back by itself after a loss: refused, with the reason, for a minute.
  f.world->on_login(2, "Lars", "geheim1");
  EXPECT_FALSE(f.got_heroes(2));
  // No time has passed since the kick, so the message names the full 60 seconds.
  EXPECT_EQ(f.last_error(2),
            "Du wurdest vom Server getrennt. Du kannst in 60 Sekunden wieder spielen. Grund: "
            "Beleidigungen im Chat");
  f.advance(61.0);
  f.world->on_login(3, "Lars", "geheim1");
  EXPECT_TRUE(f.got_heroes(3));

  // Cleared so that comparing the whole list also proves there is exactly one answer.
  f.answers.clear();
  f.run("kick Otto");
  EXPECT_EQ(f.answers, std::vector<std::string>{"Otto ist nicht online."});
  f.run("kick");
  EXPECT_EQ(f.answers.back(), "Bitte einen Namen angeben: kick NAME");
}

TEST(AdminTest, BanIsStoredOutlivesARestartEndsInTimeAndUnbanLiftsIt) {
  AdminFixture f;
  f.enter(1, "Mira");
  f.run("ban Mira 2h Betrug beim Handel");
  // 1700000000 is 14.11.2023 22:13:20 UTC; two hours on.
  const std::string refusal =
      "Dieses Konto ist bis 15.11.2023, 00:13 Uhr (UTC) gesperrt. Grund: Betrug beim Handel";
  EXPECT_EQ(f.answers.back(), "Mira ist für 2 Stunden gesperrt (bis 15.11.2023, 00:13 Uhr (UTC)).");
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{1});
  EXPECT_EQ(f.last_error(1), refusal);
  // Read before on_leave, so the command itself must have written the ban. The end is stored as an
  // absolute time, 1700007200, not as a duration.
  const json ban = f.read_file("accounts/mira.json")["ban"];
  EXPECT_EQ(ban["until"], 1700000000 + 7200);
  EXPECT_EQ(ban["reason"], "Betrug beim Handel");
  f.world->on_leave(1);

  // The new world knows the ban only from the account file.
  f.restart();
  f.world->on_login(2, "Mira", "geheim1");
  EXPECT_FALSE(f.got_heroes(2));
  EXPECT_EQ(f.last_error(2), refusal);
  EXPECT_TRUE(f.log.contains("login of account Mira refused: Dieses Konto ist bis"));
  // One second past the two hours: the ban lapses without an unban.
  f.unix_time += 7201;
  f.world->on_login(3, "Mira", "geheim1");
  EXPECT_TRUE(f.got_heroes(3));
  f.world->on_leave(3);

  f.run("ban mira");  // names in any case; no duration: for good
  EXPECT_EQ(f.answers.back(), "Mira ist dauerhaft gesperrt.");
  f.world->on_login(4, "Mira", "geheim1");
  // Without an end and a reason the refusal shrinks to its bare sentence.
  EXPECT_EQ(f.last_error(4), "Dieses Konto ist gesperrt.");
  f.run("unban Mira");
  EXPECT_EQ(f.answers.back(), "Mira ist nicht mehr gesperrt.");
  // Lifting a ban removes the whole entry from the file.
  EXPECT_FALSE(f.read_file("accounts/mira.json").contains("ban"));
  f.world->on_login(5, "Mira", "geheim1");
  EXPECT_TRUE(f.got_heroes(5));

  f.run("unban Mira");
  EXPECT_EQ(f.answers.back(), "Mira ist nicht gesperrt.");
  f.run("ban Niemand");
  EXPECT_EQ(f.answers.back(), "Kein Konto namens Niemand gefunden.");
}

TEST(AdminTest, BanByTheNameOfAHeroOfflineFindsItsAccount) {
  AdminFixture f;
  // Account and hero have different names, so the ban must get from Olga to Owner, and the answer
  // names the account.
  f.world->on_login(1, "Owner", "geheim1");
  f.world->on_play(1, "Olga", "mage", "", json::object());
  ASSERT_NE(f.world->hero(1), nullptr);
  f.world->on_leave(1);
  f.run("ban Olga 30m");
  // rfind from position 0 tests only the beginning, which leaves out the end time that follows.
  EXPECT_EQ(f.answers.back().rfind("Owner ist für 30 Minuten gesperrt", 0), 0u) << f.answers.back();
  f.world->on_login(2, "Owner", "geheim1");
  EXPECT_FALSE(f.got_heroes(2));
}

TEST(AdminTest, ShutdownCountsDownAtItsStepsThenStopsOnce) {
  AdminFixture f;
  f.enter(1, "Lars");
  // 65 lies above the one-minute step, so the start is announced as well as the steps at 60, 30,
  // 10 and 5 seconds.
  f.run("shutdown 65 Neue Version");
  EXPECT_EQ(f.answers.back(), "Der Server fährt in 65 Sekunden herunter.");
  // The world runs 20 ticks a second: after 64 seconds nothing has stopped, and two more seconds
  // carry it past the 65.
  f.ticks(20 * 64);
  EXPECT_EQ(f.stops, 0);
  f.ticks(20 * 2);
  EXPECT_EQ(f.stops, 1);
  std::vector<std::string> told;
  // The peer's chat may hold other lines too, so only those about the shutdown are compared.
  for (const std::string& t : f.texts(1, "chat"))
    if (t.find("heruntergefahren") != std::string::npos) told.push_back(t);
  const std::vector<std::string> expected = {
      "Der Server wird in 65 Sekunden heruntergefahren. Neue Version",
      "Der Server wird in 1 Minute heruntergefahren. Neue Version",
      "Der Server wird in 30 Sekunden heruntergefahren. Neue Version",
      "Der Server wird in 10 Sekunden heruntergefahren. Neue Version",
      "Der Server wird in 5 Sekunden heruntergefahren. Neue Version",
      "Der Server wird jetzt heruntergefahren. Neue Version"};
  EXPECT_EQ(told, expected);
  // Two more seconds must not stop the server a second time.
  f.ticks(40);
  EXPECT_EQ(f.stops, 1);

  f.run("shutdown 30");
  f.run("shutdown cancel");
  EXPECT_EQ(f.answers.back(), "Countdown abgebrochen.");
  EXPECT_EQ(f.texts(1, "chat").back(), "Das Herunterfahren des Servers wurde abgebrochen.");
  // 40 seconds outlast the cancelled 30, so a countdown still running would raise the count.
  f.ticks(20 * 40);
  EXPECT_EQ(f.stops, 1);
  // A negative value means that no countdown is running.
  EXPECT_LT(f.world->shutdown_in(), 0.0);

  // A word instead of a number is refused and starts no countdown with some default.
  f.run("shutdown bald");
  EXPECT_EQ(f.answers.back(), "Bitte die Sekunden als Zahl angeben: shutdown [Sekunden] [Text]");
  EXPECT_LT(f.world->shutdown_in(), 0.0);
}

TEST(AdminTest, ChatCommandsAreForAdminAccountsAndOnlyTheConsoleGrantsRights) {
  AdminFixture f;
  // Only Mira gets an address, so that /who shows both forms of its line.
  f.transport.addresses[2] = "198.51.100.7";
  f.enter(1, "Lars");
  f.enter(2, "Mira");
  // Without the right, an admin command gets the same help as an unknown one might, and nobody is
  // disconnected.
  f.world->on_chat(1, "/kick Mira");
  EXPECT_TRUE(f.transport.disconnected.empty());
  EXPECT_EQ(f.last_error(1), "Befehle: /einladen Name, /verlassen, /g Text (Gruppenchat)");

  // Lars stays online: the right works in his running session without a new login.
  f.run("op Lars");
  EXPECT_EQ(f.answers.back(), "Lars ist jetzt Admin.");
  EXPECT_EQ(f.read_file("accounts/lars.json")["admin"], true);
  // Counting first shows that /who adds exactly three lines, a heading and one for each hero.
  const size_t before = f.texts(1, "chat").size();
  f.world->on_chat(1, "/who");
  const auto chat = f.texts(1, "chat");
  ASSERT_EQ(chat.size(), before + 3);
  EXPECT_EQ(chat[before], "2 Helden online:");
  EXPECT_EQ(chat[before + 1], "Lars (Konto Lars), Stufe 1, Wildwiesen, Adresse unbekannt, Admin");
  EXPECT_EQ(chat[before + 2], "Mira (Konto Mira), Stufe 1, Wildwiesen, 198.51.100.7");
  // Lars is an admin by now, yet the chat still refuses to hand out rights.
  f.world->on_chat(1, "/op Mira");
  EXPECT_EQ(f.texts(1, "chat").back(),
            "Admin-Rechte werden nur an der Konsole des Servers vergeben.");
  f.world->on_chat(1, "/announce Heute Abend: Drachenjagd!");
  EXPECT_EQ(f.texts(2, "chat").back(), "Heute Abend: Drachenjagd!");
  // The sender must be present and empty; the default "?" makes a missing field fail.
  EXPECT_EQ(f.transport.events(2, "chat").back().value("from", "?"), "");
  f.world->on_chat(1, "/kick Mira");
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{2});

  // The flag is the account's: it holds after a new login, and deop takes it.
  f.world->on_leave(1);
  // Mira does not enter the new world, which is why /save then speaks of one hero.
  f.restart();
  f.enter(3, "Lars");
  f.world->on_chat(3, "/save");
  EXPECT_EQ(f.texts(3, "chat").back(),
            "1 Held wird gespeichert; Fehler stehen im Log des Servers.");
  // Taking the right away also works at once on a hero who is online.
  f.run("deop Lars");
  f.world->on_chat(3, "/save");
  EXPECT_EQ(f.last_error(3), "Befehle: /einladen Name, /verlassen, /g Text (Gruppenchat)");
}

}  // namespace
}  // namespace wz
