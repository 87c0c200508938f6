// wss:// through a TLS front: the certificate is checked against the trusted authorities (here
// a test authority, handed in through SSL_CERT_FILE as an operator would extend the system
// store) and against the host name; either failure fails the connection.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "net/net_client.h"
#include "net/net_server.h"
#include "net_support.h"
#include "tls_support.h"

namespace wz {
namespace {

class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki = new test::TestPki(test::make_test_pki());
    // Read once, when the first secure connection loads the trust store.
    if (pki->ok) setenv("SSL_CERT_FILE", pki->ca_file.c_str(), 1);
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    if (!pki->dir.empty()) std::filesystem::remove_all(pki->dir, ec);
    delete pki;
    pki = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(pki->ok);
    ASSERT_TRUE(server.start_server(0, "127.0.0.1").ok());
  }

  // Connects through a front with the given certificate; true when connected_ok came.
  bool attempt(const std::string& cert, const std::string& key, const std::string& host,
               NetClient& c) {
    test::TlsFront front(cert, key, server.port());
    EXPECT_TRUE(front.ok());
    int ok = 0, failed = 0;
    c.connected_ok.connect([&] { ++ok; });
    c.connection_failed.connect([&] { ++failed; });
    EXPECT_TRUE(c.connect_to("wss://" + host + ":" + std::to_string(front.port()) + "/ws").ok());
    EXPECT_TRUE(loop.run_until([&] { return ok + failed > 0; }, 10));
    if (ok) {
      c.c_chat("über TLS");
      bool got = false;
      c.event_received.connect([&](const json& e) { got = e["text"] == "zurück"; });
      EXPECT_TRUE(loop.run_until([&] { return !world.calls.empty(); }, 5));
      server.send_event(server.peers().at(0), {{"t", "chat"}, {"text", "zurück"}});
      EXPECT_TRUE(loop.run_until([&] { return got; }, 5));
      c.close();
    }
    return ok == 1 && failed == 0;
  }

  static test::TestPki* pki;
  EventLoop loop;
  test::RecordingWorld world;
  NetServer server{loop, &world};
};
test::TestPki* Tls::pki = nullptr;

TEST_F(Tls, ATrustedCertificateForTheHostConnectsAndCarriesCalls) {
  NetClient c(loop);
  EXPECT_TRUE(attempt(pki->good_cert, pki->good_key, "localhost", c));
  ASSERT_EQ(world.calls.size(), 1u);
  EXPECT_NE(world.calls[0].find("on_chat"), std::string::npos);
  EXPECT_NE(world.calls[0].find("über TLS"), std::string::npos);
}

TEST_F(Tls, AnIpAddressIsCheckedAgainstTheCertificatesAddresses) {
  NetClient c(loop);
  EXPECT_TRUE(attempt(pki->good_cert, pki->good_key, "127.0.0.1", c));
}

TEST_F(Tls, ACertificateForAnotherHostIsRefused) {
  NetClient c(loop);
  EXPECT_FALSE(attempt(pki->wrong_cert, pki->wrong_key, "localhost", c));
  EXPECT_NE(c.last_error().find("hostname mismatch"), std::string::npos) << c.last_error();
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(Tls, ASelfSignedCertificateIsRefused) {
  NetClient c(loop);
  EXPECT_FALSE(attempt(pki->self_cert, pki->self_key, "localhost", c));
  EXPECT_NE(c.last_error().find("certificate verify failed"), std::string::npos) << c.last_error();
  EXPECT_TRUE(world.calls.empty());
}

TEST_F(Tls, APlainServerIsNotTakenForASecureOne) {
  NetClient c(loop);
  int failed = 0;
  c.connection_failed.connect([&] { ++failed; });
  c.connect_to("wss://127.0.0.1:" + std::to_string(server.port()) + "/ws");
  EXPECT_TRUE(loop.run_until([&] { return failed == 1; }, 10)) << c.last_error();
  EXPECT_FALSE(c.is_online());
}

}  // namespace
}  // namespace wz
