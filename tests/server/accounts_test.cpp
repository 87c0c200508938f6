// Names, login with the migration of heroes from before accounts, failure counting, the hero
// list, creating and deleting heroes, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/auth.h"
#include "server/names.h"
#include "server/world_support.h"

namespace wz {
namespace {

using test::WorldFixture;

TEST(NamesTest, CleaningTable) {
  struct Case {
    const char* raw;
    const char* clean;
  } cases[] = {
      {"  Ärger-Max 2  ", "ÄrgerMax2"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},  // 20 allowed characters: the first 16
      {"ÄÖÜäöüßÄÖÜäöüßÄÖÜ", "ÄÖÜäöüßÄÖÜäöüßÄÖ"},     // 16 characters, 32 bytes
      {"../../etc/passwd", "etcpasswd"},
      {"Zoë_Ünal", "Zo_Ünal"},  // other accented letters are dropped
      {"a\xff\xc3"
       "b",
       "ab"},  // broken bytes never swallow the letters after them
      {"ab", "ab"},
      {"A\xcc\x88rger", "Ärger"},  // decomposed: A and a combining diaeresis
      {"Jose\xcc\x81", "Jos"},     // é, however it is typed, is not an allowed letter
  };
  for (const auto& c : cases) EXPECT_EQ(clean_name(c.raw), c.clean) << c.raw;
  EXPECT_EQ(lower_name("ÄrgerMax2"), "ärgermax2");
  EXPECT_EQ(name_chars("ÄrgerMax2"), 9);
}

class AccountsTest : public ::testing::Test {
 protected:
  WorldFixture f;
  test::TestWorld& w() { return *f.world; }
  std::vector<json> errors(PeerId p) { return f.transport.events(p, "error"); }
};

TEST_F(AccountsTest, FirstLoginCreatesTheAccountUnderTheCleanedName) {
  w().on_login(7, "  Ärger-Max 2 ", "geheim1");
  auto heroes = f.transport.events(7, "heroes");
  ASSERT_EQ(heroes.size(), 1u);
  EXPECT_EQ(heroes[0]["account"], "ÄrgerMax2");
  EXPECT_EQ(heroes[0]["list"], json::array());
  EXPECT_EQ(heroes[0]["max"], 4);
  EXPECT_EQ(heroes[0]["token"].get<std::string>().size(), 48u);
  json file = f.read_file("accounts/ärgermax2.json");
  EXPECT_EQ(file["name"], "ÄrgerMax2");
  EXPECT_FALSE(file["auth"]["pw_hash"].get<std::string>().empty());
  ASSERT_EQ(file["auth"]["tokens"].size(), 1u);
  EXPECT_EQ(file["auth"]["tokens"][0], Auth::sha256(heroes[0]["token"].get<std::string>()));

  w().on_login(8, "ab", "geheim1");
  EXPECT_TRUE(f.transport.events(8).empty());
}

TEST_F(AccountsTest, NamesMatchWithoutRegardToCaseAndKeepTheirStoredCase) {
  w().on_login(1, "Anna", "geheim1");
  w().on_login(2, "anna", "geheim1");
  auto heroes = f.transport.events(2, "heroes");
  ASSERT_EQ(heroes.size(), 1u);
  EXPECT_EQ(heroes[0]["account"], "Anna");
  EXPECT_TRUE(f.exists("accounts/anna.json"));
}

TEST_F(AccountsTest, FiveWrongPasswordsCloseTheConnection) {
  w().on_login(1, "Berta", "richtig1");
  for (int i = 0; i < 4; ++i) w().on_login(2, "Berta", "falsch");
  EXPECT_EQ(errors(2).size(), 4u);
  EXPECT_TRUE(f.transport.disconnected.empty());
  w().on_login(2, "Berta", "falsch");
  ASSERT_EQ(errors(2).size(), 5u);
  EXPECT_EQ(errors(2)[4]["text"], "Falsches Passwort für diesen Helden.");
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{2});

