/*
 * Accepts loopback connections on one thread and gives each a worker thread, which does the TLS
 * handshake if there is one, reads a single whole request, records it and runs the test's handler
 * on the open connection. The connection closes when the handler returns. The constructor has the
 * port and certificates ready before accepting starts, and the destructor ends accepting before it
 * joins the workers, so it waits for running handlers. One mutex guards the recorded requests and
 * the list of workers.
 */
#include "support/mock_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("mock server: " + what);
}

// The context gives OpenSSL the issuer and subject certificates from which the key identifiers are
// computed. X509_add_ext stores a copy, so the extension is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) fail("extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* make_cert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuer_key, long serial) {
  X509* cert = X509_new();
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago until a day ahead, which leaves room for a clock slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  // Without an issuer the certificate names itself and is signed with its own key, which makes it
  // the root.
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (!issuer) {
    add_ext(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    // This hashes the public key, so the key has to be set earlier. The leaf's authority key
    // identifier is taken from this extension.
    add_ext(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    add_ext(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_ext(cert, signer, NID_key_usage, "critical,digitalSignature");
    add_ext(cert, signer, NID_ext_key_usage, "serverAuth");
    // Clients connect by address, so verification needs an IP entry here; the common name does not
    // serve for that.
    add_ext(cert, signer, NID_subject_alt_name, "IP:127.0.0.1");
    add_ext(cert, signer, NID_authority_key_identifier, "keyid");
  }
  if (!X509_sign(cert, issuer_key ? issuer_key : key, EVP_sha256())) fail("sign");
  return cert;
}

std::string pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  // The BIO owns these bytes, so they are copied before it is freed.
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

std::size_t content_length(std::string_view head) {
  std::string lower(head);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The leading line break keeps a header such as X-Content-Length from matching. The pattern is
  // 17 characters long, and stoul skips the space after it and stops at the line's end. No header
  // means no body.
  auto at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoul(lower.substr(at + 17));
}

// One connection's reads and writes, over a socket or a TLS session on it.
class SocketConnection final : public Connection {
 public:
  // Takes ownership of the socket and of the session, which is null for plain HTTP.
  SocketConnection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~SocketConnection() override {
    if (ssl_) {
      // Sends the TLS close notice while the socket is still open, so the client sees an orderly
      // end.
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::close(fd_);
  }

  bool read_request() {
    std::string data;
    char buf[4096];
    for (;;) {
      auto end = data.find("\r\n\r\n");
      // With the blank line at offset 40 and a Content-Length of 5, reading goes on until 40 + 4 +
      // 5 = 49 bytes are in.
      if (end != std::string::npos && data.size() >= end + 4 + content_length(data.substr(0, end)))
        break;
      // The ten seconds apply to each read, not to the whole request.
      int n = read_some(buf, sizeof buf, std::chrono::seconds(10));
      if (n <= 0) return false;
      data.append(buf, static_cast<std::size_t>(n));
    }
    request_ = std::move(data);
    return true;
  }

  bool write(std::string_view bytes) override {
    // A send may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns a
    // vanished peer into an error return instead of a SIGPIPE that would end the test process.
    while (!bytes.empty()) {
      long n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                    : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool wait_closed(std::chrono::milliseconds limit) override {
    // The deadline is fixed once, so data that still arrives is dropped without extending the
    // wait.
    auto deadline = Clock::now() + limit;
    char buf[1024];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      if (read_some(buf, sizeof buf, left) < 0) return true;
    }
  }

 private:
  // Bytes read, 0 when nothing came in the time, -1 when the peer is gone.
  int read_some(char* buf, int size, std::chrono::milliseconds limit) {
    // Bytes OpenSSL has already decrypted are invisible to poll, which could wait out the limit
    // although data is ready.
    if (!ssl_ || SSL_pending(ssl_) == 0) {
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(limit.count()));
      if (ready <= 0) return 0;
    }
    int n = ssl_ ? SSL_read(ssl_, buf, size) : static_cast<int>(::recv(fd_, buf, size, 0));
    if (n > 0) return n;
    if (ssl_) {
      int e = SSL_get_error(ssl_, n);
      if (e == SSL_ERROR_WANT_READ) return 0;
    }
    // An orderly close, where recv returns 0, ends up here too, because 0 already stands for a
    // timeout.
    return -1;
  }

  int fd_;
  SSL* ssl_;
};

}  // namespace

std::string Connection::body() const {
  auto end = request_.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request_.substr(end + 4);
}

bool Connection::respond(int status, std::string_view body, std::string_view content_type) {
  std::string head = "HTTP/1.1 " + std::to_string(status) +
                     " Answer\r\nContent-Type: " + std::string(content_type) +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  return write(head) && write(body);
}

bool Connection::start_chunked(int status, std::string_view content_type) {
  return write("HTTP/1.1 " + std::to_string(status) +
               " Answer\r\nContent-Type: " + std::string(content_type) +
               "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
}

bool Connection::chunk(std::string_view piece) {
  // A chunk of size zero would end the body, so an empty piece writes nothing.
  if (piece.empty()) return true;
  char size[32];
  // Chunk sizes are hexadecimal: 26 bytes are announced as 1a.
  std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  return write(size) && write(piece) && write("\r\n");
}

bool Connection::finish() { return write("0\r\n\r\n"); }

// Freed with the server's members, after the destructor body has joined every worker using the
// context.
struct MockServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() {
    if (ctx) SSL_CTX_free(ctx);
  }
};

MockServer::MockServer(Handler handler, Mode mode) : handler_(std::move(handler)), mode_(mode) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("bind");
  if (::listen(listen_fd_, 16) != 0) fail("listen");
  // The port was left at 0 for the kernel to choose, so the real number is read back here.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);

  if (mode_ == Mode::Tls) {
    tls_ = std::make_unique<Tls>();
    EVP_PKEY* ca_key = EVP_EC_gen("P-256");
    EVP_PKEY* leaf_key = EVP_EC_gen("P-256");
    X509* ca = make_cert(ca_key, "Lumora test CA", nullptr, nullptr, 1);
    X509* leaf = make_cert(leaf_key, "127.0.0.1", ca, ca_key, 2);
    ca_pem_ = pem_of(ca);
    tls_->ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate(tls_->ctx, leaf) != 1 ||
        SSL_CTX_use_PrivateKey(tls_->ctx, leaf_key) != 1)
      fail("certificate");
    // The context holds its own references to the leaf and its key, so the local ones can go.
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(leaf_key);
    EVP_PKEY_free(ca_key);
  }
  // Started last, because the new thread uses the listening socket and the TLS context at once.
  acceptor_ = std::thread([this] { serve(); });
}

MockServer::~MockServer() {
  // The flag is set before the shutdown that wakes the blocked accept, so the loop ends either
  // way.
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<std::thread> threads;
  {
    // The acceptor has ended, so no worker can be added. The threads are joined outside the lock
    // because a worker needs it to record its request.
    std::lock_guard guard(lock_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
}

std::string MockServer::base() const {
  return std::string(mode_ == Mode::Tls ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> MockServer::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

void MockServer::serve() {
  while (!stopping_) {
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::lock_guard guard(lock_);
    connections_.emplace_back([this, fd] { handle(fd); });
  }
}

void MockServer::handle(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  // From here the connection owns the socket and session, so the early return below closes both.
  SocketConnection connection(fd, ssl);
  if (!connection.read_request()) return;
  {
    // Recorded before the handler runs, so a client that has its answer can rely on the request
    // being listed.
    std::lock_guard guard(lock_);
    requests_.push_back(connection.request());
  }
  handler_(connection);
}

// Binds to a port the kernel picks and closes the socket without ever listening on it.
std::uint16_t closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace testing_support
