// The chat line: cleaning and cutting, world chat, the help line, and the command table in its
// order with every command reaching its service.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "server/service_notes.h"
#include "server/service_support.h"

namespace wz {
namespace {

using test::WorldFixture;

// The expected values fix the order of the work: control characters turn into single spaces, the
// ends are trimmed, and at most 120 characters stay, counted as UTF-8 characters and not as bytes.
TEST(ChatText, LinesAreTrimmedCutByCharactersAndKeptOnOneLine) {
  EXPECT_EQ(notes::clean_chat("  hallo \t\n"), "hallo");
  // The literal is split because a hex escape swallows following hex digits: "\x01c" would be one
  // escape, not a control character and a "c".
  EXPECT_EQ(notes::clean_chat("a\nb\x01"
                              "c\x7f"
                              "d"),
            "a b c d");
  EXPECT_EQ(notes::clean_chat("x\xc2\x85y"), "x y");  // a C1 control
  EXPECT_EQ(notes::clean_chat("   "), "");
  std::string umlauts;
  for (int i = 0; i < 130; ++i) umlauts += "\xc3\xa4";  // ä
  const std::string cut = notes::clean_chat(umlauts);
  EXPECT_EQ(cut.size(), 240u);  // 120 characters of two bytes each
  std::string mixed = "ab";
  for (int i = 0; i < 130; ++i) mixed += "\xe2\x82\xac";  // €
  // Two ASCII letters leave room for 118 euro signs, so the cut keeps 2 + 354 = 356 bytes and
  // splits no character.
  EXPECT_EQ(notes::clean_chat(mixed).size(), 2u + 118u * 3u);
}

// The whole word must be a number. A trailing letter, a fraction or a leading blank gives 0 and
// not the part that could be read, so "7x" is 0 and not 7.
TEST(ChatText, NumbersInCommandsAreWholeOrZero) {
  struct Case {
    const char* word;
    int64_t value;
  } cases[] = {{"12", 12}, {"-3", -3}, {"", 0}, {"7x", 0}, {"x7", 0}, {"1.5", 0}, {" 4", 0}};
  for (const auto& c : cases) EXPECT_EQ(notes::number(c.word), c.value) << c.word;
}

class ChatTest : public ::testing::Test {
 protected:
  WorldFixture f;
  Hero* h = nullptr;
  Hero* other = nullptr;
  void SetUp() override {
    h = &f.enter(1, "Greta", "warrior");
    other = &f.enter(2, "Ivo", "mage");
    other->pos = {90.0, -90.0};  // far away: world chat still reaches him
    // Entering the world may send messages of its own, so the log is emptied and the tests count
    // only what they cause.
    f.transport.clear();
  }
  // Gives the newest error sent to hero 1, or an empty text if there is none, so a missing answer
  // shows as a failed comparison.
  std::string error() {
    auto e = f.transport.events(1, "error");
    return e.empty() ? std::string() : e.back()["text"].get<std::string>();
  }
};

TEST_F(ChatTest, WorldChatGoesToEveryHeroCutTo120Characters) {
  std::string line(200, 'x');
  // The blanks must go before the cut. Cutting first would spend three of the 120 characters on
  // them and leave only 117 x.
  f.world->on_chat(1, "   " + line + "  ");
  const auto got = f.transport.events(2, "chat");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], json({{"t", "chat"}, {"from", "Greta"}, {"text", std::string(120, 'x')}}));
  EXPECT_EQ(f.transport.events(1, "chat").size(), 1u);
  // Markup and commands inside a line are only text.
  f.world->on_chat(1, "<b>[color=red]</b> /reiten");
  EXPECT_EQ(f.transport.events(2, "chat").back()["text"], "<b>[color=red]</b> /reiten");
  f.transport.clear();
  f.world->on_chat(1, " \t ");
  // No hero has entered under id 77, so the call must produce no message, just like the line of
  // blanks before it.
  test::deliver(*f.world, 77, CallId::c_chat, {"niemand"});
  EXPECT_TRUE(f.transport.sent.empty());
}

TEST_F(ChatTest, AHeroThatFloodsTheChatIsHeldToALineASecond) {
  // The clock does not advance inside this loop, so no allowance returns and only the first
  // CHAT_BURST lines get through.
  for (int i = 0; i < 50; ++i) f.world->on_chat(1, "Spam " + std::to_string(i));
  EXPECT_EQ(f.transport.events(2, "chat").size(), size_t(GameData::CHAT_BURST));
  // The sender learns why, once, not once per line.
  ASSERT_EQ(f.transport.events(1, "error").size(), 1u);
  EXPECT_EQ(error(), "Nicht so schnell – warte kurz mit der nächsten Nachricht.");
  // Commands are not chat lines: they still work while the allowance is used up.
  f.world->on_chat(1, "/tanzen");
  EXPECT_EQ(error(), "Befehle: /einladen Name, /verlassen, /g Text (Gruppenchat)");
  // The allowance comes back with time, and other heroes were never held back.
  f.advance(2.0);
  f.world->on_chat(1, "wieder da");
  f.world->on_chat(2, "ich auch");
  const auto got = f.transport.events(2, "chat");
  // The log was not cleared since the flood, so the two new lines come on top of the burst:
  // Greta's is second to last, Ivo's is last.
  ASSERT_EQ(got.size(), size_t(GameData::CHAT_BURST) + 2);
  EXPECT_EQ(got[got.size() - 2]["text"], "wieder da");
}

