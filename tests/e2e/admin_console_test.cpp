// The operator's console on the real program: who, kick with its reason, a ban that refuses the
// next login, and a shutdown whose countdown every player hears before the server saves and
// stops by itself.
#include <gtest/gtest.h>

#include "e2e/harness_support.h"

namespace wz::e2e {
namespace {

bool enter(TestClient& c, const std::string& url, const std::string& name) {
  if (!c.connect(url)) return false;
  c.net.c_login(name, "pw12");
  if (!c.wait_events("heroes", 1)) return false;
  c.net.c_play(name, "warrior", "", json::object());
  return c.wait_welcome();
}

bool has_chat(const TestClient& c, const std::string& text) {
  for (const json& e : c.of_type("chat"))
    if (e.value("text", "") == text) return true;
  return false;
}

TEST(AdminConsoleE2e, WhoKickBanAndAShutdownWithItsCountdown) {
  ServerProcess server(ServerArgs{{"--console"}}, {});
  ASSERT_TRUE(server.wait_for_line("[server] console ready"));
  EventLoop loop;

  TestClient a(loop);
  ASSERT_TRUE(enter(a, server.url(), "Eike"));
  ASSERT_TRUE(server.wait_for_line("[server] join Eike (warrior/) as peer"));
  EXPECT_TRUE(server.has_line(" from 127.0.0.1, 1 online"));
  ASSERT_TRUE(server.console("who"));
  EXPECT_TRUE(server.wait_for_line("[console] Eike (Konto Eike), Stufe 1, Wildwiesen, 127.0.0.1"));

  ASSERT_TRUE(server.console("kick Eike Testlauf"));
  ASSERT_TRUE(a.wait_closed());
  ASSERT_FALSE(a.of_type("error").empty());
  EXPECT_EQ(a.of_type("error").back()["text"], "Du wurdest vom Server getrennt. Grund: Testlauf");
  EXPECT_TRUE(server.wait_for_line("[server] leave Eike from 127.0.0.1, 0 online"));

  ASSERT_TRUE(server.console("ban Eike 1h Testlauf"));
  ASSERT_TRUE(server.wait_for_line("[console] Eike ist für 1 Stunde gesperrt"));
  TestClient b(loop);
  ASSERT_TRUE(b.connect(server.url()));
  b.net.c_login("Eike", "pw12");
  ASSERT_TRUE(b.wait_events("error", 1));
  EXPECT_EQ(b.of_type("error")[0]["text"].get<std::string>().rfind("Dieses Konto ist bis ", 0), 0u);
  EXPECT_TRUE(b.of_type("heroes").empty());
  EXPECT_TRUE(server.read_file("accounts/eike.json").contains("ban"));

  TestClient c(loop);
  ASSERT_TRUE(enter(c, server.url(), "Frida"));
  ASSERT_TRUE(server.console("shutdown 6 Wartung"));
  const double deadline = WAIT + 6.0;
  EXPECT_TRUE(loop.run_until(
      [&] { return has_chat(c, "Der Server wird in 5 Sekunden heruntergefahren. Wartung"); },
      deadline));
  EXPECT_TRUE(has_chat(c, "Der Server wird in 6 Sekunden heruntergefahren. Wartung"));
  ASSERT_TRUE(c.wait_closed(deadline));
  EXPECT_TRUE(server.wait_for_line("[server] stopped", deadline));
  // It ends by itself: waited for without a signal (a SIGTERM while it exits would end it by
  // the signal instead of its exit code).
  EXPECT_EQ(server.stop(WAIT, 0), 0);
  EXPECT_EQ(server.read_file("frida.json")["name"], "Frida");
}

}  // namespace
}  // namespace wz::e2e
