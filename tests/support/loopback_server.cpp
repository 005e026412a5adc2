#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace lumora::testing {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

const char* reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// One connection's byte stream, plain or TLS.
struct Stream {
  int fd;
  SSL* ssl = nullptr;
  long read(char* buf, int n) { return ssl ? SSL_read(ssl, buf, n) : ::recv(fd, buf, n, 0); }
  bool write(std::string_view data) {
    while (!data.empty()) {
      long n = ssl ? SSL_write(ssl, data.data(), static_cast<int>(data.size()))
                   : ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(n);
    }
    return true;
  }
};

}  // namespace

struct LoopbackServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() { SSL_CTX_free(ctx); }
};

std::optional<std::string> Received::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

Reply Reply::with(int status, std::string body, HeaderList extra) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  for (const auto& [k, v] : extra) head += k + ": " + v + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return Reply{{{head + body, {}}}, false, false};
}

Reply Reply::silent() { return Reply{{}, true, false}; }

LoopbackServer::LoopbackServer(Handler handler, const TestPki* tls) : handler_(std::move(handler)) {
  // OpenSSL writes to the socket itself; a client that hangs up must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  if (tls) {
    tls_ = std::make_unique<Tls>();
    tls_->ctx = SSL_CTX_new(TLS_server_method());
    BIO* cert_bio = BIO_new_mem_buf(tls->server_cert_pem.data(), int(tls->server_cert_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    BIO_free(cert_bio);
    BIO* key_bio = BIO_new_mem_buf(tls->server_key_pem.data(), int(tls->server_key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    BIO_free(key_bio);
    if (!cert || !key || SSL_CTX_use_certificate(tls_->ctx, cert) != 1 ||
        SSL_CTX_use_PrivateKey(tls_->ctx, key) != 1)
      throw std::runtime_error("test server: bad identity");
    X509_free(cert);
    EVP_PKEY_free(key);
    SSL_CTX_set_alpn_select_cb(
        tls_->ctx,
        [](SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
           unsigned int inlen, void* arg) -> int {
          auto* self = static_cast<LoopbackServer*>(arg);
          std::lock_guard lock(self->lock_);
          self->alpn_.clear();
          int chosen = SSL_TLSEXT_ERR_NOACK;
          for (unsigned int i = 0; i < inlen;) {
            unsigned int n = in[i];
            std::string proto(reinterpret_cast<const char*>(in + i + 1), n);
            if (proto == "http/1.1") *out = in + i + 1, *outlen = n, chosen = SSL_TLSEXT_ERR_OK;
            self->alpn_.push_back(std::move(proto));
            i += n + 1;
          }
          return chosen;
        },
        this);
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0)
    throw std::runtime_error("test server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  {
    std::lock_guard lock(lock_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  stop_cv_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(lock_);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  for (int fd : open_fds_) ::close(fd);
}

std::string LoopbackServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

std::vector<Received> LoopbackServer::requests() const {
  std::lock_guard lock(lock_);
  return requests_;
}

std::vector<std::string> LoopbackServer::offered_alpn() const {
  std::lock_guard lock(lock_);
  return alpn_;
}

bool LoopbackServer::wait_or_stop(std::chrono::milliseconds pause) {
  std::unique_lock lock(lock_);
  if (pause.count() == 0) return !stopping_;
  return !stop_cv_.wait_for(lock, pause, [this] { return stopping_.load(); });
}

void LoopbackServer::accept_loop() {
  for (;;) {
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    int number = ++connections_;
    std::lock_guard lock(lock_);
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd, number] { serve(fd, number); });
  }
}

void LoopbackServer::serve(int fd, int number) {
  Stream io{fd};
  if (tls_) {
    io.ssl = SSL_new(tls_->ctx);
    SSL_set_fd(io.ssl, fd);
    if (SSL_accept(io.ssl) != 1) {
      SSL_free(io.ssl);
      io.ssl = nullptr;
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
  }
  std::string buffer;
  char chunk[16384];
  bool open = true;
  while (open && !stopping_) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      long n = io.read(chunk, sizeof chunk);
      if (n <= 0) {
        open = false;
        break;
      }
      buffer.append(chunk, n);
    }
    if (!open) break;
    Received r;
    r.connection = number;
    std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    auto sp1 = request_line.find(' '), sp2 = request_line.rfind(' ');
    r.method = request_line.substr(0, sp1);
    r.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    r.version = request_line.substr(sp2 + 1);
    for (std::size_t at = line_end; at != std::string::npos && at < head.size();) {
      std::size_t next = head.find("\r\n", at + 2);
      std::string line =
          head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      auto colon = line.find(':');
      if (colon != std::string::npos)
        r.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
      at = next;
    }
    std::size_t length = 0;
    if (auto cl = r.header("Content-Length")) length = std::stoul(*cl);
    while (buffer.size() < length) {
      long n = io.read(chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, n);
    }
    r.body = buffer.substr(0, std::min(length, buffer.size()));
    buffer.erase(0, r.body.size());
    Reply reply = handler_(r);
    {
      std::lock_guard lock(lock_);
      requests_.push_back(std::move(r));
    }
    for (const auto& piece : reply.pieces) {
      if (!wait_or_stop(piece.pause_before) || !io.write(piece.bytes)) {
        open = false;
        break;
      }
    }
    if (reply.hold) {
      std::unique_lock lock(lock_);
      stop_cv_.wait(lock, [this] { return stopping_.load(); });
      open = false;
    }
    if (reply.close) open = false;
  }
  if (io.ssl) {
    SSL_shutdown(io.ssl);
    SSL_free(io.ssl);
  }
  ::shutdown(fd, SHUT_RDWR);
}

}  // namespace lumora::testing
