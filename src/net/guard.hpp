#pragma once
// The public-address guard of every fetch whose link comes from outside the back end: each
// address the host has must be public, and the connection goes only to the addresses checked.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net.hpp"
#include "net/link.hpp"
#include "shell/result.hpp"

namespace app_lib::net::guard {

using link::Url;

inline constexpr const char* kNoServer = "Couldn't find that calendar's server";
inline constexpr const char* kPrivate = "That link points at a private network address";

/// An IPv4 or IPv6 address, in network byte order.
struct IpAddress {
  bool v6 = false;
  unsigned char bytes[16] = {0};  // IPv4 uses the first four
};

/// Reads an address in its usual text form (brackets allowed around IPv6); nothing otherwise.
std::optional<IpAddress> parse_ip(std::string_view text);

/// True only for an address of the public internet: no private, loopback, link-local, shared,
/// documentation, benchmarking, multicast or reserved network, and IPv6 only in global unicast
/// (IPv4-mapped forms included among the refused).
bool is_public(const IpAddress& address);

/// The addresses a host name has: nothing when the lookup failed.
using Lookup = std::function<std::optional<std::vector<std::string>>(const std::string& host)>;

/// Where the guard looks names up and what it lets through besides public addresses. The
/// desktop uses the system resolver and nothing else; only a test puts its own in.
struct Reach {
  Lookup lookup;
  /// Addresses let through although not public: a test's own server on loopback.
  std::vector<std::string> allowed;
  /// The roots a test's TLS server is signed by.
  std::optional<std::string> roots;
  /// Shorter overall bounds for a test of the time-outs.
  std::optional<std::chrono::milliseconds> feed_time, page_time;
};

/// The reach in force: the system's, unless a test installed its own.
Reach current_reach();

namespace testing {
/// Installs a test's reach for as long as the object lives.
class ScopedReach {
 public:
  explicit ScopedReach(Reach reach);
  ~ScopedReach();
  ScopedReach(const ScopedReach&) = delete;
  ScopedReach& operator=(const ScopedReach&) = delete;
};
}  // namespace testing

/// The system resolver (getaddrinfo), one lookup.
std::optional<std::vector<std::string>> system_lookup(const std::string& host);

/// True when the address is public or one the reach lets through.
bool may_connect(const IpAddress& address, const Reach& reach);

/// The checked addresses of the link's host: a literal address as it is, a name looked up once;
/// every one must pass `may_connect`.
shell::Result<std::vector<std::string>> check_public(const Url& url, const Reach& reach);

/// A client for one hop, pinned to the checked addresses, connecting nowhere else, never
/// through a proxy, bounded by the time left.
shell::Result<Client> pinned_client(const Url& url, const std::vector<std::string>& checked,
                                    const Reach& reach, std::chrono::milliseconds left);

}  // namespace app_lib::net::guard
