#pragma once
// A real HTTP/1.1 server on 127.0.0.1, plain or TLS, started by a test: it records what the
// client sent and answers with exactly the bytes the test scripts.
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
  /// Which accepted connection carried it, from 1.
  int connection = 0;
  std::optional<std::string> header(std::string_view name) const;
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
};

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const Received&)>;
  /// TLS when an identity is given (the server certificate and key of a test PKI).
  explicit LoopbackServer(Handler handler, const TestPki* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:<port><path>" or https.
  std::string url(std::string_view path = "/") const;
  std::vector<Received> requests() const;
  int connections() const { return connections_.load(); }
  /// The protocols the client offered in its TLS hello (ALPN), in its order.
  std::vector<std::string> offered_alpn() const;

 private:
  struct Tls;
  void accept_loop();
  void serve(int fd, int number);
  bool wait_or_stop(std::chrono::milliseconds pause);

  Handler handler_;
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

}  // namespace lumora::testing
