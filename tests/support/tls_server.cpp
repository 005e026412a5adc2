/*
 * Runs loopback servers for tests on background threads: one answers HTTPS requests through a
 * handler, the other accepts connections and closes them. TestCa generates the certificates first,
 * and TlsServer loads their PEM text, listens and starts an acceptor thread. The acceptor gives
 * each connection a thread of its own, which parses one request head, records it, calls the
 * handler and writes one reply. A mutex guards the lists of requests and threads. An atomic stop
 * flag, polled by the waiting loops, lets the destructors join their threads before closing the
 * listening sockets.
 */
#include "support/tls_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace lumora_test {
namespace {

std::string pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

std::string pem_of(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

// The public key must be set on cert before "hash" is used, and issuer must already have its
// subject key identifier before "keyid" is used.
void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) throw std::runtime_error("bad extension " + value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate that the caller owns. The caller still has to set the issuer
// name, add the extensions and sign, in that order, since the signature covers the rest.
X509* make_cert(EVP_PKEY* key, const char* cn, long serial) {
  X509* c = X509_new();
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 86400);
  X509_set_pubkey(c, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  return c;
}

// The port in the zeroed address is 0, so the kernel picks a free one, and getsockname then reads
// it back into port. The caller owns the returned descriptor.
int listen_loopback(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Waits for a connection while checking the stop flag.
int accept_until(int fd, const std::atomic<bool>& stop) {
  while (!stop) {
    // The 50 ms timeout bounds how long a set stop flag can go unnoticed. A failed accept goes
    // round the loop again, so -1 is returned just for a stop.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) return c;
    }
  }
  return -1;
}

}  // namespace

TestCa::TestCa(const std::vector<std::string>& names, const std::vector<std::string>& addresses) {
  EVP_PKEY* ca_key = EVP_EC_gen("P-256");
  X509* ca = make_cert(ca_key, "Lumora Test CA", 1);
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  add_ext(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  add_ext(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  // The leaf's authority key identifier is copied from this extension, so it has to be in place
  // before the leaf is built.
  add_ext(ca, ca, NID_subject_key_identifier, "hash");
  X509_sign(ca, ca_key, EVP_sha256());

  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* leaf = make_cert(key, names.empty() ? "localhost" : names[0].c_str(), 2);
  X509_set_issuer_name(leaf, X509_get_subject_name(ca));
  std::string san;
  for (const auto& n : names) san += (san.empty() ? "DNS:" : ",DNS:") + n;
  for (const auto& a : addresses) san += (san.empty() ? "IP:" : ",IP:") + a;
  add_ext(leaf, ca, NID_subject_alt_name, san);
  add_ext(leaf, ca, NID_basic_constraints, "critical,CA:FALSE");
  add_ext(leaf, ca, NID_key_usage, "critical,digitalSignature");
  add_ext(leaf, ca, NID_ext_key_usage, "serverAuth");
  add_ext(leaf, ca, NID_authority_key_identifier, "keyid");
  X509_sign(leaf, ca_key, EVP_sha256());

  ca_pem_ = pem_of(ca);
  cert_pem_ = pem_of(leaf);
  key_pem_ = pem_of(key);
  X509_free(ca);
  X509_free(leaf);
  EVP_PKEY_free(ca_key);
  EVP_PKEY_free(key);
}

TestCa::~TestCa() = default;

struct TlsServer::Impl {
  SSL_CTX* ctx = nullptr;
};

TlsServer::TlsServer(const TestCa& ca, Handler handler)
    : impl_(new Impl), handler_(std::move(handler)) {
  // This applies to the whole process. Without it, writing to a connection the client has closed
  // would end the test program instead of making the write fail.
  std::signal(SIGPIPE, SIG_IGN);
  impl_->ctx = SSL_CTX_new(TLS_server_method());
  // The BIO reads the string in place rather than copying it, so it is freed while ca is still
  // alive. Nothing refers to ca after construction.
  BIO* cb = BIO_new_mem_buf(ca.cert_pem().data(), static_cast<int>(ca.cert_pem().size()));
  X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
  BIO_free(cb);
  BIO* kb = BIO_new_mem_buf(ca.key_pem().data(), static_cast<int>(ca.key_pem().size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
  BIO_free(kb);
  if (!cert || !key || SSL_CTX_use_certificate(impl_->ctx, cert) != 1 ||
      SSL_CTX_use_PrivateKey(impl_->ctx, key) != 1)
    throw std::runtime_error("bad test certificate");
  // The context holds its own references to both objects, so the local ones are released.
  X509_free(cert);
  EVP_PKEY_free(key);
  listen_fd_ = listen_loopback(port_);
  acceptor_ = std::thread([this] {
    for (;;) {
      int c = accept_until(listen_fd_, stop_);
      if (c < 0) return;
      // Counted before the TLS handshake, so a client that rejects the certificate raises
      // connections() but leaves nothing in requests().
      ++connections_;
      std::lock_guard lock(lock_);
      threads_.emplace_back([this, c] { serve(c); });
    }
  });
}

TlsServer::~TlsServer() {
  stop_ = true;
  // The acceptor is joined first because it adds to threads_. After that the list can no longer
  // grow, and it is walked without the lock.
  acceptor_.join();
  for (auto& t : threads_) t.join();
  ::close(listen_fd_);
  SSL_CTX_free(impl_->ctx);
  delete impl_;
}

std::vector<HttpRequest> TlsServer::requests() const {
  std::lock_guard lock(lock_);
  return requests_;
}

void TlsServer::serve(int fd) {
  // A silent client makes a blocking read or write fail after 5 seconds, which also limits how
  // long the destructor waits on it.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  SSL* ssl = SSL_new(impl_->ctx);
  SSL_set_fd(ssl, fd);
  // SSL_set_fd leaves ownership of the descriptor with the caller, so SSL_free does not close it
  // and both steps are needed.
  auto done = [&] {
    SSL_free(ssl);
    ::close(fd);
  };
  if (SSL_accept(ssl) != 1) return done();
  std::string head;
  char buf[4096];
  // The head may arrive over several reads. Bytes after the blank line are ignored, so a request
  // body is not passed to the handler.
  while (head.find("\r\n\r\n") == std::string::npos) {
    int n = SSL_read(ssl, buf, sizeof buf);
    if (n <= 0) return done();
    head.append(buf, static_cast<std::size_t>(n));
  }
  HttpRequest req;
  auto line_end = head.find("\r\n");
  std::string line = head.substr(0, line_end);
  // The target lies between the first and the last space. In "GET /x HTTP/1.1" these are at 3 and
  // 6, so it is substr(4, 2), "/x".
  auto sp1 = line.find(' '), sp2 = line.rfind(' ');
  req.method = line.substr(0, sp1);
  req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  for (std::size_t at = line_end + 2; at < head.size();) {
    auto end = head.find("\r\n", at);
    // end == at means an empty line, the end of the headers.
    if (end == std::string::npos || end == at) break;
    std::string h = head.substr(at, end - at);
    auto colon = h.find(':');
    if (colon != std::string::npos) {
      std::string name = h.substr(0, colon);
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      std::string value = h.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // A repeated header keeps its last value.
      req.headers[name] = value;
    }
    at = end + 2;
  }
  {
    std::lock_guard lock(lock_);
    requests_.push_back(req);
  }
  // Called without the lock, so a handler may call requests(), which already includes this
  // request. Connections run in parallel, so handlers can overlap and must guard any state they
  // share.
  HttpReply reply = handler_(req);
  // Waiting in 10 ms steps lets a stop cut the delay short; the reply is still sent. A delay of 25
  // ms takes three steps.
  for (auto waited = std::chrono::milliseconds(0); waited < reply.delay && !stop_;
       waited += std::chrono::milliseconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  if (reply.chunked)
    out += "Transfer-Encoding: chunked\r\n";
  else
    out += "Content-Length: " + reply.declared_length.value_or(std::to_string(reply.body.size())) +
           "\r\n";
  out += "Connection: close\r\n\r\n";
  auto send = [&](const std::string& s) {
    return s.empty() || SSL_write(ssl, s.data(), static_cast<int>(s.size())) > 0;
  };
  bool ok = send(out);
  // A body of 150000 bytes goes out as pieces of 65536, 65536 and 18928 bytes. When chunked, their
  // size lines are 10000, 10000 and 49f0 in hex.
  constexpr std::size_t kPiece = 64 * 1024;
  for (std::size_t at = 0; ok && at < reply.body.size(); at += kPiece) {
    std::string piece = reply.body.substr(at, kPiece);
    if (reply.chunked) {
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
      ok = send(size + piece + "\r\n");
    } else {
      ok = send(piece);
    }
  }
  // The zero-length chunk marks the end of the body, so it is sent just when every piece was
  // written.
  if (ok && reply.chunked) send("0\r\n\r\n");
  SSL_shutdown(ssl);
  done();
}

CountingListener::CountingListener() {
  fd_ = listen_loopback(port_);
  thread_ = std::thread([this] {
    for (;;) {
      int c = accept_until(fd_, stop_);
      if (c < 0) return;
      ++connections_;
      ::close(c);
    }
  });
}

CountingListener::~CountingListener() {
  // The thread uses fd_ until it sees the flag, so it is joined before the descriptor is closed.
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

}  // namespace lumora_test
