#pragma once
// The HTTP client of every request the back end makes: one shared configuration (User-Agent
// "Lumora", no automatic redirects, a 15-second connect time-out, HTTP/1.1, the built-in root
// list), a fresh client per operation, and the rule that names a transport failure.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shell/result.hpp"

namespace spdlog {
class logger;
}

namespace app_lib::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";
  /// An absolute http or https address; the query, if any, is appended from `query`.
  std::string url;
  /// Percent-encoded and appended in order.
  std::vector<std::pair<std::string, std::string>> query;
  Headers headers;
  /// Sent as the body when set.
  std::optional<std::string> body;
  /// Asked while the exchange runs, at least about once a second even when nothing arrives;
  /// true ends it as a sink's false does.
  std::function<bool()> stop;
};

/// The status line and headers of an answer.
struct Head {
  long status = 0;
  /// In the order received, names as the server wrote them.
  Headers headers;
  /// When the head had arrived.
  std::chrono::steady_clock::time_point at;
  /// The first header of the name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

struct Response {
  Head head;
  std::string body;
};

/// A transport failure: no connection, TLS, a time-out, a broken body.
struct Failure {
  enum class Kind { Timeout, Connect, Other };
  Kind kind = Kind::Other;
  /// Underlying causes, outermost first; none names the host or the address.
  std::vector<std::string> causes;
  /// The head, when the failure came while the body was being read.
  std::optional<Head> head;
};

/// Either the answer or a transport failure.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : v_(std::move(value)) {}
  Outcome(Failure failure) : v_(std::move(failure)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T* operator->() { return &value(); }
  const Failure& failure() const { return std::get<1>(v_); }

 private:
  std::variant<T, Failure> v_;
};

/// What a streamed exchange ended with, when it did not fail.
struct Streamed {
  Head head;
  std::uint64_t bytes = 0;
  /// True when a sink stopped the exchange before the body was over.
  bool stopped = false;
};

/// Receives the head once, before any body; false stops the exchange.
using HeadSink = std::function<bool(const Head&)>;
/// Receives the body piece by piece; false stops the exchange.
using BodySink = std::function<bool(std::string_view)>;

/// A built client with its own connection pool; copies share the pool. Safe to use from several
/// threads at once.
class Client {
 public:
  /// Sends the request and reads the whole answer.
  Outcome<Response> send(const Request& request) const;
  /// Sends the request and hands the answer over as it arrives.
  Outcome<Streamed> stream(const Request& request, const HeadSink& on_head,
                           const BodySink& on_data) const;

  struct State;

 private:
  friend class ClientBuilder;
  explicit Client(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

/// The shared configuration, to which a caller may add options before building.
class ClientBuilder {
 public:
  /// Bounds the whole exchange: connecting, sending, the head and every byte of the body.
  ClientBuilder& timeout(std::chrono::milliseconds total);
  /// Fails the exchange when no byte arrives for this long.
  ClientBuilder& read_timeout(std::chrono::milliseconds idle);
  /// Connects to these addresses for the host and port instead of resolving the name.
  ClientBuilder& resolve(std::string host, std::uint16_t port, std::vector<std::string> addresses);
  /// Trusts only these PEM certificates instead of the built-in roots; for tests that run a TLS
  /// server with a CA of their own.
  ClientBuilder& test_roots(std::string pem);
  /// Refuses to connect to any address outside the loopback network, so that a test that
  /// forgot a pin can never reach a real host.
  ClientBuilder& loopback_only();
  /// Never goes through a proxy, whatever the environment names: a proxy would resolve the host
  /// itself and undo a caller's check of the addresses.
  ClientBuilder& direct();
  /// Refuses to open a connection to any address but these (IPv4 or IPv6 text).
  ClientBuilder& connect_only_to(std::vector<std::string> addresses);

  shell::Result<Client> build() const;

 private:
  friend struct Client::State;
  std::string user_agent_ = "Lumora";
  std::chrono::milliseconds connect_timeout_ = std::chrono::seconds(15);
  std::optional<std::chrono::milliseconds> total_timeout_;
  std::optional<std::chrono::milliseconds> idle_timeout_;
  std::vector<std::string> pins_;  // "host:port:address[,address]"
  std::optional<std::string> roots_;
  bool loopback_only_ = false;
  bool direct_ = false;
  std::optional<std::vector<std::string>> only_to_;
};

/// The shared configuration, unbuilt.
ClientBuilder client_builder();

/// A fresh client of the shared configuration with a total time-out.
shell::Result<Client> client(std::chrono::milliseconds total);

/// The short text of a transport failure for logs and messages: "timed out", the innermost
/// cause, "connection failed" or "request failed".
std::string reason(const Failure& failure);

/// The built-in list of public root certificate authorities, as PEM.
std::string_view built_in_roots();

/// The request lines of the log: "GET /v1/models 200 12ms" and
/// "GET /v1/models transport-error 12ms (timed out)"; the label is a path, never a host.
void log_status(spdlog::logger& log, std::string_view method, std::string_view label, long status,
                std::chrono::milliseconds elapsed);
void log_failure(spdlog::logger& log, std::string_view method, std::string_view label,
                 std::chrono::milliseconds elapsed, const Failure& failure);

/// Whole milliseconds between two moments.
std::chrono::milliseconds elapsed_ms(std::chrono::steady_clock::time_point from,
                                     std::chrono::steady_clock::time_point to);

}  // namespace app_lib::net
