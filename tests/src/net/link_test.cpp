// Links as the feed and page fetches accept them: normalised form, host keys and length caps.
#include <gtest/gtest.h>

#include "net/link.hpp"

namespace {

using app_lib::net::link::check_caps;
using app_lib::net::link::feed_host;
using app_lib::net::link::normalise_url;

// Each accepted link is checked twice: for the address that will be fetched, and for the key
// feed_host derives from it.
TEST(NormaliseUrl, AcceptsHttpsAndWebcalOnly) {
  struct Case {
    const char* in;
    const char* href;  // null: refused
    const char* key;
  };
  // The scheme becomes https, port 443 is dropped, and any other port stays in both href and key.
  // A trailing dot stays in the href but not in the key, so both spellings of a host share one
  // key. 2130706433 is 127 * 2^24 + 1, hence 127.0.0.1. An empty user before the @ is dropped, but
  // a real user name or password refuses the link.
  const Case cases[] = {
      {"  WEBCAL://Timetable.Quenby.EDU.au/feed/abc.ics?t=1  ",
       "https://timetable.quenby.edu.au/feed/abc.ics?t=1", "timetable.quenby.edu.au"},
      {"HTTPS://canvas.quenby.edu.au/feeds/calendars/user_x.ics",
       "https://canvas.quenby.edu.au/feeds/calendars/user_x.ics", "canvas.quenby.edu.au"},
      {"https://cal.example.edu:443/a", "https://cal.example.edu/a", "cal.example.edu"},
      {"https://cal.example.edu:8443/a", "https://cal.example.edu:8443/a", "cal.example.edu:8443"},
      {"https://Cal.Example.EDU./x", "https://cal.example.edu./x", "cal.example.edu"},
      {"https://cal.example.edu", "https://cal.example.edu/", "cal.example.edu"},
      {"https://@cal.example.edu/x", "https://cal.example.edu/x", "cal.example.edu"},
      {"https://bücher.example/ü ö", "https://xn--bcher-kva.example/%C3%BC%20%C3%B6",
       "xn--bcher-kva.example"},
      {"https://2130706433/", "https://127.0.0.1/", "127.0.0.1"},
      {"https://[0:0::1]:8080/", "https://[::1]:8080/", "[::1]:8080"},
      {"https://cal.example.edu/a\tb\nc", "https://cal.example.edu/abc", "cal.example.edu"},
      {"webcal:/cal.example.edu/x.ics", nullptr, nullptr},
      {"webcal:cal.example.edu", nullptr, nullptr},
      {"http://cal.example.edu/x.ics", nullptr, nullptr},
      {"ftp://cal.example.edu/x.ics", nullptr, nullptr},
      {"https://student@cal.example.edu/x.ics", nullptr, nullptr},
      {"https://:secret@cal.example.edu/x.ics", nullptr, nullptr},
      {"https://cal.example.edu\\@evil.example/", nullptr, nullptr},
      {"https://[fe80::1%25eth0]/", nullptr, nullptr},
      {"https:///", nullptr, nullptr},
      {"cal.example.edu/x.ics", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"https://bad host/", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto url = normalise_url(c.in);
    if (!c.href) {
      // The message is only built when the assertion fails, that is when there is a url to read
      // the href from.
      ASSERT_FALSE(url) << c.in << " -> " << url->href;
      // Every refusal gives the same text, whatever the cause.
      EXPECT_EQ(url.error(), "Use an https:// or webcal:// calendar link");
      continue;
    }
    ASSERT_TRUE(url) << c.in;
    EXPECT_EQ(url->href, c.href) << c.in;
    EXPECT_EQ(feed_host(url.value()), c.key) << c.in;
  }
}

TEST(CheckCaps, LengthAndQueryAtTheirLimits) {
  std::string base = "https://cal.example.edu/";
  // Pads the path until the whole link has the given length: the base is 24 characters, so 512
  // takes 488 more. A total below the base size would wrap around, as the subtraction is unsigned.
  auto with_path = [&](std::size_t total) { return base + std::string(total - base.size(), 'p'); };
  EXPECT_TRUE(check_caps(normalise_url(with_path(512)).value()));
  EXPECT_EQ(check_caps(normalise_url(with_path(513)).value()).error(),
            "That calendar link is too long");
  // Query and fragment count together, without their marks.
  EXPECT_TRUE(check_caps(
      normalise_url(base + "?" + std::string(200, 'q') + "#" + std::string(56, 'f')).value()));
  // 200 and 57 make 257, one over the limit of 256. The whole link is only 283 characters long, so
  // the length cap of 512 cannot be what refuses it.
  EXPECT_FALSE(check_caps(
      normalise_url(base + "?" + std::string(200, 'q') + "#" + std::string(57, 'f')).value()));
  EXPECT_FALSE(check_caps(normalise_url(base + "?" + std::string(257, 'q')).value()));
}

TEST(ResolveLocation, RelativeAndAbsoluteTargets) {
  // The base has a directory and a query on purpose: "../b.ics" climbs out of /feeds/, and x=1
  // must not carry over to any result.
  auto base = normalise_url("https://cal.example.edu/feeds/a.ics?x=1").value();
  EXPECT_EQ(app_lib::net::link::resolve_location(base, "../b.ics"),
            "https://cal.example.edu/b.ics");
  EXPECT_EQ(app_lib::net::link::resolve_location(base, "//other.example/c"),
            "https://other.example/c");
  // The scheme is lower-cased but stays webcal. Turning it into https is the work of
  // normalise_url, not of this step.
  EXPECT_EQ(app_lib::net::link::resolve_location(base, "WebCal://other.example/d"),
            "webcal://other.example/d");
  EXPECT_EQ(app_lib::net::link::resolve_location(base, "/with space"),
            "https://cal.example.edu/with%20space");
  // A target that cannot be parsed gives no value, rather than falling back to the base.
  EXPECT_FALSE(app_lib::net::link::resolve_location(base, "https://bad host/"));
}

}  // namespace
