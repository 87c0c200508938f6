// Secure WebSocket (wss://) client streams. Certificates are always checked against the
// system's trusted authorities and the host name; there is no switch to turn that off.
#include "net/ws_beast.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace wz {

namespace {

using namespace ws_detail;
namespace ssl = asio::ssl;

// One context for every secure connection of the process: loading the trust store is costly.
ssl::context& client_tls_context() {
  // Built on first use, and C++ runs this initialiser once even when several threads arrive
  // together. The context is not deleted, so it outlasts any stream that still uses it at process
  // exit.
  static ssl::context* ctx = [] {
    auto* c = new ssl::context(ssl::context::tls_client);
    c->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                   ssl::context::no_sslv3 | ssl::context::no_compression);
    SSL_CTX_set_min_proto_version(c->native_handle(), TLS1_2_VERSION);
    beast::error_code ec;
    // A failed load is not reported here; with verify_peer set, handshakes then fail for want of a
    // known authority.
    c->set_default_verify_paths(ec);  // honours SSL_CERT_FILE / SSL_CERT_DIR
    c->set_verify_mode(ssl::verify_peer);
    return c;
  }();
  return *ctx;
}

class TlsWs : public BeastWs<beast::ssl_stream<beast::tcp_stream>> {
 public:
  TlsWs(EventLoop& loop, const NetLimits& limits)
      : BeastWs(limits, io_of(loop), client_tls_context()) {}

 protected:
  // Puts the name check on this connection's own SSL handle, leaving the shared context unchanged,
  // then runs the handshake and passes done on to upgrade. url_ must already be filled.
  void secure(DoneHandler done) override {
    SSL* handle = ws_.next_layer().native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(handle);
    // A certificate for f*.example.org is refused for foo.example.org, while *.example.org still
    // matches.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    bool named = true;
    // An address is compared with the certificate's IP entries and sends no SNI, which carries
    // host names only.
    if (url_.host_is_ip) {
      named = X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str()) == 1;
    } else {
      named = X509_VERIFY_PARAM_set1_host(param, url_.host.c_str(), 0) == 1 &&
              SSL_set_tlsext_host_name(handle, url_.host.c_str()) == 1;
    }
    // Going on without a name set would accept a valid certificate issued for another host.
    if (!named) return done({WsEnd::error, "cannot check the certificate for " + url_.host});
    ws_.next_layer().set_verify_mode(ssl::verify_peer);
    // The handler holds self, keeping the stream alive until the handshake completes.
    auto self = std::static_pointer_cast<TlsWs>(shared_from_this());
    ws_.next_layer().async_handshake(
        ssl::stream_base::client, [self, done = std::move(done)](beast::error_code ec) mutable {
          if (ec) {
            WsStatus st = status_of(ec);
            long verify = SSL_get_verify_result(self->ws_.next_layer().native_handle());
            // The verify result names the cause, such as an expired certificate; only the text
            // changes, the end from status_of stays.
            if (verify != X509_V_OK) {
              st.text = std::string("certificate verify failed: ") +
                        X509_verify_cert_error_string(verify);
            }
            return done(st);
          }
          self->upgrade(std::move(done));
        });
  }
};

}  // namespace

std::shared_ptr<WsStream> make_tls_client_stream(EventLoop& loop, const NetLimits& limits) {
  return std::make_shared<TlsWs>(loop, limits);
}

}  // namespace wz