  // Four wrong ones and a right one clear the count.
  for (int i = 0; i < 4; ++i) w().on_login(3, "Berta", "falsch");
  w().on_login(3, "Berta", "richtig1");
  for (int i = 0; i < 4; ++i) w().on_login(3, "Berta", "falsch");
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{2});
}

TEST_F(AccountsTest, HeroFromBeforeAccountsBecomesAnAccountWithItsPassword) {
  json old_auth = json::object();
  ASSERT_EQ(Auth::verify(old_auth, "altespw"), "");
  f.write_file("rolf.json",
               {{"name", "Rolf"}, {"cls", "ranger"}, {"level", 6}, {"auth", old_auth}});

  w().on_login(1, "Rolf", "falsch");
  EXPECT_EQ(errors(1).at(0)["text"], "Falsches Passwort für diesen Helden.");
  EXPECT_FALSE(f.exists("accounts/rolf.json"));

  w().on_login(2, "Rolf", "altespw");
  auto heroes = f.transport.events(2, "heroes");
  ASSERT_EQ(heroes.size(), 1u);
  ASSERT_EQ(heroes[0]["list"].size(), 1u);
  EXPECT_EQ(heroes[0]["list"][0], json({{"name", "Rolf"},
                                        {"cls", "ranger"},
                                        {"sec", ""},
                                        {"level", 6},
                                        {"look", {{"cape", 0}, {"helm", true}}}}));
  json acc = f.read_file("accounts/rolf.json");
  EXPECT_EQ(acc["heroes"], json::array({"Rolf"}));
  EXPECT_EQ(acc["auth"]["pw_hash"], old_auth["pw_hash"]);
}

TEST_F(AccountsTest, AHeroCreatedInAnAccountIsNeverAdoptedWhenItsAccountFileIsMissing) {
  // The hero file names its account (it was made in one), but the account file is gone.
  f.write_file("nora.json",
               {{"name", "Nora"}, {"cls", "mage"}, {"account", "Nora"}, {"auth", json::object()}});
  w().on_login(1, "Nora", "irgendwas");
  ASSERT_EQ(errors(1).size(), 1u);
  EXPECT_EQ(errors(1)[0]["text"],
            "Dieses Konto kann gerade nicht geöffnet werden. Bitte wende dich an den Betreiber.");
  EXPECT_TRUE(f.transport.events(1, "heroes").empty());
  EXPECT_FALSE(f.exists("accounts/nora.json"));
  EXPECT_TRUE(f.log.contains("hero Nora belongs to account Nora, whose file is missing"));
}

// The account and its heroes are told to the player only once their files are on disk; a write
// that fails leaves nothing half made.
TEST_F(AccountsTest, ANewAccountOrHeroIsConfirmedOnlyOnceItsFilesAreWritten) {
  namespace fs = std::filesystem;
  const fs::path accounts = fs::path(f.dir) / "accounts";
  // No account folder to write into (as good as a full disk, even for root).
  fs::rename(accounts, fs::path(f.dir) / "accounts.away");
  std::ofstream(accounts.string()) << "";
  w().on_login(1, "Nora", "geheim1");
  ASSERT_EQ(errors(1).size(), 1u);
  EXPECT_EQ(errors(1)[0]["text"],
            "Das Konto konnte nicht gespeichert werden. Bitte versuche es später noch einmal.");
  EXPECT_TRUE(f.transport.events(1, "heroes").empty());
  w().on_play(1, "Nora", "mage", "", json::object());
  EXPECT_TRUE(w().players.empty());
  fs::remove(accounts);
  fs::rename(fs::path(f.dir) / "accounts.away", accounts);

  // The hero file cannot be written: no hero, and the account does not list one.
  w().on_login(2, "Nora", "geheim1");
  ASSERT_EQ(f.transport.events(2, "heroes").size(), 1u);
  fs::create_directory(fs::path(f.dir) / "nora.json.tmp");
  w().on_play(2, "Nora", "mage", "", json::object());
  EXPECT_TRUE(w().players.empty());
  EXPECT_EQ(errors(2).back()["text"],
            "Der Held konnte nicht gespeichert werden. Bitte versuche es später noch einmal.");
  EXPECT_EQ(f.read_file("accounts/nora.json")["heroes"], json::array());
  EXPECT_FALSE(f.exists("nora.json"));
  fs::remove(fs::path(f.dir) / "nora.json.tmp");

  // The hero file is written but the account's is not: the hero file is taken back.
  fs::rename(accounts, fs::path(f.dir) / "accounts.away");
  std::ofstream(accounts.string()) << "";
  w().on_play(2, "Nora", "mage", "", json::object());
  EXPECT_TRUE(w().players.empty());
  EXPECT_FALSE(f.exists("nora.json"));
  fs::remove(accounts);
  fs::rename(fs::path(f.dir) / "accounts.away", accounts);

  // With room again, the same steps work and both files are there at once.
  w().on_play(2, "Nora", "mage", "", json::object());
  ASSERT_EQ(w().players.size(), 1u);
  EXPECT_EQ(f.read_file("accounts/nora.json")["heroes"], json::array({"Nora"}));
  EXPECT_EQ(f.read_file("nora.json")["account"], "Nora");
}

