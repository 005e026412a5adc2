#pragma once
// A learning-platform site and its file hosts, all played by one TLS server on 127.0.0.1 whose
// CA is made for the run and handed to the module through its test seam.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "canvas/request.hpp"
#include "canvas/transport.hpp"
#include "support/loopback_server.hpp"

namespace canvas_testing {

using lumora::testing::Received;
using lumora::testing::Reply;

inline constexpr const char* kSite = "canvas.quenby.edu.au";
inline constexpr const char* kFiles = "files.canvas-user-content.com";
inline constexpr const char* kGate = "inst-fs-syd.inscloudgate.net";
inline constexpr const char* kBucket = "uploads.s3.amazonaws.com";
inline constexpr const char* kCdn = "d3abc.cloudfront.net";
inline constexpr const char* kForeign = "files.evil.example";
inline constexpr const char* kToken = "7~canvas-token-for-tests";

// One CA and server identity for the whole run, naming every host the tests play.
inline const lumora::testing::TestPki& pki() {
  static const lumora::testing::TestPki made =
      lumora::testing::make_test_pki({kSite, kFiles, kGate, kBucket, kCdn, kForeign});
  return made;
}

class FakePlatform {
 public:
  using Route = std::function<Reply(const Received&)>;

  FakePlatform() : server_([this](const Received& r) { return answer(r); }, &pki()) {
    std::vector<std::pair<std::string, std::uint16_t>> hosts;
    for (const char* h : {kSite, kFiles, kGate, kBucket, kCdn, kForeign})
      hosts.emplace_back(h, server_.port());
    app_lib::canvas::use_test_transport({pki().ca_pem, std::move(hosts)});
  }
  ~FakePlatform() { app_lib::canvas::use_test_transport({}); }

  /// Answers requests for "host/path" (the target without its query).
  void on(const std::string& host, const std::string& path, Route route) {
    std::lock_guard hold(lock_);
    routes_[host + path] = std::move(route);
  }
  void on(const std::string& host, const std::string& path, Reply reply) {
    on(host, path, [reply](const Received&) { return reply; });
  }

  /// "https://host:port" followed by the path.
  std::string url(const std::string& host, const std::string& path = "") const {
    return "https://" + host + ":" + std::to_string(server_.port()) + path;
  }
  app_lib::canvas::Address base() const {
    return app_lib::canvas::parse_base_url(url(kSite)).value();
  }
  std::uint16_t port() const { return server_.port(); }

  std::vector<Received> requests() const { return server_.requests(); }
  /// The requests whose Host header names the host.
  std::vector<Received> requests_to(const std::string& host) const {
    std::vector<Received> out;
    for (auto& r : server_.requests())
      if (r.header("Host") == host + ":" + std::to_string(server_.port())) out.push_back(r);
    return out;
  }

 private:
  Reply answer(const Received& r) {
    std::string host = r.header("Host").value_or("");
    host = host.substr(0, host.rfind(':'));
    std::string path = r.target.substr(0, r.target.find('?'));
    Route route;
    {
      std::lock_guard hold(lock_);
      auto it = routes_.find(host + path);
      if (it == routes_.end()) return Reply::with(404, R"({"errors":[{"message":"not found"}]})");
      route = it->second;
    }
    return route(r);
  }

  std::mutex lock_;
  std::map<std::string, Route> routes_;
  lumora::testing::LoopbackServer server_;
};

}  // namespace canvas_testing
