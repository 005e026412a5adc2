// The public-address guard: the address table at its boundaries, and the check of a link's host
// through a resolver of the test's own.
#include <gtest/gtest.h>

#include "net/guard.hpp"

namespace {

using app_lib::net::guard::check_public;
using app_lib::net::guard::is_public;
using app_lib::net::guard::parse_ip;
using app_lib::net::guard::Reach;
using app_lib::net::link::normalise_url;

// Each range is probed at its first and last address and, where the neighbour is public, one step
// outside. A wrong prefix length then flips at least one row.
TEST(IsPublic, RangeBoundaries) {
  struct Case {
    const char* address;
    bool is_public;
  };
  const Case cases[] = {
      // IPv4: each refused range's edges and the addresses just outside.
      {"0.0.0.0", false},
      {"0.255.255.255", false},
      {"1.0.0.0", true},
      {"9.255.255.255", true},
      {"10.0.0.0", false},
      {"10.255.255.255", false},
      {"11.0.0.0", true},
      {"100.63.255.255", true},
      {"100.64.0.0", false},
      {"100.127.255.255", false},
      {"100.128.0.0", true},
      {"126.255.255.255", true},
      {"127.0.0.0", false},
      {"127.255.255.255", false},
      {"128.0.0.0", true},
      {"169.253.255.255", true},
      {"169.254.0.0", false},
      {"169.254.255.255", false},
      {"169.255.0.0", true},
      {"172.15.255.255", true},
      {"172.16.0.0", false},
      {"172.31.255.255", false},
      {"172.32.0.0", true},
      {"191.255.255.255", true},
      {"192.0.0.0", false},
      {"192.0.0.255", false},
      {"192.0.1.0", true},
      {"192.0.2.0", false},
      {"192.0.2.255", false},
      {"192.0.3.0", true},
      {"192.167.255.255", true},
      {"192.168.0.0", false},
      {"192.168.255.255", false},
      {"192.169.0.0", true},
      {"198.17.255.255", true},
      {"198.18.0.0", false},
      {"198.19.255.255", false},
      {"198.20.0.0", true},
      {"198.51.99.255", true},
      {"198.51.100.0", false},
      {"198.51.100.255", false},
      {"198.51.101.0", true},
      {"203.0.112.255", true},
      {"203.0.113.0", false},
      {"203.0.113.255", false},
      {"203.0.114.0", true},
      {"223.255.255.255", true},
      {"224.0.0.0", false},
      {"239.255.255.255", false},
      {"240.0.0.0", false},
      {"255.255.255.255", false},
      {"8.8.8.8", true},
      // IPv6: only global unicast, less its non-public blocks; mapped IPv4 is always refused.
      {"::", false},
      {"::1", false},
      {"::ffff:8.8.8.8", false},
      {"::ffff:10.0.0.1", false},
      {"64:ff9b::808:808", false},
      {"1fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"2000::", true},
      {"2001::", false},
      {"2001:1ff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"2001:200::", true},
      {"2001:db7:ffff:ffff:ffff:ffff:ffff:ffff", true},
      {"2001:db8::", false},
      {"2001:db8:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"2001:db9::", true},
      {"2001:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
      {"2002::", false},
      {"2002:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"2003::", true},
      {"2606:4700::1111", true},
      {"3ffe::", true},
      {"3fff::", false},
      {"3fff:fff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"3fff:1000::", true},
      {"3fff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
      {"4000::", false},
      {"fc00::", false},
      {"fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"fe80::1", false},
      {"febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
      {"fec0::", false},
      {"ff02::1", false},
      {"ff0e::1", false},
  };
  for (const auto& c : cases) {
    auto a = parse_ip(c.address);
    // A row that does not parse ends the test here and names its address, since the next line
    // dereferences the result.
    ASSERT_TRUE(a) << c.address;
    EXPECT_EQ(is_public(*a), c.is_public) << c.address;
  }
  // Brackets are accepted because an IPv6 host in a link is written with them.
  EXPECT_TRUE(parse_ip("[2001:db8::1]"));
  // A host name gives no address, which is what separates names that need a lookup from literal
  // addresses.
  EXPECT_FALSE(parse_ip("example.edu"));
  // Some system parsers read this short form as 127.0.0.1. Here an IPv4 address needs all four
  // parts.
  EXPECT_FALSE(parse_ip("127.1"));
}

// Builds a Reach whose lookup answers from a fixed table, so no test using it depends on real DNS.
// A host that is not in the table gives nullopt, as a failed lookup would, while a host listed
// with an empty vector is found but has no addresses.
Reach with_names(std::map<std::string, std::optional<std::vector<std::string>>> names,
                 std::vector<std::string> allowed = {}) {
  Reach r;
  // The table is captured by copy, because the lookup is called after this function has returned.
  r.lookup = [names](const std::string& host) {
    auto it = names.find(host);
    return it == names.end() ? std::nullopt : it->second;
  };
  r.allowed = std::move(allowed);
  return r;
}

TEST(CheckPublic, NamesAreLookedUpAndEveryAddressMustPass) {
  auto reach = with_names(
      {
          {"cal.example.edu", std::vector<std::string>{"8.8.8.8", "2606:4700::1111"}},
          {"intranet.example.edu", std::vector<std::string>{"10.20.30.40"}},
          {"half.example.edu", std::vector<std::string>{"8.8.4.4", "10.0.0.1"}},
          {"mapped.example.edu", std::vector<std::string>{"::ffff:192.168.0.1"}},
          {"gone.example.edu", std::vector<std::string>{}},
          {"server.test", std::vector<std::string>{"127.0.0.1"}},
          {"other.test", std::vector<std::string>{"127.0.0.2"}},
      },
      {"127.0.0.1"});
  // Links are normalised first, so the check sees the host in the same form as in real use,
  // lower-cased and with numeric addresses written out.
  auto check = [&](const std::string& link) {
    return check_public(normalise_url(link).value(), reach);
  };
  // On success the caller gets the checked addresses themselves, in the order the lookup gave
  // them.
  EXPECT_EQ(check("https://cal.example.edu/").value(),
            (std::vector<std::string>{"8.8.8.8", "2606:4700::1111"}));
  for (const char* link : {"https://intranet.example.edu/", "https://half.example.edu/",
                           "https://mapped.example.edu/", "https://other.test/",
                           "https://[::ffff:10.0.0.1]/", "https://198.18.5.5/", "https://[::1]/"})
    EXPECT_EQ(check(link).error(), "That link points at a private network address") << link;
  // An empty answer and a failed lookup, tested on the next line, give the same message.
  EXPECT_EQ(check("https://gone.example.edu/").error(), "Couldn't find that calendar's server");
  EXPECT_EQ(check("https://unknown.example.edu/").error(), "Couldn't find that calendar's server");
  // The test's own server passes, by its exact address only.
  EXPECT_EQ(check("https://server.test/").value(), std::vector<std::string>{"127.0.0.1"});
  // The allowed list holds for an address written in the link as well as for one found by lookup.
  EXPECT_EQ(check("https://127.0.0.1/").value(), std::vector<std::string>{"127.0.0.1"});
  // A literal public address needs no lookup.
  EXPECT_EQ(check("https://[2a00:1450::1]:8443/").value(),
            std::vector<std::string>{"2a00:1450::1"});
}

TEST(CheckPublic, TheSystemResolverFindsLoopbackNamesAndTheyAreRefused) {
  // Uses the machine's own resolver, so localhost must resolve there. The private-address error,
  // rather than the not-found one, shows that it did and that the result was then refused.
  Reach production = app_lib::net::guard::current_reach();
  // With loopback on this list the check below would pass the link instead of refusing it.
  EXPECT_TRUE(production.allowed.empty());
  EXPECT_EQ(check_public(normalise_url("https://localhost/").value(), production).error(),
            "That link points at a private network address");
}

}  // namespace