TEST_F(AccountsTest, HeroOfAnotherAccountCannotBeLoggedIntoAsAnAccount) {
  f.write_file("rolf.json", {{"name", "Rolf"}, {"cls", "ranger"}, {"account", "berta"}});
  w().on_login(1, "rolf", "geheim1");
  ASSERT_EQ(errors(1).size(), 1u);
  EXPECT_EQ(errors(1)[0]["text"], "Dieser Name ist bereits vergeben.");
  EXPECT_FALSE(f.exists("accounts/rolf.json"));
  // Not a failed login: five of them do not close the connection.
  for (int i = 0; i < 5; ++i) w().on_login(1, "rolf", "geheim1");
  EXPECT_TRUE(f.transport.disconnected.empty());
}

TEST_F(AccountsTest, TokensLogInAndTheFourthPushesOutTheFirst) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) {
    w().on_login(10 + i, "Clara", "geheim1");
    tokens.push_back(f.transport.events(10 + i, "heroes").back()["token"]);
  }
  w().on_login(20, "Clara", "tok:" + tokens[0]);
  EXPECT_EQ(errors(20).at(0)["text"], "Login abgelaufen, bitte Passwort eingeben.");
  w().on_login(21, "Clara", "tok:" + tokens[3]);
  EXPECT_EQ(f.transport.events(21, "heroes").size(), 1u);
}

TEST_F(AccountsTest, NewHeroNamesFollowTheNameRules) {
  w().on_login(1, "Dora", "geheim1");
  w().on_login(2, "Emil", "geheim1");
  w().on_play(1, "Dora", "mage", "", json::object());  // the own account's name is allowed
  ASSERT_NE(w().hero(1), nullptr);
  w().on_play(2, "dora", "mage", "", json::object());  // a hero of that name exists
  EXPECT_EQ(w().hero(2), nullptr);
  w().on_login(3, "Fritz", "geheim1");
  w().on_play(3, "Emil", "mage", "", json::object());  // another account's name
  EXPECT_EQ(w().hero(3), nullptr);
  EXPECT_EQ(errors(2).at(0)["text"], "Dieser Name ist bereits vergeben.");
  EXPECT_EQ(errors(3).at(0)["text"], "Dieser Name ist bereits vergeben.");

  // Silent refusals: short names and unknown classes.
  w().on_play(3, "Fx", "mage", "", json::object());
  w().on_play(3, "Fritzchen", "paladin", "", json::object());
  EXPECT_EQ(errors(3).size(), 1u);
  EXPECT_EQ(w().hero(3), nullptr);
}

TEST_F(AccountsTest, AFifthHeroIsRefused) {
  for (const char* name : {"Held1", "Held2", "Held3", "Held4", "Held5"}) {
    w().on_login(1, "Gustav", "geheim1");
    w().on_play(1, name, "ranger", "", json::object());
    w().on_leave(1);
  }
  json acc = f.read_file("accounts/gustav.json");
  EXPECT_EQ(acc["heroes"], json::array({"Held1", "Held2", "Held3", "Held4"}));
  EXPECT_FALSE(f.exists("held5.json"));
  EXPECT_EQ(errors(1).back()["text"], "Mehr als 4 Helden pro Konto gehen nicht.");
}

