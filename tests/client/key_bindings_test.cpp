// The player's own bindings: a rebound key drives its action and the old one no longer does,
// a key another action held is swapped over, reserved keys are refused, "Standard" brings the
// table back, and what is stored comes back (and junk in the file does not).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/menu/key_bindings.h"
#include "engine/input.h"
#include "engine/settings.h"

namespace wz {
namespace {

using Kind = KeyBindings::Kind;

// What one key press (down) drives.
bool key_drives(Input& input, const char* key, const char* action) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_GetScancodeFromName(key);
  const bool pressed = input.handle(e).pressed(action);
  e.type = SDL_KEYUP;
  input.handle(e);
  return pressed;
}

bool button_drives(Input& input, SDL_GameControllerButton button, const char* action) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = uint8_t(button);
  const bool pressed = input.handle(e).pressed(action);
  e.type = SDL_CONTROLLERBUTTONUP;
  input.handle(e);
  return pressed;
}

const std::vector<std::string>& keys(const KeyBindings& b, const char* action) {
  return b.find(action)->keys;
}

TEST(KeyBindings, AReboundKeyDrivesItsActionAndTheOldKeyNoLonger) {
  KeyBindings b;
  Input input;
  EXPECT_TRUE(key_drives(input, "R", "potion"));
  ASSERT_TRUE(b.assign("potion", Kind::key, 0, "G").ok);
  EXPECT_TRUE(b.assign("potion", Kind::button, 0, "leftstick").ok);
  b.apply(input);
  EXPECT_TRUE(key_drives(input, "G", "potion"));
  EXPECT_FALSE(key_drives(input, "R", "potion"));
  EXPECT_TRUE(button_drives(input, SDL_CONTROLLER_BUTTON_LEFTSTICK, "potion"));
  EXPECT_FALSE(button_drives(input, SDL_CONTROLLER_BUTTON_DPAD_UP, "potion"));
  // The axes stay: the left stick still walks after the walking keys moved.
  ASSERT_TRUE(b.assign("move_up", Kind::key, 0, "I").ok);
  b.apply(input);
  EXPECT_TRUE(key_drives(input, "I", "move_up"));
  EXPECT_FALSE(key_drives(input, "I", "inventory"));  // "I" left the bag for walking
  EXPECT_TRUE(key_drives(input, "B", "inventory"));
  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  stick.caxis.value = -32000;
  EXPECT_TRUE(input.handle(stick).pressed("move_up"));
}

TEST(KeyBindings, AKeyAnotherActionHeldIsSwappedOverAndReservedKeysAreRefused) {
  KeyBindings b;
  // F (talk) onto the potion: the talk key gets the potion's old R.
  KeyBindings::Change c = b.assign("potion", Kind::key, 0, "F");
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.swapped_action, "interact");
  EXPECT_EQ(c.swapped_to, "R");
  EXPECT_EQ(keys(b, "potion"), std::vector<std::string>{"F"});
  EXPECT_EQ(keys(b, "interact"), std::vector<std::string>{"R"});
  // Into an empty second slot: the other action is left without that key.
  c = b.assign("cam_left", Kind::key, 1, "J");
  EXPECT_EQ(c.swapped_action, "questlog");
  EXPECT_EQ(c.swapped_to, "");
  EXPECT_TRUE(keys(b, "questlog").empty());
  EXPECT_EQ(keys(b, "cam_left"), (std::vector<std::string>{"Q", "J"}));
  // Pad buttons swap the same way.
  c = b.assign("skill_0", Kind::button, 0, "b");
  EXPECT_EQ(c.swapped_action, "skill_1");
  EXPECT_EQ(b.find("skill_1")->buttons, std::vector<std::string>{"a"});
  for (const auto& e : b.entries()) EXPECT_TRUE(b.conflicts(e.action).empty()) << e.action;

  // The table lets talking and mounting share D-pad down; that is no conflict.
  EXPECT_TRUE(b.conflicts("interact").empty());
  EXPECT_TRUE(b.conflicts("mount").empty());

  for (const char* reserved : {"Escape", "F1", "F11"}) {
    c = b.assign("potion", Kind::key, 0, reserved);
    EXPECT_FALSE(c.ok) << reserved;
    EXPECT_NE(c.refused.find("reserviert"), std::string::npos) << c.refused;
  }
  EXPECT_FALSE(b.assign("menu", Kind::key, 0, "P").ok);
  EXPECT_FALSE(b.assign("potion", Kind::key, 0, "NoSuchKey").ok);
  EXPECT_FALSE(b.assign("potion", Kind::key, 2, "P").ok);
  EXPECT_EQ(keys(b, "potion"), std::vector<std::string>{"F"});

  b.reset();
  EXPECT_EQ(keys(b, "potion"), std::vector<std::string>{"R"});
  EXPECT_EQ(keys(b, "interact"), std::vector<std::string>{"F"});
  EXPECT_EQ(keys(b, "questlog"), std::vector<std::string>{"J"});
  b.clear("move_left", Kind::key, 0);
  EXPECT_EQ(keys(b, "move_left"), std::vector<std::string>{"Left"});
}

