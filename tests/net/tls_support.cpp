/*
 * Builds throwaway certificates with OpenSSL and runs a TLS endpoint that decrypts a connection
 * and pipes its bytes to a plain server on loopback. make_test_pki() writes an authority, two
 * certificates signed by it and a self-signed one as PEM files, whose paths a test then hands to
 * TlsFront. The TlsFront constructor loads a certificate and key, binds a port and starts a thread
 * in serve(); the destructor stops and joins that thread before it releases what the thread uses.
 * Setup failures show only through TestPki::ok and TlsFront::ok().
 */
#include "tls_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace wz::test {

namespace {

EVP_PKEY* new_key() {
  return EVP_EC_gen("P-256");
}

void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext) {
    // X509_add_ext stores a copy, so the extension is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
}

X509* make_cert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuer_key, bool ca,
                const char* san, long serial) {
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago until a day ahead, so the certificate can be used the moment it is
  // made.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  // The key has to be set before the subject key identifier is added below, because "hash" is
  // computed from it.
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  // Without an issuer the certificate names itself as issuer and is signed with its own key. The
  // subject name must be complete by now, since it is copied into the issuer field.
  X509* signer = issuer ? issuer : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(signer));
  add_ext(cert, signer, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  if (ca) add_ext(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  if (san) add_ext(cert, signer, NID_subject_alt_name, san);
  add_ext(cert, signer, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256());
  return cert;
}

// Writes the certificate if there is one, otherwise the private key, unencrypted.
bool write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  bool ok = cert ? PEM_write_X509(f, cert) == 1
                 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  return ok;
}

}  // namespace

TestPki make_test_pki() {
  TestPki pki;
  // mkdtemp writes the final name into this array, so it can't be a string literal. If it fails,
  // dir stays empty and ok false.
  char tmpl[] = "/tmp/wz_tls_XXXXXX";
  if (!mkdtemp(tmpl)) return pki;
  pki.dir = tmpl;
  EVP_PKEY* ca_key = new_key();
  X509* ca = make_cert(ca_key, "Wolkenzinn Test Authority", nullptr, nullptr, true, nullptr, 1);
  EVP_PKEY* good_key = new_key();
  X509* good = make_cert(good_key, "localhost", ca, ca_key, false, "DNS:localhost,IP:127.0.0.1", 2);
  EVP_PKEY* wrong_key = new_key();
  X509* wrong = make_cert(wrong_key, "wrong.example", ca, ca_key, false, "DNS:wrong.example", 3);
  EVP_PKEY* self_key = new_key();
  // Same host name as the good certificate, but no chain to the authority in ca_file, so only the
  // missing trust can make it fail.
  X509* self = make_cert(self_key, "localhost", nullptr, nullptr, false, "DNS:localhost", 4);
  pki.ca_file = pki.dir + "/ca.pem";
  pki.good_cert = pki.dir + "/good.pem";
  pki.good_key = pki.dir + "/good.key";
  pki.wrong_cert = pki.dir + "/wrong.pem";
  pki.wrong_key = pki.dir + "/wrong.key";
  pki.self_cert = pki.dir + "/self.pem";
  pki.self_key = pki.dir + "/self.key";
  // Stops at the first file that can't be written. dir is already set, so the caller can still
  // remove the folder.
  pki.ok = write_pem(pki.ca_file, ca, nullptr) && write_pem(pki.good_cert, good, nullptr) &&
           write_pem(pki.good_key, nullptr, good_key) &&
           write_pem(pki.wrong_cert, wrong, nullptr) &&
           write_pem(pki.wrong_key, nullptr, wrong_key) &&
           write_pem(pki.self_cert, self, nullptr) && write_pem(pki.self_key, nullptr, self_key);
  for (X509* c : {ca, good, wrong, self}) X509_free(c);
  for (EVP_PKEY* k : {ca_key, good_key, wrong_key, self_key}) EVP_PKEY_free(k);
  return pki;
}

TlsFront::TlsFront(const std::string& cert, const std::string& key, int backend_port)
    : backend_port_(backend_port) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(ctx);
    return;
  }
  // ctx_ is set only once certificate and key have both loaded. Before that no socket or thread
  // exists, and the destructor has nothing to undo.
  ctx_ = ctx;
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is 0, so the system picks a free one, and getsockname writes it back into
  // addr.
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 8) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  // Started last, so serve() finds ctx_ and listen_fd_ ready.
  thread_ = std::thread([this] { serve(); });
}

TlsFront::~TlsFront() {
  // The order matters: raise the flag, wake the listener, join, and only then close the socket and
  // free the context, which serve() uses until it returns.
  stop_ = true;
  if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (ctx_) SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

// One connection at a time, which is all the tests need.
void TlsFront::serve() {
  while (!stop_) {
    pollfd pl{listen_fd_, POLLIN, 0};
    // The short timeout brings the loop back to check stop_ even when nobody connects.
    if (::poll(&pl, 1, 50) <= 0) continue;
    int client = ::accept(listen_fd_, nullptr, nullptr);
    if (client < 0) continue;
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, client);
    // A client that rejects the certificate breaks off the handshake, so the backend never sees a
    // connection.
    if (SSL_accept(ssl) == 1) {
      int back = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(uint16_t(backend_port_));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(back, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        char buf[16384];
        bool open = true;
        while (open && !stop_) {
          pollfd fds[2] = {{client, POLLIN, 0}, {back, POLLIN, 0}};
          // Decrypted bytes can wait inside the SSL object while the socket has nothing to read,
          // and polling would then stall. When the poll is skipped, revents stay 0 and only the
          // client side is served in this round.
          if (SSL_pending(ssl) == 0 && ::poll(fds, 2, 50) <= 0) continue;
          if (SSL_pending(ssl) > 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0)
              open = false;
            else if (::send(back, buf, size_t(n), MSG_NOSIGNAL) != n)
              open = false;
          }
          if (open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::recv(back, buf, sizeof buf, 0);
            if (n <= 0)
              open = false;
            else if (SSL_write(ssl, buf, int(n)) != int(n))
              open = false;
          }
        }
      }
      ::close(back);
      SSL_shutdown(ssl);
    }
    // SSL_set_fd leaves the socket ours, so freeing the SSL object doesn't close it and the client
    // is closed separately.
    SSL_free(ssl);
    ::close(client);
  }
}

}  // namespace wz::test
