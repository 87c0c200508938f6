// The services between fights over real WebSocket connections: world chat cut to its length,
// the help line, a party invitation with its notes, party chat and the party rows of the
// snapshot, and an equip, unequip and sell round that the hero file keeps.
#include <gtest/gtest.h>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

// Enters a hero on a fresh connection and waits for his first inventory.
void enter(TestClient& c, const ServerProcess& server, const std::string& name,
           const std::string& cls) {
  ASSERT_TRUE(c.connect(server.url()));
  c.net.c_join(name, cls, "", "pw12");
  ASSERT_TRUE(c.wait_welcome());
  ASSERT_TRUE(c.wait_events("inv", 1));
}

TEST(SocialE2e, ChatAndAPartyInvitation) {
  ServerProcess server;
  EventLoop loop;
  TestClient a(loop), b(loop);
  enter(a, server, "Anna", "warrior");
  enter(b, server, "Bert", "mage");
  const size_t seen = b.of_type("chat").size();

  a.net.c_chat("  Hallo Lindquell!  ");
  a.net.c_chat(std::string(200, 'x'));
  ASSERT_TRUE(b.wait_events("chat", seen + 2));
  EXPECT_EQ(b.of_type("chat")[seen],
            json({{"t", "chat"}, {"from", "Anna"}, {"text", "Hallo Lindquell!"}}));
  EXPECT_EQ(b.of_type("chat")[seen + 1]["text"], std::string(120, 'x'));
  a.net.c_chat("/tanzen");
  ASSERT_TRUE(a.wait_events("error", 1));
  EXPECT_EQ(a.of_type("error")[0]["text"],
            "Befehle: /einladen Name, /verlassen, /g Text (Gruppenchat)");

  a.net.c_chat("/einladen bert");
  ASSERT_TRUE(b.wait_events("invite", 1));
  EXPECT_EQ(b.of_type("invite")[0]["from"], "Anna");
  b.net.c_party("accept", "");
  const std::string joined = "Bert ist der Gruppe beigetreten.";
  auto has_line = [](const TestClient& c, const std::string& text) {
    for (const auto& e : c.of_type("chat"))
      if (e["text"] == text && e.value("party", false)) return true;
    return false;
  };
  ASSERT_TRUE(loop.run_until([&] { return has_line(a, joined) && has_line(b, joined); }, WAIT));

  // The snapshot lists the mate; party chat reaches both.
  ASSERT_TRUE(loop.run_until(
      [&] {
        const json& s = a.last_snapshot();
        return !s.is_null() && s["me"]["party"].size() == 1;
      },
      WAIT));
  EXPECT_EQ(a.last_snapshot()["me"]["party"][0][0], "Bert");
  EXPECT_EQ(a.last_snapshot()["me"]["party"][0][6], b.my_id);
  b.net.c_chat("/g Zum Tor!");
  ASSERT_TRUE(
      loop.run_until([&] { return has_line(a, "Zum Tor!") && has_line(b, "Zum Tor!"); }, WAIT));

  a.net.c_party("leave", "");
  ASSERT_TRUE(loop.run_until([&] { return has_line(b, "Anna hat die Gruppe verlassen."); }, WAIT));
  ASSERT_TRUE(loop.run_until(
      [&] {
        const json& s = b.last_snapshot();
        return !s.is_null() && s["me"]["party"].empty();
      },
      WAIT));
}

TEST(SocialE2e, AnEquipAndSellRound) {
  ServerProcess server(std::map<std::string, std::string>{{"WZ_TEST_JUNK", "1"}});
  EventLoop loop;
  TestClient a(loop);
  enter(a, server, "Kaufmann", "ranger");
  json inv = a.of_type("inv").back();
  ASSERT_EQ(inv["bag"].size(), 1u);
  const int64_t ring = inv["bag"][0]["id"];
  EXPECT_EQ(inv["bag"][0]["base"], "ring");
  EXPECT_EQ(inv["gold"], 0);

  a.net.c_equip(ring);
  ASSERT_TRUE(a.wait_events("inv", 2));
  inv = a.of_type("inv").back();
  EXPECT_TRUE(inv["bag"].empty());
  EXPECT_EQ(inv["equip"]["trinket"]["id"], ring);

  a.net.c_sell(ring);  // worn pieces are not for sale: nothing comes back
  a.net.c_unequip("trinket");
  ASSERT_TRUE(a.wait_events("inv", 3));
  inv = a.of_type("inv").back();
  EXPECT_EQ(inv["bag"].size(), 1u);
  EXPECT_TRUE(inv["equip"].empty());

  a.net.c_sell(ring);
  ASSERT_TRUE(a.wait_events("inv", 4));
  inv = a.of_type("inv").back();
  EXPECT_TRUE(inv["bag"].empty());
  EXPECT_EQ(inv["gold"], 6);  // a common ring of level 2
  EXPECT_EQ(a.of_type("inv").size(), 4u);
  // The sale is saved at once (the file may be written just after the message went out).
  // The writer thread may not even have put down the first save yet.
  ASSERT_TRUE(loop.run_until(
      [&] {
        const json saved = server.read_file("kaufmann.json");
        return saved.is_object() && saved.value("gold", int64_t(0)) == 6;
      },
      WAIT));
  EXPECT_TRUE(server.read_file("kaufmann.json")["bag"].empty());
}

}  // namespace
}  // namespace wz::e2e
