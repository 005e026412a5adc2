/*
 * Turns a link's host into addresses that may be connected to, and then into a client tied to
 * them. check_public takes a literal address or looks the name up through the given reach, passes
 * each candidate through may_connect and returns their text forms. pinned_client takes that list,
 * so it has to run after check_public and with the same link. The one piece of shared state is the
 * reach a test installs, which is read and written under reach_lock.
 */
#include "net/guard.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace app_lib::net::guard {
namespace {

struct V4Range {
  unsigned char a, b, c, d;
  int bits;
};

// Networks that are not the public internet (IANA's special-purpose registry).
constexpr V4Range kNotPublicV4[] = {
    {0, 0, 0, 0, 8},      {10, 0, 0, 0, 8},    {100, 64, 0, 0, 10},   {127, 0, 0, 0, 8},
    {169, 254, 0, 0, 16}, {172, 16, 0, 0, 12}, {192, 0, 0, 0, 24},    {192, 0, 2, 0, 24},
    {192, 168, 0, 0, 16}, {198, 18, 0, 0, 15}, {198, 51, 100, 0, 24}, {203, 0, 113, 0, 24},
    {224, 0, 0, 0, 3},
};

struct V6Range {
  unsigned char prefix[4];
  int bits;
};

// Blocks inside global unicast that are still not the public internet: the protocol
// assignments (Teredo among them), documentation (both blocks) and 6to4.
constexpr V6Range kNotPublicV6[] = {
    {{0x20, 0x01, 0x00, 0x00}, 23},
    {{0x20, 0x01, 0x0d, 0xb8}, 32},
    {{0x20, 0x02, 0x00, 0x00}, 16},
    {{0x3f, 0xff, 0x00, 0x00}, 20},
};

bool in_prefix(const unsigned char* address, const unsigned char* prefix, int bits) {
  for (int i = 0; bits > 0; ++i, bits -= 8) {
    unsigned mask = bits >= 8 ? 0xffu : (0xffu << (8 - bits)) & 0xffu;
    if ((address[i] & mask) != (prefix[i] & mask)) return false;
  }
  return true;
}

std::mutex reach_lock;
std::optional<Reach> test_reach;

std::string text_of(const IpAddress& a) {
  char out[INET6_ADDRSTRLEN] = {0};
  inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes, out, sizeof out);
  return out;
}

}  // namespace

std::optional<IpAddress> parse_ip(std::string_view text) {
  if (text.size() > 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  // inet_pton needs a terminating NUL, which a string_view does not promise.
  std::string s(text);
  IpAddress a;
  if (inet_pton(AF_INET, s.c_str(), a.bytes) == 1) return a;
  a.v6 = true;
  if (inet_pton(AF_INET6, s.c_str(), a.bytes) == 1) return a;
  return std::nullopt;
}

bool is_public(const IpAddress& address) {
  if (!address.v6) {
    for (const auto& r : kNotPublicV4) {
      const unsigned char prefix[4] = {r.a, r.b, r.c, r.d};
      if (in_prefix(address.bytes, prefix, r.bits)) return false;
    }
    return true;
  }
  const unsigned char global[1] = {0x20};
  if (!in_prefix(address.bytes, global, 3)) return false;
  for (const auto& r : kNotPublicV6)
    if (in_prefix(address.bytes, r.prefix, r.bits)) return false;
  return true;
}

Reach current_reach() {
  std::lock_guard lock(reach_lock);
  // The copy is made under the lock, so the caller's reach stays usable after the test's object
  // has gone.
  if (test_reach) return *test_reach;
  return Reach{&system_lookup, {}, std::nullopt, std::nullopt, std::nullopt};
}

namespace testing {
ScopedReach::ScopedReach(Reach reach) {
  // With an empty lookup, check_public would answer kNoServer for every host name.
  if (!reach.lookup) reach.lookup = &system_lookup;
  std::lock_guard lock(reach_lock);
  test_reach = std::move(reach);
}
// Empties the slot and does not bring back an earlier reach, so two of these objects should not
// overlap.
ScopedReach::~ScopedReach() {
  std::lock_guard lock(reach_lock);
  test_reach.reset();
}
}  // namespace testing

std::optional<std::vector<std::string>> system_lookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps getaddrinfo from listing an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  std::vector<std::string> out;
  for (addrinfo* p = found; p; p = p->ai_next) {
    IpAddress a;
    if (p->ai_family == AF_INET) {
      std::memcpy(a.bytes, &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, 4);
    } else if (p->ai_family == AF_INET6) {
      a.v6 = true;
      std::memcpy(a.bytes, &reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr, 16);
    } else {
      continue;
    }
    auto text = text_of(a);
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  }
  freeaddrinfo(found);
  return out;
}

bool may_connect(const IpAddress& address, const Reach& reach) {
  if (is_public(address)) return true;
  for (const auto& allowed : reach.allowed) {
    auto a = parse_ip(allowed);
    // All 16 bytes can be compared for IPv4 too, because parse_ip and system_lookup leave the last
    // twelve zero.
    if (a && a->v6 == address.v6 && std::memcmp(a->bytes, address.bytes, 16) == 0) return true;
  }
  return false;
}

shell::Result<std::vector<std::string>> check_public(const Url& url, const Reach& reach) {
  using R = shell::Result<std::vector<std::string>>;
  std::string host = url.bare_host();
  if (host.empty()) return R::failure(link::kNotHttps);
  std::vector<std::string> candidates;
  if (parse_ip(host)) {
    candidates.push_back(host);
  } else {
    auto found = reach.lookup ? reach.lookup(host) : std::nullopt;
    if (!found || found->empty()) return R::failure(kNoServer);
    candidates = std::move(*found);
  }
  std::vector<std::string> checked;
  for (const auto& c : candidates) {
    // A lookup can be any function, so its strings are parsed here too; one that is no address
    // refuses the host.
    auto a = parse_ip(c);
    // A host with a single non-public address is refused whole.
    if (!a || !may_connect(*a, reach)) return R::failure(kPrivate);
    checked.push_back(text_of(*a));
  }
  return checked;
}

shell::Result<Client> pinned_client(const Url& url, const std::vector<std::string>& checked,
                                    const Reach& reach, std::chrono::milliseconds left) {
  auto builder = client_builder();
  // The time left is zero or negative once the deadline has passed; the builder still gets at
  // least 1 ms.
  builder.timeout(std::max(left, std::chrono::milliseconds(1))).direct().connect_only_to(checked);
  std::string host = url.bare_host();
  if (!parse_ip(host)) {
    builder.resolve(host, url.port(), checked);
    // The client may look the name up without its final dot; that form is pinned as well.
    if (host.size() > 1 && host.back() == '.')
      builder.resolve(host.substr(0, host.size() - 1), url.port(), checked);
  }
  if (reach.roots) builder.test_roots(*reach.roots);
  return builder.build();
}

}  // namespace app_lib::net::guard
