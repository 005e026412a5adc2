#pragma once
// A real HTTP/1.1 server on 127.0.0.1, plain or TLS, started by a test: it records what the
// client sent and answers with exactly the bytes the test scripts, either as a `Reply` made up
// front or by a handler that writes to the open `Connection` piece by piece.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "test_pki.hpp"

namespace lumora::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Received {
  std::string method, target, version;
  HeaderList headers;
  std::string body;
  /// The request as it came: request line, headers and body.
  std::string raw;
  /// Which accepted connection carried it, from 1.
  int connection = 0;
  std::optional<std::string> header(std::string_view name) const;
};

/// An answer by its parts, for tests that vary one of them. Each such answer ends its
/// connection, so every request it serves is a connection of its own.
struct Answer {
  int status = 200;
  HeaderList headers;
  std::string body;
  /// The body goes in chunks, without a Content-Length.
  bool chunked = false;
  /// Sent as the Content-Length instead of the body's size.
  std::optional<std::string> declared_length;
  /// Waited before the answer.
  std::chrono::milliseconds delay{0};
};

struct Reply {
  struct Piece {
    std::string bytes;
    std::chrono::milliseconds pause_before{0};
  };
  std::vector<Piece> pieces;
  /// After the pieces, keep the connection open and say nothing more until the server stops.
  bool hold = false;
  /// After the pieces, close the connection.
  bool close = false;

  /// A complete answer with a Content-Length.
  static Reply with(int status, std::string body, HeaderList extra = {});
  /// Accepts the request and never answers.
  static Reply silent();
  /// The bytes of an answer given by its parts.
  static Reply of(const Answer& answer);
};

/// One accepted connection whose request has been read, handed to an interactive handler.
/// The connection closes when the handler returns.
class Connection {
 public:
  virtual ~Connection() = default;
  const Received& request() const { return request_; }
  /// Writes bytes; false once the peer has gone.
  virtual bool write(std::string_view bytes) = 0;
  /// True when the peer closes the connection within the time (not when the server stops).
  virtual bool wait_closed(std::chrono::milliseconds limit) = 0;

  /// A whole answer with a Content-Length.
  bool respond(int status, std::string_view body,
               std::string_view content_type = "application/json");
  /// The head of a chunked answer; then `chunk` for each piece and `finish` at the end.
  bool start_chunked(int status = 200, std::string_view content_type = "text/event-stream");
  bool chunk(std::string_view piece);
  bool finish();

 protected:
  explicit Connection(Received request) : request_(std::move(request)) {}
  Received request_;
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const Received&)>;
  using Interactive = std::function<void(Connection&)>;
  /// TLS when an identity is given (the server certificate and key of a test PKI).
  explicit LoopbackServer(Handler handler, const TestPki* tls = nullptr);
  /// Hands each connection, once its first request is read, to `handler`.
  explicit LoopbackServer(Interactive handler, const TestPki* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:<port><path>" or https.
  std::string url(std::string_view path = "/") const;
  /// "http://127.0.0.1:<port>" or https, for clients that add their own paths.
  std::string base() const { return url(""); }
  /// The requests received so far, in arrival order.
  std::vector<Received> requests() const;
  /// TCP connections accepted so far.
  int connections() const { return connections_.load(); }
  /// The protocols the client offered in its TLS hello (ALPN), in its order.
  std::vector<std::string> offered_alpn() const;

 private:
  struct Tls;
  LoopbackServer(Handler handler, Interactive interactive, const TestPki* tls);
  void accept_loop();
  void serve(int fd, int number);
  bool wait_or_stop(std::chrono::milliseconds pause);

  Handler handler_;
  Interactive interactive_;
  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  std::condition_variable stop_cv_;
  std::vector<Received> requests_;
  std::vector<std::string> alpn_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

/// A port on 127.0.0.1 where nothing listens.
std::uint16_t closed_port();

/// A plain TCP listener on 127.0.0.1 that only counts connections (a stand-in proxy).
class CountingListener {
 public:
  CountingListener();
  ~CountingListener();
  CountingListener(const CountingListener&) = delete;
  CountingListener& operator=(const CountingListener&) = delete;
  std::uint16_t port() const { return port_; }
  int connections() const { return connections_.load(); }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace lumora::testing
