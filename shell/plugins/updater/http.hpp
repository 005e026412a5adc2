#pragma once
// The updater's own HTTPS client (libcurl), apart from the program's shared client. It trusts
// the system's certificate store and follows redirects to https addresses only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "shell/result.hpp"

namespace shell::plugins::updater {

struct Request {
  std::string url;
  std::string label;  // names the request in the log line instead of its host
  std::chrono::milliseconds timeout{30000};
  /// false: `timeout` bounds the whole request. true: it bounds connecting and any stall
  /// without data, so a long download on a slow line can still finish.
  bool stall_timeout = false;
  std::size_t max_bytes = 1 << 20;
  std::string accept = "application/json";
  /// Certificate authorities in PEM to trust instead of the system's; set by tests only.
  std::string trust_pem;
};

struct Transfer {
  long status = 0;
  std::uint64_t received = 0;
};

/// What a transfer reports as the body arrives.
struct Sink {
  /// Once, when the response's head is in, with its status and announced length; answering
  /// false ends the transfer there (the result still carries the status).
  std::function<bool(long status, std::optional<std::uint64_t> length)> on_start;
  std::function<void(std::span<const std::uint8_t> chunk)> on_chunk;
};

/// Runs one GET; fails on a transport error (the text says which) and on a body over the limit.
/// Answers with the status of every response that arrived, 2xx or not.
Result<Transfer> get(const Request& request, const Sink& sink);

}  // namespace shell::plugins::updater