TEST_F(ChatTest, UnknownCommandsGetTheHelpLine) {
  // The lines cover a bare slash, unknown words, a known command with a surplus word, a longer
  // word that starts like a command, and commands whose argument is missing.
  for (const char* line :
       {"/", "/tanzen", "/reiten jetzt", "/lernenx", "/g", "/einladen", "/lager", "/schneider"}) {
    // error() reads the newest message, so without this an answer to the previous line could hide
    // that the current one got none.
    f.transport.clear();
    f.world->on_chat(1, line);
    EXPECT_EQ(error(), "Befehle: /einladen Name, /verlassen, /g Text (Gruppenchat)") << line;
    EXPECT_TRUE(f.transport.events(2).empty()) << line;
  }
}

// Each row prepares the hero, sends one line and looks for the effect of the service. The lambdas
// capture by reference, so they see the hero that h is pointed at in the loop below, not the one
// from SetUp.
TEST_F(ChatTest, EveryCommandReachesItsService) {
  struct Case {
    const char* line;
    std::function<void()> setup;
    std::function<bool()> done;
  } cases[] = {
      {"/einladen ivo", [] {}, [&] { return f.transport.events(2, "invite").size() == 1; }},
      {"/inv IVO", [] {}, [&] { return f.transport.events(2, "invite").size() == 1; }},
      {"/verlassen", [] {}, [&] { return error() == "Du bist in keiner Gruppe."; }},
      {"/reittier kaufen",
       [&] {
         h->level = 5;
         h->gold = 5000;
         h->pos = GameData::NPC_STABLE;
       },
       [&] { return h->mount; }},
      {"/haus kaufen",
       [&] {
         h->level = 4;
         h->gold = 600;
         h->pos = GameData::HOME_DOOR;
       },
       [&] { return h->home; }},
      {"/lager rein 5",
       [&] {
         // The 5 in the command is the item's id and not its place in the bag, where it sits at
         // index 0. The id counter is set past it to keep ids unique.
         h->bag = json::array({test::gear(5, "ring")});
         h->next_item = 6;
         test::stand_at_stash(*f.world, *h);
       },
       [&] { return h->stash.size() == 1 && h->bag.empty(); }},
      {"/lager raus 5",
       [&] {
         h->stash.assign(json::array({test::gear(5, "ring")}));
         h->next_item = 6;
         test::stand_at_stash(*f.world, *h);
       },
       [&] { return h->bag.size() == 1 && h->stash.size() == 0; }},
      {"/verkaufen gewöhnlich",
       [&] { h->bag = json::array({test::gear(h->next_item++, "ring", 0, 2)}); },
       [&] { return h->gold == 6; }},
      {"/rune wandeln 8",
       [&] {
         h->bag = json::array({test::rune("life", 0, 8)});
         h->next_item = 9;
         h->gold = 20;
         h->pos = GameData::NPC_SMITH;
       },
       [&] { return h->bag[0]["rune"] == "mind"; }},
      {"/lernen",
       [&] {
         h->level = 20;
         h->gold = 800;
         h->pos = GameData::NPC_TRAINER;
       },
       [&] { return h->learned.size() == 1; }},
      {"/lernen setzen earthsplit 2",
       [&] {
         h->learned = {"earthsplit"};
         h->pos = GameData::NPC_TRAINER;
       },
       [&] { return h->swaps.count("2") == 1; }},
      {"/lernen zurück 2",
       [&] {
         h->swaps = {{"2", "earthsplit"}};
         h->pos = GameData::NPC_TRAINER;
       },
       [&] { return h->swaps.empty(); }},
      {"/reiten",
       [&] {
         h->mount = true;
         h->pos = {30.0, -40.0};
       },
       [&] { return h->mounted; }},
      {"/fliegen",
       [&] {
         // Flying depends on a switch of the world, not of the hero, so the loop has to turn it
         // off again for the other cases.
         f.world->switches.dragon = true;
         h->pos = {30.0, -40.0};
       },
       [&] { return h->flying; }},
      {"/schneider 3 0",
       [&] {
         h->gold = 40;
         h->pos = GameData::NPC_TAILOR;
       },
       [&] {
         return h->look == Look{3, false};
       }},
  };
  for (auto& c : cases) {
    // Each case starts from a plain hero in the open world.
    h = &f.enter(1, "Greta");
    h->dungeon = 0;
    h->party = 0;
    f.world->parties.clear();
    f.world->switches.dragon = false;
    f.transport.clear();
    c.setup();
    f.world->on_chat(1, c.line);
    EXPECT_TRUE(c.done()) << c.line;
    f.world->on_leave(1);
    // Leaving can store the hero under the lower-case name. If that file stayed, the next Greta
    // could come back with the gold, bag or mount of the case before.
    std::filesystem::remove(f.dir + "/greta.json");
  }
}

TEST_F(ChatTest, AStashCommandWithAnotherWordIsIgnored) {
  h->bag = json::array({test::gear(5, "ring")});
  h->next_item = 6;
  // The hero stands at the stash with a fitting item, so neither place nor id can be the reason
  // that nothing happens. Unlike a bare "/lager", this line does not even get the help text.
  test::stand_at_stash(*f.world, *h);
  f.world->on_chat(1, "/lager hinein 5");
  EXPECT_TRUE(f.transport.sent.empty());
  EXPECT_EQ(h->bag.size(), 1u);
}

}  // namespace
}  // namespace wz
