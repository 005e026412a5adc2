#pragma once
// An HTTPS server on 127.0.0.1 for the fetch tests, signed by a CA made for the test run. Every
// connection it accepts is counted, so a test can show that none was made.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumora_test {

/// A CA and a server certificate for the names and addresses given.
class TestCa {
 public:
  TestCa(const std::vector<std::string>& names, const std::vector<std::string>& addresses);
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;
  /// The CA certificate, for the client's roots.
  const std::string& ca_pem() const { return ca_pem_; }
  const std::string& cert_pem() const { return cert_pem_; }
  const std::string& key_pem() const { return key_pem_; }

 private:
  std::string ca_pem_, cert_pem_, key_pem_;
};

struct HttpRequest {
  std::string method;
  std::string target;
  /// Names in lower case.
  std::map<std::string, std::string> headers;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  /// Without Content-Length: the body goes in chunks.
  bool chunked = false;
  /// Sent as the Content-Length instead of the body's size.
  std::optional<std::string> declared_length;
  /// Waited before the answer.
  std::chrono::milliseconds delay{0};
};

class TlsServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  TlsServer(const TestCa& ca, Handler handler);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// TCP connections accepted so far.
  int connections() const { return connections_.load(); }
  std::vector<HttpRequest> requests() const;

 private:
  void serve(int fd);
  struct Impl;
  Impl* impl_;
  Handler handler_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

/// A plain TCP listener on 127.0.0.1 that only counts connections (a stand-in proxy).
class CountingListener {
 public:
  CountingListener();
  ~CountingListener();
  std::uint16_t port() const { return port_; }
  int connections() const { return connections_.load(); }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace lumora_test
