// The calendar gate on an injected clock, and the reading of the approvals file.
#include <gtest/gtest.h>

#include "ics/gate.hpp"

namespace {

using namespace app_lib::ics;
using std::chrono::seconds;

// A fixed instant stands in for the current time, so ages are exact and no test has to wait.
const Clock::time_point t0 = Clock::time_point() + std::chrono::hours(1000);

TEST(Limiter, TwentyInTheWindowThenOneMoreOnceTheOldestAges) {
  Limiter l;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(l.take_fetch(t0 + seconds(i))) << i;
  // Fetches were taken at 0 to 19 s. At 599 s the oldest is 599 s old and still counts; at 600 s
  // it drops out, which makes room for exactly one. The next call at 600 s fails, because the
  // fetch from 1 s is only 599 s old.
  EXPECT_EQ(l.take_fetch(t0 + seconds(599)).error(),
            "Too many calendar fetches at once. Wait a few minutes and try again");
  EXPECT_EQ(l.size(), 20u) << "a refusal records nothing";
  EXPECT_TRUE(l.take_fetch(t0 + seconds(600)));
  EXPECT_FALSE(l.take_fetch(t0 + seconds(600)));
  // An instant in the future counts as not yet aged.
  Limiter future;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(future.take_fetch(t0 + seconds(5000)));
  EXPECT_FALSE(future.take_fetch(t0));
}

Url link(const std::string& s) { return app_lib::net::link::normalise_url(s).value(); }

TEST(Gate, WhatCountsInTheWindowAndTowardsNewServers) {
  GateState s;
  s.approved = {"timetable.quenby.edu.au"};
  // A link too long is refused before the window.
  EXPECT_EQ(gate(link("https://a.example/?" + std::string(300, 'q')), s, t0).error(),
            "That calendar link is too long");
  // The length check comes first, so a link that is too long does not use up a place.
  EXPECT_EQ(s.window.size(), 0u);
  // Approved servers never count as new.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(gate(link("https://timetable.quenby.edu.au/x.ics"), s, t0).value(),
              Verdict::Approved);
  EXPECT_EQ(s.new_hosts, 0);
  // The same host on port 443 and without a port is one server; another port is not.
  EXPECT_EQ(gate(link("https://timetable.quenby.edu.au:443/x.ics"), s, t0).value(),
            Verdict::Approved);
  EXPECT_EQ(gate(link("https://timetable.quenby.edu.au:8443/x.ics"), s, t0).value(),
            Verdict::NeedsConfirmation);
  // A refused server counts each time it is asked about.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(gate(link("https://other.example/x.ics"), s, t0).value(), Verdict::NeedsConfirmation);
  // One for port 8443 and four for the repeated server reach the limit of 5, so a further
  // unapproved server is refused.
  EXPECT_EQ(s.new_hosts, 5);
  EXPECT_EQ(gate(link("https://sixth.example/x.ics"), s, t0).error(),
            "Too many new calendar servers this session. Restart Lumora and try again");
  // Three approved fetches, one on port 443, one on 8443, four repeats and the refused sixth make
  // 10.
  EXPECT_EQ(s.window.size(), 10u) << "the refused sixth still took its place";
  // An approved server still passes once the limit on new ones is reached. This call and the nine
  // below fill the window from 10 to 20.
  EXPECT_EQ(gate(link("https://timetable.quenby.edu.au/x.ics"), s, t0).value(), Verdict::Approved);
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(gate(link("https://timetable.quenby.edu.au/"), s, t0));
  EXPECT_EQ(gate(link("https://timetable.quenby.edu.au/"), s, t0).error(),
            "Too many calendar fetches at once. Wait a few minutes and try again");
  EXPECT_EQ(s.window.size(), 20u);
}

TEST(Approvals, ReadingRules) {
  // Names are trimmed, put in lower case and merged; empty entries and non-strings are skipped
  // without losing the rest. A wrong outer shape, a repeated "hosts" member or broken JSON gives
  // an empty set, so nothing counts as approved. A name of 264 characters is kept and one of 265
  // is dropped.
  struct Case {
    std::string text;
    std::set<std::string> hosts;
  };
  const Case cases[] = {
      {R"({"hosts":["  Timetable.Quenby.EDU.au ", "", "timetable.quenby.edu.au", 7]})",
       {"timetable.quenby.edu.au"}},
      {R"({"hosts":["a.example:8443"],"other":true})", {"a.example:8443"}},
      {R"(["a.example"])", {}},
      {R"({"hosts":["a.example"],"hosts":["b.example"]})", {}},
      {R"({"hosts":"a.example"})", {}},
      {R"({"hosts":["a.example")", {}},
      {"", {}},
      {R"({"hosts":[")" + std::string(264, 'h') + R"(",")" + std::string(265, 'x') + R"("]})",
       {std::string(264, 'h')}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_approvals(c.text), c.hosts) << c.text;
  // The written text is sorted whatever order the hosts were given in, is indented by two spaces
  // and has no newline at the end.
  EXPECT_EQ(approvals_text(Approvals{{"b.example", "a.example:8443"}}),
            "{\n  \"hosts\": [\n    \"a.example:8443\",\n    \"b.example\"\n  ]\n}");
  // What is written must read back as the same set, or approvals would be lost between runs.
  EXPECT_EQ(parse_approvals(approvals_text(Approvals{{"x.example", "y.example"}})),
            (std::set<std::string>{"x.example", "y.example"}));
}

}  // namespace
