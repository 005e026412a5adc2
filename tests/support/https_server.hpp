#pragma once
// An HTTPS server on 127.0.0.1 for network tests, with a certificate authority made for the run.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lumora::testing {

struct Reply {
  enum class Mode {
    Whole,        // the whole body, then the connection closes
    DropHalfway,  // announces the full length, sends half, then drops the connection
    Hang,         // reads the request and never answers
  };
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  Mode mode = Mode::Whole;
};

class HttpsServer {
 public:
  /// Serves each request's path (without the query) through `route`.
  explicit HttpsServer(std::function<Reply(const std::string& path)> route);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::string url(const std::string& path) const;
  /// The test CA's certificate, for the client under test to trust.
  const std::string& ca_pem() const { return ca_pem_; }
  int requests() const { return requests_.load(); }

 private:
  void accept_loop();
  void serve(int fd);

  struct Tls;
  std::unique_ptr<Tls> tls_;
  std::function<Reply(const std::string&)> route_;
  std::string ca_pem_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread acceptor_;
  std::mutex workers_lock_;
  std::vector<std::thread> workers_;
};

}  // namespace lumora::testing
