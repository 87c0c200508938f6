/*
 * Checks that settings survive being written to a file and read back, and that damaged input,
 * wrong types and failed saves do no harm to stored values. Most tests fill one Settings object,
 * save it and load the same path into a fresh one, so that values must come from the disk and not
 * from memory. The fixture gives each test its own folder under the system's temporary directory.
 * The last test stands apart from the fixture, because it changes an environment variable of the
 * process and has to restore it.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wz {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep test processes that run at the same time
    // out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("wz_settings_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of an earlier run. The folder is not created again here, so the first save
    // in a test also has to create the missing parent folder.
    fs::remove_all(dir_);
    path_ = (dir_ / "settings.cfg").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read_all() {
    std::ifstream in(path_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::string path_;
};

// The keys hold characters that have a meaning in the file format, such as '=', ']', ';', quotes
// and line breaks. Each must come back as the same key with its own value.
TEST_F(SettingsFile, OddKeysAndValuesSurviveARoundTrip) {
  const std::vector<std::string> keys = {
      "name",     "äsa",         "a=b",      "x]y",         "semi;colon", "#hash",     "%41",
      " padded ", "line\nbreak", "quote\"d", "back\\slash", "[tokens]",   "tab\there", "✔"};
  Settings s(path_);
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(s.set_text("tokens", keys[i], "tok-" + std::to_string(i) + " \"=;\n]\\"));
    // Written out raw, this section name would end its header at the first ']' and start another
    // header on the next line.
    ASSERT_TRUE(s.set_text("odd]section\n[x", keys[i], keys[i]));
  }
  s.set_int("gfx", "level", -2);
  s.set_real("audio", "music", 0.8);
  s.set_real("audio", "whole", 3.0);
  s.set_bool("audio", "on", false);
  ASSERT_TRUE(s.save());

  Settings back(path_);
  ASSERT_TRUE(back.load());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(back.get_text("tokens", keys[i]), "tok-" + std::to_string(i) + " \"=;\n]\\")
        << keys[i];
    EXPECT_EQ(back.get_text("odd]section\n[x", keys[i]), keys[i]);
  }
  // Equal counts show that no two keys were merged into one and none was split.
  EXPECT_EQ(back.keys("tokens").size(), keys.size());
  EXPECT_EQ(back.sections().size(), 4u);  // no key could open a section of its own
  EXPECT_EQ(back.get_int("gfx", "level"), -2);
  EXPECT_DOUBLE_EQ(back.get_real("audio", "music"), 0.8);
  // 3.0 stays a real (it is written "3.0"), and still reads as a whole number.
  EXPECT_TRUE(std::holds_alternative<double>(*back.get("audio", "whole")));
  EXPECT_EQ(back.get_int("audio", "whole"), 3);
  EXPECT_FALSE(back.get_bool("audio", "on", true));
  // Writing the loaded state again gives the same text, so loading and saving repeatedly does not
  // alter the file.
  EXPECT_EQ(back.serialize(), s.serialize());
}

TEST_F(SettingsFile, MissingValuesAndWrongTypesGiveTheDefault) {
  Settings s(path_);
  EXPECT_TRUE(s.load());  // no file yet: an empty, valid state
  s.set_text("login", "name", "Held1234");
  s.set_int("gfx", "level", 2);
  EXPECT_EQ(s.get_text("login", "missing", "x"), "x");
  // Stored text is not converted to a number; the caller's default of 7 comes back. The same holds
  // for a number read as text below.
  EXPECT_EQ(s.get_int("login", "name", 7), 7);
  EXPECT_EQ(s.get_text("gfx", "level", "none"), "none");
  // Whole numbers and reals do convert to each other: the stored integer 2 reads as 2.0.
  EXPECT_DOUBLE_EQ(s.get_real("gfx", "level"), 2.0);
  EXPECT_TRUE(s.get_bool("gfx", "level", true));  // a number is not a boolean
  // An empty section or key name is refused, and the return value reports it.
  EXPECT_FALSE(s.set_text("", "k", "v"));
  EXPECT_FALSE(s.set_text("s", "", "v"));
  EXPECT_TRUE(s.erase("gfx", "level"));
  EXPECT_FALSE(s.has("gfx", "level"));
}

TEST_F(SettingsFile, HandEditedAndDamagedLinesAreReadLeniently) {
  Settings s(path_);
  // Exercises the parser on text alone, without a file. A bad line must cost no more than itself:
  // the lines after it are still read into the current section.
  s.parse(
      "; a comment\n"
      "stray = 1\n"  // before any section: ignored
      "[login]\n"
      "name = Aldric\n"  // an unquoted word
      "cls=\"mage\"   \n"
      "broken line without equals\n"
      "sec = \"unterminated\n"
      "[audio]\r\n"
      "music = 0.5\r\n"
      "on = true\n"
      "big = 99999999999999999999\n"
      "[]\n"
      "lost = 1\n");
  EXPECT_EQ(s.get_text("login", "name"), "Aldric");
  EXPECT_EQ(s.get_text("login", "cls"), "mage");
  // Without a closing quote the value runs to the end of its line and does not swallow the [audio]
  // header that follows.
  EXPECT_EQ(s.get_text("login", "sec"), "unterminated");
  EXPECT_DOUBLE_EQ(s.get_real("audio", "music"), 0.5);
  EXPECT_TRUE(s.get_bool("audio", "on"));
  // The number is about 1e20, beyond the 64-bit integer limit of about 9.2e18, so it is kept as a
  // real instead of wrapping or being dropped.
  EXPECT_GT(s.get_real("audio", "big"), 9e19);
  // The empty header "[]" closes the audio section, so the key after it must not end up there.
  EXPECT_FALSE(s.has("audio", "lost"));
  EXPECT_EQ(s.sections().size(), 2u);
}

TEST_F(SettingsFile, WrittenAtomicallyAndOnlyForItsUser) {
  Settings s(path_);
  s.set_text("tokens", "aldric", "secret-token");
  ASSERT_TRUE(s.save());
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits. What is left, 0600, lets the owner read and write and gives
  // others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
  // A copy that others could read is tightened when loaded.
  chmod(path_.c_str(), 0644);
  Settings again(path_);
  ASSERT_TRUE(again.load());
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A save that cannot happen leaves the old file as it was.
  fs::create_directories(path_ + ".tmp");
  // A folder with something in it occupies the path of the temporary file, so that path can
  // neither be opened for writing nor cleared by a simple remove.
  fs::create_directories(path_ + ".tmp/keep");
  Settings blocked(path_);
  blocked.set_text("tokens", "aldric", "other");
  EXPECT_FALSE(blocked.save());
  Settings check(path_);
  ASSERT_TRUE(check.load());
  EXPECT_EQ(check.get_text("tokens", "aldric"), "secret-token");
}

TEST_F(SettingsFile, StoreLoadsSetsOneKeyAndSaves) {
  Settings a(path_);
  // There is no file yet, which store treats as an empty state to start from.
  ASSERT_TRUE(a.store("audio", "music", 0.3));
  Settings b(path_);
  ASSERT_TRUE(b.store("audio", "sfx", 0.6));  // b never saw music, yet keeps it
  Settings c(path_);
  ASSERT_TRUE(c.load());
  EXPECT_DOUBLE_EQ(c.get_real("audio", "music"), 0.3);
  EXPECT_DOUBLE_EQ(c.get_real("audio", "sfx"), 0.6);
  // A settings path that is a folder cannot be read: nothing is overwritten or lost.
  fs::create_directories(dir_ / "asdir.cfg");
  Settings d((dir_ / "asdir.cfg").string());
  // Storing has to stop when the load fails. Going on with an empty state would replace whatever
  // could not be read.
  EXPECT_FALSE(d.store("audio", "music", 1.0));
  EXPECT_TRUE(fs::is_directory(dir_ / "asdir.cfg"));
}

TEST(SettingsPath, LivesInTheUserDataFolder) {
  // The value is copied into a string at once, because setenv may invalidate the pointer that
  // getenv returned.
  std::string old = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  auto tmp = fs::temp_directory_path() / ("wz_xdg_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", tmp.c_str(), 1);
  EXPECT_EQ(Settings::default_path(), tmp.string() + "/wolkenzinn/settings.cfg");
  // A variable that was unset must be unset again and not set to an empty string. One that was
  // empty at the start also ends up unset.
  if (old.empty())
    unsetenv("XDG_DATA_HOME");
  else
    setenv("XDG_DATA_HOME", old.c_str(), 1);
  fs::remove_all(tmp);
}

}  // namespace
}  // namespace wz
