// The bot API against a real server, and the host's handling of script errors.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bot/bot_host.h"
#include "bot/bot_support.h"
#include "net/wire_schema.h"

namespace wz {
namespace {

using bottest::ServerChild;

// Builds a new BotHost for each script, so the cases of a table do not share one.
BotResult run_script(const std::string& text, Args args = {}) {
  BotHost host(std::move(args));
  return host.run_text(text, "=test");
}

// One server child serves the whole suite, since starting it means waiting for a real process to
// listen. The tests therefore meet whatever state earlier ones left on that server.
class BotApiTest : public ::testing::Test {
 protected:
  // The variable is set before the child is spawned, so the server inherits it and the scripts,
  // which run in this process, see the same value.
  static void SetUpTestSuite() {
    ::setenv("WZ_BOT_SECRET", "api-test-secret", 1);
    server_ = new ServerChild();
  }
  // Deleting the child stops the server process and waits for it, then removes its data folder.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // The script with URL replaced by the server's address.
  static std::string with_url(std::string text) {
    // Scripts write the bare word URL and get a quoted Lua string in its place. The search starts
    // from the front after each replacement; it ends because the address itself does not contain
    // the key in capitals.
    const std::string key = "URL";
    for (size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), "'" + server_->url() + "'");
    return text;
  }
  static ServerChild* server_;
};
ServerChild* BotApiTest::server_ = nullptr;

// Runs one session from joining to a refused skill. The checks are Lua asserts inside the script,
// so a failed one ends it with a non-zero code and its message arrives in r.error.
TEST_F(BotApiTest, LogsInMovesCastsAndReadsWhatCameBack) {
  ASSERT_TRUE(server_->running()) << server_->output();
  // The walk makes 15 steps of 0.4 at 15 per second, so about 6 units in one second, and the
  // script asks for more than 5. An unchanged seq of 1 shows that the server did not correct the
  // position. The bare wz.events() call before c_skill takes the older events away, so that entry
  // 1 of the next call is the refusal.
  const BotResult r = run_script(with_url(R"lua(
    assert(wz.connect(URL))
    assert(wz.send("c_join", "Apitest", "warrior", "mage", wz.secret("Apitest")))
    assert(wz.wait_for("welcome", 10), "no welcome")
    local id, w = wz.welcome()
    assert(id > 0 and w.name == "Apitest" and w.cls == "warrior", "welcome " .. tostring(w.name))
    assert(wz.wait_for("snapshot", 15), "no snapshot")
    local s = wz.snapshot()
    assert(#s.p == 1 and s.p[1][1] == id and s.p[1][2] == "Apitest", "own hero row")
    assert(s.me.hp > 0 and s.me.hp == s.me.maxhp and s.me.seq == 1, "own state")
    assert(#s.me.cds == #wz.skill_bar("warrior", "mage"), "one cooldown per bar skill")
    -- The arrival line and the first inventory came as events, in that order.
    local types = {}
    for _, e in ipairs(wz.events()) do types[#types + 1] = e.t end
    local joined = table.concat(types, ",")
    assert(joined:find("chat,inv"), "events " .. joined)
    -- Walk east at the walking pace; the server keeps the steps as sent.
    local x0, z0 = wz.pos()
    for i = 1, 15 do
      local x, z = wz.pos()
      wz.move(x + 0.4, z)
      wz.wait(1 / 15)
    end
    local x1, z1, _, seq = wz.pos()
    wz.wait(0.3)
    assert(wz.wait_for("snapshot", 15), "no later snapshot")
    s = wz.snapshot()
    assert(seq == 1 and s.me.seq == 1, "no correction while walking at pace")
    assert(math.abs(s.me.x - x1) < 0.01 and math.abs(s.me.z - z1) < 0.01, "server has our spot")
    assert(x1 - x0 > 5, "walked " .. (x1 - x0))
    -- A targeted skill without a target is refused with its text.
    wz.events()
    assert(wz.send("c_skill", 0, 0))
    assert(wz.wait_for("error", 15), "no refusal")
    local e = wz.events()[1]
    assert(e.t == "error" and e.text == "Kein Ziel.", tostring(e.text))
    return 0
  )lua"));
  EXPECT_EQ(r.code, 0) << r.error;
  EXPECT_EQ(r.error, "");
}

// Wrong calls must raise a Lua error in the script itself. Each row is one call and a part of the
// message it must produce, so the wording around that part may change freely.
TEST_F(BotApiTest, SendRefusesWrongCallsWithClearMessages) {
  ASSERT_TRUE(server_->running());
  struct Case {
    const char* call;
    const char* expect;
  };
  // The rows cover wrong type, wrong count, unknown name, wrong direction and values that cannot
  // be encoded. 1.5 is a Lua number but not an integer and must not be rounded; {1, x = 2} has
  // both a list entry and a text key; 0/0 is NaN, which is not finite.
  const Case cases[] = {
      {R"(wz.send("c_skill", "eins", 0))",
       "argument 1 (slot) of c_skill must be an integer, not string"},
      {R"(wz.send("c_skill", 1.5, 0))", "argument 1 (slot) of c_skill must be an integer"},
      {R"(wz.send("c_skill", 1))", "c_skill takes 2 argument(s) (slot, target), got 1"},
      {R"(wz.send("c_fly"))", "there is no call named 'c_fly'"},
      {R"(wz.send("s_event", {t = "chat"}))", "s_event is sent by the server"},
      {R"(wz.send("c_move", {1, "a"}, 0.0, 1))", "must be a table {x, z} of finite numbers"},
      {R"(wz.send("c_play", "A", "mage", "", {1, x = 2}))", "mixes text keys"},
      {R"(wz.send("c_play", "A", "mage", "", {print}))", "a function cannot travel"},
      {R"(wz.move(0/0, 1))", "wz.move: x must be a finite number"},
  };
  // The connect line comes first so that the wrong call runs on a live connection. A failed
  // connect would also give code 1 through its assert, which is why the message is compared as
  // well as the code.
  for (const Case& c : cases) {
    const BotResult r = run_script(with_url("assert(wz.connect(URL))\n" + std::string(c.call)));
    EXPECT_EQ(r.code, 1) << c.call;
    EXPECT_NE(r.error.find(c.expect), std::string::npos) << c.call << " -> " << r.error;
    EXPECT_NE(r.error.find("stack traceback"), std::string::npos) << r.error;
  }
}

TEST(BotHostTest, ResultsOfScripts) {
  struct Case {
    const char* script;
    int code;
    const char* error;  // part of the message, "" for none
  };
  // In the pcall row the exit request survives being caught: wz.wait(0) refuses, so "return 0" is
  // not reached and 5 stands. The wz.connect row ends with 0 because a refused address comes back
  // as a return value and the script ignores it.
  const Case cases[] = {
      {"local x = 1", 0, ""},
      {"return true", 0, ""},
      {"return false", 1, ""},
      {"return 4", 4, ""},
      {"error('boom')", 1, "boom"},
      {"os.exit(3)", 3, ""},
      {"os.exit(true)", 0, ""},
      // os.exit caught by the script still ends it: every later API call refuses.
      {"pcall(os.exit, 5); wz.wait(0); return 0", 5, ""},
      {"local t = nil; return t.x", 1, "attempt to index"},
      {"wz.connect('http://example')", 0, ""},
      {"this is not lua", 2, "syntax error"},
  };
  for (const Case& c : cases) {
    const BotResult r = run_script(c.script);
    EXPECT_EQ(r.code, c.code) << c.script << ": " << r.error;
    // A row with code 1 and no expected text, such as "return false", leaves the message
    // unchecked; the other rows without text must end with an empty error.
    if (*c.error) {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.script << ": " << r.error;
    } else if (c.code != 1) {
      EXPECT_EQ(r.error, "") << c.script;
    }
  }
}

// A bot script can retry or give up by itself, because connect hands back nil and a message where
// other misuse raises.
TEST(BotHostTest, ConnectReportsAFailureInsteadOfRaising) {
  const BotResult r = run_script(R"lua(
    local ok, err = wz.connect("http://nowhere")
    assert(ok == nil and type(err) == "string" and #err > 0, "refused address")
    ok, err = wz.connect("ws://127.0.0.1:1/ws", 5)
    assert(ok == nil and #err > 0, "closed port")
    assert(not wz.online())
    assert(wz.send("c_chat", "hallo") == false, "nothing goes out offline")
  )lua");
  EXPECT_EQ(r.code, 0) << r.error;
}

// The script opens no connection, so these calls must be answered from the rules and data inside
// the bot process.
TEST(BotHostTest, RulesAndRecordsReachTheScript) {
  // Several checks compare two answers with each other, such as a giver looked up by name and by
  // key, so that moving the giver on the map does not break the test.
  const BotResult r = run_script(R"lua(
    local x, z = wz.resolve(0, 9)
    assert(x == 0 and z == 9, "the spawn point is free")
    assert(wz.zone_of(-400, 0) == 1 and wz.zone_of(0, 0) == 0)
    assert(type(wz.height(10, 10)) == "number")
    assert(wz.in_arena(-36, 4) and not wz.in_arena(0, 9))
    local bar = wz.skill_bar("ranger", "warrior")
    assert(#bar == 5 and bar[1].key and bar[1].kind, "bar of five")
    local gx, gz = wz.place("Hauptmann Edrik")
    local kx, kz = wz.place("captain")
    assert(gx == kx and gz == kz, "a giver by name and by key")
    assert(wz.place("nobody") == nil)
    assert(wz.hunt_place(wz.mob_for_level(1)))
    local item = { id = 3, base = "sword", r = 1, lvl = 2, atk = 7, hp = 0, mp = 0 }
    local info = wz.item_info(item, "warrior")
    assert(info.slot ~= "" and info.can_equip and not info.rune, "a sword for a warrior")
    assert(wz.item_stats(item).atk >= 7)
  )lua");
  EXPECT_EQ(r.code, 0) << r.error;
}

// Builds one Lua script with an assert for each column of each row kind, then runs it once.
TEST(BotHostTest, SnapshotColumnsReachTheScriptByName) {
  // Lua counts from 1: every column is the wire schema's position plus one.
  std::string script;
  // For hp at index 6 of HERO the line reads assert(wz.HERO.hp == 7, 'hp'). The column name is the
  // assert message, so a failure tells which column is wrong.
  for (const RowKind& kind : row_kinds())
    for (size_t i = 0; i < kind.columns.size(); ++i)
      script += "assert(wz." + std::string(kind.name) + "." + std::string(kind.columns[i]) +
                " == " + std::to_string(i + 1) + ", '" + std::string(kind.columns[i]) + "')\n";
  // The loop above takes its numbers from the schema and would follow a reordered column without
  // complaint. These fixed numbers and keys fail when the layout changes.
  script += "assert(wz.HERO.hp == 7 and wz.MOB.has_target == 8 and wz.PARTY.id == 7)\n";
  script +=
      "assert(wz.SNAP.own == 'me' and wz.SNAP.monsters == 'm' and wz.SNAP.gone_spots == 'gs')\n";
  const BotResult r = run_script(script);
  EXPECT_EQ(r.code, 0) << r.error;
}

}  // namespace
}  // namespace wz