TEST(KeyBindings, StoredBindingsComeBackAndJunkInTheFileIsSkipped) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("wz_bindings_" + std::to_string(::getpid()) + ".cfg"))
                               .string();
  std::filesystem::remove(path);
  Settings file(path);
  KeyBindings b;
  b.assign("potion", Kind::key, 0, "G");
  b.assign("potion", Kind::button, 0, "leftstick");
  ASSERT_TRUE(b.store(file));
  // Only what differs from the table is written.
  EXPECT_EQ(file.keys(KeyBindings::KEYS_SECTION), std::vector<std::string>{"potion"});
  Settings read(path);
  ASSERT_TRUE(read.load());
  KeyBindings back;
  back.load(read);
  EXPECT_EQ(keys(back, "potion"), std::vector<std::string>{"G"});
  EXPECT_EQ(back.find("potion")->buttons, std::vector<std::string>{"leftstick"});

  // "Standard" stored removes the player's keys again.
  back.reset();
  ASSERT_TRUE(back.store(read));
  EXPECT_TRUE(read.keys(KeyBindings::KEYS_SECTION).empty());

  // A file edited by hand: unknown actions, names and forms are skipped, a reserved key is
  // dropped, a double is shown as a conflict.
  Settings junk(path);
  junk.set_text("keys", "potion", "[\"NoSuchKey\", \"Escape\", 7, \"H\", \"K\", \"L\"]");
  junk.set_text("keys", "no_action", "[\"Z\"]");
  junk.set_text("keys", "fly", "not json");
  junk.set_text("keys", "chat", "[\"H\"]");
  junk.set_text("pad", "skill_0", "[\"nobutton\"]");
  KeyBindings odd;
  odd.load(junk);
  EXPECT_EQ(keys(odd, "potion"), (std::vector<std::string>{"H", "K"}));
  EXPECT_TRUE(keys(odd, "fly").empty());
  EXPECT_TRUE(odd.find("skill_0")->buttons.empty());
  EXPECT_EQ(odd.conflicts("potion"), std::vector<std::string>{"chat"});
  std::filesystem::remove(path);
}

TEST(KeyBindings, TheReadmeShowsTheInputTable) {
  std::ifstream in(std::filesystem::path(WZ_SOURCE_ROOT) / "README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const std::string begin = "<!-- controls table: made from the input table -->\n";
  const std::string end = "<!-- end of the controls table -->";
  const size_t a = readme.find(begin), z = readme.find(end);
  ASSERT_NE(a, std::string::npos) << "README.md has no controls table";
  ASSERT_NE(z, std::string::npos);
  EXPECT_EQ(readme.substr(a + begin.size(), z - a - begin.size()), KeyBindings::markdown_table())
      << "README.md's controls table differs from the input table; it should read:\n"
      << KeyBindings::markdown_table();
}

}  // namespace
}  // namespace wz