TEST_F(AccountsTest, DeletingRetiresTheFileAndFreesTheName) {
  w().on_login(1, "Hanna", "geheim1");
  w().on_play(1, "Heike", "mage", "", json::object());
  w().on_leave(1);  // saves a second time: a backup exists
  w().on_login(1, "Hanna", "geheim1");
  ASSERT_TRUE(f.exists("heike.json.bak"));
  w().on_delete_hero(1, "HEIKE");
  EXPECT_FALSE(f.exists("heike.json"));
  EXPECT_TRUE(f.exists("heike.json.deleted-1700000000"));
  EXPECT_TRUE(f.exists("heike.json.bak.deleted-1700000000"));
  EXPECT_TRUE(f.log.has("[server] account Hanna deleted hero Heike"));
  EXPECT_EQ(f.transport.events(1, "heroes").back()["list"], json::array());
  EXPECT_EQ(f.read_file("accounts/hanna.json")["heroes"], json::array());
  w().on_delete_hero(1, "Heike");  // no longer in the account: ignored
  EXPECT_EQ(f.transport.events(1, "heroes").size(), 3u);

  // The name is free again: another account may take it.
  w().on_login(2, "Ida", "geheim1");
  w().on_play(2, "Heike", "ranger", "", json::object());
  EXPECT_NE(w().hero(2), nullptr);
}

TEST_F(AccountsTest, DeletingAHeroPlayedOnAnotherConnectionTakesItOutFirst) {
  f.enter(1, "Jonas", "warrior");
  w().on_login(2, "Jonas", "geheim1");
  w().on_delete_hero(2, "Jonas");
  EXPECT_EQ(w().hero(1), nullptr);
  EXPECT_EQ(f.transport.disconnected, std::vector<PeerId>{1});
  // The leave saved before the retire, so no live file comes back.
  EXPECT_FALSE(f.exists("jonas.json"));
}

TEST_F(AccountsTest, TwoConnectionsOfOneAccountKeepEachOthersHeroes) {
  w().on_login(1, "Karl", "geheim1");
  w().on_login(2, "Karl", "geheim1");
  w().on_play(1, "Karlsson", "warrior", "", json::object());
  w().on_leave(1);
  w().on_play(2, "Kalle", "mage", "", json::object());
  EXPECT_EQ(f.read_file("accounts/karl.json")["heroes"], json::array({"Karlsson", "Kalle"}));
}

TEST_F(AccountsTest, DamagedFilesNeverCrashNorGiveTheAccountAway) {
  std::filesystem::create_directories(f.dir + "/accounts");
  std::ofstream(f.dir + "/accounts/lena.json") << "{ kaputt";
  w().on_login(1, "Lena", "neuespw");
  EXPECT_EQ(f.transport.events(1, "heroes").size(), 0u);
  EXPECT_EQ(errors(1).size(), 1u);

  f.write_file("accounts/mia.json", {{"name", "Mia"}, {"auth", "nonsense"}, {"heroes", 3}});
  w().on_login(2, "Mia", "neuespw");
  EXPECT_EQ(f.transport.events(2, "heroes").size(), 0u);

  // A hero entry of the wrong kind and a hero file that is an array are left out of the list.
  w().on_login(3, "Nora", "geheim1");
  w().on_play(3, "Nora", "ranger", "", json::object());
  w().on_leave(3);
  json acc = f.read_file("accounts/nora.json");
  acc["heroes"] = json::array({"Nora", 5, "Nix"});
  f.write_file("accounts/nora.json", acc);
  f.write_file("nix.json", json::array({1, 2}));
  w().on_login(3, "Nora", "geheim1");
  auto list = f.transport.events(3, "heroes").back()["list"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Nora");
}

}  // namespace
}  // namespace wz
