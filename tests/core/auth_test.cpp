#include "core/auth.h"

#include <argon2.h>
#include <gtest/gtest.h>

#include <cstring>

using wz::json;
namespace Auth = wz::Auth;

TEST(Auth, Sha256AndTheOlderPasswordHashScheme) {
  EXPECT_EQ(Auth::sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Auth::sha256("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // One digest of salt + password, then 4000 of h + salt.
  std::string h = Auth::sha256(std::string("00ff") + "geheim");
  for (int i = 0; i < 4000; ++i) h = Auth::sha256(h + "00ff");
  EXPECT_EQ(Auth::legacy_hash("geheim", "00ff"), h);
  EXPECT_NE(Auth::legacy_hash("geheim", "00fe"), h);
  std::string r = Auth::random_hex(16);
  EXPECT_EQ(r.size(), 32u);
  EXPECT_EQ(r.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(r, Auth::random_hex(16));
}

TEST(Auth, FirstLoginSetsThePasswordWhenLongEnough) {
  const std::string too_short = "Lege ein Passwort mit mindestens 4 Zeichen fest.";
  struct Case {
    const char* secret;
    const char* answer;
  } cases[] = {
      {"abc", too_short.c_str()},
      {"", too_short.c_str()},
      {"tok:0123456789abcdef", too_short.c_str()},  // a token never sets a password
      {"äöüß", ""},                                 // four characters, eight bytes
      {"abcd", ""},
  };
  for (const auto& c : cases) {
    json auth = json::object();
    EXPECT_EQ(Auth::verify(auth, c.secret), c.answer) << c.secret;
    if (*c.answer) {
      EXPECT_EQ(auth, json::object()) << "nothing stored for " << c.secret;
    } else {
      // Argon2id with its parameters and salt in the text: 19 MiB, two passes, one lane.
      EXPECT_EQ(auth["pw_hash"].get<std::string>().rfind("$argon2id$v=19$m=19456,t=2,p=1$", 0), 0u)
          << auth["pw_hash"];
      EXPECT_FALSE(auth.contains("salt"));
      EXPECT_EQ(Auth::verify(auth, c.secret), "");
      EXPECT_EQ(Auth::verify(auth, "falsch!"), "Falsches Passwort für diesen Helden.");
    }
  }
}

TEST(Auth, AnOlderHashLogsInAndIsRewrittenAsArgon2idOnlyWhenThePasswordIsRight) {
  const json legacy = {{"salt", "00ff"}, {"pw_hash", Auth::legacy_hash("altes-pw", "00ff")}};
  json auth = legacy;
  EXPECT_EQ(Auth::verify(auth, "falsch"), "Falsches Passwort für diesen Helden.");
  EXPECT_EQ(auth, legacy) << "a wrong password changes nothing";
  EXPECT_EQ(Auth::verify(auth, "altes-pw"), "");
  EXPECT_EQ(auth["pw_hash"].get<std::string>().rfind(Auth::ARGON2_PREFIX, 0), 0u);
  EXPECT_FALSE(auth.contains("salt"));
  EXPECT_EQ(Auth::verify(auth, "altes-pw"), "");
  EXPECT_EQ(Auth::verify(auth, "falsch"), "Falsches Passwort für diesen Helden.");
  // Two hashes of one password differ (each has its own salt), and both check.
  json other = json::object();
  ASSERT_EQ(Auth::set_password(other, "altes-pw"), "");
  EXPECT_NE(other["pw_hash"], auth["pw_hash"]);
  EXPECT_EQ(Auth::verify(other, "altes-pw"), "");
  EXPECT_EQ(Auth::set_password(other, "kurz"), "");
  EXPECT_EQ(Auth::set_password(other, "abc"), "Lege ein Passwort mit mindestens 4 Zeichen fest.");
  EXPECT_EQ(Auth::verify(other, "kurz"), "");
  // A damaged hash text refuses every password.
  json broken = {{"pw_hash", "$argon2id$v=19$m=19456,t=2,p=1$kaputt"}};
  EXPECT_EQ(Auth::verify(broken, "kurz"), "Falsches Passwort für diesen Helden.");
}

TEST(Auth, OnlyTheThreeNewestTokensAreAccepted) {
  json auth = json::object();
  ASSERT_EQ(Auth::verify(auth, "geheim"), "");
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) tokens.push_back(Auth::issue_token(auth));
  for (const auto& t : tokens) EXPECT_EQ(t.size(), 48u);
  EXPECT_EQ(auth["tokens"].size(), 3u);
  EXPECT_EQ(auth["tokens"][0], Auth::sha256(tokens[1]));
  EXPECT_EQ(Auth::verify(auth, "tok:" + tokens[0]), "Login abgelaufen, bitte Passwort eingeben.");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(Auth::verify(auth, "tok:" + tokens[i]), "") << i;
  EXPECT_EQ(Auth::verify(auth, "tok:"), "Login abgelaufen, bitte Passwort eingeben.");
  EXPECT_EQ(Auth::verify(auth, "geheim"), "");
}

TEST(Auth, OddCredentialRecordsNeverCrash) {
  json records[] = {json::object(), json{{"pw_hash", 5}}, json{{"pw_hash", ""}, {"tokens", 3}},
                    json{{"pw_hash", "x"}, {"tokens", {1, nullptr, "y"}}}, json::array()};
  for (auto auth : records) {
    (void)Auth::verify(auth, "tok:abc");
    (void)Auth::verify(auth, "geheim");
    std::string t = Auth::issue_token(auth);
    EXPECT_EQ(Auth::verify(auth, "tok:" + t), "") << auth.dump();
  }
}

// The hash text is written and read here (the library's block hooks exist only on its
// context): it must be the library's own text to the byte, and the library's texts must check.
TEST(Auth, Argon2idTextsAreTheLibrarysOwn) {
  const std::string salt = "0123456789abcdef";
  for (const char* pw : {"geheim12", "äöüß-lang-und-länger", "x"}) {
    char lib[160];
    ASSERT_EQ(
        argon2id_hash_encoded(Auth::ARGON2_PASSES, Auth::ARGON2_MEMORY_KIB, Auth::ARGON2_LANES, pw,
                              std::strlen(pw), salt.data(), salt.size(), 32, lib, sizeof lib),
        ARGON2_OK);
    EXPECT_EQ(Auth::hash_password_with_salt(pw, salt), lib) << pw;
    json auth = {{"pw_hash", lib}};
    EXPECT_EQ(Auth::verify(auth, pw), "") << lib;
    EXPECT_EQ(Auth::verify(auth, std::string(pw) + "!"), "Falsches Passwort für diesen Helden.");
  }
  // Other parameters, a shorter salt and hash, and the older version (whose oldest texts carry
  // no "$v=" at all) are read from the text, as the library reads them.
  char lib[160];
  ASSERT_EQ(argon2_hash(1, 64, 2, "pw12", 4, "salzsalz", 8, nullptr, 20, lib, sizeof lib, Argon2_id,
                        ARGON2_VERSION_10),
            ARGON2_OK);
  std::string text = lib;
  ASSERT_EQ(text.rfind("$argon2id$v=16$m=64,t=1,p=2$", 0), 0u) << text;
  for (const std::string& stored : {text, "$argon2id" + text.substr(text.find("$m="))}) {
    json auth = {{"pw_hash", stored}};
    EXPECT_EQ(Auth::verify(auth, "pw12"), "") << stored;
    EXPECT_EQ(Auth::verify(auth, "pw13"), "Falsches Passwort für diesen Helden.") << stored;
  }
  const std::string good = Auth::hash_password_with_salt("geheim12", salt);
  const std::string tail = good.substr(good.find("$", 20));  // "$<salt>$<hash>"
  const std::string damaged[] = {
      "$argon2id$v=19$m=19456,t=2,p=1$kaputt",  // no hash
      good.substr(0, good.size() - 1) + "*",    // outside the alphabet
      good.substr(0, good.size() - 1),          // a length no bytes have
      good + "A",                               // stray bits
      "$argon2id$v=19$t=2,m=19456,p=1" + tail,  // fields out of order
      "$argon2id$v=19$m=-5,t=2,p=1" + tail,
      "$argon2id$v=99999999999$m=19456,t=2,p=1" + tail,
      "$argon2id$v=19$m=19456,t=0,p=1" + tail,  // the library refuses
      "$argon2id$",
  };
  for (const std::string& stored : damaged) {
    json auth = {{"pw_hash", stored}};
    EXPECT_EQ(Auth::verify(auth, "geheim12"), "Falsches Passwort für diesen Helden.") << stored;
  }
}
