// The event bus: every handler of a type gets the event in the order it subscribed, a type
// nobody handles is counted and logged once, a name no event carries is counted too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/event_bus.h"
#include "core/log.h"

namespace wz {
namespace {

// Checks the event bus from both ends: JSON events go in through dispatch, and the tests read back
// what handlers appended to a local list, the bus's counters and the lines it logged. The log
// lines land in this global, because the sink is a plain function with no access to the fixture.
// The fixture empties it and hooks the sink before each test, so counts start from zero.
std::vector<std::string> g_lines;
void capture(const char* line) {
  g_lines.emplace_back(line);
}

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    set_log_sink(capture);
  }
  // Unhooks capture, so lines logged after this test no longer land in g_lines.
  void TearDown() override { set_log_sink(nullptr); }
  EventBus bus;
};

TEST_F(EventBusTest, EveryHandlerOfTheTypeInOrder) {
  std::vector<std::string> seen;
  bus.on(EventType::levelup,
         [&](const json& e) { seen.push_back("a" + std::to_string(int(e["level"]))); });
  bus.on(EventType::levelup,
         [&](const json& e) { seen.push_back("b" + std::to_string(int(e["level"]))); });
  // Subscribed but not dispatched: "xp" must stay out of the list, while handled() is already true
  // from the subscription alone.
  bus.on(EventType::xp, [&](const json&) { seen.push_back("xp"); });
  EXPECT_TRUE(bus.dispatch(json{{"t", "levelup"}, {"pid", 7}, {"level", 4}}));
  EXPECT_EQ(seen, (std::vector<std::string>{"a4", "b4"}));
  EXPECT_TRUE(bus.handled(EventType::xp));
  EXPECT_FALSE(bus.handled(EventType::chat));
}

TEST_F(EventBusTest, UnhandledAndUnknownAreCountedAndLoggedOnce) {
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(bus.dispatch(json{{"t", "chat"}, {"from", ""}, {"text", "x"}}));
  EXPECT_EQ(bus.unhandled(EventType::chat), 3u);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(bus.dispatch(json{{"t", "chatt"}}));
  EXPECT_FALSE(bus.dispatch(json::array({"chat"})));
  EXPECT_FALSE(bus.dispatch(json{{"text", "no type"}}));
  // Two "chatt", one array and one object without "t" make 4; the three "chat" events count under
  // their own type instead.
  EXPECT_EQ(bus.unknown(), 4u);
  int chat_lines = 0, typo_lines = 0;
  for (const std::string& l : g_lines) {
    // The closing quote matters: without it the search for chat would also match the "chatt" line.
    chat_lines += l.find("\"chat\"") != std::string::npos;
    typo_lines += l.find("\"chatt\"") != std::string::npos;
  }
  EXPECT_EQ(chat_lines, 1);
  EXPECT_EQ(typo_lines, 1);
}

TEST_F(EventBusTest, EachHandlerHearsOnlyInItsStateAndTypedOnesReadTheSchemasKeys) {
  using When = EventBus::When;
  std::vector<std::string> seen;
  // Registered without a When, this handler hears events only while playing, so each error reaches
  // exactly one of the two error handlers.
  bus.on<EventType::error>([&](auto e) { seen.push_back("game " + e.text(EventKey::text)); });
  bus.on<EventType::error>([&](auto e) { seen.push_back("login " + e.text(EventKey::text)); },
                           When::not_playing);
  bus.on<EventType::heroes>(
      [&](auto e) { seen.push_back("list " + std::to_string(e.integer(EventKey::max))); },
      When::always);
  const json error{{"t", "error"}, {"text", "x"}};
  const json heroes{{"t", "heroes"}, {"max", 4}, {"list", json::array()}};
  EXPECT_TRUE(bus.dispatch(error, false));
  EXPECT_TRUE(bus.dispatch(heroes, false));
  EXPECT_TRUE(bus.dispatch(error, true));
  EXPECT_TRUE(bus.dispatch(heroes, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"login x", "list 4", "game x", "list 4"}));
  // Nobody listens to the game's events before a hero plays: dropped, not "unhandled".
  bus.on<EventType::xp>([&](auto) { seen.push_back("xp"); });
  // False although a handler exists, since it does not listen in this state.
  EXPECT_FALSE(bus.dispatch(json{{"t", "xp"}, {"amt", 3}}, false));
  EXPECT_EQ(bus.unhandled(EventType::xp), 0u);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(EventOfTest, FieldsOfTheWrongShapeReadAsTheirFallback) {
  // Each field but "dur" has the wrong JSON type; the text "7" is not parsed as a number, so mob
  // reads as -1.
  const json e{{"t", "song"}, {"mob", "7"}, {"state", 3}, {"pids", json::object()}, {"dur", 2}};
  const EventOf<EventType::song> song(e);
  EXPECT_EQ(song.text(EventKey::state, "none"), "none");
  EXPECT_TRUE(song.list(EventKey::pids).is_null()) << "a map where a list belongs";
  EXPECT_DOUBLE_EQ(song.real(EventKey::dur), 2.0) << "a whole number is a real too";
  EXPECT_EQ(song.integer(EventKey::mob, -1), -1);
}

}  // namespace
}  // namespace wz
