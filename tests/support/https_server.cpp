/*
 * Serves scripted replies over TLS on a free loopback port. The constructor makes an authority,
 * signs a server certificate with it, binds the listener and starts the acceptor thread, which
 * gives each connection a worker. A worker reads one request head, asks route for the reply and
 * sends it whole, cuts it or withholds it. Routes run on the worker threads, possibly several at
 * once, so a route that touches shared state must do its own locking.
 */
#include "https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace lumora::testing {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test TLS setup failed: ") + what);
}

// The context tells OpenSSL which certificates to read from: "hash" uses the subject's key,
// "keyid" the issuer's key identifier. The authority must therefore have its own identifier before
// a server certificate is made from it.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  // X509_add_ext stores a copy, so ext is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null issuer gives a self-signed authority, and issuer_key must then be the certificate's own
// key. Otherwise the result is a server certificate signed with issuer_key. The caller frees the
// result.
X509* make_cert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuer_key, long serial) {
  X509* cert = X509_new();
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Starts an hour in the past, so a clock that is slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (issuer) {
    add_ext(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert, signer, NID_key_usage, "critical,digitalSignature");
    add_ext(cert, signer, NID_ext_key_usage, "serverAuth");
    // Clients connect by address, so their check needs an IP entry, and it has to match the host
    // that url() returns.
    add_ext(cert, signer, NID_subject_alt_name, "IP:127.0.0.1");
    add_ext(cert, signer, NID_authority_key_identifier, "keyid");
  } else {
    add_ext(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert, signer, NID_subject_key_identifier, "hash");
  }
  // Signing comes last because the signature covers the fields and extensions set above.
  check(X509_sign(cert, issuer_key, EVP_sha256()) > 0, "sign");
  return cert;
}

std::string pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO, so they are copied before it is freed.
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

bool write_all(SSL* ssl, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    int n = SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct HttpsServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() {
    if (ctx) SSL_CTX_free(ctx);
  }
};

HttpsServer::HttpsServer(std::function<Reply(const std::string&)> route)
    : tls_(std::make_unique<Tls>()), route_(std::move(route)) {
  EVP_PKEY* ca_key = EVP_EC_gen("P-256");
  EVP_PKEY* server_key = EVP_EC_gen("P-256");
  check(ca_key && server_key, "key");
  X509* ca = make_cert(ca_key, "Lumora test CA", nullptr, ca_key, 1);
  X509* server = make_cert(server_key, "127.0.0.1", ca, ca_key, 2);
  ca_pem_ = pem_of(ca);
  tls_->ctx = SSL_CTX_new(TLS_server_method());
  check(tls_->ctx && SSL_CTX_use_certificate(tls_->ctx, server) == 1 &&
            SSL_CTX_use_PrivateKey(tls_->ctx, server_key) == 1,
        "context");
  // The context took its own references to the server certificate and key, and the authority is
  // needed only as PEM text from here on, so all four handles can go.
  X509_free(ca);
  X509_free(server);
  EVP_PKEY_free(ca_key);
  EVP_PKEY_free(server_key);

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, so the kernel picks a free one; getsockname below reads it back.
  check(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
  check(::listen(listener_, 16) == 0, "listen");
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpsServer::~HttpsServer() {
  stop_ = true;
  // The acceptor ends first, after which no worker can be added and the swap gets the complete
  // list. The listener is closed last because the acceptor polls it.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(workers_lock_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
  ::close(listener_);
}

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsServer::accept_loop() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // Waits 50 ms at a time instead of blocking in accept, so that stop_ is noticed soon.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(workers_lock_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void HttpsServer::serve(int fd) {
  SSL* ssl = SSL_new(tls_->ctx);
  SSL_set_fd(ssl, fd);
  // An orderly end sends the TLS close notice; without it the client sees the stream cut off.
  auto finish = [&](bool orderly) {
    if (orderly) SSL_shutdown(ssl);
    SSL_free(ssl);
    ::close(fd);
  };
  if (SSL_accept(ssl) != 1) return finish(false);
  std::string head;
  char buf[4096];
  // Ends at the blank line after the headers, or once 64 KiB have come in. A request body is not
  // waited for.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) return finish(false);
    head.append(buf, static_cast<std::size_t>(n));
  }
  // Counted once the head is in, so failed handshakes and connections that close early do not show
  // in requests().
  ++requests_;
  auto sp1 = head.find(' ');
  auto sp2 = head.find(' ', sp1 + 1);
  // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, which gives "/a?x=1"; the next line cuts
  // it to "/a".
  std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
  path = path.substr(0, path.find('?'));
  Reply reply = route_(path);
  if (reply.mode == Reply::Mode::Hang) {
    // Holds the connection until the test ends, ten seconds at most.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Watches stop_ as well, so the destructor need not sit out the ten seconds.
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return finish(false);
  }
  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n" +
                         "Content-Type: " + reply.content_type + "\r\n" +
                         "Content-Length: " + std::to_string(reply.body.size()) + "\r\n" +
                         "Connection: close\r\n\r\n";
  if (reply.mode == Reply::Mode::DropHalfway) {
    // The header announced the full size, so the client can tell that the body is cut: of 10 bytes
    // it gets 5.
    write_all(ssl, response + reply.body.substr(0, reply.body.size() / 2));
    return finish(false);
  }
  write_all(ssl, response + reply.body);
  finish(true);
}

}  // namespace lumora::testing
