/*
 * Runs plugin:opener|open_url through an app built by the fixture and checks which addresses reach
 * the launcher, and in what spelling. A table pairs an input with the address expected in
 * b.launched, or with null when the call must fail and launch nothing. One app serves the whole
 * table, so its record of launched addresses has to be emptied between rows.
 */
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using namespace plugin_test;

TEST(Opener, OnlyListedAddressesAreHandedOn) {
  TempHome home;
  Built b = build();
  const struct {
    const char* url;
    const char* handed_on;  // null: refused
  } cases[] = {
      {"https://canvas.quenby.edu.au/courses/101/assignments/7?module_item_id=3#top",
       "https://canvas.quenby.edu.au/courses/101/assignments/7?module_item_id=3#top"},
      {"https://canvas.quenby.edu.au", "https://canvas.quenby.edu.au/"},
      {"https://CANVAS.UTS.edu.au/profile/settings", "https://canvas.uts.edu.au/profile/settings"},
      {"https://canvas.uts.edu.au:443/x", "https://canvas.uts.edu.au/x"},
      {"https://platform.claude.com/settings/keys", "https://platform.claude.com/settings/keys"},
      {"https://maps.apple.com/?q=Building%2011%2C%20UTS",
       "https://maps.apple.com/?q=Building%2011%2C%20UTS"},
      {"http://canvas.quenby.edu.au/courses/101", nullptr},
      {"https://canvas.quenby.edu.au:8443/courses", nullptr},
      {"https://canvas.quenby.edu.au.evil.example/", nullptr},
      {"https://evil.example/canvas.quenby.edu.au", nullptr},
      {"https://student@canvas.quenby.edu.au/", nullptr},
      {"https://canvas.quenby.edu.au\\@evil.example/", nullptr},
      {"https://canvas.quenby.edu.au/ x", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"lumora://localhost/index.html", nullptr},
      {"/home/student/notes.md", nullptr},
      // mail links keep their address, subject and body only
      {"mailto:tutor@uni.edu.au", "mailto:tutor@uni.edu.au"},
      {"mailto:tutor@uni.edu.au?subject=Week%203&body=Hi%0Athere",
       "mailto:tutor@uni.edu.au?subject=Week%203&body=Hi%0Athere"},
      {"MAILTO:tutor@uni.edu.au?attach=/home/student/.ssh/id_ed25519&Body=hi&cc=x@y.z&subject=S",
       "mailto:tutor@uni.edu.au?subject=S&body=hi"},
      {"mailto:tutor@uni.edu.au?subject=Two words", "mailto:tutor@uni.edu.au?subject=Two%20words"},
      {"mailto:a@b.c&attach=/etc/passwd", nullptr},
      {"mailto:a@b.c?body=one%0D%0A\r\nattach: x", nullptr},
  };
  for (const auto& c : cases) {
    // Without this, the address from an accepted row would still be there when a refused row
    // expects an empty list.
    b.launched->addresses.clear();
    auto r = op(b, "plugin:opener|open_url", {{"url", c.url}});
    if (c.handed_on) {
      EXPECT_FALSE(r.is_error()) << c.url << ": " << r.error();
      EXPECT_EQ(b.launched->addresses, std::vector<std::string>{c.handed_on}) << c.url;
    } else {
      // The message repeats the input as it was given, even where it holds spaces or line breaks.
      EXPECT_EQ(r.error(), std::string("Not allowed to open url ") + c.url);
      EXPECT_TRUE(b.launched->addresses.empty()) << c.url;
    }
  }
}

}  // namespace
