#pragma once
// The pack's two repositories played by one TLS server on 127.0.0.1: files by host and path,
// each answer scripted (a status, a redirect, a body that stalls, drops or trickles).
#include <sodium.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.hpp"
#include "support/test_pki.hpp"
#include "voice/pack.hpp"

namespace voice_test {

using lumora::testing::Connection;
using lumora::testing::HeaderList;
using lumora::testing::LoopbackServer;
using lumora::testing::TestPki;

inline std::string sha256_hex(std::string_view bytes) {
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[sizeof d * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, d, sizeof d);
  return hex;
}

/// Recognisable bytes for a file of the table.
inline std::string content(std::string_view name, std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    out[i] =
        static_cast<char>((i * 131 + name.size() * 7 + static_cast<unsigned char>(name[0])) & 0xff);
  return out;
}

struct Route {
  int status = 200;
  std::string body;
  HeaderList headers;
  /// Declares the whole body but closes the connection after this many bytes.
  std::optional<std::size_t> drop_after;
  /// Sends this many bytes of the body and then nothing more.
  std::optional<std::size_t> stall_after;
  /// The body goes in pieces of this size with a pause between them.
  std::size_t piece = 0;
  std::chrono::milliseconds pause{0};
  /// Accepts the request and never answers.
  bool silent = false;
};

class PackServer {
 public:
  PackServer()
      : pki_(lumora::testing::make_test_pki(
            {"models.test", "raw.test", "cdn.files.test", "elsewhere.test"})),
        server_([this](Connection& c) { serve(c); }, &pki_) {}

  void set(const std::string& host, const std::string& path, Route route) {
    std::lock_guard hold(lock_);
    routes_[host + path] = std::move(route);
  }
  void clear() {
    std::lock_guard hold(lock_);
    routes_.clear();
  }
  /// "host path" of every request so far, in order.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    for (const auto& r : server_.requests()) out.push_back(host_of(r) + " " + r.target);
    return out;
  }
  std::uint16_t port() const { return server_.port(); }
  std::string origin(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port());
  }

  /// The table with small files (the real names, each with a size and digest of its own),
  /// served from this server.
  app_lib::voice::pack::Sources sources(std::vector<app_lib::voice::pack::PackFile> files) const {
    app_lib::voice::pack::Sources s;
    s.model_base = origin("models.test") + "/repo/resolve/0123";
    s.lexicon_base = origin("raw.test") + "/data";
    s.model_host = "models.test";
    s.file_domain = "files.test";
    s.raw_host = "raw.test";
    s.files = std::move(files);
    s.test_roots = pki_.ca_pem;
    for (const char* host : {"models.test", "raw.test", "cdn.files.test", "elsewhere.test"})
      s.loopback_hosts.emplace_back(host, port());
    s.loopback_only = true;
    s.read_timeout = std::chrono::milliseconds(800);
    return s;
  }

  /// Serves each file's bytes where the sources say it lies.
  void serve_files(const app_lib::voice::pack::Sources& s,
                   const std::map<std::string, std::string>& bodies) {
    for (const auto& row : s.files) {
      auto body = bodies.find(row.local);
      if (body == bodies.end()) continue;
      const bool model = row.source == app_lib::voice::pack::Source::Model;
      set(model ? "models.test" : "raw.test",
          (model ? "/repo/resolve/0123/" : "/data/") + row.remote, Route{.body = body->second});
    }
  }

 private:
  static std::string host_of(const lumora::testing::Received& r) {
    std::string host = r.header("Host").value_or("");
    return host.substr(0, host.find(':'));
  }

  void serve(Connection& c) {
    Route route;
    {
      std::lock_guard hold(lock_);
      auto it = routes_.find(host_of(c.request()) + c.request().target);
      if (it == routes_.end()) {
        route.status = 404;
        route.body = "not here";
      } else {
        route = it->second;
      }
    }
    if (route.silent) {
      c.wait_closed(std::chrono::seconds(10));
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " Status\r\n";
    for (const auto& [k, v] : route.headers) head += k + ": " + v + "\r\n";
    head +=
        "Content-Length: " + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (!c.write(head)) return;
    std::string_view body = route.body;
    if (route.drop_after) body = body.substr(0, *route.drop_after);
    if (route.stall_after) body = body.substr(0, *route.stall_after);
    const std::size_t piece = route.piece ? route.piece : body.size();
    for (std::size_t at = 0; at < body.size(); at += piece) {
      if (at && route.pause.count()) std::this_thread::sleep_for(route.pause);
      if (!c.write(body.substr(at, piece))) return;
    }
    if (route.stall_after) c.wait_closed(std::chrono::seconds(10));
  }

  TestPki pki_;
  mutable std::mutex lock_;
  std::map<std::string, Route> routes_;
  LoopbackServer server_;
};

}  // namespace voice_test
