/*
 * Plays the server side of HTTP/1.1 for tests, over plain TCP or TLS on a free loopback port. An
 * acceptor thread gives each connection a worker, which parses requests, records them and has them
 * answered. An ordinary handler returns a Reply made of timed pieces, after which the connection
 * may serve further requests; an interactive one writes to the connection itself, and the
 * connection ends when it returns. The recorded requests, offered protocols, open sockets and
 * workers are shared under lock_. Two smaller helpers supply a closed port and a count of
 * connections.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace lumora::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Used for header names, which HTTP compares without regard to case. The casts are needed because
// tolower is undefined for negative char values.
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
    // Clients go by the number, so a general phrase does for the other codes.
    default:
      return "Status";
  }
}

std::string status_line(int status) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
}

// Writes the size in hex, the data and a line break: a piece of 26 bytes starts with "1a\r\n". An
// empty piece would come out as "0\r\n\r\n", which ends the body, so callers must not pass one.
std::string chunk_of(std::string_view piece) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
  return size + std::string(piece) + "\r\n";
}

// Leaves the port at zero so that the kernel picks a free one, and reports it through port. The
// caller owns the returned descriptor.
int listen_loopback(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0)
    throw std::runtime_error("test server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// One connection's byte stream, plain or TLS.
struct Stream {
  int fd;
  SSL* ssl = nullptr;
  // Both calls return a positive count or else zero or less, so callers can treat n <= 0 as the
  // end of the stream.
  long read(char* buf, int n) { return ssl ? SSL_read(ssl, buf, n) : ::recv(fd, buf, n, 0); }
  bool write(std::string_view data) {
    while (!data.empty()) {
      // A write may take just part of the data; the loop drops what went out and sends the rest.
      long n = ssl ? SSL_write(ssl, data.data(), static_cast<int>(data.size()))
                   : ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(n);
    }
    return true;
  }
  // Bytes read, 0 when nothing came in the time, -1 when the peer is gone.
  long read_within(char* buf, int n, std::chrono::milliseconds limit) {
    // Bytes that OpenSSL has already decrypted do not show up in poll. With some pending the wait
    // is skipped, or data that is already here would look like silence.
    if (!ssl || SSL_pending(ssl) == 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return 0;
    }
    long got = read(buf, n);
    if (got > 0) return got;
    // The socket can be readable because of a TLS record without application data; that counts as
    // nothing yet, not as the peer leaving.
    if (ssl && SSL_get_error(ssl, static_cast<int>(got)) == SSL_ERROR_WANT_READ) return 0;
    return -1;
  }
};

// Refers to the worker's stream and the server's stop flag, so it must not be kept after the
// interactive handler returns.
class LiveConnection final : public Connection {
 public:
  LiveConnection(Stream& io, Received request, const std::atomic<bool>& stopping)
      : Connection(std::move(request)), io_(io), stopping_(stopping) {}

  bool write(std::string_view bytes) override { return io_.write(bytes); }

  bool wait_closed(std::chrono::milliseconds limit) override {
    auto deadline = Clock::now() + limit;
    char buf[1024];
    for (;;) {
      // Recomputed on each round, so the limit holds for the whole wait. Data that still arrives
      // is read and dropped.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      // The server shuts its connections down when it stops; that is not the peer leaving.
      if (io_.read_within(buf, sizeof buf, left) < 0) return !stopping_.load();
    }
  }

 private:
  Stream& io_;
  const std::atomic<bool>& stopping_;
};

}  // namespace

struct LoopbackServer::Tls {
  SSL_CTX* ctx = nullptr;
  ~Tls() { SSL_CTX_free(ctx); }
};

std::optional<std::string> Received::header(std::string_view name) const {
  // The first match wins when a header is repeated.
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

Reply Reply::with(int status, std::string body, HeaderList extra) {
  std::string head = status_line(status);
  for (const auto& [k, v] : extra) head += k + ": " + v + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  // Head and body go out as one piece without a pause. Neither flag is set, so the connection
  // stays open for the next request.
  return Reply{{{head + body, {}}}, false, false};
}

Reply Reply::silent() { return Reply{{}, true, false}; }

Reply Reply::of(const Answer& answer) {
  std::string head = status_line(answer.status);
  for (const auto& [k, v] : answer.headers) head += k + ": " + v + "\r\n";
  // declared_length lets a test announce a size the body does not have; without it the true size
  // is sent. A chunked answer carries no length, so the value plays no part there.
  if (answer.chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else
    head +=
        "Content-Length: " + answer.declared_length.value_or(std::to_string(answer.body.size())) +
        "\r\n";
  head += "Connection: close\r\n\r\n";
  Reply reply;
  // Matches the "Connection: close" header just written.
  reply.close = true;
  // The delay sits before the head, so the client waits for its first byte and then gets the rest
  // without pauses.
  reply.pieces.push_back({std::move(head), answer.delay});
  constexpr std::size_t kPiece = 64 * 1024;
  // A body of 150,000 bytes becomes pieces of 65,536, 65,536 and 18,928, each a chunk of its own
  // in chunked mode. An empty body adds none, so no empty chunk is written before the closing one.
  for (std::size_t at = 0; at < answer.body.size(); at += kPiece) {
    std::string_view piece = std::string_view(answer.body).substr(at, kPiece);
    reply.pieces.push_back({answer.chunked ? chunk_of(piece) : std::string(piece), {}});
  }
  if (answer.chunked) reply.pieces.push_back({"0\r\n\r\n", {}});
  return reply;
}

bool Connection::respond(int status, std::string_view body, std::string_view content_type) {
  std::string head = status_line(status) + "Content-Type: " + std::string(content_type) +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  // When the head cannot be written the body is not tried.
  return write(head) && write(body);
}

// Opens a body of unknown length: call this first, then chunk() as often as needed, then finish(),
// without which the client keeps waiting for more.
bool Connection::start_chunked(int status, std::string_view content_type) {
  return write(status_line(status) + "Content-Type: " + std::string(content_type) +
               "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
}

bool Connection::chunk(std::string_view piece) {
  // An empty chunk would end the body.
  if (piece.empty()) return true;
  return write(chunk_of(piece));
}

bool Connection::finish() { return write("0\r\n\r\n"); }

LoopbackServer::LoopbackServer(Handler handler, const TestPki* tls)
    : LoopbackServer(std::move(handler), nullptr, tls) {}

LoopbackServer::LoopbackServer(Interactive handler, const TestPki* tls)
    : LoopbackServer(nullptr, std::move(handler), tls) {}

// The public constructors end up here with one handler set and the other null; serve() chooses by
// whether interactive_ is set. The identity in tls is read during construction only.
LoopbackServer::LoopbackServer(Handler handler, Interactive interactive, const TestPki* tls)
    : handler_(std::move(handler)), interactive_(std::move(interactive)) {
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
    // The context holds its own references by now, so the local handles can be freed.
    X509_free(cert);
    EVP_PKEY_free(key);
    SSL_CTX_set_alpn_select_cb(
        tls_->ctx,
        [](SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
           unsigned int inlen, void* arg) -> int {
          auto* self = static_cast<LoopbackServer*>(arg);
          std::lock_guard lock(self->lock_);
          // Each handshake that offers protocols replaces the list. A client that offers none does
          // not trigger this callback and leaves the list as it was.
          self->alpn_.clear();
          // Without http/1.1 among the offers the handshake goes on with no protocol chosen.
          int chosen = SSL_TLSEXT_ERR_NOACK;
          // Each entry is a length byte followed by the name. For "h2" and "http/1.1" the entries
          // start at 0 and 3, and i ends at 12, the length of the list.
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
  listener_ = listen_loopback(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  {
    std::lock_guard lock(lock_);
    // Shutting down ends a blocked read but keeps the descriptor number taken, so a worker still
    // using it cannot hit a socket that has been given the same number.
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  // Wakes workers in a pause or a held reply. The lock was taken after the flag was set, so a
  // worker that had just seen the flag unset is already waiting by now and gets the notice.
  stop_cv_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  // Joined before the workers are collected, so the list cannot grow after the swap.
  acceptor_.join();
  ::close(listener_);
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(lock_);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  // serve() only shuts its socket down; closing happens here, once the workers are done with the
  // descriptors.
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

// Returns true when the pause ran its full length and false when the server is stopping. A zero
// pause does not sleep but still checks the flag.
bool LoopbackServer::wait_or_stop(std::chrono::milliseconds pause) {
  std::unique_lock lock(lock_);
  if (pause.count() == 0) return !stopping_;
  return !stop_cv_.wait_for(lock, pause, [this] { return stopping_.load(); });
}

void LoopbackServer::accept_loop() {
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // The destructor's shutdown of the listener makes accept fail, which ends the thread. A
    // connection that slips in during the stop is closed here, as it is not in open_fds_.
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    // Goes into each request read from this connection, so a test can tell a reused connection
    // from a new one.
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
    // A client that rejects the certificate ends up here, and nothing is recorded in requests().
    if (SSL_accept(io.ssl) != 1) {
      SSL_free(io.ssl);
      io.ssl = nullptr;
      ::shutdown(fd, SHUT_RDWR);
      return;
    }
  }
  // Lives across requests: bytes read beyond the end of one request stay here and begin the next.
  std::string buffer;
  char chunk[16384];
  bool open = true;
  while (open && !stopping_) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      long n = io.read(chunk, sizeof chunk);
      // A peer that leaves before the head is complete is dropped without a record.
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
    r.raw = buffer.substr(0, end + 4);
    buffer.erase(0, end + 4);
    std::size_t line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    // The target lies between the first and the last space: "GET /v1/x HTTP/1.1" has them at 3 and
    // 9, which gives "GET", "/v1/x" and "HTTP/1.1".
    auto sp1 = request_line.find(' '), sp2 = request_line.rfind(' ');
    r.method = request_line.substr(0, sp1);
    r.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    r.version = request_line.substr(sp2 + 1);
    // Here at rests on the line break before a header, so the header starts at at + 2 and runs to
    // next. With no headers line_end is npos and the loop is skipped.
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
    // Reading the head may already have brought in part of the body, so just the shortfall is
    // read. If the peer leaves early, body holds what came.
    while (buffer.size() < length) {
      long n = io.read(chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, n);
    }
    r.body = buffer.substr(0, std::min(length, buffer.size()));
    r.raw += r.body;
    buffer.erase(0, r.body.size());

    if (interactive_) {
      // Recorded first: the handler may answer and then keep the connection a long time.
      {
        std::lock_guard lock(lock_);
        requests_.push_back(r);
      }
      // Serves one request and then leaves the loop, since the handler decides what is written and
      // when the exchange is over.
      LiveConnection connection(io, std::move(r), stopping_);
      interactive_(connection);
      break;
    }

    // Called without lock_, so the handler may itself use requests(); the current request is not
    // in that list yet.
    Reply reply = handler_(r);
    {
      // Recorded before the first byte of the reply goes out, so a client that has its answer can
      // count on the request being listed.
      std::lock_guard lock(lock_);
      requests_.push_back(std::move(r));
    }
    for (const auto& piece : reply.pieces) {
      // A server stop during the pause or a failed write ends the reply, and the remaining pieces
      // are not sent.
      if (!wait_or_stop(piece.pause_before) || !io.write(piece.bytes)) {
        open = false;
        break;
      }
    }
    if (reply.hold) {
      // Sends nothing more but keeps the connection until the server stops, so the client has to
      // give up by itself.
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

// Listens on a free port to learn its number and closes it again, so that connecting there is
// refused. The number is not reserved, so use it soon.
std::uint16_t closed_port() {
  std::uint16_t port = 0;
  ::close(listen_loopback(port));
  return port;
}

// Shows whether a client connected at all: each connection is counted and closed without reading
// or sending anything.
CountingListener::CountingListener() {
  fd_ = listen_loopback(port_);
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit lets the loop notice stop_ when no one connects.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++connections_;
      ::close(c);
    }
  });
}

CountingListener::~CountingListener() {
  stop_ = true;
  // The thread polls fd_, so it has to end before the descriptor is closed.
  thread_.join();
  ::close(fd_);
}

}  // namespace lumora::testing
