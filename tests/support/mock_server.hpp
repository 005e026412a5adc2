#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS with a CA made for the run. It
// reads each request whole, records its raw bytes, and hands the connection to the test's
// handler, which writes whatever answer the test needs, a piece at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class Connection {
 public:
  virtual ~Connection() = default;
  /// The raw request: request line, headers and body.
  const std::string& request() const { return request_; }
  /// The request body.
  std::string body() const;
  /// Writes bytes; false once the peer has gone.
  virtual bool write(std::string_view bytes) = 0;
  /// True when the peer closes the connection within the time.
  virtual bool wait_closed(std::chrono::milliseconds limit) = 0;

  /// A whole answer with a Content-Length.
  bool respond(int status, std::string_view body,
               std::string_view content_type = "application/json");
  /// The head of a chunked answer; then `chunk` for each piece and `finish` at the end.
  bool start_chunked(int status = 200, std::string_view content_type = "text/event-stream");
  bool chunk(std::string_view piece);
  bool finish();

 protected:
  std::string request_;
};

class MockServer {
 public:
  using Handler = std::function<void(Connection&)>;
  enum class Mode { Plain, Tls };

  explicit MockServer(Handler handler, Mode mode = Mode::Plain);
  ~MockServer();
  MockServer(const MockServer&) = delete;
  MockServer& operator=(const MockServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
  std::string base() const;
  /// The PEM of the CA that signed the TLS server's certificate.
  const std::string& ca_pem() const { return ca_pem_; }
  /// The raw requests received so far, in arrival order.
  std::vector<std::string> requests() const;

 private:
  struct Tls;
  void serve();
  void handle(int fd);

  Handler handler_;
  Mode mode_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::string ca_pem_;
  std::unique_ptr<Tls> tls_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

/// A port on 127.0.0.1 where nothing listens.
std::uint16_t closed_port();

}  // namespace testing_support
